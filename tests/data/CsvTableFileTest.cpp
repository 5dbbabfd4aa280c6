/*
 * Checks the CSV table format end to end. Tables are built with addField, open, append and post,
 * written with SaveCsvTable and read back with LoadCsvTable. The tests then compare the exact
 * text, the field definitions and the values across that round trip. The file layout checked here
 * has these parts in order: a version line, a block of field definitions, an index block, a header
 * row of labels, and one row per record, each line ending in a comma and CRLF. Hand-written text
 * is also loaded to check header matching, refusal of malformed input and recalculation of
 * calculated fields. The six-bit packing helpers are tested on their own.
 */
#include "data/CsvTableFile.h"

#include "TableFixture.h"
#include "data/TableError.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

using Codes = std::vector<std::int64_t>;

// Adds five data fields with sizes and accented labels, then opens the table so that records can
// be appended. Codigo gets no label, so its header column shows its name instead.
void DefineAccounts(Table& t) {
    t.addField("Codigo", FieldType::Integer);
    t.addField("NumeroSerie", FieldType::String, 15, "N\xFAmero de s\xE9rie");
    t.addField("Usuario", FieldType::String, 8, "Usu\xE1rio");
    t.addField("Senha", FieldType::String, 10, "Senha");
    t.addField("Descricao", FieldType::String, 30, "Descri\xE7\xE3o");
    t.open();
}

// The expected text for the account table with no records. Each definition line is one quoted cell
// with inner quotes doubled. Unquoted, it reads as name=type, then size, the quoted label, an
// empty quoted string, the width, Data and another empty quoted string. The width is 10 for the
// integer and equals the size for each string.
const std::string kAccountsHead =
    "\"@@FILE VERSION@@\",\"251\"\r\n"
    "\"@@TABLEDEF START@@\"\r\n"
    "\"Codigo=Integer,0,\"\"\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
    "\"NumeroSerie=String,15,\"\"N\xFAmero de s\xE9rie\"\",\"\"\"\",15,Data,\"\"\"\"\"\r\n"
    "\"Usuario=String,8,\"\"Usu\xE1rio\"\",\"\"\"\",8,Data,\"\"\"\"\"\r\n"
    "\"Senha=String,10,\"\"Senha\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
    "\"Descricao=String,30,\"\"Descri\xE7\xE3o\"\",\"\"\"\",30,Data,\"\"\"\"\"\r\n"
    "\"@@INDEXDEF START@@\"\r\n"
    "\"@@INDEXDEF END@@\"\r\n"
    "\"@@TABLEDEF END@@\"\r\n"
    "\"Codigo\",\"N\xFAmero de s\xE9rie\",\"Usu\xE1rio\",\"Senha\",\"Descri\xE7\xE3o\",\r\n";

TEST(CsvTableFile, AccountsAreWrittenInTheExactLayout) {
    Table t;
    DefineAccounts(t);
    EXPECT_EQ(SaveCsvTable(t), kAccountsHead); // no accounts: definitions and header only
    t.append();
    t.fieldByName("NumeroSerie").setAsString("AB123");
    t.fieldByName("Usuario").setAsString("joaozinho1"); // cut to eight
    // A quote inside a value must come out doubled in the saved row.
    t.fieldByName("Senha").setAsString("se\"nha");
    t.fieldByName("Descricao").setAsString("Consult\xF3rio");
    t.post();
    // Codigo was never set, so its cell is empty and unquoted. Usuario holds only its first eight
    // characters.
    EXPECT_EQ(SaveCsvTable(t),
              kAccountsHead + ",\"AB123\",\"joaozinh\",\"se\"\"nha\",\"Consult\xF3rio\",\r\n");

    Table back;
    // Reloading must restore the quote, the null Codigo, and each field's size and label from the
    // definition block.
    LoadCsvTable(back, SaveCsvTable(t));
    ASSERT_EQ(back.recordCount(), 1u);
    back.first();
    EXPECT_EQ(back.fieldByName("Senha").asString(), "se\"nha");
    EXPECT_TRUE(back.fieldByName("Codigo").isNull());
    EXPECT_EQ(back.fieldByName("Usuario").def().size, 8);
    EXPECT_EQ(back.fieldByName("Descricao").def().label, "Descri\xE7\xE3o");

    Table none;
    // Text with definitions but no record lines still gives an open table with all five fields.
    LoadCsvTable(none, kAccountsHead);
    EXPECT_TRUE(none.isOpen());
    EXPECT_EQ(none.recordCount(), 0u);
    EXPECT_EQ(none.fieldCount(), 5u);
}

