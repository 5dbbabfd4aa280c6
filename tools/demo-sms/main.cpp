// orvalis-demo-sms: the demo SMS gateway and URL-shortening service, over HTTPS on loopback.

#include "DemoCertificate.h"
#include "DemoSmsServer.h"
#include "SmsGateway.h"
#include "tools/common/StopOnSignal.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace orvalis;

// Printed to stdout for --help and to stderr after each usage error.
constexpr std::string_view kUsage =
    "usage: orvalis-demo-sms [--port N] [--links-port N] [--bind ADDRESS] [--api-key KEY]\n"
    "                        [--credits N] [--fail MODE] [--slow-ms N]\n"
    "                        [--cert FILE --cert-key FILE] [--ca-out FILE]\n"
    "  --port N          HTTPS port of the gateway and the shortener (default 8391; 0 picks a free one)\n"
    "  --links-port N    plain-HTTP port of short links and confirmation pages (default 8392; 0 picks\n"
    "                    a free one; -1 none)\n"
    "  --bind ADDRESS    address to listen on (default 127.0.0.1)\n"
    "  --api-key KEY     the gateway key the office must send (default DEMO)\n"
    "  --credits N       credits at start (default 1000)\n"
    "  --fail MODE       every request fails: chave, credito, lento, queda, naoxml, recusa, erro500\n"
    "  --slow-ms N       how long a slow answer takes (default 3000)\n"
    "  --cert FILE, --cert-key FILE   PEM certificate and private key to serve (default: a new\n"
    "                    self-signed one for the bind address, 127.0.0.1, ::1 and localhost)\n"
    "  --ca-out FILE     write the served certificate there, for clients to trust\n";

// from_chars must consume the whole text, so "12x", " 12", "+12" and an empty text fail, as does a
// value outside [min, max]; "-1" passes only where min allows it.
std::optional<long> Number(std::string_view text, long min, long max) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

// Usage errors exit with 2; runtime failures caught in main exit with 1.
int Fail(std::string_view problem) {
    std::cerr << "orvalis-demo-sms: " << problem << "\n" << kUsage;
    return 2;
}

// Binary mode keeps the PEM bytes exactly as stored on every platform.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& text) {
    // The target is replaced only after the whole text was written to a sibling temporary file and
    // flushed.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        // The stream state after flush() catches a failed write before anything is renamed.
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    // std::filesystem replaces an existing file on Windows too, where std::rename refuses.
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv) {
    static constexpr std::string_view kKnown[] = {"--port",     "--links-port", "--bind",    "--api-key",
                                                  "--credits",  "--fail",       "--slow-ms", "--cert",
                                                  "--cert-key", "--ca-out"};
    std::map<std::string_view, std::string_view> options;
    // Arguments are read as name-value pairs, so --help is recognised only where a name is
    // expected, and a repeated option keeps its last value. The map holds views into argv, which
    // lives until main returns.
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

    demo::SmsGatewayOptions gatewayOptions;
    demo::SmsServerOptions server;
    // Every option is validated before anything is created, so a bad value never leaves a
    // half-started server.
    if (options.contains("--port")) {
        const auto port = Number(options["--port"], 0, 65535);
        if (!port) return Fail("--port wants a number from 0 to 65535");
        server.port = static_cast<int>(*port);
    }
    if (options.contains("--links-port")) {
        // -1 is accepted only here, and turns the plain-HTTP server off.
        const auto port = Number(options["--links-port"], -1, 65535);
        if (!port) return Fail("--links-port wants a number from -1 to 65535");
        server.linksPort = static_cast<int>(*port);
    }
    if (options.contains("--bind")) server.bind = options["--bind"];
    if (options.contains("--api-key")) gatewayOptions.apiKey = options["--api-key"];
    if (options.contains("--credits")) {
        const auto credits = Number(options["--credits"], 0, 1000000000);
        if (!credits) return Fail("--credits wants a number from 0 up");
        gatewayOptions.credits = *credits;
    }
    // The parsed fault goes straight into gatewayOptions.fault.
    if (options.contains("--fail") && !demo::ParseSmsFault(options["--fail"], gatewayOptions.fault))
        return Fail("--fail wants chave, credito, lento, queda, naoxml, recusa or erro500");
    if (options.contains("--slow-ms")) {
        const auto slow = Number(options["--slow-ms"], 0, 600000);
        if (!slow) return Fail("--slow-ms wants a number of milliseconds");
        gatewayOptions.slow = std::chrono::milliseconds(*slow);
    }
    // Giving only one of the pair is an error rather than a fallback to a generated certificate.
    if (options.contains("--cert") != options.contains("--cert-key"))
        return Fail("--cert and --cert-key go together");

    try {
        if (options.contains("--cert")) {
            server.certificatePem = ReadFile(std::string(options["--cert"]));
            server.privateKeyPem = ReadFile(std::string(options["--cert-key"]));
        } else {
            // The bind address joins the certificate's names unless it is already one of the
            // defaults, so it is never listed twice.
            std::vector<std::string> names = {"127.0.0.1", "::1", "localhost"};
            if (std::find(names.begin(), names.end(), server.bind) == names.end())
                names.push_back(server.bind);
            const demo::CertificatePem made = demo::MakeSelfSignedCertificate(names);
            server.certificatePem = made.certificate;
            server.privateKeyPem = made.privateKey;
        }
        // The served certificate, read or generated, is written out before the server binds its
        // ports.
        if (options.contains("--ca-out")) WriteFile(std::string(options["--ca-out"]), server.certificatePem);

        // Signals go to one waiting thread, which stops the server cleanly.
        demo::StopOnSignal stopOnSignal;

        // Declared before http, so the server, which keeps a reference to the gateway, is
        // destroyed first.
        demo::SmsGateway gateway(gatewayOptions);
        demo::DemoSmsServer http(gateway, server);
        // Ports are bound by now, so with port 0 the printed host carries the port actually
        // chosen.
        std::cout << "orvalis-demo-sms listening on https://" << http.host() << "/api/";
        if (http.linksPort() >= 0) std::cout << " and http://" << http.linksHost() << "/";
        // endl flushes, so a script reading stdout sees the address before serving begins.
        std::cout << std::endl;
        stopOnSignal.Serve(http);
        std::cerr << "orvalis-demo-sms stopped\n";
    } catch (const std::exception& error) {
        // Certificate, file and bind failures all end here with exit code 1.
        std::cerr << "orvalis-demo-sms: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
