/*
 * Checks the result table text that WriteResultTable produces from a prepared SQLite statement. It
 * covers the header line of name, type and size per column, rows that the client decoder reads
 * back into a Table, the escaping of pipes and line breaks, the byte cap, and how HeaderTypeOf
 * maps declared column types. The fixture opens an in-memory database with one table whose columns
 * use many declared types. write prepares a query, runs the writer and finalizes the statement
 * whether the writer returns or throws.
 */
#include "ResultTableWriter.h"

#include "core/Cp1252.h"
#include "core/DateTime.h"
#include "data/Table.h"
#include "remote/ResultTableText.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace orvalis::demo {
namespace {

// One typed table in memory and its rows written as result table text.
class WrittenTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        // The header follows declared types, not stored values, so each column uses a different
        // declaration and one header shows many mappings at once.
        exec("CREATE TABLE t (Codigo INTEGER, Nome VARCHAR(40), Nascimento DATE, Ativo BOOLEAN, Valor FLOAT, "
             "Obs MEMO, Quando DATETIME, Pequeno SMALLINT, Foto BLOB)");
    }
    void TearDown() override { sqlite3_close(db_); }

    void exec(const char* sql) {
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    // maxBytes defaults to 1 MiB (1 << 20); the cap test passes a much smaller value to force a
    // refusal.
    std::string write(const char* sql, std::size_t maxBytes = 1 << 20) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        std::string text;
        // The statement is finalized before rethrowing, so a throwing writer leaves no open
        // statement behind when TearDown closes the database.
        try {
            text = WriteResultTable(statement, maxBytes);
        } catch (...) {
            sqlite3_finalize(statement);
            throw;
        }
        sqlite3_finalize(statement);
        return text;
    }

    sqlite3* db_ = nullptr;
};

TEST_F(WrittenTable, HeaderNamesTypesFromDeclarations) {
    // Grito is an expression with no declared type, so it gets STRING with size 0, while Nome
    // keeps its VARCHAR(40) as STRING,40.
    const std::string text = write("SELECT *, Nome || '!' AS Grito FROM t");
    EXPECT_EQ(text,
              "Codigo,INTEGER,0|Nome,STRING,40|Nascimento,DATE,0|Ativo,BOOLEAN,0|Valor,FLOAT,0|Obs,MEMO,0|"
              "Quando,DATETIME,0|Pequeno,SMALLINT,0|Foto,BLOB,0|Grito,STRING,0\r\n");
}

TEST_F(WrittenTable, RowsRoundTripThroughTheClientDecoder) {
    // The rows put a pipe and both line breaks in text fields, NULLs in many kinds of column, a
    // blob and a non-ASCII name, which are all values the text format must escape or convert.
    exec("INSERT INTO t VALUES (12, 'Ana|Maria', '1990-03-05', 1, 2.5, 'linha1' || char(10) || char(13) || "
         "'linha2', '2024-03-05 14:30:00', 3, x'00FF'), "
         "(-7, 'João Ção', NULL, 0, NULL, NULL, NULL, NULL, NULL)");
    Table table("t");
    // Fields are rebuilt from the header, so Grito's size comes from the decoded data rather than
    // from the header's 0.
    DecodeResultTable(write("SELECT *, upper(Nome) AS Grito FROM t ORDER BY Codigo DESC"), table,
                      {.rebuildFields = true, .emptyOnly = true});

    ASSERT_EQ(table.recordCount(), 2u);
    EXPECT_EQ(table.fieldByName("Grito").size(), 11); // the longest value in bytes: "JOãO ÇãO"
    table.first();
    EXPECT_EQ(table.fieldByName("Codigo").asString(), "12");
    EXPECT_EQ(table.fieldByName("Nome").asString(), "Ana|Maria");
    EXPECT_EQ(table.fieldByName("Nascimento").asDateTime(), EncodeDate(1990, 3, 5));
    EXPECT_TRUE(table.fieldByName("Ativo").asBoolean());
    EXPECT_DOUBLE_EQ(table.fieldByName("Valor").asFloat(), 2.5);
    EXPECT_EQ(table.fieldByName("Obs").asString(), "linha1\n\rlinha2");
    EXPECT_EQ(table.fieldByName("Quando").asDateTime(),
              CombineDateTime(EncodeDate(2024, 3, 5), EncodeTime(14, 30, 0)));
    EXPECT_EQ(table.fieldByName("Pequeno").asString(), "3");
    EXPECT_EQ(table.fieldByName("Foto").asString(), ""); // bytes travel only as files
    table.next();
    // Non-ASCII text arrives in the client's single-byte code page, so the expectation converts
    // the UTF-8 literal with Utf8ToCp1252.
    EXPECT_EQ(table.fieldByName("Nome").asString(), Utf8ToCp1252("João Ção"));
    EXPECT_FALSE(table.fieldByName("Ativo").asBoolean());
    EXPECT_TRUE(table.fieldByName("Nascimento").isNull());
    EXPECT_TRUE(table.fieldByName("Valor").isNull());
}

TEST_F(WrittenTable, EscapesEveryBreakAndPipe) {
    std::string out;
    // Each pipe and break is replaced on its own, so the doubled pipe at the end gives two
    // markers.
    AppendEscapedValue(out, "a|b\nc\rd||");
    EXPECT_EQ(out, "a<PI>b<CR>c<LF>d<PI><PI>");
}

TEST_F(WrittenTable, RefusesAnAnswerOverTheCap) {
    // 2000 rows with the same long name far exceed 10000 bytes but stay under 1 MiB, so only the
    // smaller cap throws.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
         "INSERT INTO t (Codigo, Nome) SELECT i, 'nome de paciente bem comprido' FROM n");
    EXPECT_THROW(write("SELECT * FROM t", 10000), std::runtime_error);
    EXPECT_NO_THROW(write("SELECT * FROM t", 1 << 20));
}

TEST(HeaderTypeOf, MapsDeclaredTypes) {
    // Lower-case names map like upper-case ones. An empty or unlisted declared type, including
    // NUMERIC with precision, falls back to STRING with size 0.
    const std::pair<const char*, HeaderType> cases[] = {
        {"VARCHAR(8)", {"STRING", 8}}, {"varchar(200)", {"STRING", 200}},
        {"INTEGER", {"INTEGER", 0}},   {"SMALLINT", {"SMALLINT", 0}},
        {"DOUBLE", {"FLOAT", 0}},      {"CURRENCY", {"CURRENCY", 0}},
        {"BOOLEAN", {"BOOLEAN", 0}},   {"DATE", {"DATE", 0}},
        {"TIME", {"TIME", 0}},         {"MEMO", {"MEMO", 0}},
        {"", {"STRING", 0}},           {"NUMERIC(10,2)", {"STRING", 0}},
    };
    for (const auto& [declared, expected] : cases) {
        const HeaderType type = HeaderTypeOf(declared);
        EXPECT_EQ(type.name, expected.name) << declared;
        EXPECT_EQ(type.size, expected.size) << declared;
    }
}

} // namespace
} // namespace orvalis::demo
