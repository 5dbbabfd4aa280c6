#include "core/RtfReader.h"

#include "core/Cp1252.h"

#include <algorithm>
#include <cstdint>

namespace orvalis {
namespace {

// Braces nested deeper than this are read as if absent: memory stays bounded whatever the input.
constexpr std::size_t kMaxDepth = 1000;
// Numeric parameters saturate here, so no arithmetic on them can overflow.
constexpr std::int64_t kParameterLimit = 1'000'000'000;
// Half-points, as \fs counts them: 24 is 12 points, RichRun's default pointSize.
constexpr int kDefaultHalfPoints = 24;
// The largest font size word processors offer (1638 points).
constexpr int kMaxHalfPoints = 3276;

enum class Destination { Text, ColorTable, Skip };

struct GroupState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = kDefaultHalfPoints;
    int colorIndex = 0;
    RichAlignment alignment = RichAlignment::Left;
    int unicodeSkip = 1;
    Destination destination = Destination::Text;
};

// Destinations whose content is not text of the document.
constexpr std::string_view kSkippedDestinations[] = {
    "fonttbl",           "stylesheet", "info",     "pict",     "object",     "objdata",
    "fldinst",           "header",     "headerl",  "headerr",  "headerf",    "footer",
    "footerl",           "footerr",    "footerf",  "footnote", "annotation", "listtable",
    "listoverridetable", "revtbl",     "rsidtbl",  "filetbl",  "themedata",  "colorschememapping",
    "latentstyles",      "datastore",  "xmlnstbl",
};

struct SpecialCharacter {
    std::string_view word;
    char byte;
};

constexpr SpecialCharacter kSpecialCharacters[] = {
    {"tab", '\t'},      {"line", '\n'},     {"bullet", '\x95'},    {"endash", '\x96'},    {"emdash", '\x97'},
    {"lquote", '\x91'}, {"rquote", '\x92'}, {"ldblquote", '\x93'}, {"rdblquote", '\x94'},
};

constexpr bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Clamped, so \red300 gives 255 and a negative value gives 0.
std::uint8_t ColorComponent(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

class Reader {
public:
    explicit Reader(std::string_view rtf) : in_(rtf) {}

    RichText Read() {
        // Anything before the first brace is ignored; pos_ stays on the brace, so the loop opens
        // the document's group from it.
        pos_ = in_.find('{');
        if (pos_ == std::string_view::npos) return {};
        // Emit and NewParagraph always work on the last paragraph, so one must exist before any
        // text.
        doc_.paragraphs.emplace_back();
        stack_.emplace_back(); // outside the document's group
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            switch (c) {
            case '{':
                OpenGroup();
                break;
            case '}':
                if (CloseGroup()) return Finish();
                break;
            case '\\':
                ReadControl();
                break;
            case '\r':
            case '\n':
                break; // line breaks of the file are not text
            default:
                Text(c);
            }
        }
        return Finish();
    }

private:
    GroupState& State() { return stack_.back(); }

    void OpenGroup() {
        skipLeft_ = 0;
        // Past the limit an open is only counted, so that its matching close is ignored too; text
        // inside keeps the deepest pushed state.
        if (stack_.size() > kMaxDepth) {
            ++ignoredOpens_;
            return;
        }
        stack_.push_back(stack_.back());
    }

    // True when the document's own group closes.
    bool CloseGroup() {
        skipLeft_ = 0;
        if (ignoredOpens_ > 0) {
            --ignoredOpens_;
            return false;
        }
        // Entry 0 is the state outside the document and entry 1 the document's group, so the stack
        // never drops below two; a close at that depth, even an unbalanced extra one, ends the
        // document.
        if (stack_.size() <= 2) return true;
        stack_.pop_back();
        return false;
    }

    RichText Finish() {
        // A trailing paragraph mark leaves an empty last paragraph that is dropped, so "a\par}"
        // yields one paragraph, while an empty document keeps its single empty one.
        doc_.paragraphs.back().alignment = State().alignment;
        if (doc_.paragraphs.size() > 1 && doc_.paragraphs.back().runs.empty()) doc_.paragraphs.pop_back();
        return std::move(doc_);
    }

    void ReadControl() {
        if (pos_ >= in_.size()) return;
        if (!IsLetter(in_[pos_])) {
            ControlSymbol(in_[pos_++]);
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_]))
            ++pos_;
        const std::string_view word = in_.substr(start, pos_ - start);
        bool negative = false;
        // A minus sign counts only when a digit follows it, so "\b-x" is the word b without a
        // parameter, followed by the text "-x".
        if (pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        const bool hasParameter = pos_ < in_.size() && IsDigit(in_[pos_]);
        std::int64_t value = 0;
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            // Digits past the limit keep it: a twelve-digit parameter reads as 1000000000, which
            // still fits the int cast below.
            value = std::min(value * 10 + (in_[pos_] - '0'), kParameterLimit);
            ++pos_;
        }
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        ControlWord(word, hasParameter, static_cast<int>(negative ? -value : value));
    }

    void ControlSymbol(char c) {
        if (c == '\'') {
            // Two hex digits or the escape is dropped and what follows reads as usual.
            if (pos_ + 1 < in_.size()) {
                const int high = HexValue(in_[pos_]);
                const int low = HexValue(in_[pos_ + 1]);
                if (high >= 0 && low >= 0) {
                    pos_ += 2;
                    Text(static_cast<char>(high * 16 + low));
                }
            }
            return;
        }
        // Any other control symbol in fallback position is used up as one fallback character and
        // has no other effect.
        if (ConsumeFallback()) return;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Put(c);
            break;
        case '~':
            Put('\xA0');
            break;
        case '_':
            Put('-'); // Windows-1252 has no non-breaking hyphen
            break;
        case '\r':
        case '\n':
            if (State().destination == Destination::Text) NewParagraph();
            break;
        case '*':
            State().destination = Destination::Skip; // no ignorable destination is of use here
            break;
        default:
            break; // the optional hyphen and the index and formula symbols show nothing
        }
    }

    void ControlWord(std::string_view word, bool hasParameter, int parameter) {
        if (word == "bin") {
            // Raw bytes follow; they are never text, whatever they hold.
            const auto size = static_cast<std::size_t>(std::max(parameter, 0));
            // Capped at what is left, so a length past the end stops reading instead of
            // overrunning.
            pos_ += std::min(size, in_.size() - pos_);
            return;
        }
        // A control word in fallback position is used up and ignored, even one that would change
        // formatting.
        if (ConsumeFallback()) return;
        GroupState& s = State();
        if (word == "u") {
            if (hasParameter) Unicode(parameter);
            return;
        }
        // The switch to Skip is per group, so text resumes when that group closes.
        if (std::ranges::find(kSkippedDestinations, word) != std::end(kSkippedDestinations)) {
            s.destination = Destination::Skip;
            return;
        }
        // In a skipped group all remaining words are ignored, paragraph marks and \colortbl
        // included.
        if (s.destination == Destination::Skip) return;
        if (word == "colortbl") {
            s.destination = Destination::ColorTable;
            // A new colour table replaces the previous one; each entry is completed by the ';'
            // that Put sees.
            colors_.clear();
            pendingColor_ = {};
            return;
        }
        if (s.destination == Destination::ColorTable) {
            if (word == "red") pendingColor_.red = ColorComponent(parameter);
            if (word == "green") pendingColor_.green = ColorComponent(parameter);
            if (word == "blue") pendingColor_.blue = ColorComponent(parameter);
            return;
        }
        // Only the Text destination gets here. A toggle without a parameter, or with a non-zero
        // one, turns on: \b and \b1 set bold, \b0 clears it.
        const bool on = !hasParameter || parameter != 0;
        if (word == "b") {
            s.bold = on;
        } else if (word == "i") {
            s.italic = on;
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw") {
            s.underline = on;
        } else if (word == "ulnone") {
            s.underline = false;
        } else if (word == "plain") {
            s.bold = s.italic = s.underline = false;
            s.halfPoints = kDefaultHalfPoints;
            s.colorIndex = 0;
        } else if (word == "fs") {
            // \fs20 gives 10 points; zero or negative sizes fall back to the default, and large
            // ones are capped.
            s.halfPoints = parameter > 0 ? std::min(parameter, kMaxHalfPoints) : kDefaultHalfPoints;
        } else if (word == "cf") {
            // An index beyond the colour table reads as RgbColor{} in Emit.
            s.colorIndex = std::max(parameter, 0);
        } else if (word == "uc") {
            s.unicodeSkip = std::max(parameter, 0);
        } else if (word == "pard" || word == "ql") {
            s.alignment = RichAlignment::Left;
        } else if (word == "qc") {
            s.alignment = RichAlignment::Center;
        } else if (word == "qr") {
            s.alignment = RichAlignment::Right;
        } else if (word == "qj") {
            s.alignment = RichAlignment::Justify;
        } else if (word == "par" || word == "sect" || word == "page") {
            NewParagraph();
        } else {
            for (const SpecialCharacter& special : kSpecialCharacters) {
                if (word == special.word) Put(special.byte);
            }
        }
    }

    void Unicode(int parameter) {
        // Parameters above 32767 are written as negative 16-bit numbers.
        const std::int64_t codePoint = parameter < 0 ? std::int64_t{parameter} + 65536 : parameter;
        const bool highSurrogate = codePoint >= 0xD800 && codePoint <= 0xDBFF;
        const bool lowSurrogate = codePoint >= 0xDC00 && codePoint <= 0xDFFF;
        // A surrogate pair is one character, so one "?".
        if (!(lowSurrogate && afterHighSurrogate_)) {
            Put(codePoint < 0 || codePoint > 0x10FFFF ? '?'
                                                      : CodePointToCp1252(static_cast<char32_t>(codePoint)));
        }
        // Set after Put, because Emit clears it.
        afterHighSurrogate_ = highSurrogate;
        skipLeft_ = State().unicodeSkip;
    }

    // The characters after \u that stand in for it in readers without Unicode.
    bool ConsumeFallback() {
        if (skipLeft_ == 0) return false;
        --skipLeft_;
        return true;
    }

    void Text(char c) {
        if (!ConsumeFallback()) Put(c);
    }

    void Put(char c) {
        switch (State().destination) {
        case Destination::Text:
            Emit(c);
            break;
        case Destination::ColorTable:
            // Only ';' matters here: it closes the pending entry, so ";\red255\green0\blue0;"
            // gives RgbColor{} at index 0 and red at index 1.
            if (c == ';') {
                colors_.push_back(pendingColor_);
                pendingColor_ = {};
            }
            break;
        case Destination::Skip:
            break;
        }
    }

    void Emit(char c) {
        // Any emitted character breaks a surrogate pair, so a low surrogate after it is converted
        // on its own.
        afterHighSurrogate_ = false;
        const GroupState& s = State();
        const double pointSize = s.halfPoints / 2.0;
        const RgbColor color =
            static_cast<std::size_t>(s.colorIndex) < colors_.size() ? colors_[s.colorIndex] : RgbColor{};
        std::vector<RichRun>& runs = doc_.paragraphs.back().runs;
        // A new run starts only when some formatting differs from the last run's, which keeps
        // neighbouring runs different and none of them empty.
        if (runs.empty() || runs.back().bold != s.bold || runs.back().italic != s.italic ||
            runs.back().underline != s.underline || runs.back().pointSize != pointSize ||
            runs.back().color != color) {
            runs.push_back({{}, s.bold, s.italic, s.underline, pointSize, color});
        }
        runs.back().text += c;
    }

    void NewParagraph() {
        afterHighSurrogate_ = false;
        // The closing paragraph takes the alignment in force at its mark, so a \qc anywhere before
        // \par centres it.
        doc_.paragraphs.back().alignment = State().alignment;
        doc_.paragraphs.emplace_back();
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::vector<GroupState> stack_;
    // Opens beyond kMaxDepth that were not pushed; each close consumes one of these before popping
    // the stack.
    std::size_t ignoredOpens_ = 0;
    std::vector<RgbColor> colors_;
    RgbColor pendingColor_;
    int skipLeft_ = 0;
    bool afterHighSurrogate_ = false;
    RichText doc_;
};

} // namespace

bool LooksLikeRtf(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && text.substr(start).starts_with("{\\rtf");
}

RichText ReadRtf(std::string_view rtf) {
    return Reader(rtf).Read();
}

std::string RichTextPlain(const RichText& text) {
    std::string out;
    for (const RichParagraph& paragraph : text.paragraphs) {
        // The separator goes before every paragraph but the first, found by address, so no CR LF
        // trails the text.
        if (&paragraph != &text.paragraphs.front()) out += "\r\n";
        for (const RichRun& run : paragraph.runs) {
            for (const char c : run.text) {
                // A line break inside a run, stored as LF, becomes CR LF.
                if (c == '\n') out += '\r';
                out += c;
            }
        }
    }
    return out;
}

} // namespace orvalis
