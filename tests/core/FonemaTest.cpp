/*
 * Pins down GerarFonetica, which turns a Windows-1252 name into an upper-case key so that
 * spellings that sound alike share one key. The expected keys show its steps in order. Input is
 * upper-cased, the particles DA, DE, DO and E are dropped when spaces surround them, and a fixed
 * list of punctuation and spaces is removed. Then TH and CH are replaced, repeated characters
 * collapse, letters are mapped through a table, H is dropped and one final S is removed. Each case
 * carries a reason string that SCOPED_TRACE prints, and the order-specific cases fail if two steps
 * swap places.
 */
#include "core/Fonema.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvalis {
namespace {

struct KeyCase {
    std::string name; // Windows-1252
    std::string key;
    const char* why;
};

// Every case runs under a trace that holds its input and its reason, so a failure names the rule
// that broke.
void ExpectKeys(const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        SCOPED_TRACE("'" + c.name + "': " + c.why);
        EXPECT_EQ(GerarFonetica(c.name), c.key);
    }
}

TEST(GerarFonetica, KeysOfTypicalNames) {
    // Worked example: 'Luiz Henrique Nunes' loses its spaces to give LUIZHENRIQUENUNES. Z then
    // maps to S and N to M, the H goes, and the final S goes, which leaves LUISEMRIQUEMUME.
    ExpectKeys({
        {"Jos\xE9 da Silva", "JOSESILVA", "particle DA goes with its spaces"},
        {"Tha\xEDs Schmitt", "TAISSMIT", "TH, CH, doubles"},
        {"Luiz Henrique Nunes", "LUISEMRIQUEMUME", "Z, silent H, N, final S"},
        {"Anna", "AMA", "double collapses before N becomes M"},
        {"Maria E Souza", "MARIASOUSA", "E is a particle"},
        {"Concei\xE7\xE3o", "COMCEISAO", "lower-case accents upper-cased, then mapped"},
        {"K\xE1tia Wolff", "CATIAVOLF", "K, W"},
        {"Rachel", "RASEL", "CH becomes X, then S"},
        {"In\xEAs Assis", "IMESASI", "final S goes once"},
        {"Yasmin", "IASMIM", "Y becomes I"},
        {"Maria do Carmo de Souza", "MARIACARMOSOUSA", "several particles"},
        {"Ana Maria Nascimento dos Santos", "AMAMARIAMASCIMEMTODOSAMTO", "DOS is no particle"},
    });
}

TEST(GerarFonetica, EdgeCases) {
    // A particle is taken together with both of its spaces. After the first ' DA ' goes in the 'da
    // da' case, the second DA has no space before it and stays, giving JOAODACOSTA.
    ExpectKeys({
        {"", "", "empty input"},
        {"....", "", "only removed characters"},
        {"- -", "", "only removed characters"},
        {"H", "H", "a text that is exactly H keeps it"},
        {"HH", "H", "collapses first, then the lone H stays"},
        {"h", "H", "upper-cased first"},
        {"HA", "A", "H removed"},
        {"S", "", "final S removed"},
        {"SS", "", "collapses, then the final S goes"},
        {"Assis", "ASI", "SS collapses, then the final S goes"},
        {"DA SILVA", "DASILVA", "a particle needs a space on both sides"},
        {"SILVA DA", "SILVADA", "a particle needs a space on both sides"},
        {"Jo\xE3o da da Costa", "JOAODACOSTA", "only the first of two adjacent particles goes"},
        {"D'Avila", "D'AVILA", "the apostrophe is not a removed character"},
        {"AAAB", "AB", "runs of any length collapse"},
        {"1100", "10", "digits collapse too"},
        {"a/b 2", "A/B2", "slash and digits stay"},
    });
}