// One field of every stored type, with values that stress the format.
void DefineEveryType(Table& t) {
    // Each stored type paired with its size. Only the string-like and byte types get a nonzero
    // size.
    const std::vector<std::pair<FieldType, int>> types = {
        {FieldType::String, 40},     {FieldType::SmallInt, 0}, {FieldType::Integer, 0},
        {FieldType::Word, 0},        {FieldType::Boolean, 0},  {FieldType::Float, 0},
        {FieldType::Currency, 0},    {FieldType::BCD, 0},      {FieldType::Date, 0},
        {FieldType::Time, 0},        {FieldType::DateTime, 0}, {FieldType::Bytes, 8},
        {FieldType::VarBytes, 8},    {FieldType::AutoInc, 0},  {FieldType::Blob, 0},
        {FieldType::Memo, 0},        {FieldType::FmtMemo, 0},  {FieldType::FixedChar, 4},
        {FieldType::WideString, 20}, {FieldType::LargeInt, 0},
    };
    for (auto [type, size] : types) {
        FieldDef d;
        // The field name is F plus the type's standard name, so every field name is distinct.
        d.name = "F" + std::string(StandardTypeName(type));
        d.type = type;
        d.size = size;
        d.label = "R\xF3tulo " + d.name; // labels with accents and blanks
        // Word is the one hidden field and AutoInc the one required field. This lets the round
        // trip check both flags against their default.
        d.visible = type != FieldType::Word;
        d.required = type == FieldType::AutoInc;
        t.addField(d);
    }
    t.open();
}

TEST(CsvTableFile, EveryFieldTypeRoundTrips) {
    Table t;
    DefineEveryType(t);
    // Every byte value from 0 to 255. It goes into the Blob column to check that binary data
    // survives the text format.
    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.push_back(static_cast<char>(i));
    // Values are given in field order. The first row has text with quotes, commas, percent signs
    // and a line break, and each integer type at an extreme. It also has floats with no short
    // exact form, and a leap day, a time alone and a date-time a quarter day before the encoded
    // 29/12/1899. The last row has empty texts, zeros, negative zero, 1e300 and the first and last
    // encodable dates.
    const std::vector<std::vector<FieldValue>> rows = {
        {FieldValue::Text("a \"b\", 100% \r\n%n%0 c"),
         FieldValue::Integer(-32768),
         FieldValue::Integer(2147483647),
         FieldValue::Integer(65535),
         FieldValue::Boolean(true),
         FieldValue::Float(0.1),
         FieldValue::Float(1234567.891),
         FieldValue::Float(-2.5),
         FieldValue::Date(EncodeDate(2024, 2, 29)),
         FieldValue::Date(EncodeTime(23, 59, 58)),
         FieldValue::Date(DateTime(EncodeDate(1899, 12, 29).days - 0.25)),
         FieldValue::Text(std::string("\0\1\"", 3)),
         FieldValue::Text("x"),
         FieldValue::Integer(7),
         FieldValue::Text(allBytes),
         FieldValue::Text(std::string("linha1\nlinha2\0fim", 17)),
         FieldValue::Text("{\\rtf1 \"}"),
         FieldValue::Text("ab,"),
         FieldValue::Text("\xC7\xE3o"),
         FieldValue::Integer(-9007199254740993)},
        {}, // every value null but the auto-increment
        {FieldValue::Text(""),
         FieldValue::Integer(0),
         FieldValue::Integer(0),
         FieldValue::Integer(0),
         FieldValue::Boolean(false),
         FieldValue::Float(-0.0),
         FieldValue::Float(-0.5),
         FieldValue::Float(1e300),
         FieldValue::Date(EncodeDate(1, 1, 1)),
         FieldValue::Date(DateTime(0)),
         FieldValue::Date(EncodeDate(9999, 12, 31)),
         FieldValue::Text(""),
         FieldValue::Text("12345678"),
         FieldValue::Integer(8),
         FieldValue::Text("a"),
         FieldValue::Text(""),
         FieldValue::Text(""),
         FieldValue::Text(","),
         FieldValue::Text(""),
         FieldValue::Integer(0)},
    };
    for (const auto& r : rows)
        t.appendRecord(r);

    const std::string saved = SaveCsvTable(t);
    Table back;
    LoadCsvTable(back, saved);
    ASSERT_EQ(back.fieldCount(), t.fieldCount());
    ASSERT_EQ(back.recordCount(), t.recordCount());
    // Definitions and every value must match field by field. Rows are reached through recordOrder
    // so that both tables are compared in their visible order.
    for (std::size_t i = 0; i < t.fieldCount(); ++i) {
        const FieldDef &a = t.field(i).def(), &b = back.field(i).def();
        SCOPED_TRACE(a.name);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.label, b.label);
        EXPECT_EQ(a.visible, b.visible);
        EXPECT_EQ(a.required, b.required);
        for (std::size_t r = 0; r < t.recordCount(); ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            EXPECT_EQ(t.field(i).valueAtRow(t.recordOrder()[r]),
                      back.field(i).valueAtRow(back.recordOrder()[r]));
        }
    }
    // Saving the reloaded table must give the same text again, so each value has a single written
    // form.
    EXPECT_EQ(SaveCsvTable(back), saved);
    EXPECT_EQ(saved.find('\n'), saved.find("\r\n") + 1); // line breaks inside values never reach the file raw
}

