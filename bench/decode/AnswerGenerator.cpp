/*
 * Generates result table answers for the decode benchmarks. The output is a header line of
 * name,TYPE,size entries joined by '|', then rows of '|'-separated values, each line ended by CR
 * LF, until the text reaches the requested size. Columns picks one of two fixed column lists, and
 * AppendValue writes each cell by its Kind. Every choice comes from one splitmix64 Random seeded
 * by the caller. Since the word lists and the order of draws are fixed, the same shape, size and
 * seed give the same bytes, and any change to the draw order changes every later value.
 */
#include "AnswerGenerator.h"

#include <array>
#include <charconv>
#include <vector>

namespace orvalis::bench {

namespace {

// splitmix64: small, fast, and the same on every platform.
class Random {
public:
    // The seed is the whole state; any value is accepted.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // n must be greater than zero; for example, below(28) yields 0..27.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // Yields true for draws 0..p-1 out of 100, so percent(15) holds about 15 % of the time.
    bool percent(std::size_t p) { return below(100) < p; }
    template <std::size_t N> std::string_view pick(const std::array<std::string_view, N>& list) {
        return list[below(N)];
    }

private:
    std::uint64_t state_;
};

constexpr std::array<std::string_view, 24> kWords = {
    "Maria",   "Silva",    "Santos", "Oliveira", "Souza",  "Lima",     "Pereira", "Costa",
    "retorno", "consulta", "exame",  "paciente", "agenda", "convenio", "clinica", "doutor",
    "Rua",     "Avenida",  "Centro", "Jardim",   "Paulo",  "Carlos",   "Ana",     "Pedro"};

// Beyond ASCII: Latin-1 letters, the 0x80-0x9F row of Windows-1252, and characters it lacks.
constexpr std::array<std::string_view, 16> kWideWords = {"Concei\xC3\xA7\xC3\xA3o",
                                                         "Jo\xC3\xA3o",
                                                         "Ant\xC3\xB4nio",
                                                         "Let\xC3\xAD"
                                                         "cia",
                                                         "Ara\xC3\xBAjo",
                                                         "\xE2\x82\xAC 150,00",
                                                         "\xE2\x80\x9C"
                                                         "urgente\xE2\x80\x9D",
                                                         "aguarde\xE2\x80\xA6",
                                                         "\xE2\x80\x93",
                                                         "\xC5\xA0imon",
                                                         "\xC5\x92uvre",
                                                         "S\xC3\xA3o Jos\xC3\xA9",
                                                         "\xC3\x81gata",
                                                         "\xCE\xA9",
                                                         "\xE2\x86\x92",
                                                         "\xF0\x9F\x98\x80"};

// These markers are appended directly after the second word of an escaped text, with no space
// before them.
constexpr std::array<std::string_view, 3> kEscapes = {"<CR><LF>", "<PI>", "<CR>"};

constexpr std::array<std::string_view, 8> kCities = {
    "S\xC3\xA3o Paulo",      "Campinas", "Santos", "Bauru",
    "Ribeir\xC3\xA3o Preto", "Sorocaba", "Franca", "Marilia"};

// 24 bytes hold the at most 20 decimal digits of a 64-bit value.
void AppendNumber(std::string& out, std::uint64_t n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

// n must be 0..99; for example, 7 gives "07".
void AppendTwoDigits(std::string& out, std::size_t n) {
    out += static_cast<char>('0' + n / 10);
    out += static_cast<char>('0' + n % 10);
}

// Writes dd/mm/yyyy. Days stop at 28, so every month is valid; years run 1930..2029.
void AppendDate(std::string& out, Random& random) {
    AppendTwoDigits(out, 1 + random.below(28));
    out += '/';
    AppendTwoDigits(out, 1 + random.below(12));
    out += '/';
    AppendNumber(out, 1930 + random.below(100));
}

// The whole part is 0..whole-1 with a dot and two cent digits, for example "4821.07".
void AppendMoney(std::string& out, Random& random, std::size_t whole) {
    AppendNumber(out, random.below(whole));
    out += '.';
    AppendTwoDigits(out, random.below(100));
}

// Words up to about `length` bytes; 15 % of texts take one word beyond ASCII, 5 % an escape.
void AppendText(std::string& out, Random& random, std::size_t length) {
    // Length is measured from start, so only this text's own bytes count toward it.
    const std::size_t start = out.size();
    const bool wide = random.percent(15);
    const bool escaped = random.percent(5);
    // wideAt is word 0..3. If the text ends before that word, no wide word is written, so fewer
    // than 15 % of texts actually carry one.
    const std::size_t wideAt = wide ? random.below(4) : SIZE_MAX;
    // The check runs before each word, so a text can overshoot length by up to one word. For
    // example, with length 10, "Maria" (5) plus " Silva" (6) stops at 11. This is how strings come
    // out longer than their column size.
    for (std::size_t word = 0; out.size() - start < length; ++word) {
        if (word > 0) out += ' ';
        out += word == wideAt ? random.pick(kWideWords) : random.pick(kWords);
        if (escaped && word == 1) out += random.pick(kEscapes);
    }
}

enum class Kind { Sequence, Code, Age, Money, Date, Text, Phone, City, Email };

struct ColumnShape {
    // Written verbatim into the header line.
    std::string_view header; // name,TYPE,size
    Kind kind;
    // Read only for Kind::Text; the length is drawn from [minLength, maxLength].
    std::size_t minLength = 0; // text lengths
    std::size_t maxLength = 0;
};

// Both lists are function statics, built once: mixed has 12 columns, and wide has 4 fixed columns
// plus 26 texts, 30 in all.
const std::vector<ColumnShape>& Columns(AnswerShape shape) {
    static const std::vector<ColumnShape> mixed = {
        {"Codigo,INTEGER,0", Kind::Sequence},   {"CodPaciente,INTEGER,0", Kind::Code},
        {"Nome,STRING,30", Kind::Text, 10, 40}, {"Nascimento,DATE,0", Kind::Date},
        {"Valor,FLOAT,0", Kind::Money},         {"Telefone,STRING,15", Kind::Phone},
        {"Obs,STRING,60", Kind::Text, 5, 80},   {"DataConsulta,DATE,0", Kind::Date},
        {"Idade,SMALLINT,0", Kind::Age},        {"Desconto,FLOAT,0", Kind::Money},
        {"Cidade,STRING,30", Kind::City},       {"Email,STRING,50", Kind::Email},
    };
    static const std::vector<ColumnShape> wide = [] {
        std::vector<ColumnShape> columns = {{"Codigo,INTEGER,0", Kind::Sequence},
                                            {"Data,DATE,0", Kind::Date},
                                            {"Valor,FLOAT,0", Kind::Money},
                                            {"Quantidade,INTEGER,0", Kind::Code}};
        static const std::array<std::string_view, 26> names = {
            "Texto01,STRING,20", "Texto02,STRING,40", "Texto03,STRING,60", "Texto04,STRING,30",
            "Texto05,STRING,80", "Texto06,STRING,20", "Texto07,STRING,40", "Texto08,STRING,60",
            "Texto09,STRING,30", "Texto10,STRING,80", "Texto11,STRING,20", "Texto12,STRING,40",
            "Texto13,STRING,60", "Texto14,STRING,30", "Texto15,STRING,80", "Texto16,STRING,20",
            "Texto17,STRING,40", "Texto18,STRING,60", "Texto19,STRING,30", "Texto20,STRING,80",
            "Texto21,STRING,20", "Texto22,STRING,40", "Texto23,STRING,60", "Texto24,STRING,30",
            "Texto25,STRING,80", "Texto26,STRING,100"};
        for (std::size_t i = 0; i < names.size(); ++i)
            columns.push_back({names[i], Kind::Text, 4 + 3 * (i % 5), 12 + 12 * (i % 5)});
        return columns;
    }();
    // Any shape other than Mixed gets the wide list.
    return shape == AnswerShape::Mixed ? mixed : wide;
}

void AppendValue(std::string& out, Random& random, const ColumnShape& column, std::uint64_t row) {
    // Integers are always there; 3 % of the other values are empty.
    if (column.kind != Kind::Sequence && column.kind != Kind::Code && column.kind != Kind::Age &&
        random.percent(3))
        return;
    switch (column.kind) {
    case Kind::Sequence:
        // Numbers rows from 1 upward; this is the only kind that uses row.
        AppendNumber(out, row + 1);
        break;
    case Kind::Code:
        AppendNumber(out, 1 + random.below(999'999));
        break;
    case Kind::Age:
        AppendNumber(out, random.below(110));
        break;
    case Kind::Money:
        AppendMoney(out, random, 10'000);
        break;
    case Kind::Date:
        AppendDate(out, random);
        break;
    case Kind::Text:
        // Requires maxLength >= minLength; the + 1 makes maxLength itself reachable.
        AppendText(out, random, column.minLength + random.below(column.maxLength - column.minLength + 1));
        break;
    case Kind::Phone:
        // Each group is 1000..9999, so both always have four digits: "(11) 9dddd-dddd".
        out += "(11) 9";
        AppendNumber(out, 1000 + random.below(9000));
        out += '-';
        AppendNumber(out, 1000 + random.below(9000));
        break;
    case Kind::City:
        out += random.pick(kCities);
        break;
    case Kind::Email:
        out += random.pick(kWords);
        out += '.';
        AppendNumber(out, random.below(1000));
        out += "@exemplo.com.br";
        break;
    }
}

} // namespace

// Only the exact lower-case names match; anything else, including "both", gives nullopt.
std::optional<AnswerShape> AnswerShapeNamed(std::string_view name) {
    if (name == "mixed") return AnswerShape::Mixed;
    if (name == "wide") return AnswerShape::WideText;
    return std::nullopt;
}

// Any shape other than Mixed is named "wide", matching AnswerShapeNamed.
std::string_view NameOf(AnswerShape shape) {
    return shape == AnswerShape::Mixed ? "mixed" : "wide";
}

std::string GenerateAnswer(AnswerShape shape, std::size_t bytes, std::uint64_t seed) {
    const std::vector<ColumnShape>& columns = Columns(shape);
    Random random(seed);
    std::string out;
    // The loop stops only after a whole row, so the result is at least bytes long and ends in CR
    // LF; the extra 4096 bytes cover the last row. With bytes 0, only the header is written.
    out.reserve(bytes + 4096);
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (k > 0) out += '|';
        out += columns[k].header;
    }
    out += "\r\n";
    for (std::uint64_t row = 0; out.size() < bytes; ++row) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (k > 0) out += '|';
            AppendValue(out, random, columns[k], row);
        }
        out += "\r\n";
    }
    return out;
}

} // namespace orvalis::bench
