// What one reminder costs the client: the SMS window's send (query encoding, libcurl on a kept
// connection, XML answer) and a composition that shortens its link first, against a bare libcurl
// GET of the same send URL on a new connection each time, all against the demo gateway on loopback.
// The window's requests run on a worker thread, so the calling thread's CPU time leaves the transfer
// out: wall time is the figure to compare; the server runs on other threads.

#include "DemoCertificate.h"
#include "DemoSmsServer.h"
#include "QuietUi.h"
#include "ReminderOffice.h"
#include "SmsGateway.h"
#include "core/Cp1252.h"
#include "core/FileIo.h"
#include "core/Ui.h"
#include "data/Table.h"
#include "remote/Arquivo.h"
#include "remote/LoginState.h"
#include "shell/TdlgOpcoes.h"
#include "sms/MessageRules.h"
#include "sms/QueryEncoding.h"
#include "sms/TfrmSMS.h"
#include "support/FakeRelay.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <curl/curl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using namespace orvalis;

const char* const kContent =
    "Lembrete de agendamento com Dra. Ana Lima, em 05/03/2026 as 14:30. Para confirmar "
    "ou cancelar, clique em http://api.orvalis.example/agconfirma/1234/DRAANA/123-60";

// The demo server on free loopback ports, and an SMS window of office DEMO that trusts it.
struct Setup {
    Setup()
        : folder(
              (std::filesystem::temp_directory_path() / ("orvalis-sms-bench-" + std::to_string(::getpid())))
                  .string() +
              "/"),
          certificate(demo::MakeSelfSignedCertificate({"127.0.0.1"})),
          gateway({.credits = 1000000000, .kept = 1000}),
          server(gateway, {.port = 0,
                           .linksPort = 0,
                           .certificatePem = certificate.certificate,
                           .privateKeyPem = certificate.privateKey,
                           .threads = 4}),
          thread([this] { server.run(); }) {
        std::filesystem::create_directories(folder);
        WriteFileAtomically(caFile(), certificate.certificate);
        while (!server.running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        login.NS = "DEMO";
        opcoes.FindItem("Chave")->value = "DEMO";
        opcoes.FindItem("EncurtaURL")->value.assign(1, 'S');
        const HttpGetOptions http{.caFile = caFile()};
        frm = std::make_unique<TfrmSMS>(dm, opcoes,
                                        SmsServidores{.gateway = server.host(),
                                                      .encurtador = server.host(),
                                                      .linkCurto = server.linksHost(),
                                                      .confirmacao = server.linksHost(),
                                                      .arquivoCA = caFile()},
                                        MakeCurlHttpGet(http), MakeCurlHttpGet(http), folder);
    }
    ~Setup() {
        server.stop();
        thread.join();
        std::filesystem::remove_all(folder);
    }
    std::string caFile() const { return folder + "ca.pem"; }
    std::string sendUrl() const {
        return "https://" + server.host() +
               "/api/DEMO/sendmessage?sender=DRAANA-123&receivers=11987654321&content=" +
               CodificarQuery(kContent);
    }

    std::string folder;
    demo::CertificatePem certificate;
    demo::SmsGateway gateway;
    demo::DemoSmsServer server;
    std::thread thread;
    QuietUi ui;
    LoginState login;
    TdmArquivo dm{ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{})};
    Table tbConta;
    TdlgOpcoes opcoes{tbConta, ui, "/nonexistent/"};
    std::unique_ptr<TfrmSMS> frm;
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void BM_EnviarSMS(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state) {
        const std::string status = setup.frm->EnviarSMS("DRAANA-123", "11987654321", kContent);
        if (!EnviadoComSucesso(status)) state.SkipWithError(status.c_str());
    }
}
BENCHMARK(BM_EnviarSMS)->Unit(benchmark::kMicrosecond);

