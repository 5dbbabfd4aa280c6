// Calls that go out together against a loopback relay that tells how many it holds at once: the
// setting bounds them, with 1 they go out one by one in the program's order, every answer reaches the
// caller that asked for it, failures read in the program's order, and a cancel leaves the tables as
// they were.
#include "core/PendingWork.h"
#include "remote/Arquivo.h"
#include "remote/soap/ScriptedServer.h"
#include "support/ScriptedUi.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

namespace orvalis {
namespace {

using testing::ScriptedServer;
using testing::ScriptedUi;

std::string Between(const std::string& s, const std::string& open, const std::string& close) {
    const auto a = s.find(open);
    if (a == std::string::npos) return {};
    return s.substr(a + open.size(), s.find(close, a) - a - open.size());
}

// A table answer of one row that names the command it answers, or the office's failure that names it.
std::string TaskRecord(const std::string& comando, bool falha) {
    return "<ConsumidorEnviarTarefaAguardarRetornoResult><Status>" + std::string(falha ? "1" : "0") +
           "</Status><TipoResultado>0</TipoResultado><Resultado>" +
           (falha ? comando : "Nome,STRING,40&#13;\n" + comando) +
           "</Resultado></ConsumidorEnviarTarefaAguardarRetornoResult>";
}

// Holds each request for `hold` and records the most it held at once and the order of arrival.
class CountingRelay {
public:
    explicit CountingRelay(std::chrono::milliseconds hold)
        : server_([this, hold](const ScriptedServer::Request& request) {
              const int now = ++inFlight_;
              int seen = most_.load();
              while (now > seen && !most_.compare_exchange_weak(seen, now)) {
              }
              const std::string comando = Between(request.body, "<Comando>", "</Comando>");
              const auto until = std::chrono::steady_clock::now() +
                                 (comando == "LENTO" ? std::chrono::milliseconds(15000) : hold);
              while (!released_ && std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              --inFlight_;
              return ScriptedServer::Reply{200, testing::SoapAnswer("ConsumidorEnviarTarefaAguardarRetorno",
                                                                    TaskRecord(comando, failing(comando)))};
          }) {}
    ~CountingRelay() { released_ = true; }

    std::string url() const { return server_.url(); }
    int most() const { return most_; }
    void fail(std::set<std::string> comandos) {
        const std::lock_guard lock(mutex_);
        failing_ = std::move(comandos);
    }
    bool failing(const std::string& comando) const {
        const std::lock_guard lock(mutex_);
        return failing_.count(comando) != 0;
    }
    std::vector<std::string> arrivals() const {
        std::vector<std::string> out;
        for (const auto& request : server_.requests())
            out.push_back(Between(request.body, "<Comando>", "</Comando>"));
        return out;
    }

private:
    std::atomic<int> inFlight_{0};
    std::atomic<int> most_{0};
    std::atomic<bool> released_{false};
    mutable std::mutex mutex_;
    std::set<std::string> failing_;
    ScriptedServer server_;
};

class CallsInFlight : public ::testing::Test {
protected:
    explicit CallsInFlight(std::chrono::milliseconds hold = std::chrono::milliseconds(150))
        : relay(hold),
          dm(ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{relay.url(), testing::kServiceNs})) {
        login.NS = "DEMO";
        login.Usuario = "ADMIN";
    }
    std::string nome(Table& table) {
        table.first();
        return table.fieldByName("Nome").asString();
    }

