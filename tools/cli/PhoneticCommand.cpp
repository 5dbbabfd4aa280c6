#include "Commands.h"
#include "core/Cp1252.h"
#include "core/Fonema.h"

#include <istream>
#include <ostream>
#include <string>

namespace orvalis::cli {

// Reads UTF-8 names one per line and writes "name<TAB>key" for each, in UTF-8. A line that is not
// valid UTF-8 keeps its place in the output with an empty key and is reported on `err`.
int RunPhonetic(CommandArgs args, std::istream& in, std::ostream& out, std::ostream& err) {
    if (!args.empty()) {
        err << "usage: orvalis-cli phonetic < names.txt\n";
        return 2;
    }
    int status = 0;
    std::string line;
    for (long number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string name = Utf8ToCp1252(line);
        if (name.empty() && !line.empty()) {
            err << "orvalis-cli phonetic: line " << number << " is not valid UTF-8\n";
            status = 1;
        }
        out << line << '\t' << Cp1252ToUtf8(GerarFonetica(name)) << '\n';
    }
    return status;
}

} // namespace orvalis::cli