void BM_MontarTextoEEnviar(benchmark::State& state) {
    Setup& setup = Shared();
    const LinhaSMS linha{.NomeAgenda = "DRAANA",
                         .CodAgendamento = 123,
                         .Data = Today(),
                         .HoraEx = "14:30",
                         .NomeMedico = "Dra. Ana Lima",
                         .NomePaciente = "Maria",
                         .Especialidade = "Cardiologia"};
    const std::string texto = "Lembrete de agendamento com @NomeMedico, em @DATA as @HORA. Para confirmar ou "
                              "cancelar, clique em @CONFIRMACAOCANCELA";
    for (auto _ : state) {
        const std::string conteudo = setup.frm->MontarTextoEnvio(texto, "11987654321", linha);
        const std::string status = setup.frm->EnviarSMS("DRAANA-123", "11987654321", conteudo);
        if (!EnviadoComSucesso(status)) state.SkipWithError(status.c_str());
    }
}
BENCHMARK(BM_MontarTextoEEnviar)->Unit(benchmark::kMicrosecond);

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

CURL* NewHandle(const std::string& url, const std::string& ca) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    return easy;
}

// The peer: the same send URL with libcurl alone on one kept handle, a new connection each time, as
// the window's client does.
void BM_RawCurlGet(benchmark::State& state) {
    Setup& setup = Shared();
    CURL* easy = NewHandle(setup.sendUrl(), setup.caFile());
    for (auto _ : state) {
        const CURLcode code = curl_easy_perform(easy);
        if (code != CURLE_OK) state.SkipWithError(curl_easy_strerror(code));
    }
    curl_easy_cleanup(easy);
}
BENCHMARK(BM_RawCurlGet)->Unit(benchmark::kMicrosecond);

// The same with a new handle for each request: what keeping the handle saves (the CA file is read and
// the TLS context built once per handle).
void BM_RawCurlGetNewHandle(benchmark::State& state) {
    Setup& setup = Shared();
    const std::string url = setup.sendUrl();
    const std::string ca = setup.caFile();
    for (auto _ : state) {
        CURL* easy = NewHandle(url, ca);
        const CURLcode code = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        if (code != CURLE_OK) state.SkipWithError(curl_easy_strerror(code));
    }
}
BENCHMARK(BM_RawCurlGetNewHandle)->Unit(benchmark::kMicrosecond);

// A whole run of 1,000 reminders: the send list from a relay in memory, each text with its three
// confirmation links shortened (three shortening requests and one send per message, each on a new
// HTTPS connection), the send log written at the end.
constexpr int kLembretes = 1000;

// Passes each request on and keeps its URL, so the peer can replay the very same requests.
class RecordingHttpGet : public HttpGet {
public:
    RecordingHttpGet(std::unique_ptr<HttpGet> inner, std::vector<std::string>& urls)
        : inner_(std::move(inner)), urls_(urls) {}
    std::string get(const std::string& url) override {
        urls_.push_back(Cp1252ToUtf8(url));
        return inner_->get(url);
    }

private:
    std::unique_ptr<HttpGet> inner_;
    std::vector<std::string>& urls_;
};

