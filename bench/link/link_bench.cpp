// The client's own actions over a clinic's link: a loopback proxy in front of the demo office adds a
// delay each way and paces the bandwidth. Each action runs with one relay call in flight (every call
// after the answer to the one before, as the client always did) and with three (calls that do not
// depend on each other go out together), and prints the calls made, the round trips waited (each time
// the caller waited on the network) and the time, with the ratio of the two.
//
// Then a run of reminders through the same kind of link to the demo SMS gateway over HTTPS, each text
// with its three confirmation links shortened: the SMS client keeping its connection to the host
// against a new connection (TCP and TLS handshakes) for every request, as the client did before.
//
//   link_bench [--delay-ms 30] [--mbit 10] [--rounds 3] [--reminders 200]

#include "DemoCertificate.h"
#include "DemoSmsServer.h"
#include "LinkProxy.h"
#include "QuietUi.h"
#include "ReminderOffice.h"
#include "SmsGateway.h"
#include "core/FileIo.h"
#include "core/PendingWork.h"
#include "core/Ui.h"
#include "remote/Arquivo.h"
#include "remote/LoginState.h"
#include "shell/TdlgOpcoes.h"
#include "sms/TfrmSMS.h"
#include "support/FakeRelay.h"
#include "support/GeneratedDemoOffice.h"
#include "views/clinical/PatientWindowHost.h"
#include "views/clinical/TfrmAgenda.h"
#include "views/clinical/TfrmEspera.h"
#include "views/clinical/TfrmPaciente.h"
#include "views/clinical/TfrmVisita.h"
#include "views/office/TfrmFinanceiro.h"
#include "views/office/TfrmMensagem.h"
#include "views/office/TfrmTelefone.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace orvalis;
using Clock = std::chrono::steady_clock;

// Counts each wait on the network; prints the messages it is shown.
class CountingUi : public QuietUi {
public:
    void showMessage(std::string_view text, MessageKind) override {
        std::fprintf(stderr, "  message: %.*s\n", static_cast<int>(text.size()), text.data());
    }
    void await(PendingWork& work) override {
        ++waits;
        work.wait();
    }
    int waits = 0;
};

// Counts the calls that reach the wire.
class CountingTransport : public HttpTransport {
public:
    CountingTransport(std::atomic<int>& calls) : calls_(calls), inner_(MakeCurlTransport()) {}
    HttpResponse post(const std::string& url, const std::string& soapAction, const std::string& body,
                      std::chrono::seconds connect, std::chrono::seconds total) override {
        ++calls_;
        return inner_->post(url, soapAction, body, connect, total);
    }

private:
    std::atomic<int>& calls_;
    std::unique_ptr<HttpTransport> inner_;
};

class NoPatientWindow : public PatientWindowHost {
public:
    TfrmPaciente* AbrirPaciente() override { return nullptr; }
    void PacienteAlterado() override {}
};

struct Figures {
    int calls = 0;
    int waits = 0;
    double ms = 0;
};

// One client logged in to the office DEMO through the proxy.
class Client {
public:
    Client(const std::string& url, int callsInFlight)
        : dm_(ui, login,
              std::make_unique<ServicosSoap>(RelayEndpoint{url, "http://orvalis.example/servicos/"},
                                             [this] { return std::make_unique<CountingTransport>(calls); })) {
        dm_.servicos().setCallsInFlight(callsInFlight);
    }
    Figures measure(const std::function<void(TdmArquivo&)>& action) {
        const int calls0 = calls;
        const int waits0 = ui.waits;
        const auto start = Clock::now();
        action(dm_);
        return {calls - calls0, ui.waits - waits0,
                std::chrono::duration<double, std::milli>(Clock::now() - start).count()};
    }

    CountingUi ui;
    LoginState login;
    std::atomic<int> calls{0};
    std::unique_ptr<TfrmAgenda> agenda;
    Figures setup; // what an action counted of itself, apart from its set-up

private:
    TdmArquivo dm_;
};

void LogIn(TdmArquivo& dm, LoginState& login) {
    const ClasseCliente answer =
        dm.servicos().ConsumidorEfetuarLogin("DEMO", "admin", "admin", "Windows", "9617", 20);
    login.NS = "DEMO";
    login.Usuario = "ADMIN";
    login.Logado = answer.StatusRetorno == 0;
    login.Administrador = true;
    login.TipoCliente = answer.TipoCliente;
    login.loginAnswer = answer;
    dm.CarregarTabelas(answer.TipoCliente);
}