TEST(GerarFonetica, StepsApplyInTheirOrder) {
    // Worked example: removing ' DO ' with its spaces turns 'X DE DO Y' into 'X DEY', where DE no
    // longer has a space on each side. X and Y then map to S and I, giving SDEI.
    ExpectKeys({
        {"AHA", "AA", "doubles collapse before the H goes"},
        {"ASZA", "ASSA", "doubles collapse before the mapping"},
        {"ANMA", "AMMA", "doubles collapse before the mapping"},
        {"ATTHA", "ATA", "TH becomes T before doubles collapse"},
        {"Luiz", "LUI", "final S after the mapping: Z goes"},
        {"F\xE9lix", "FELI", "final S after the mapping: X goes"},
        {"Bra\xE7", "BRA", "final S after the mapping: \xC7 goes"},
        {"Bach", "BA", "final S after the mapping: CH goes"},
        {"Chaves", "SAVE", "CH becomes X, then S"},
        {"T.HIAGO", "TIAGO", "removed characters go before TH is replaced"},
        {"T H", "T", "spaces go before TH is replaced"},
        {"X DE DO Y", "SDEI", "DO is removed before DE is looked for"},
        {"A DA DA B", "ADAB", "the search goes on after a removed particle"},
        {"Z", "", "Z maps to S, which is final"},
        {"YY", "I", "each character is mapped once"},
    });
}

TEST(GerarFonetica, MapsEveryCharacterOfTheTableAndLeavesOthersAlone) {
    // The table inputs have no adjacent repeats, no H and no final S, so each character maps one
    // to one and the key keeps the input's length.
    ExpectKeys({
        {"\xC1\xC9\xCD\xD3\xDA\xC3\xD5\xD4\xCA\xC0\xC7\xDCYWZYX\xC2KN", "AEIOUAOOEASUIVSISACM", "the table"},
        {"\xE1\xE9\xED\xF3\xFA\xE3\xF5\xF4\xEA\xE0\xE7\xFCywzyx\xE2kn", "AEIOUAOOEASUIVSISACM", "lower case"},
        {"\xC8\xCC\xD2\xD9\xC4\xCB\xCF\xD6\xCE\xDB", "\xC8\xCC\xD2\xD9\xC4\xCB\xCF\xD6\xCE\xDB",
         "not in the table"},
        {"\xE8\xEC\xF2\xF9\xE4\xEB\xEF\xF6\xEE\xFB", "\xC8\xCC\xD2\xD9\xC4\xCB\xCF\xD6\xCE\xDB",
         "upper-cased only"},
        {"M\xFCller", "MULER", "\xFC upper-cased and mapped"},
        {"H\xE9l\xE8ne", "EL\xC8ME", "\xE8 stays"},
    });
}

TEST(GerarFonetica, RemovesEveryPunctuationCharacterOfTheList) {
    const std::string removed = " .,()_-%$#@&^!~`|\\=\"";
    for (const char c : removed) {
        SCOPED_TRACE(std::string("character '") + c + "'");
        // Each listed character is placed between A and B and again at the end, so both an inner
        // and a trailing occurrence must be removed.
        EXPECT_EQ(GerarFonetica(std::string("A") + c + "B" + c), "AB");
    }
    // Characters outside the removal list pass through unchanged.
    EXPECT_EQ(GerarFonetica("A;B:C*D+E"), "A;B:C*D+E");
}

TEST(GerarFonetica, NeverShortensALongName) {
    const std::string name = "Maria Aparecida Concei\xE7\xE3o Figueiredo Vasconcelos Albuquerque Bittencourt";
    // Every character of a long name reaches the key; nothing is cut off.
    EXPECT_EQ(GerarFonetica(name), "MARIAPARECIDACOMCEISAOFIGUEIREDOVASCOMCELOSALBUQUERQUEBITEMCOURT");
}

TEST(GerarFonetica, KeysNamesLongerThanTheLocalBuffer) {
    std::string name;
    std::string key;
    for (int i = 0; i < 12; ++i) {
        name += "Maria da Silva ";
        key += "MARIASILVA";
    }
    // Twelve copies make 180 bytes, so the key must go past 128 bytes without being cut short.
    ASSERT_GT(name.size(), 128u);
    EXPECT_EQ(GerarFonetica(name), key);
}

} // namespace
} // namespace orvalis
