// Relay calls on the offscreen platform against a slow loopback relay: the GUI thread keeps running
// its events while a call waits, Cancelar in the progress dialog ends the call and leaves the table
// as it was, and a call that a timer starts while another waits goes out only after it.
#include "app/QtUi.h"
#include "core/Cp1252.h"
#include "data/Table.h"
#include "remote/Arquivo.h"
#include "remote/LoginState.h"
#include "remote/soap/ScriptedServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

using namespace orvalis;
using testing::ScriptedServer;

namespace {

using Clock = std::chrono::steady_clock;

// Messages are recorded instead of shown in a box that would wait for a click.
class RecordingQtUi : public QtUi {
public:
    RecordingQtUi() : QtUi(true) {}
    void showMessage(std::string_view text, MessageKind) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

// A relay whose answer to a table named "LENTO..." takes `delay` (or until released); every answer is
// one row holding the table's own name, so each caller can tell its answer from another's.
class SlowRelay {
public:
    explicit SlowRelay(std::chrono::milliseconds delay)
        : server_([this, delay](const ScriptedServer::Request& request) {
              const std::string comando = Between(request.body, "<Comando>", "</Comando>");
              const auto start = Clock::now();
              if (comando.rfind("LENTO", 0) == 0)
                  while (!released_ && Clock::now() - start < delay)
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
              record(comando, start, Clock::now());
              return ScriptedServer::Reply{
                  200, testing::SoapAnswer("ConsumidorEnviarTarefaAguardarRetorno",
                                           "<ConsumidorEnviarTarefaAguardarRetornoResult><Status>0</"
                                           "Status><TipoResultado>0</TipoResultado><Resultado>Nome,STRING,"
                                           "40&#13;\n" +
                                               comando +
                                               "</Resultado></ConsumidorEnviarTarefaAguardarRetornoResult>")};
          }) {}
    ~SlowRelay() { released_ = true; }

    std::string url() const { return server_.url(); }

    struct Served {
        std::string comando;
        Clock::time_point start;
        Clock::time_point end;
    };
    std::vector<Served> served() {
        const std::lock_guard lock(mutex_);
        return served_;
    }

private:
    static std::string Between(const std::string& s, const std::string& open, const std::string& close) {
        const auto a = s.find(open);
        if (a == std::string::npos) return {};
        return s.substr(a + open.size(), s.find(close, a) - a - open.size());
    }
    void record(const std::string& comando, Clock::time_point start, Clock::time_point end) {
        const std::lock_guard lock(mutex_);
        served_.push_back({comando, start, end});
    }

    std::atomic<bool> released_{false};
    std::mutex mutex_;
    std::vector<Served> served_;
    ScriptedServer server_;
};

struct Office {
    explicit Office(const SlowRelay& relay)
        : dm(ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{relay.url(), testing::kServiceNs})) {
        login.NS = "DEMO";
        login.Usuario = "ADMIN";
    }
    RecordingQtUi ui;
    LoginState login;
    TdmArquivo dm;
};

std::vector<std::string> Names(Table& table) {
    std::vector<std::string> names;
    for (table.first(); !table.eof(); table.next())
        names.push_back(table.fieldByName("Nome").asString());
    return names;
}

} // namespace

class CallWaitTest : public QObject {
    Q_OBJECT
private slots:
    void timerKeepsTickingDuringASlowCall();
    void cancelEndsTheCallAndLeavesTheTableAsItWas();
    void aCallStartedDuringAnotherGoesOutAfterIt();
};

void CallWaitTest::timerKeepsTickingDuringASlowCall() {
    SlowRelay relay(std::chrono::seconds(3));
    Office office(relay);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    const auto result = office.dm.RunRemoteCommand("TABELA", "LENTO", "");
    ticker.stop();
    QVERIFY(result.has_value());
    QCOMPARE(result->Status, 0);
    // About 60 ticks in 3 s; a GUI thread blocked on the network gets none.
    QVERIFY2(ticks >= 30, qPrintable(QString::number(ticks)));
}

void CallWaitTest::cancelEndsTheCallAndLeavesTheTableAsItWas() {
    SlowRelay relay(std::chrono::seconds(30));
    Office office(relay);
    Table table("tbLista");
    QVERIFY(office.dm.LoadResultTable("TABELA", "RAPIDO", "", &table, true, true));
    QCOMPARE(Names(table), std::vector<std::string>{"RAPIDO"});

    // Clicks Cancelar in the progress dialog once it shows.
    bool dialogShown = false;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialogShown = dialog->labelText() == QString::fromUtf8("Consultando o consultório…");
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Cancelar")) QTest::mouseClick(button, Qt::LeftButton);
        clicker.stop();
    });
    clicker.start(100);
    const auto start = Clock::now();
    Table* loaded = office.dm.LoadResultTable("TABELA", "LENTO", "", &table, true, true);
    const auto waited = Clock::now() - start;

    QVERIFY(dialogShown);
    QVERIFY(loaded == nullptr);
    QCOMPARE(office.ui.messages,
             std::vector<std::string>{"Erro ao acessar servidor: Opera\xE7\xE3o cancelada pelo usu\xE1rio"});
    QCOMPARE(Names(table), std::vector<std::string>{"RAPIDO"});
    // The relay would have taken 30 s: the call ended on the click, not on the answer.
    QVERIFY(waited < std::chrono::seconds(10));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void CallWaitTest::aCallStartedDuringAnotherGoesOutAfterIt() {
    SlowRelay relay(std::chrono::milliseconds(1500));
    Office office(relay);
    Table first("tbPrimeira");
    Table second("tbSegunda");
    bool secondLoaded = false;
    // Another window's refresh fires while the first call waits.
    QTimer::singleShot(300, [&] {
        secondLoaded = office.dm.LoadResultTable("TABELA", "SEGUNDA", "", &second, true, true) != nullptr;
    });
    QVERIFY(office.dm.LoadResultTable("TABELA", "LENTO-PRIMEIRA", "", &first, true, true));
    QVERIFY(secondLoaded);

    QCOMPARE(Names(first), std::vector<std::string>{"LENTO-PRIMEIRA"});
    QCOMPARE(Names(second), std::vector<std::string>{"SEGUNDA"});
    const auto served = relay.served();
    QCOMPARE(served.size(), std::size_t{2});
    QCOMPARE(served[0].comando, std::string("LENTO-PRIMEIRA"));
    QCOMPARE(served[1].comando, std::string("SEGUNDA"));
    QVERIFY(served[1].start >= served[0].end);
    QVERIFY(office.ui.messages.empty());
}

QTEST_MAIN(CallWaitTest)
#include "CallWaitTest.moc"
