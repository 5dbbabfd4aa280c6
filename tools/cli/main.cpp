/*
 * Dispatches the first argument to a subcommand by exact name, hands it the remaining arguments
 * with the standard streams, and returns its status. With no arguments or an unknown name, it
 * prints the usage with every synopsis and gives status 2.
 */
#include "Commands.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using orvalis::cli::Command;

// The usage listing shows the synopses in this order.
constexpr std::array kCommands = {
    Command{"phonetic", "phonetic < names.txt    phonetic key of each UTF-8 line, as name<TAB>key",
            orvalis::cli::RunPhonetic},
    Command{
        "decode",
        "decode [--fields 'Name:TYPE:size|...'] [--count] [FILE]    result table text (raw bytes) as a table",
        orvalis::cli::RunDecode},
    Command{
        "query",
        "query --relay URL --ns NS --user U --password P (--sql TEXT | --table NAME)    log in and print one "
        "answer",
        orvalis::cli::RunQuery},
};

int Usage(std::string_view problem) {
    if (!problem.empty()) std::cerr << "orvalis-cli: " << problem << "\n";
    std::cerr << "usage: orvalis-cli <command> [arguments]\n\ncommands:\n";
    for (const Command& command : kCommands)
        std::cerr << "  " << command.synopsis << "\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // The views point into argv, which lasts until main returns, so the commands may keep them for
    // their whole run.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("");
    const auto* command = std::find_if(kCommands.begin(), kCommands.end(),
                                       [&](const Command& candidate) { return candidate.name == args[0]; });
    if (command == kCommands.end()) return Usage("unknown command '" + std::string(args[0]) + "'");
    return command->run(orvalis::cli::CommandArgs(args).subspan(1), std::cin, std::cout, std::cerr);
}