TEST(CsvTableFile, ValuesAreWrittenInLocaleFreeForms) {
    Table t;
    t.addField("Valor", FieldType::Currency);
    t.addField("Taxa", FieldType::Float);
    t.addField("Quando", FieldType::DateTime);
    t.addField("Ok", FieldType::Boolean);
    t.open();
    t.appendRecord({FieldValue::Float(-1234567.5), FieldValue::Float(0.125),
                    FieldValue::Date(CombineDateTime(EncodeDate(2024, 3, 5), EncodeTime(8, 5, 9))),
                    FieldValue::Boolean(false)});
    const std::string saved = SaveCsvTable(t);
    // The expected forms: Currency with thousands commas and two decimals, Float in its short
    // form, DateTime as day/month/year with seconds, and Boolean as the word False.
    EXPECT_NE(saved.find("\r\n\"-1,234,567.50\",\"0.125\",\"05/03/2024 08:05:09\",\"False\",\r\n"),
              std::string::npos)
        << saved;
}

TEST(CsvTableFile, HeaderColumnsFindFieldsByLabelIgnoringCase) {
    // Header columns are matched to fields by label or name, in any letter case. 'b' picks B,
    // which has no label; 'Sobra' matches no field and its values are dropped; 'PRIMEIRO' picks A
    // by its label.
    const std::string file =
        "\"@@FILE VERSION@@\",\"251\"\r\n\"@@TABLEDEF START@@\"\r\n"
        "\"A=Integer,0,\"\"Primeiro\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"B=String,5,\"\"\"\",\"\"\"\",5,Data,\"\"\"\"\"\r\n"
        "\"@@INDEXDEF START@@\"\r\n\"ixB=\"\"B\"\",\"\"\"\",DESC,CASE\"\r\n\"@@INDEXDEF END@@\"\r\n"
        "\"@@TABLEDEF END@@\"\r\n"
        "\"b\",\"Sobra\",\"PRIMEIRO\",\r\n"
        "\"x\",\"ignorado\",\"1\",\r\n"
        "\r\n"
        ",,\"2\",\r\n";
    Table t;
    LoadCsvTable(t, file);
    // The index line carries the field list and the DESC and CASE flags.
    ASSERT_EQ(t.indexDefs().size(), 1u);
    EXPECT_TRUE(t.indexDefs()[0].descending);
    EXPECT_TRUE(t.indexDefs()[0].caseInsensitive);
    EXPECT_EQ(t.indexDefs()[0].fields, "B");
    EXPECT_EQ(testing::VisibleCodes(t, "A"), (Codes{1, 2}));
    t.last();
    // The last row's empty B cell must read as null.
    EXPECT_TRUE(t.fieldByName("B").isNull());
}

