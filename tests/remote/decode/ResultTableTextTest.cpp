/*
 * Tests the text format that DecodeResultTable reads, through the Decoded fixture, which wraps the
 * bytes in a ClasseResultado of type 1 and prints the result. Each DecodeCase pairs answer bytes
 * and optional declared fields with the expected print, and Check runs them under a trace of their
 * description. The cases cover header parsing, line breaks and blank rows, the <CR>, <LF> and <PI>
 * escapes, conversion from UTF-8 to Windows-1252, date columns and per-type conversion. A memory
 * bound, a very wide header and AnswerText's choice by result type are checked separately.
 */
#include "DecodeFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvalis {
namespace {

using namespace std::string_literals;
using testing::Decoded;

struct DecodeCase {
    std::string what;
    std::string answer;   // raw bytes, UTF-8
    std::string fields;   // declared fields 'Name:TYPE:size|...'; "" = fields from the header
    std::string expected; // as `orvalis-cli decode` prints the table
};

// EXPECT_EQ lets the remaining cases run after one fails.
void Check(const std::vector<DecodeCase>& cases) {
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decoded(c.answer, c.fields), c.expected);
    }
}

// The value is read day/month/year: a DATE field prints 05/03/1990 without the time, a STRING:8
// field gets 19900305, and <PI> becomes '|'.
TEST(DecodeResultTable, TheExampleOfTheFormat) {
    Check({
        {"date field",
         "Codigo,INTEGER,0|Nome,STRING,40|Nascimento,DATE,0\r\n12|Ana<PI>Maria|05/03/1990 00:00:00\r\n", "",
         "Codigo:INTEGER:0\tNome:STRING:40\tNascimento:DATE:0\n12\tAna|Maria\t05/03/1990\n"},
        {"string field",
         "Codigo,INTEGER,0|Nome,STRING,40|Nascimento,DATE,0\r\n12|Ana<PI>Maria|05/03/1990 00:00:00\r\n",
         "Codigo:INTEGER|Nome:STRING:40|Nascimento:STRING:8",
         "Codigo:INTEGER:0\tNome:STRING:40\tNascimento:STRING:8\n12\tAna|Maria\t19900305\n"},
    });
}

// Worked sizes: STRING with an empty size gets 30, with size 0 gets 100, and an empty type means
// STRING. An unknown type keeps its size, or 0 without one, so " INTEGER" with a leading blank
// ends up STRING:0. NUMERIC maps to STRING and BYTE to SMALLINT. A skipped malformed or empty
// description still uses up its column, so "A||C| " takes values 1 and y from "1|x|y|z|w". A
// repeated name ignoring case keeps the first definition, and the later column's value overwrites
// it.
TEST(DecodeResultTable, HeaderDefinesTheFields) {
    Check({
        {"empty sizes and types", "A,STRING,|B,,|C,INTEGER", "", "A:STRING:30\tB:STRING:30\tC:INTEGER:0\n"},
        {"string of size 0", "D,STRING,0", "", "D:STRING:100\n"},
        {"name only", "A\n", "", "A:STRING:30\n"},
        {"type name in any case, size with blanks", "E,string,|F,String, 0 |G,sTrInG, 12\n", "",
         "E:STRING:30\tF:STRING:100\tG:STRING:12\n"},
        {"parts after the size are ignored", "A,STRING,5,9\n", "", "A:STRING:5\n"},
        {"type names of the table",
         "V,Var bytes,20|N,NUMERIC,8|Y,BYTE,0|U,DESCONHECIDO,15|L,Large Int,0|M,memo,0\n", "",
         "V:VAR BYTES:20\tN:STRING:8\tY:SMALLINT:0\tU:STRING:15\tL:LARGE INT:0\tM:MEMO:0\n"},
        {"more type names",
         "B,BOOLEAN,0|F,FLOAT,0|S,SMALLINT,0|W,WORD,0|T,TIME,0|D,DATETIME,0|X,FIXED CHAR,4\n", "",
         "B:BOOLEAN:0\tF:FLOAT:0\tS:SMALLINT:0\tW:WORD:0\tT:TIME:0\tD:DATETIME:0\tX:FIXED CHAR:4\n"},
        {"type name is not trimmed: an unknown name is a string", "I, INTEGER,0\n1\n", "", "I:STRING:0\n1\n"},
        {"unknown type without size", "U,DESCONHECIDO\nabc\n", "", "U:STRING:0\nabc\n"},
        {"names are UTF-8 and not trimmed", "A\xC3\xA7\xC3\xA3o,STRING,10| Nome ,STRING,10\n", "",
         "A\xC3\xA7\xC3\xA3o:STRING:10\t Nome :STRING:10\n"},
        {"a malformed name defines no field but keeps its place", "N\xC3,STRING,5|B,STRING,5\nx|y\n", "",
         "B:STRING:5\ny\n"},
        {"empty descriptions keep their position", "A,INTEGER,0||C,STRING,5| \n1|x|y|z|w\n", "",
         "A:INTEGER:0\tC:STRING:5\n1\ty\n"},
        {"a repeated name defines one field, the last column's value stays", "A,STRING,5|a,INTEGER,0\nx|7\n",
         "", "A:STRING:5\n7\n"},
    });
}

