/*
 * Tests ReadRtf, which parses RTF text into a RichText of paragraphs. Each paragraph has an
 * alignment and runs of text carrying bold, italic, underline, point size and colour. Expected
 * values are built with R and Para, whose defaults (plain, 12 pt, default-constructed colour, left
 * alignment) match what the reader gives unformatted text. The cases cover LooksLikeRtf,
 * formatting and its group scope, hex and Unicode escapes, skipped destination groups, paragraph
 * breaks and RichTextPlain. They also cover input that is truncated, unbalanced, deeply nested or
 * randomly mutated.
 */
#include "core/RtfReader.h"

#include "tests/core/Printers.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace orvalis {
namespace {

constexpr RgbColor kRed{255, 0, 0};
constexpr RgbColor kGreen{0, 128, 0};

// `styles` holds b, i and u for bold, italic and underline.
RichRun R(std::string text, std::string_view styles = "", double pointSize = 12, RgbColor color = {}) {
    return {std::move(text),
            styles.find('b') != std::string_view::npos,
            styles.find('i') != std::string_view::npos,
            styles.find('u') != std::string_view::npos,
            pointSize,
            color};
}

RichParagraph Para(std::vector<RichRun> runs, RichAlignment alignment = RichAlignment::Left) {
    return {std::move(runs), alignment};
}

TEST(RtfReader, RecognisesRtfByItsOpening) {
    struct Case {
        std::string text;
        bool rtf;
    };
    // Leading whitespace is allowed, the match is case-sensitive, no space may follow the brace,
    // and '{\rtf' alone is enough.
    const std::vector<Case> cases = {
        {"{\\rtf1\\ansi x}", true},
        {" \r\n\t{\\rtf1 x}", true},
        {"{\\rtf", true},
        {"{\\RTF1 x}", false},
        {"{ \\rtf1 x}", false},
        {"x {\\rtf1}", false},
        {"{\\rt", false},
        {"", false},
        {"   ", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LooksLikeRtf(c.text), c.rtf) << c.text;
    }
}

TEST(RtfReader, ReadsTextAndFormatting) {
    // \fs counts half points: \fs28 is 14 pt, \fs17 is 8.5 pt, \fs0 returns to the 12 pt default,
    // and an enormous value clamps to 1638 pt.
    struct Case {
        std::string rtf;
        // Colour table entries count from 1 after the empty first entry, so \cf2 picks the second
        // colour. \cf0 and an index past the table both give the default colour, which is why 'd'
        // and 'e' merge into one run. Components clamp to 0..255.
        std::vector<RichParagraph> paragraphs;
    };
    const std::vector<Case> cases = {
        {"{\\rtf1 Hello world}", {Para({R("Hello world")})}},
        // The space after a control word delimits it; a second one is text.
        {"{\\rtf1 a \\b bold\\b0  normal}", {Para({R("a "), R("bold", "b"), R(" normal")})}},
        {"{\\rtf1 \\i it\\i0 \\ul un\\ulnone  x\\ul y\\ul0 z\\b1 w}",
         {Para({R("it", "i"), R("un", "u"), R(" x"), R("y", "u"), R("z"), R("w", "b")})}},
        {"{\\rtf1 a{\\b b{\\i c}d}e}", {Para({R("a"), R("b", "b"), R("c", "bi"), R("d", "b"), R("e")})}},
        {"{\\rtf1\\b\\i\\ul\\fs40 x\\plain y}", {Para({R("x", "biu", 20), R("y")})}},
        {"{\\rtf1\\fs28 big\\fs17 odd\\fs0 back}", {Para({R("big", "", 14), R("odd", "", 8.5), R("back")})}},
        {"{\\rtf1\\fs99999999999999 a}", {Para({R("a", "", 1638)})}},
        {"{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}a\\cf2 b\\cf1 c\\cf0 d\\cf9 "
         "e}",
         {Para({R("a"), R("b", "", 12, kGreen), R("c", "", 12, kRed), R("de")})}},
        {"{\\rtf1{\\colortbl;\\red999\\green-4\\blue7;}\\cf1 x}", {Para({R("x", "", 12, {255, 0, 7})})}},
        // Windows-1252 bytes, by hex escape or by Unicode code point with its fallback skipped.
        {"{\\rtf1 Concei\\'e7\\'E3o \\u231?a \\u8364?}",
         {Para({R("Concei\xE7\xE3o \xE7"
                  "a \x80")})}},
        {"{\\rtf1 \\u945?\\u-3913?.}", {Para({R("??.")})}},
        {"{\\rtf1 a\\u-10179?\\u-8694?b\\u-10179?c\\u-8694?d}", {Para({R("a?b?c?d")})}},
        {"{\\rtf1\\uc2 \\u8364\\'80\\'80 x\\uc0\\u233 y}", {Para({R("\x80 x\xE9y")})}},
        {"{\\rtf1{\\uc2 \\u233 ab}\\u233 cd}",
         {Para({R("\xE9\xE9"
                  "d")})}},
        {"{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\*\\generator Riched20;}{\\pict\\wmetafile8 0102ab}"
         "{\\info{\\author Dr X}}{\\header top}{\\*\\unknown {nested}text}Body}",
         {Para({R("Body")})}},
        {"{\\rtf1 a\\bin4 {\\}zb}", {Para({R("ab")})}},
        {"{\\rtf1 one\\par two\\line three\\par}", {Para({R("one")}), Para({R("two\nthree")})}},
        {"{\\rtf1 a\\par\\par}", {Para({R("a")}), Para({})}},
        {"{\\rtf1 a\r\nb\\\r\nc}", {Para({R("ab")}), Para({R("c")})}},
        {"{\\rtf1 a\\tab b\\emdash c\\bullet}",
         {Para({R("a\tb\x97"
                  "c\x95")})}},
        {"{\\rtf1 \\{x\\} \\\\ y\\~z\\-w\\_v}", {Para({R("{x} \\ y\xA0zw-v")})}},
        {"{\\rtf1\\qc Title\\par\\pard Body\\par\\qr R\\par\\qj J}",
         {Para({R("Title")}, RichAlignment::Center), Para({R("Body")}), Para({R("R")}, RichAlignment::Right),
          Para({R("J")}, RichAlignment::Justify)}},
        {"{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1046{\\fonttbl{\\f0\\fnil\\fcharset0 "
         "Calibri;}}\r\n"
         "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
         "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
         "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang22 Paciente refere \\b dor tor\\'e1cica\\b0  h\\'e1 3 "
         "dias.\\par\r\n"
         "\\cf1\\i Alergia: dipirona\\cf0\\i0\\par\r\n"
         "}\r\n",
         {Para({R("Paciente refere ", "", 11),
                R("dor tor\xE1"
                  "cica",
                  "b", 11),
                R(" h\xE1 3 dias.", "", 11)}),
          Para({R("Alergia: dipirona", "i", 11, kRed)})}},
    };
    // A final \par with nothing after it adds no empty paragraph, but \par\par keeps the empty
    // paragraph between them. A backslash before a line break acts as \par, while a bare CR LF is
    // ignored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        // RichText is compared whole, so run boundaries matter: adjacent text with equal
        // formatting must come out as one run.
        EXPECT_EQ(ReadRtf(c.rtf), RichText{c.paragraphs});
    }
}

