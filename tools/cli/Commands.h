#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace orvalis::cli {

// A subcommand gets the arguments after its name and the three standard streams, and returns the
// exit status: 0 done, 1 done with bad input reported on `err`, 2 wrong usage.
using CommandArgs = std::span<const std::string_view>;
using CommandFunction = int (*)(CommandArgs args, std::istream& in, std::ostream& out, std::ostream& err);

struct Command {
    std::string_view name;
    std::string_view synopsis;
    CommandFunction run;
};

int RunPhonetic(CommandArgs args, std::istream& in, std::ostream& out, std::ostream& err);
int RunDecode(CommandArgs args, std::istream& in, std::ostream& out, std::ostream& err);
int RunQuery(CommandArgs args, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace orvalis::cli