// The short-row case shows that an empty value gives a STRING field empty text and an INTEGER
// field null (\N). The same holds for the lone "|" row and for blanks, where "  " is kept for A
// and " " turns B null. Declared fields are matched by name, not by position. Zero bytes are
// removed from the header and from the values before anything else.
TEST(DecodeResultTable, LinesAndRows) {
    Check({
        {"CR LF", "A,INTEGER,0\r\n1\r\n2\r\n", "", "A:INTEGER:0\n1\n2\n"},
        {"LF", "A,INTEGER,0\n1\n2\n", "", "A:INTEGER:0\n1\n2\n"},
        {"CR", "A,INTEGER,0\r1\r2\r", "", "A:INTEGER:0\n1\n2\n"},
        {"LF CR is two breaks", "A,INTEGER,0\n\r1\n\r2\n\r", "", "A:INTEGER:0\n1\n2\n"},
        {"mixed, last line without a break", "A,INTEGER,0\r\n1\n2\r3\r\n\n4", "",
         "A:INTEGER:0\n1\n2\n3\n4\n"},
        {"blank rows are skipped", "A,STRING,5|B,STRING,5\n   \n\t \x01\x1F\nx|y\n \r\n", "",
         "A:STRING:5\tB:STRING:5\nx\ty\n"},
        {"a row of separators is not blank", "A,STRING,5|B,INTEGER,0\n|\n", "",
         "A:STRING:5\tB:INTEGER:0\n\t\\N\n"},
        {"blank values are values", "A,STRING,5|B,INTEGER,0\n  | \n", "",
         "A:STRING:5\tB:INTEGER:0\n  \t\\N\n"},
        {"short row: missing values are empty", "A,STRING,5|B,INTEGER,0|C,STRING,5\nx\n", "",
         "A:STRING:5\tB:INTEGER:0\tC:STRING:5\nx\t\\N\t\n"},
        {"long row: extra values are ignored", "A,STRING,5\nx|y|z\n", "", "A:STRING:5\nx\n"},
        {"values of columns without a field are ignored", "A,STRING,5|B,STRING,5|C,INTEGER,0\nx|y|3\n",
         "C:INTEGER|A:STRING:5", "C:INTEGER:0\tA:STRING:5\n3\tx\n"},
        {"field names match ignoring letter case", "NOME,STRING,5\nAna\n", "nome:STRING:5",
         "nome:STRING:5\nAna\n"},
        {"zero bytes are dropped", "A,STRI\0NG,5|B,INT\0EGER,0\n\0x\0y|1\0"s + "2\n\0"s, "",
         "A:STRING:5\tB:INTEGER:0\nxy\t12\n"},
    });
}

// The printer shows code 10 as \n and code 13 as \r, so <CR> yields 10 and <LF> yields 13. Only
// exact upper-case escapes count: "x<<CR>>" gives "x<", code 10, ">". Three escapes fit a size of
// 3 because they are replaced first. The size counts Windows-1252 characters, so the last cut
// keeps 3 characters of 4 even though the UTF-8 output holds 5 bytes. A broken or cut-off sequence
// empties only its own value.
TEST(DecodeResultTable, EscapesAndEncoding) {
    Check({
        {"<CR> is code 10, <LF> code 13", "A,STRING,30\nlinha1<CR><LF>linha2\n", "",
         "A:STRING:30\nlinha1\\n\\rlinha2\n"},
        {"every occurrence, <PI> too", "A,STRING,30\n<LF><CR><PI>a<PI><CR>\n", "",
         "A:STRING:30\n\\r\\n|a|\\n\n"},
        {"only the exact escapes", "A,STRING,30\n<cr>\n<CR\nx<<CR>>\n<P I>\n", "",
         "A:STRING:30\n<cr>\n<CR\nx<\\n>\n<P I>\n"},
        {"escapes come before the size cut", "A,STRING,3\n<CR><CR><CR>\n", "", "A:STRING:3\n\\n\\n\\n\n"},
        {"tab and backslash print escaped", "A,STRING,30\na\tb\\c\n", "", "A:STRING:30\na\\tb\\\\c\n"},
        {"UTF-8 with escapes", "A,STRING,30\nJos\xC3\xA9<PI>\xE2\x82\xAC\n", "",
         "A:STRING:30\nJos\xC3\xA9|\xE2\x82\xAC\n"},
        {"characters of 0x80-0x9F",
         "A,STRING,30\n\xE2\x82\xAC \xE2\x80\x9C\xE2\x80\x9D \xE2\x80\xA6 \xC5\xA0\n", "",
         "A:STRING:30\n\xE2\x82\xAC \xE2\x80\x9C\xE2\x80\x9D \xE2\x80\xA6 \xC5\xA0\n"},
        {"characters Windows-1252 lacks become ?", "A,STRING,30\n\xCE\xA9-\xC4\x89-\xF0\x9F\x98\x80\n", "",
         "A:STRING:30\n?-?-?\n"},
        {"the size counts Windows-1252 characters", "A,STRING,3\n\xC3\x87\xC3\x83OX\n", "",
         "A:STRING:3\n\xC3\x87\xC3\x83O\n"},
        {"malformed or truncated values are empty, their neighbours not",
         "A,STRING,9|B,STRING,9|C,STRING,9|D,STRING,9|E,STRING,9|F,INTEGER,0|G,STRING,9\n"
         "x\xC3|\xE2\x82|\x80y|\xC0\xAF|\xED\xA0\x80|1\xC3|ok\n",
         "",
         "A:STRING:9\tB:STRING:9\tC:STRING:9\tD:STRING:9\tE:STRING:9\tF:INTEGER:0\tG:STRING:"
         "9\n\t\t\t\t\t\\N\tok\n"},
    });
}

