/*
 * Builds a relay connection and a data module from the command line, logs in, then loads one SQL
 * answer or one table and prints it with PrintTable. Option values arrive as UTF-8 and are
 * converted to CP1252 before they reach the login or the query. Messages from the data module go
 * through a ConsoleUi on err, which answers every question No, so the command never waits for a
 * person.
 */
#include "Commands.h"
#include "ConsoleUi.h"
#include "TablePrinter.h"
#include "core/Cp1252.h"
#include "remote/Arquivo.h"
#include "remote/RemoteError.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <ostream>

namespace orvalis::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: orvalis-cli query --relay URL --ns NS --user U --password P (--sql TEXT | --table NAME)\n"
    "                         [--namespace URI] [--timeout SECONDS]\n";

// Options as "--name value" pairs; nothing when an option is unknown, repeated or lacks its value.
std::optional<std::map<std::string_view, std::string_view>> ParseOptions(CommandArgs args) {
    static constexpr std::string_view kKnown[] = {"--relay", "--ns",    "--user",      "--password",
                                                  "--sql",   "--table", "--namespace", "--timeout"};
    std::map<std::string_view, std::string_view> options;
    // Arguments are taken strictly in pairs, so a value is never read as an option: '--sql
    // --table' sets the SQL text to '--table'.
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (std::find(std::begin(kKnown), std::end(kKnown), args[i]) == std::end(kKnown) ||
            i + 1 >= args.size() || options.contains(args[i]))
            return std::nullopt;
        options[args[i]] = args[i + 1];
    }
    for (std::string_view required : {"--relay", "--ns", "--user", "--password"})
        if (!options.contains(required)) return std::nullopt;
    // Exactly one of --sql and --table must be given: both or neither make the two tests equal.
    if (options.contains("--sql") == options.contains("--table")) return std::nullopt;
    return options;
}

} // namespace

// Logs in to an office through the relay, runs one query or fetches one table, and prints it as decode
// does. Diagnostics for administrators: every failure goes to standard error with a non-zero status.
int RunQuery(CommandArgs args, std::istream&, std::ostream& out, std::ostream& err) {
    const auto options = ParseOptions(args);
    if (!options) {
        err << kUsage;
        return 2;
    }
    auto text = [&](std::string_view name) { return Utf8ToCp1252(options->at(name)); };
    int timeout = 20;
    if (options->contains("--timeout")) {
        const std::string_view t = options->at("--timeout");
        // The whole text must be a positive integer: '20s', '0', '-5' and values beyond int all
        // give the usage text.
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), timeout);
        if (ec != std::errc() || end != t.data() + t.size() || timeout <= 0) {
            err << kUsage;
            return 2;
        }
    }
    RelayEndpoint endpoint;
    endpoint.url = std::string(options->at("--relay"));
    if (options->contains("--namespace")) endpoint.ns = std::string(options->at("--namespace"));

    ConsoleUi ui(err);
    LoginState login;
    TdmArquivo dm(ui, login, std::make_unique<ServicosSoap>(endpoint));
    dm.setTaskExpiry(timeout);
    try {
        // The namespace is upper-cased for the login and the user is sent as typed. Both are
        // stored upper-cased in the login state, and only after the server accepts them.
        const ClasseCliente answer = dm.servicos().ConsumidorEfetuarLogin(
            UpperCase1252(text("--ns")), text("--user"), text("--password"), std::string(TdmArquivo::kOrigem),
            std::string(TdmArquivo::kPWD), timeout);
        if (answer.StatusRetorno != 0) {
            err << "login refused (" << answer.StatusRetorno << ")"
                << (answer.MsgRetorno.empty() ? "" : ": " + Cp1252ToUtf8(answer.MsgRetorno)) << '\n';
            return 1;
        }
    } catch (const RemoteError& e) {
        err << Cp1252ToUtf8("Erro ao acessar servidor: " + std::string(e.what())) << '\n';
        return 1;
    }
    login.Logado = true;
    login.NS = UpperCase1252(text("--ns"));
    login.Usuario = UpperCase1252(text("--user"));

    const bool sql = options->contains("--sql");
    Table* table =
        dm.LoadResultTable(sql ? "SQL" : "TABELA", text(sql ? "--sql" : "--table"), "", nullptr, true, true);
    if (!table) return 1; // the data module has said why on standard error
    PrintTable(*table, out);
    return 0;
}

} // namespace orvalis::cli