struct RunSetup {
    explicit RunSetup(Setup& shared) : setup(shared) {
        auto transport = std::make_unique<testing::FakeRelay>();
        transport->handler = [](const testing::FakeRelay::Request& r) {
            return bench::ReminderOffice(r, kLembretes);
        };
        dm = std::make_unique<TdmArquivo>(
            setup.ui, setup.login, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
        opcoes.FindItem("Chave")->value = "DEMO";
        opcoes.FindItem("DDDPadrao")->value = "11";
        opcoes.FindItem("EncurtaURL")->value.assign(1, 'S');
        opcoes.FindItem("TEXTOENVIO")->value = "@PRIMEIRONOMEPACIENTE, consulta com @NOMEMEDICO em @DATA as "
                                               "@HORA. Confirme: @CONFIRMACAOSIMPLES "
                                               "Cancele: @CONFIRMACAOCANCELA Desmarque: @CONFIRMACAOEXCLUSAO";
        const HttpGetOptions http{.caFile = setup.caFile()};
        frm = std::make_unique<TfrmSMS>(*dm, opcoes,
                                        SmsServidores{.gateway = setup.server.host(),
                                                      .encurtador = setup.server.host(),
                                                      .linkCurto = setup.server.linksHost(),
                                                      .confirmacao = setup.server.linksHost(),
                                                      .arquivoCA = setup.caFile()},
                                        std::make_unique<RecordingHttpGet>(MakeCurlHttpGet(http), urls),
                                        std::make_unique<RecordingHttpGet>(MakeCurlHttpGet(http), urls),
                                        setup.folder);
        frm->FormCreate();
        frm->acPreparaListaEnvioExecute();
    }

    Setup& setup;
    std::unique_ptr<TdmArquivo> dm;
    Table tbConta;
    TdlgOpcoes opcoes{tbConta, setup.ui, "/nonexistent/"};
    std::vector<std::string> urls;
    std::unique_ptr<TfrmSMS> frm;
};

RunSetup& SharedRun() {
    static RunSetup run(Shared());
    return run;
}

void BM_ProcessarEnvio1000(benchmark::State& state) {
    RunSetup& run = SharedRun();
    if (run.frm->tbSMS.recordCount() != kLembretes) state.SkipWithError("the send list was not prepared");
    for (auto _ : state) {
        run.urls.clear();
        // Each iteration a day whose reminders went nowhere yet: the log would have the run skip them.
        run.frm->acLimpaLogExecute();
        std::filesystem::remove(run.frm->CaminhoLog());
        run.frm->ProcessarEnvio();
        if (run.frm->gridResumo[2] != std::to_string(kLembretes) + " enviadas")
            state.SkipWithError(run.frm->gridResumo[1].c_str());
    }
    state.counters["requests"] = static_cast<double>(run.urls.size());
}
BENCHMARK(BM_ProcessarEnvio1000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The peer: the same requests of the last run, replayed with libcurl alone on one kept handle, a new
// connection each.
void BM_RawCurlRun1000(benchmark::State& state) {
    RunSetup& run = SharedRun();
    if (run.urls.empty()) {
        run.frm->ProcessarEnvio();
    }
    const std::vector<std::string> urls = run.urls;
    CURL* easy = NewHandle(urls.front(), run.setup.caFile());
    for (auto _ : state) {
        for (const std::string& url : urls) {
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            const CURLcode code = curl_easy_perform(easy);
            if (code != CURLE_OK) state.SkipWithError(curl_easy_strerror(code));
        }
    }
    curl_easy_cleanup(easy);
    state.counters["requests"] = static_cast<double>(urls.size());
}
BENCHMARK(BM_RawCurlRun1000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Prints the usual table, then each benchmark against the raw libcurl peer.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration && run.iterations > 0)
                times_[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto peer = times_.find("BM_RawCurlGet");
        if (peer != times_.end()) {
            std::printf("\nPer message, against a bare libcurl GET of the same send (kept handle, new "
                        "connection):\n");
            for (const auto& [name, time] : times_)
                if (name.find("1000") == std::string::npos)
                    std::printf("  %-24s wall %8.1f us (%.2fx)   client CPU %8.1f us (%.2fx)\n", name.c_str(),
                                time.first, time.first / peer->second.first, time.second,
                                time.second / peer->second.second);
        }
        const auto run = times_.find("BM_ProcessarEnvio1000/iterations:2");
        const auto runPeer = times_.find("BM_RawCurlRun1000/iterations:2");
        if (run != times_.end() && runPeer != times_.end())
            std::printf(
                "\nA run of %d reminders: %.0f ms (%.0f us a message, client CPU %.0f us a message);\n"
                "the same requests with bare libcurl: %.0f ms (%.0f us a message, client CPU %.0f us);"
                " ratio %.2fx wall, %.2fx client CPU\n",
                kLembretes, run->second.first, run->second.first * 1000 / kLembretes,
                run->second.second * 1000 / kLembretes, runPeer->second.first,
                runPeer->second.first * 1000 / kLembretes, runPeer->second.second * 1000 / kLembretes,
                run->second.first / runPeer->second.first, run->second.second / runPeer->second.second);
    }

private:
    std::map<std::string, std::pair<double, double>> times_;
};

} // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