// 01/01/0001, with or without a time, is null in a DATE field but 00010101 in a STRING field. The
// impossible 31/02/2020 is null as a date, yet becomes 18991230 as a string. The unpadded 5/3/1990
// is accepted. A memo gets the date without its time, and empty text for 01/01/0001. Only DATE
// columns are treated this way: a STRING column keeps the full text.
TEST(DecodeResultTable, DateColumns) {
    const std::string answer =
        "N,DATE,0|X,INTEGER,0\n05/03/1990 00:00:00|1\n01/01/0001|2\n01/01/0001 00:00:00|3\n|4\n"
        "31/02/2020|5\n5/3/1990|6\nabc|7\n";
    Check({
        {"into a date field", answer, "",
         "N:DATE:0\tX:INTEGER:0\n05/03/1990\t1\n\\N\t2\n\\N\t3\n\\N\t4\n\\N\t5\n05/03/1990\t6\n\\N\t7\n"},
        {"into a string field as yyyymmdd", answer, "N:STRING:8|X:INTEGER",
         "N:STRING:8\tX:INTEGER:"
         "0\n19900305\t1\n00010101\t2\n00010101\t3\n\\N\t4\n18991230\t5\n19900305\t6\n\\N\t7\n"},
        {"into a date-time field the time is dropped", "N,DATE,0\n05/03/1990 10:20:30\n", "N:DATETIME",
         "N:DATETIME:0\n05/03/1990 00:00:00\n"},
        {"into a memo the text goes unchanged but for the zero date",
         "N,DATE,0\n05/03/1990 10:20:30\n01/01/0001\n", "N:MEMO", "N:MEMO:0\n05/03/1990\n\n"},
        {"the type name in any case", "N,date,0\n05/03/1990 10:20:30\n", "N:STRING:8",
         "N:STRING:8\n19900305\n"},
        {"other columns keep their blanks", "N,STRING,30\n05/03/1990 00:00:00\n01/01/0001\n", "N:STRING:30",
         "N:STRING:30\n05/03/1990 00:00:00\n01/01/0001\n"},
    });
}

// Accepted values: " -7 " is trimmed, 65535 fits WORD, 3000000000 fits LARGE INT, and "t" becomes
// True. 08:30 gains seconds, "1.234,56" reads as 1234.56, and "abcdef" is cut to "abc". Rejected
// values: 40000 for SMALLINT, -1 for WORD, 3000000000 for INTEGER, 25:00 and "1.2.3". Each
// rejected value leaves only its own field null.
TEST(DecodeResultTable, ValuesAreStoredWithTheFieldsTextConversion) {
    const std::string header =
        "I,INTEGER,0|S,SMALLINT,0|W,WORD,0|L,LARGE INT,0|F,FLOAT,0|B,BOOLEAN,0|T,TIME,0|"
        "D,DATETIME,0|C,CURRENCY,0|X,STRING,3\n";
    const std::string printedHeader =
        "I:INTEGER:0\tS:SMALLINT:0\tW:WORD:0\tL:LARGE INT:0\tF:FLOAT:0\tB:BOOLEAN:0\t"
        "T:TIME:0\tD:DATETIME:0\tC:CURRENCY:0\tX:STRING:3\n";
    Check({
        {"accepted", header + "12| -7 |65535|3000000000|0.1|t|08:30|05/03/1990 08:30:15|1.234,56|abcdef\n",
         "",
         printedHeader +
             "12\t-7\t65535\t3000000000\t0.1\tTrue\t08:30:00\t05/03/1990 08:30:15\t1234.56\tabc\n"},
        {"rejected values stay empty and the row goes on",
         header + "12a|40000|-1|x|abc|Sim|25:00|05/03/1990 25:00|1.2.3|ok\n3000000000|||||||||\n", "",
         printedHeader + "\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\tok\n\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N"
                         "\t\\N\t\\N\t\n"},
        // An empty value is no value for bytes too; only text fields keep an empty text.
        {"empty bytes are null", "V,VAR BYTES,8|Y,BYTES,4|O,BLOB,0|M,MEMO,0\n|||\nab|cd|ef|gh\n", "",
         "V:VAR BYTES:8\tY:BYTES:4\tO:BLOB:0\tM:MEMO:0\n\\N\t\\N\t\\N\t\nab\tcd\tef\tgh\n"},
    });
}

