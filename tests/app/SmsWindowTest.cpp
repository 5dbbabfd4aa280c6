// The SMS window on the offscreen platform, against the generated demo office and the demo SMS gateway
// over HTTPS: tomorrow's list prepared and sent with its progress, summary and log, then a run that
// the Cancel button stops.
#include "app/QtUi.h"
#include "app/SmsView.h"
#include "core/FileIo.h"
#include "demo-sms/RunningSms.h"
#include "remote/Arquivo.h"
#include "shell/TdlgOpcoes.h"
#include "support/GeneratedDemoOffice.h"

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace orvalis;

// Each test builds a fresh window through Window() over one shared session: the demo office, the
// running demo gateway and an ADMIN login.
class SmsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tomorrowsListIsSentWithProgressSummaryAndLog();
    void cancelStopsTheRunAfterTheMessageUnderWay();

private:
    // ADMIN logged in to the demo office, with the SMS gateway's hosts in its settings file.
    struct Session {
        // The office and the gateway are declared first, so both are running before dm and the
        // options are built over them.
        testing::GeneratedDemoOffice office;
        testing::RunningSms sms;
        QtUi ui{false};
        LoginState login;
        TdmArquivo dm{ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{.url = office.url()})};
        Table tbConta;
        QTemporaryDir folder;
        // The options are built in initTestCase, only after the settings file has been written
        // into folder.
        std::unique_ptr<TdlgOpcoes> opcoes;
    };
    // Replacing view_ destroys the previous test's window before a new one is shown.
    SmsView* Window();

    std::unique_ptr<Session> session_;
    std::unique_ptr<SmsView> view_;
    QTemporaryDir pictures_;
};

void SmsWindowTest::initTestCase() {
    pictures_.setAutoRemove(qEnvironmentVariableIsEmpty("ORVALIS_KEEP_TEST_PICTURES"));
    if (!pictures_.autoRemove()) qInfo("pictures kept in %s", qPrintable(pictures_.path()));
    session_ = std::make_unique<Session>();
    Session& s = *session_;
    const std::string folder = s.folder.path().toStdString() + "/";
    // The settings file points every SMS host at the demo gateway, with its CA file, and uses CRLF
    // line ends. It is written before the options are built over the same folder.
    WriteFileAtomically(folder + "Orvalis.ini",
                        "[Servidor]\r\nHostSMS=" + s.sms.host() + "\r\nHostEncurtaURL=" + s.sms.host() +
                            "\r\nHostLinkCurto=" + s.sms.linksHost() + "\r\nHostConfirmacao=" +
                            s.sms.linksHost() + "\r\nCertificadoCA=" + s.sms.caFile() + "\r\n");
    s.opcoes = std::make_unique<TdlgOpcoes>(s.tbConta, s.ui, folder);
    s.opcoes->FindItem("Chave")->value = "DEMO";
    s.opcoes->FindItem("DDDPadrao")->value = "11";
    const ClasseCliente answer =
        s.dm.servicos().ConsumidorEfetuarLogin("DEMO", "ADMIN", "admin", "Windows", "9617", 20);
    QCOMPARE(answer.StatusRetorno, 0);
    s.login.Logado = true;
    s.login.NS = "DEMO";
    s.login.Usuario = "ADMIN";
    s.login.Administrador = true;
    QVERIFY(s.dm.CarregarTabelas(1));
}

SmsView* SmsWindowTest::Window() {
    Session& s = *session_;
    view_ =
        std::make_unique<SmsView>(s.dm, *s.opcoes, s.folder.path().toStdString() + "/", [] { return false; });
    view_->resize(1280, 800);
    view_->show();
    // The demo office's evening before the appointments of 05/03/2026.
    view_->logic().agora = [] {
        return DateTime(ParseDate(testing::GeneratedDemoOffice::kToday).days + EncodeTime(18, 30, 0).days);
    };
    return view_.get();
}

void SmsWindowTest::tomorrowsListIsSentWithProgressSummaryAndLog() {
    SmsView& view = *Window();
    TfrmSMS& logic = view.logic();
    QVERIFY(view.findChild<QListWidget*>("ListaAgenda")->count() > 1);
    QCOMPARE(view.findChild<QListWidget*>("ListaAgenda")->item(0)->text(), QStringLiteral("Todos"));
    QCOMPARE(QString::fromStdString(logic.edCredito), QString::number(session_->sms.gateway().credits()));

    logic.acAmanhaExecute();
    view.refresh();
    QCOMPARE(FormatDate(logic.cmData), std::string("05/03/2026"));
    logic.acPreparaListaEnvioExecute();
    view.refresh();
    const int rows = view.gridSMS()->model()->rowCount();
    QVERIFY2(rows >= 5, "the demo office has appointments on 05/03/2026");

    int progressSeen = 0;
    // This callback is called while sending. It records the highest progress value and checks that
    // Cancel is enabled only while a run is under way.
    logic.AoAtualizar = [&] {
        view.refresh();
        progressSeen = std::max(progressSeen, view.barraProgresso()->value());
        QVERIFY(!view.btnCancelar()->isEnabled() || logic.EnvioEmCurso());
    };
    logic.acEnviaSMSExecute();
    view.refresh();
    QCOMPARE(progressSeen, rows);
    QCOMPARE(view.barraProgresso()->maximum(), rows);
    QVERIFY(view.gridResumo()->item(0, 1)->text().startsWith(QStringLiteral("Processo finalizado às ")));
    // Summary cell 1 holds the errors and cell 2 the messages sent. Together they cover every row,
    // and the gateway must have received exactly the messages sent.
    const int erros = std::stoi(logic.gridResumo[1]);
    const int enviadas = std::stoi(logic.gridResumo[2]);
    QCOMPARE(erros + enviadas, rows);
    QCOMPARE(static_cast<int>(session_->sms.gateway().messages().size()), enviadas);
    QCOMPARE(view.gridEnvio()->model()->rowCount(), rows);
    QVERIFY(!view.btnCancelar()->isEnabled());
    QVERIFY(view.findChild<QWidget*>("PanelProgresso")->isVisible());
    QVERIFY(view.grab().save(pictures_.filePath("frmSMS-envio.png")));
}

void SmsWindowTest::cancelStopsTheRunAfterTheMessageUnderWay() {
    SmsView& view = *Window();
    TfrmSMS& logic = view.logic();
    logic.acAmanhaExecute();
    logic.acPreparaListaEnvioExecute();
    view.refresh();
    // The gateway is shared with the earlier test and keeps its messages, so only the increase is
    // counted.
    const std::size_t before = session_->sms.gateway().messages().size();
    // The user's click arrives as soon as the window lets input through, while the first message goes.
    QTimer::singleShot(0, view.btnCancelar(),
                       [&view] { QTest::mouseClick(view.btnCancelar(), Qt::LeftButton); });
    logic.acEnviaSMSExecute();
    view.refresh();
    QCOMPARE(view.gridResumo()->item(0, 1)->text(), QStringLiteral("Cancelado"));
    // At most the message already under way is sent and logged.
    QVERIFY(logic.tbEnvio.recordCount() <= 1);
    QVERIFY(session_->sms.gateway().messages().size() - before <= 1);
    QVERIFY(view.btnCancelar()->isVisible());
    QVERIFY(!view.btnCancelar()->isEnabled());
    QVERIFY(view.grab().save(pictures_.filePath("frmSMS-cancelado.png")));
    // Closing with the schedule off needs no answer.
    QVERIFY(view.close());
}

QTEST_MAIN(SmsWindowTest)
#include "SmsWindowTest.moc"