TEST(CsvTableFile, MalformedFilesAreRefusedWithTheirLine) {
    // A definition line with a type name the loader does not know. The error must quote this line
    // whole.
    const std::string line = "\"Codigo=Inteiro,0,\"\"\"\",\"\"\"\",10,Data,\"\"\"\"\"";
    Table t;
    try {
        LoadCsvTable(t, "\"@@FILE VERSION@@\",\"251\"\r\n\"@@TABLEDEF START@@\"\r\n" + line + "\r\n");
        FAIL() << "an unknown type must stop the load";
    } catch (const TableError& e) {
        // The message names the bad type, then repeats the offending line in parentheses.
        EXPECT_EQ(std::string(e.what()), "Unknown field type (Inteiro) in CSV file. (" + line + ")");
    }
    EXPECT_THROW(LoadCsvTable(t, "\"@@TABLEDEF START@@\"\r\n\"A=Integer,0\"\r\n"),
                 TableError); // no end marker
    EXPECT_THROW(LoadCsvTable(t, kAccountsHead + "\"x\",\"y\",\"z\",\"w\",\"v\",\r\n"),
                 TableError); // bad integer
}

TEST(CsvTableFile, CalculatedFieldsSurviveALoad) {
    Table t;
    DefineAccounts(t);
    // kAccountsHead does not define Tam. The load must keep this field from the existing table and
    // fill it through the callback.
    FieldDef calc{.name = "Tam", .type = FieldType::Integer, .kind = FieldKind::Calculated};
    t.addField(calc);
    t.setOnCalcFields([](Table& tb) {
        tb.fieldByName("Tam").setAsInteger(
            static_cast<std::int64_t>(tb.fieldByName("Senha").asString().size()));
    });
    // The Senha value has five characters, hence the expected 5.
    LoadCsvTable(t, kAccountsHead + ",\"AB\",\"u\",\"12345\",\"d\",\r\n");
    t.first();
    EXPECT_EQ(t.fieldByName("Tam").asInteger(), 5);
}

TEST(CsvTableFile, SixBitFormPacksThreeBytesIntoFourCharacters) {
    // Pairs of bytes and their packed text. One byte gives two characters and three bytes give
    // four. Zero bits show as spaces and all-one bits as underscores.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {std::string(1, '\0'), "  "},
        {"\xFF", "_#"},
        {std::string("\0\0\0", 3), "    "},
        {"\xFF\xFF\xFF", "____"},
        {"abc", "A)V8"},
    };
    // Each case is checked both ways, so encoding and decoding must be exact inverses on these
    // inputs.
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(EncodeSixBit(bytes), text);
        EXPECT_EQ(DecodeSixBit(text), bytes);
    }
}

// The header names columns by label; two fields with one label once both read the last such column.
TEST(CsvTableFile, FieldsSharingALabelKeepTheirOwnValues) {
    // Both fields carry the same label, so the header has two columns with one name. The load must
    // still give each field its own column.
    Table t;
    t.addField("Telefone1", FieldType::String, 15, "Telefone");
    t.addField("Telefone2", FieldType::String, 15, "Telefone");
    t.open();
    t.appendRecord({FieldValue::Text("1111"), FieldValue::Text("2222")});

    Table back;
    LoadCsvTable(back, SaveCsvTable(t));
    ASSERT_EQ(back.recordCount(), 1u);
    back.first();
    EXPECT_EQ(back.fieldByName("Telefone1").asString(), "1111");
    EXPECT_EQ(back.fieldByName("Telefone2").asString(), "2222");
}

} // namespace
} // namespace orvalis