// 20000 rows mixing every column kind must fit in memory of at most twice the answer's byte count.
TEST(DecodeResultTable, TheLoadedTableTakesAtMostTwiceTheAnswer) {
    std::string answer = "Codigo,INTEGER,0|Nome,STRING,60|Nascimento,DATE,0|Valor,FLOAT,0|Obs,MEMO,0\r\n";
    for (int i = 0; i < 20000; ++i)
        answer += std::to_string(i) + "|Maria da Concei\xC3\xA7\xC3\xA3o " + std::to_string(i % 97) +
                  "|05/03/1990|" + std::to_string(i) + ".25|" +
                  std::string(static_cast<std::size_t>(i % 40), 'o') + "\r\n";
    Table table;
    DecodeResultTable(answer, table, {.rebuildFields = true});
    ASSERT_EQ(table.recordCount(), 20000u);
    EXPECT_LE(table.memoryBytes(), 2 * answer.size());
}

// Fields found by name in a wide header: without letter case, a repeated name filling the first field
// of that name, into a table that already holds fields of its own.
TEST(DecodeResultTable, AHeaderOfAHundredThousandColumnsFindsEachFieldByName) {
    constexpr int kColumns = 100000;
    std::string header;
    std::string row;
    for (int c = 0; c < kColumns; ++c) {
        header += "Coluna" + std::to_string(c) + ",STRING,10|";
        row += std::to_string(c) + "|";
    }
    // COLUNA7 repeats Coluna7 ignoring case, and the final UTF-8 name must reach the table's
    // single-byte name despite a different letter case.
    header += "COLUNA7,INTEGER,0|\xC3\x81rea,STRING,5";
    row += "sete|\xC3\xA1rea";
    Table table;
    table.addField("\xE1REA", FieldType::String, 5);
    // Without rebuild or emptyOnly, the one declared field stays and only its column is loaded;
    // the other 100001 columns are ignored.
    DecodeResultTable(header + "\r\n" + row + "\r\n", table, {.rebuildFields = false});
    ASSERT_EQ(table.fieldCount(), 1u); // declared fields stay as they are
    table.first();
    EXPECT_EQ(table.fieldByName("\xC1rea").asString(), "\xE1rea");

    Table rebuilt;
    DecodeResultTable(header + "\r\n" + row + "\r\n", rebuilt, {.rebuildFields = true});
    // 100000 Coluna fields plus the final name; COLUNA7 adds none.
    ASSERT_EQ(rebuilt.fieldCount(), static_cast<std::size_t>(kColumns) + 1);
    rebuilt.first();
    EXPECT_EQ(rebuilt.fieldByName("coluna99999").asString(), "99999");
    EXPECT_EQ(rebuilt.fieldByName("Coluna7").type(), FieldType::String); // the first definition holds
    EXPECT_EQ(rebuilt.fieldByName("Coluna7").asString(), "sete");        // and takes the later value
    // The numbering stops at 99999, so this name never appears.
    EXPECT_EQ(rebuilt.findField("Coluna100000"), nullptr);
    EXPECT_EQ(rebuilt.fieldByName("\xE1REA").asString(), "\xE1rea");
}

// Type 1 takes the byte array with its zero bytes removed, type 0 takes the Resultado text, and
// type 2 gives an empty text.
TEST(AnswerText, TakesTheBytesWithoutZerosOrTheTextByResultType) {
    ClasseResultado result;
    result.Resultado = "A,STRING,5\nx";
    result.ResultadoByteArray = "\0B,STR\0ING,5\n\0y\0"s;
    result.TipoResultado = 1;
    EXPECT_EQ(AnswerText(result), "B,STRING,5\ny");
    result.TipoResultado = 0;
    EXPECT_EQ(AnswerText(result), "A,STRING,5\nx");
    result.TipoResultado = 2;
    EXPECT_EQ(AnswerText(result), "");
}

} // namespace
} // namespace orvalis
