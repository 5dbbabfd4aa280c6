/*
 * Reads result table text from a file or standard input, decodes it into a Table, and prints
 * either the table through PrintTable or its record count. A malformed command line ends with the
 * usage text and status 2. After that, every exception is reported on err with status 1, whether
 * it comes from reading, declaring fields or decoding.
 */
#include "Commands.h"
#include "FieldList.h"
#include "TablePrinter.h"
#include "core/Cp1252.h"
#include "core/FileIo.h"
#include "data/Table.h"
#include "remote/ResultTableText.h"

#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace orvalis::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: orvalis-cli decode [--fields 'Name:TYPE:size|...'] [--count] [FILE]\n";

struct DecodeOptions {
    std::optional<std::string_view> fields;
    bool count = false;
    std::optional<std::string_view> file;
};

// Options may come in any order, but --fields and the file only once. Nothing is returned for a
// second bare argument (as in 'a.txt b.txt'), a second --fields, --fields as the last argument, or
// any other word starting with '-'.
std::optional<DecodeOptions> ParseOptions(CommandArgs args) {
    DecodeOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--count") {
            options.count = true;
        } else if (arg == "--fields" && i + 1 < args.size() && !options.fields) {
            options.fields = args[++i];
        } else if (arg.starts_with("--fields=") && !options.fields) {
            // Nine is the length of '--fields=', so '--fields=Id:STRING' keeps 'Id:STRING'.
            options.fields = arg.substr(9);
        } else if ((arg == "-" || !arg.starts_with("-")) && !options.file) {
            options.file = arg;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

std::string ReadInput(const std::optional<std::string_view>& file, std::istream& in) {
    if (file && *file != "-") return ReadFileBytes(std::string(*file));
    std::string bytes;
    char buffer[1 << 16];
    // A read that gets fewer than 65536 bytes fails but still reports them through gcount. So
    // 70000 bytes arrive as 65536 and then 4464, and the loop stops when a read gets none.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    // bad() tells a read error apart from the ordinary end of input.
    if (in.bad()) throw std::runtime_error("cannot read standard input");
    return bytes;
}

} // namespace

// Decodes result table text (the bytes of an answer's ResultadoByteArray) into a table and prints it
// with PrintTable, or only its number of records.
int RunDecode(CommandArgs args, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::optional<DecodeOptions> options = ParseOptions(args);
    if (!options) {
        err << kUsage;
        return 2;
    }
    try {
        Table table("decode");
        ResultLoadMode mode{.rebuildFields = true, .emptyOnly = true};
        if (options->fields) {
            DeclareFields(*options->fields, table);
            mode.rebuildFields = false;
        }
        ClasseResultado answer;
        answer.TipoResultado = 1;
        answer.ResultadoByteArray = ReadInput(options->file, in);
        DecodeResultTable(AnswerText(answer), table, mode);
        if (options->count) {
            out << table.recordCount() << '\n';
        } else {
            PrintTable(table, out);
        }
        return 0;
    } catch (const std::exception& e) {
        err << "orvalis-cli decode: " << Cp1252ToUtf8(e.what()) << '\n';
        return 1;
    }
}

} // namespace orvalis::cli