    CountingRelay relay;
    ScriptedUi ui;
    LoginState login;
    TdmArquivo dm;
};

TEST_F(CallsInFlight, TheSettingBoundsTheCallsOnTheWireAndEachAnswerReachesItsOwnCaller) {
    std::vector<std::pair<std::string, std::string>> comandos;
    for (int i = 1; i <= 9; ++i)
        comandos.emplace_back("TABELA", "T" + std::to_string(i));
    struct Case {
        int setting;
        int most;
    };
    for (const Case c : {Case{1, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.setting);
        dm.servicos().setCallsInFlight(c.setting);
        const auto before = relay.arrivals().size();
        {
            const auto antecipadas = dm.AnteciparComandos(comandos);
            // Read in the reverse order of sending: each takes its own answer, none goes out again.
            for (auto it = comandos.rbegin(); it != comandos.rend(); ++it) {
                Table table;
                ASSERT_TRUE(dm.LoadResultTable(it->first, it->second, "", &table, true, true));
                EXPECT_EQ(nome(table), it->second);
            }
        }
        const auto arrivals = relay.arrivals();
        std::vector<std::string> sent(arrivals.begin() + static_cast<std::ptrdiff_t>(before), arrivals.end());
        if (c.setting == 1) { // strictly one by one, in the order the program makes the calls
            std::vector<std::string> expected;
            for (auto it = comandos.rbegin(); it != comandos.rend(); ++it)
                expected.push_back(it->second);
            EXPECT_EQ(sent, expected);
        } else {
            EXPECT_EQ(sent.size(), comandos.size());
        }
    }
    EXPECT_EQ(relay.most(), 3);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CallsInFlight, ReferenceTablesFailInTheirLoadingOrderAndUnreadAnswersAreDropped) {
    dm.servicos().setCallsInFlight(3);
    struct Case {
        std::set<std::string> failing;
        bool loaded;
        std::vector<std::string> messages;
        std::vector<std::string> tables; // configuration, users, agendas afterwards
    };
    const std::vector<Case> cases = {
        {{}, true, {}, {"CONFIGURACAO", "USUARIO", "LISTAAGENDA"}},
        {{"CONFIGURACAO", "USUARIO"},
         false,
         {"CONFIGURACAO", "Erro ao carregar configura\xE7\xF5"
                          "es"},
         {"ANTES", "ANTES", "ANTES"}},
        {{"USUARIO"}, false, {"USUARIO", "Erro ao carregar usu\xE1rios"}, {"CONFIGURACAO", "ANTES", "ANTES"}},
        {{"LISTAAGENDA"},
         false,
         {"LISTAAGENDA", "Erro ao carregar listas de agendas"},
         {"CONFIGURACAO", "USUARIO", "ANTES"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages.empty() ? "none fails" : c.messages.front());
        relay.fail({});
        for (Table* table : {&dm.tbConfiguracao, &dm.tbUsuario, &dm.tbListaAgenda})
            ASSERT_TRUE(dm.LoadResultTable("TABELA", "ANTES", "", table, table != &dm.tbUsuario, true));
        relay.fail(c.failing);
        ui.messages.clear();
        EXPECT_EQ(dm.CarregarTabelas(1), c.loaded);
        EXPECT_EQ(ui.texts(), c.messages);
        EXPECT_EQ((std::vector{nome(dm.tbConfiguracao), nome(dm.tbUsuario), nome(dm.tbListaAgenda)}),
                  c.tables);
        // An answer that the failure left unread is not served to a later call: it goes out anew.
        relay.fail({});
        const auto sent = relay.arrivals().size();
        ASSERT_TRUE(dm.LoadResultTable("TABELA", "LISTAAGENDA", "", &dm.tbListaAgenda, true, true));
        EXPECT_EQ(relay.arrivals().size(), sent + 1);
    }
}

TEST_F(CallsInFlight, CancelEndsTheCallsUnderWayAndLeavesTheTablesAsTheyWere) {
    dm.servicos().setCallsInFlight(3);
    ASSERT_TRUE(dm.LoadResultTable("TABELA", "ANTES", "", &dm.tbListaAgenda, true, true));
    // The user cancels a moment after the call starts.
    struct CancellingUi : ScriptedUi {
        void await(PendingWork& work) override {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            work.cancel();
            work.wait();
        }
    } cancelling;
    TdmArquivo impatient(cancelling, login,
                         std::make_unique<ServicosSoap>(RelayEndpoint{relay.url(), testing::kServiceNs}));
    ASSERT_TRUE(impatient.LoadResultTable("TABELA", "ANTES", "", &impatient.tbListaAgenda, true, true));
    impatient.servicos().setCallsInFlight(3);
    relay.fail({});
    const auto start = std::chrono::steady_clock::now();
    {
        const auto antecipadas =
            impatient.AnteciparComandos({{"TABELA", "LENTO"}, {"TABELA", "LISTAAGENDA"}});
        EXPECT_FALSE(impatient.LoadResultTable("TABELA", "LENTO", "", &impatient.tbListaAgenda, true, true));
    }
    EXPECT_FALSE(impatient.LoadResultTable("TABELA", "LENTO", "", &impatient.tbListaAgenda, true, true));
    // LENTO is held for 15 s: both calls ended on the cancel.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(
        cancelling.texts(),
        (std::vector<std::string>(2, "Erro ao acessar servidor: Opera\xE7\xE3o cancelada pelo usu\xE1rio")));
    EXPECT_EQ(nome(impatient.tbListaAgenda), "ANTES");
}

} // namespace
} // namespace orvalis
