// orvalis-demo-office: the demo relay service and office agent over a SQLite office database.

#include "DemoOfficeServer.h"
#include "OfficeDatabase.h"
#include "OfficeGenerator.h"
#include "RelayService.h"
#include "core/ConversionError.h"
#include "core/DateTime.h"
#include "tools/common/Sockets.h"
#include "tools/common/StopOnSignal.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orvalis;

constexpr std::string_view kUsage =
    "usage: orvalis-demo-office --db FILE [--port N] [--bind ADDRESS] [--namespace URI]\n"
    "                           [--seed N] [--today dd/mm/yyyy] [--scale N] [--request-timeout N]\n"
    "  --db FILE        the office database; created and filled when it does not exist\n"
    "  --port N         TCP port (default 8390; 0 picks a free one)\n"
    "  --bind ADDRESS   address to listen on (default 127.0.0.1)\n"
    "  --namespace URI  service namespace (default http://orvalis.example/servicos/)\n"
    "  --seed N, --today dd/mm/yyyy, --scale N   how a new database is filled\n"
    "  --request-timeout N   seconds a whole request may take to arrive (default 10)\n";

// Accepts only a whole decimal number within [min, max]: "80x" leaves end short and "-1" is below
// 0 for --port, so both give nothing.
std::optional<int> Number(std::string_view text, int min, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

// Usage mistakes exit with 2, while failures after the options are read exit with 1.
int Fail(std::string_view problem) {
    std::cerr << "orvalis-demo-office: " << problem << "\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    static constexpr std::string_view kKnown[] = {"--db",   "--port",  "--bind",  "--namespace",
                                                  "--seed", "--today", "--scale", "--request-timeout"};
    std::map<std::string_view, std::string_view> options;
    // Options come in pairs of name and value, so --help is seen only where a name is expected; a
    // repeated option keeps its last value.
    for (int i = 1; i < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--help" || name == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown))
            return Fail("unknown option " + std::string(name));
        if (i + 1 >= argc) return Fail("missing value for " + std::string(name));
        options[name] = argv[i + 1];
    }
    // --db is the only required option; the others keep the defaults of ServerOptions and
    // RelayServiceOptions.
    if (!options.contains("--db")) return Fail("--db is required");

    demo::ServerOptions server;
    demo::RelayServiceOptions service;
    if (options.contains("--port")) {
        const auto port = Number(options["--port"], 0, 65535);
        if (!port) return Fail("--port wants a number from 0 to 65535");
        server.port = *port;
    }
    if (options.contains("--bind")) server.bind = options["--bind"];
    if (options.contains("--request-timeout")) {
        const auto seconds = Number(options["--request-timeout"], 1, 3600);
        if (!seconds) return Fail("--request-timeout wants a number of seconds from 1 to 3600");
        server.requestTimeout = std::chrono::seconds(*seconds);
    }
    if (options.contains("--namespace")) service.ns = options["--namespace"];
    if (options.contains("--today")) {
        try {
            service.today = ParseDate(options["--today"]);
        } catch (const ConversionError&) {
            return Fail("--today wants a date dd/mm/yyyy");
        }
    }
    // An absent seed or scale parses the text "1", so the defaults pass the same range checks.
    const auto seed = Number(options.contains("--seed") ? options["--seed"] : "1", 0, 2147483647);
    const auto scale = Number(options.contains("--scale") ? options["--scale"] : "1", 1, 1000);
    if (!seed || !scale) return Fail("--seed and --scale want positive numbers");

    const std::string path(options["--db"]);
    try {
        // An existing file is opened as it stands; seed, scale and the clock matter only when
        // creating it.
        if (!std::filesystem::exists(path)) {
            std::cerr << "creating the demo office in " << path << "\n";
            const TimeParts now = DecodeTime(Now());
            // The last value is the minute of the day: at 14:35 it is 14 * 60 + 35 = 875.
            demo::CreateOfficeDatabase(
                path, {static_cast<unsigned>(*seed), service.today, *scale, now.hour * 60 + now.minute});
        }

        sockets::AllowManyConnections();

        // Signals go to one waiting thread, which stops the server cleanly.
        demo::StopOnSignal stopOnSignal;

        // Built as database, relay, server and destroyed in reverse, so the server is gone before
        // the service and database it uses.
        demo::OfficeDatabase database(path);
        demo::RelayService relay(database, service);
        demo::DemoOfficeServer http(relay, server);
        // std::endl flushes, so a process reading stdout gets the address at once.
        std::cout << "orvalis-demo-office listening on " << http.url() << std::endl;
        // Blocks until a signal stops the server.
        stopOnSignal.Serve(http);
        std::cerr << "orvalis-demo-office stopped\n";
    } catch (const std::exception& error) {
        std::cerr << "orvalis-demo-office: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