TEST(RtfReader, PlainTextJoinsParagraphsAndLineBreaksWithCrLf) {
    // \par and \line both become CR LF, and the empty paragraph yields an empty line between two
    // breaks.
    EXPECT_EQ(RichTextPlain(ReadRtf("{\\rtf1 one\\par \\b two\\b0\\line three\\par\\par four}")),
              "one\r\ntwo\r\nthree\r\n\r\nfour");
    EXPECT_EQ(RichTextPlain(RichText{}), "");
}

TEST(RtfReader, ReadsMalformedInputAsFarAsItMakesSense) {
    struct Case {
        std::string rtf;
        std::string plain;
    };
    const std::vector<Case> cases = {
        {"{\\rtf1 abc", "abc"},
        {"{\\rtf1 {{{{a}", "a"},
        {"{\\rtf1 a}}}b", "a"},
        {"}}}{\\rtf1 a}", "a"},
        {"no group at all", ""},
        {"{\\rtf1 a\\", "a"},
        {"{\\rtf1 a\\'", "a"},
        {"{\\rtf1 a\\'4", "a4"},
        {"{\\rtf1 a\\'zzb}", "azzb"},
        {"{\\rtf1 a\\'4}", "a4"},
        {"{\\rtf1 \\u-99999999999?x\\u99999999999?y\\u}", "?x?y"},
        {"{\\rtf1 \\u", ""},
        {"{\\rtf1\\uc99999999999 \\u233 abc}", "\xE9"},
        {"{\\rtf1\\uc-3 \\u233 abc}", "\xE9"
                                      "abc"},
        {"{\\rtf1 a\\bin99999999999 abc}", "a"},
        {"{\\rtf1 a\\bin-5 b}", "ab"},
        {"{\\rtf1 \\cf-5 a\\cf99999999999 b\\fs-4 c}", "abc"},
        {"{\\rtf1 a\\b-}", "a-"},
        {"{\\*}", ""},
        {"{\\rtf1\\par", ""},
        {"{\\rtf1{\\colortbl;\\red1", ""},
        {std::string("{\\rtf1 a\0b}", 11), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(RichTextPlain(ReadRtf(c.rtf)), c.plain);
    }
}

// Groups past the depth limit count as absent, so their closing braces must not close the outer groups.
TEST(RtfReader, DeepNestingKeepsTheTextAndTheOuterGroups) {
    for (const std::size_t depth : {999U, 1000U, 1001U, 200'000U}) {
        SCOPED_TRACE(depth);
        const std::string rtf =
            "{\\rtf1 " + std::string(depth, '{') + "\\b x" + std::string(depth, '}') + "y\\par z}ignored";
        EXPECT_EQ(ReadRtf(rtf), (RichText{{Para({R("x", "b"), R("y")}), Para({R("z")})}}));
    }
}

// Mutated documents: whatever the damage, the reader returns, and its text never outgrows the input
// (every construct yields at most as many bytes as it takes).
TEST(RtfReader, SurvivesRandomMutationsWithBoundedOutput) {
    const std::vector<std::string> seeds = {
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1\r\n"
        "\\pard\\qc\\f0\\fs22 Paciente refere \\b dor tor\\'e1cica\\b0  h\\'e1 3 dias.\\par\r\n"
        "\\pard\\cf1\\i Alergia: \\u8364?dipirona\\cf0\\i0\\line fim\\tab x\\par\r\n}",
        "{\\rtf1{\\uc2 \\u-10179\\'3f\\'3f\\u-8694??}{\\pict\\bin6 {}{}\\\\ ab}\\{\\}\\\\\\~\\-\\_}",
        "{\\rtf1{\\*\\x{\\y z}}{\\info{\\title t}}\\ul u\\ulnone\\plain\\fs1000 p\\par\\sect\\page}",
    };
    const std::vector<std::string> insertions = {
        "{",      "}",       "\\",  "\\'",    "\\u-99999999999",
        "\\uc9 ", "\\bin9 ", "\\*", "\\par ", std::string(1200, '{'),
    };
    // A fixed seed makes every run produce the same mutations, so a failing iteration can be
    // replayed from the input it prints.
    std::mt19937 random(20240611);
    // below(n) gives an index in [0, n) and returns 0 for n == 0, so an empty text never causes a
    // modulo by zero.
    const auto below = [&random](std::size_t n) { return n == 0 ? std::size_t{0} : random() % n; };
    for (int iteration = 0; iteration < 20'000; ++iteration) {
        std::string rtf = seeds[below(seeds.size())];
        // Each iteration makes one to four edits, each one overwriting a byte, inserting a
        // disruptive fragment or truncating the text.
        for (std::size_t edits = 1 + below(4); edits > 0; --edits) {
            switch (below(3)) {
            case 0:
                // The cast keeps the low byte of the random value, so any byte, NUL included, can
                // land in the text.
                if (!rtf.empty()) rtf[below(rtf.size())] = static_cast<char>(random());
                break;
            case 1:
                rtf.insert(below(rtf.size() + 1), insertions[below(insertions.size())]);
                break;
            default:
                rtf.resize(below(rtf.size() + 1));
            }
        }
        const RichText text = ReadRtf(rtf);
        const std::string plain = RichTextPlain(text);
        // ASSERT stops at the first input that breaks a bound and prints it.
        ASSERT_LE(plain.size(), rtf.size()) << "iteration " << iteration << ": " << rtf;
        ASSERT_LE(text.paragraphs.size(), rtf.size()) << "iteration " << iteration << ": " << rtf;
    }
}

} // namespace
} // namespace orvalis