// A new client, so a new connection, for every request.
class FreshConnectionGet : public HttpGet {
public:
    explicit FreshConnectionGet(HttpGetOptions options) : options_(std::move(options)) {}
    std::string get(const std::string& url) override { return MakeCurlHttpGet(options_)->get(url); }

private:
    HttpGetOptions options_;
};

class CountingGet : public HttpGet {
public:
    CountingGet(std::unique_ptr<HttpGet> inner, std::atomic<int>& requests)
        : inner_(std::move(inner)), requests_(requests) {}
    std::string get(const std::string& url) override {
        ++requests_;
        return inner_->get(url);
    }
    bool concurrent() const override { return inner_->concurrent(); }

private:
    std::unique_ptr<HttpGet> inner_;
    std::atomic<int>& requests_;
};

// A run of `count` reminders through `proxy` to the demo gateway; `keep` chooses the client's own
// kept connection or a new one for every request.
Figures ReminderRun(demo::DemoSmsServer& server, const bench::LinkProxy& proxy, const std::string& caFile,
                    const std::string& folder, int count, bool keep) {
    CountingUi ui;
    LoginState login;
    login.NS = "DEMO";
    auto transport = std::make_unique<testing::FakeRelay>();
    transport->handler = [count](const testing::FakeRelay::Request& r) {
        return bench::ReminderOffice(r, count);
    };
    TdmArquivo dm(ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
    Table tbConta;
    TdlgOpcoes opcoes(tbConta, ui, "/nonexistent/");
    opcoes.FindItem("Chave")->value = "DEMO";
    opcoes.FindItem("DDDPadrao")->value = "11";
    opcoes.FindItem("EncurtaURL")->value.assign(1, 'S');
    opcoes.FindItem("TEXTOENVIO")->value =
        "@PRIMEIRONOMEPACIENTE, consulta com @NOMEMEDICO em @DATA as @HORA. "
        "Confirme: @CONFIRMACAOSIMPLES Cancele: @CONFIRMACAOCANCELA "
        "Desmarque: @CONFIRMACAOEXCLUSAO";
    const HttpGetOptions http{.caFile = caFile};
    const auto client = [&]() -> std::unique_ptr<HttpGet> {
        if (keep) return MakeCurlHttpGet(http);
        return std::make_unique<FreshConnectionGet>(http);
    };
    std::atomic<int> requests{0};
    const std::string host = "127.0.0.1:" + std::to_string(proxy.port());
    TfrmSMS frm(dm, opcoes,
                SmsServidores{.gateway = host,
                              .encurtador = host,
                              .linkCurto = server.linksHost(),
                              .confirmacao = server.linksHost(),
                              .arquivoCA = caFile},
                std::make_unique<CountingGet>(client(), requests),
                std::make_unique<CountingGet>(client(), requests), folder);
    frm.FormCreate();
    frm.acPreparaListaEnvioExecute();
    const int waits = ui.waits;
    requests = 0;
    const auto start = Clock::now();
    frm.ProcessarEnvio();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (frm.gridResumo[2] != std::to_string(count) + " enviadas")
        std::fprintf(stderr, "  the run sent %s, %s\n", frm.gridResumo[2].c_str(), frm.gridResumo[1].c_str());
    return {requests, ui.waits - waits, ms};
}

int Option(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    const int delayMs = Option(argc, argv, "--delay-ms", 30);
    const int mbit = Option(argc, argv, "--mbit", 10);
    const int rounds = Option(argc, argv, "--rounds", 3);
    const int reminders = Option(argc, argv, "--reminders", 200);
    testing::GeneratedDemoOffice office;
    const std::string target = office.url();
    const int officePort = std::stoi(target.substr(target.rfind(':') + 1));
    bench::LinkProxy proxy(officePort, {std::chrono::milliseconds(delayMs), mbit * 1e6});
    const std::string url = "http://127.0.0.1:" + std::to_string(proxy.port()) + "/tarvik/servicos.asmx";
    std::printf("link: %d ms each way, %d Mbit/s; best of %d rounds\n", delayMs, mbit, rounds);

    NoPatientWindow host;
    using Action = std::pair<const char*, std::function<void(Client&, TdmArquivo&)>>;
    const std::vector<Action> actions = {
        {"login", [](Client& c, TdmArquivo& dm) { LogIn(dm, c.login); }},
        {"patient search and record",
         [](Client& c, TdmArquivo& dm) {
             TfrmPaciente paciente(dm, c.ui);
             paciente.FormCreate();
             paciente.edPesquisaPaciente = "1";
             paciente.btnPesquisarClick();
         }},
        {"open agenda", [&host](Client& c, TdmArquivo& dm) { TfrmAgenda(dm, c.ui, host).FormCreate(); }},
        {"agenda day change",
         [&host](Client& c, TdmArquivo& dm) {
             if (!c.agenda) {
                 c.agenda = std::make_unique<TfrmAgenda>(dm, c.ui, host);
                 c.agenda->FormCreate();
             }
             const int calls = c.calls;
             const int waits = c.ui.waits;
             c.agenda->cmDireitaClick();
             c.setup = {c.calls - calls, c.ui.waits - waits, 0}; // the opening is not the day change
         }},
        {"open waiting list",
         [&host](Client& c, TdmArquivo& dm) { TfrmEspera(dm, c.ui, host).FormCreate(); }},
        {"open visits", [&host](Client& c, TdmArquivo& dm) { TfrmVisita(dm, c.ui, host).FormCreate(); }},
        {"open phone book", [](Client& c, TdmArquivo& dm) { TfrmTelefone(dm, c.ui).FormCreate(); }},
        {"open messages", [](Client& c, TdmArquivo& dm) { TfrmMensagem(dm, c.ui).FormCreate(); }},
        {"open finance", [](Client& c, TdmArquivo& dm) { TfrmFinanceiro(dm, c.ui).FormCreate(); }},
    };
    Client one(url, 1);
    Client three(url, 3);
    one.measure([&one](TdmArquivo& dm) { LogIn(dm, one.login); });
    three.measure([&three](TdmArquivo& dm) { LogIn(dm, three.login); });

    std::printf("%-26s %14s %14s %20s %8s\n", "action", "calls 1 / 3", "waits 1 / 3", "ms 1 / 3", "ratio");
    Figures total[2];
    for (const auto& [name, action] : actions) {
        Figures best[2];
        for (int k = 0; k < 2; ++k) {
            Client& client = k == 0 ? one : three;
            for (int round = 0; round < rounds; ++round) {
                client.setup = {};
                Figures f = client.measure([&](TdmArquivo& dm) { action(client, dm); });
                if (client.setup.calls > 0) { // the action measured itself apart from its set-up
                    f.calls = client.setup.calls;
                    f.waits = client.setup.waits;
                }
                if (round == 0 || f.ms < best[k].ms) best[k] = f;
            }
            total[k].calls += best[k].calls;
            total[k].waits += best[k].waits;
            total[k].ms += best[k].ms;
        }
        std::printf("%-26s %6d / %-6d %6d / %-6d %9.1f / %-9.1f %7.2fx\n", name, best[0].calls, best[1].calls,
                    best[0].waits, best[1].waits, best[0].ms, best[1].ms, best[0].ms / best[1].ms);
    }
    std::printf("%-26s %6d / %-6d %6d / %-6d %9.1f / %-9.1f %7.2fx\n", "all actions", total[0].calls,
                total[1].calls, total[0].waits, total[1].waits, total[0].ms, total[1].ms,
                total[0].ms / total[1].ms);

    // The reminders: the gateway's HTTPS side behind a link of its own.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("orvalis-link-bench-" + std::to_string(::getpid())))
            .string() +
        "/";
    std::filesystem::create_directories(folder);
    const demo::CertificatePem certificate = demo::MakeSelfSignedCertificate({"127.0.0.1"});
    WriteFileAtomically(folder + "ca.pem", certificate.certificate);
    demo::SmsGateway gateway({.credits = 1000000000, .kept = 100000});
    demo::DemoSmsServer server(gateway, {.port = 0,
                                         .linksPort = 0,
                                         .certificatePem = certificate.certificate,
                                         .privateKeyPem = certificate.privateKey,
                                         .threads = 8});
    std::thread serving([&server] { server.run(); });
    while (!server.running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        bench::LinkProxy smsLink(server.port(), {std::chrono::milliseconds(delayMs), mbit * 1e6});
        const Figures fresh = ReminderRun(server, smsLink, folder + "ca.pem", folder, reminders, false);
        const int freshConnections = smsLink.connections();
        const Figures kept = ReminderRun(server, smsLink, folder + "ca.pem", folder, reminders, true);
        std::printf("%-26s %6d / %-6d %6d / %-6d %9.1f / %-9.1f %7.2fx\n",
                    ("run of " + std::to_string(reminders) + " reminders").c_str(), fresh.calls, kept.calls,
                    fresh.waits, kept.waits, fresh.ms, kept.ms, fresh.ms / kept.ms);
        std::printf("  (a new connection for every request / the connection kept: %d / %d connections)\n",
                    freshConnections, smsLink.connections() - freshConnections);
    }
    server.stop();
    serving.join();
    std::filesystem::remove_all(folder);
    return 0;
}
