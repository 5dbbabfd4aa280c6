// Load on the demo office: N clients, each on its own kept-alive connection (the client's relay
// class), log in and run small queries until a count or a time is reached; prints queries per second,
// errors and latency percentiles.

#include "remote/RemoteError.h"
#include "remote/ServicosSoap.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Defaults the command line can override; url has none and is required.
struct Options {
    std::string url;
    std::string ns = "DEMO";
    std::string user = "ADMIN";
    std::string password = "admin";
    int clients = 50;
    int seconds = 20;
    long maxQueries = 200000;
};

// Each thread writes only its own result, so no locking is needed; main merges them after all
// threads join.
struct ClientResult {
    std::vector<double> latenciesMs;
    long errors = 0;
    std::string firstError;
};

void RunClient(const Options& options, int index, std::atomic<long>& budget, Clock::time_point end,
               ClientResult& result) {
    // Each client has its own ServicosSoap, and so its own connection.
    orvalis::ServicosSoap soap(orvalis::RelayEndpoint{.url = options.url});
    try {
        const auto login =
            soap.ConsumidorEfetuarLogin(options.ns, options.user, options.password, "Windows", "9617", 20);
        // A refused login counts one error and ends this client without taking any of the budget.
        if (login.StatusRetorno != 0) {
            ++result.errors;
            result.firstError = "login " + std::to_string(login.StatusRetorno);
            return;
        }
    } catch (const orvalis::RemoteError& e) {
        ++result.errors;
        result.firstError = e.what();
        return;
    }
    const std::string user = options.user;
    // The time is checked before the budget, so a client past the end takes nothing from it.
    // fetch_sub returns the value before the decrement, so across all threads at most maxQueries
    // queries start; with a budget of 2, the third call sees 0 and stops.
    for (long n = 0; Clock::now() < end && budget.fetch_sub(1) > 0; ++n) {
        const std::string sql =
            "Select Nome,CodPaciente,MesDiaNascimento,AnoNascimento,Mae from paciente where CodPaciente=" +
            std::to_string(1 + (index * 7919 + n) % 2000);
        // Only the remote call is timed, and only answered queries add a latency.
        const auto start = Clock::now();
        try {
            const auto answer = soap.ConsumidorEnviarTarefaAguardarRetorno(options.ns, user, "9617",
                                                                           "Windows", "SQL", sql, "", 1, 20);
            // A zero status with an empty byte array still counts as an error.
            if (answer.Status != 0 || answer.ResultadoByteArray.empty()) {
                ++result.errors;
                if (result.firstError.empty()) result.firstError = answer.Resultado;
                continue;
            }
        } catch (const orvalis::RemoteError& e) {
            ++result.errors;
            if (result.firstError.empty()) result.firstError = e.what();
            continue;
        }
        result.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
}

// Takes the element at p·(size−1) rounded down: for 10 values and p 0.9 that is 8.1, so index 8.
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
    return sorted[at];
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    // Options are read as name and value pairs; unknown names, and a last name without a value,
    // are ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--url")
            options.url = value;
        else if (name == "--ns")
            options.ns = value;
        else if (name == "--user")
            options.user = value;
        else if (name == "--password")
            options.password = value;
        else if (name == "--clients")
            options.clients = std::clamp(std::stoi(value), 1, 500);
        else if (name == "--seconds")
            options.seconds = std::clamp(std::stoi(value), 1, 300);
        else if (name == "--max-queries")
            options.maxQueries = std::clamp(std::stol(value), 1L, 10000000L);
    }
    if (options.url.empty()) {
        std::fprintf(stderr,
                     "usage: office_load_driver --url URL [--ns NS --user U --password P] [--clients N] "
                     "[--seconds S] [--max-queries N]\n");
        return 2;
    }

    // The one budget shared by all clients.
    std::atomic<long> budget = options.maxQueries;
    std::vector<ClientResult> results(static_cast<std::size_t>(options.clients));
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(options.seconds);
    // Options and the budget are shared by reference, and each thread gets a reference to its own
    // result.
    for (int i = 0; i < options.clients; ++i)
        threads.emplace_back(RunClient, std::cref(options), i, std::ref(budget), end,
                             std::ref(results[static_cast<std::size_t>(i)]));
    for (auto& thread : threads)
        thread.join();
    // The elapsed time includes logins and thread start-up, so queries per second is a little low
    // for short runs.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> all;
    long errors = 0;
    std::string firstError;
    for (const ClientResult& r : results) {
        all.insert(all.end(), r.latenciesMs.begin(), r.latenciesMs.end());
        errors += r.errors;
        // The first error reported is that of the lowest-numbered client that had one.
        if (firstError.empty()) firstError = r.firstError;
    }
    std::sort(all.begin(), all.end());
    std::printf("clients %d, %.1f s, %zu queries answered, %.0f queries/s, %ld errors\n", options.clients,
                elapsed, all.size(), static_cast<double>(all.size()) / elapsed, errors);
    std::printf("latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", Percentile(all, 0.5),
                Percentile(all, 0.9), Percentile(all, 0.99), all.empty() ? 0.0 : all.back());
    if (!firstError.empty()) std::printf("first error: %s\n", firstError.c_str());
    // Any error, login ones included, makes the exit status 1.
    return errors == 0 ? 0 : 1;
}
