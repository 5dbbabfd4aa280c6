// What a client's query may take of the office database: functions, value sizes, memory and time.

#include "OfficeDatabase.h"
#include "OfficeError.h"
#include "SmallOffice.h"

#include <chrono>
#include <gtest/gtest.h>

namespace orvalis::demo {
namespace {

using orvalis::testing::SmallOffice;
using namespace std::chrono_literals;

// A text of `length` letters "a" and more, made by doubling.
std::string Long(std::size_t length) {
    return "(with recursive r(s) as (select 'a' union all select s || s from r where length(s) < " +
           std::to_string(length) + ") select max(s) from r)";
}

// The one value of a one-row answer.
std::string Value(const std::string& table) {
    const std::size_t start = table.find("\r\n") + 2;
    return table.substr(start, table.find("\r\n", start) - start);
}

class QueryLimits : public ::testing::Test {
protected:
    // The size and function limits do not hang on time: slow builds get all they need.
    std::string run(const std::string& sql, std::chrono::milliseconds time = 60000ms) {
        return database_.reader().clientQuery(sql, std::chrono::steady_clock::now() + time, 1 << 20);
    }
    // The failure text of a query that must fail, with its status.
    OfficeError failure(const std::string& sql, std::chrono::milliseconds time = 60000ms) {
        try {
            run(sql, time);
        } catch (const OfficeError& error) {
            return error;
        }
        ADD_FAILURE() << "no failure: " << sql;
        return OfficeError("");
    }

    SmallOffice office_;
    OfficeDatabase database_{office_.path(), {.maxValueBytes = 8u << 20, .heapPerConnection = 48u << 20}};
};

// like(), instr(), replace() and trim() with a set are the service's own: they must answer exactly
// as SQLite's built-in ones do, which the plain connection of the fixture still has.
TEST_F(QueryLimits, BoundedFunctionsGiveTheBuiltInResults) {
    const char* expressions[] = {
        "'abc' like 'A%'",
        "'abc' like '_b_'",
        "'abc' like 'ab'",
        "'a%c' like 'a\\%c' escape '\\'",
        "'abc' like 'a\\%c' escape '\\'",
        "'abc' like 'a%' escape '%'",
        "'a%' like 'a%%' escape '%'",
        "'ab' like 'ab\\' escape '\\'",
        "'ÁBC' like 'á%'",
        "'Ábc' like 'Á_C'",
        "'São Paulo' like '%ã_ P%'",
        "'' like '%'",
        "'x' like ''",
        "null like 'a'",
        "'a' like null",
        "'a' like 'a' escape null",
        "'aXbXc' like '%x%x%'",
        "'mississippi' like '%iss%ppi'",
        "'mississippi' like '%iss%ppix'",
        "12345 like '12%5'",
        "instr('São Paulo', 'Paulo')",
        "instr('abc', '')",
        "instr('abc', 'd')",
        "instr(x'61626363', x'63')",
        "instr('abc', x'63')",
        "instr(12345, 34)",
        "instr(null, 'a')",
        "instr('ããa', 'a')",
        "instr('aãã', 'ã')",
        "replace('aaaa', 'aa', 'b')",
        "replace('aaa', 'aa', 'b')",
        "replace('abc', '', 'x')",
        "replace('abc', 'b', null)",
        "replace(null, 'a', 'b')",
        "replace('abc', null, 'b')",
        "replace('ãbã', 'ã', 'a')",
        "replace(123, 2, 9)",
        "trim('xxaxx', 'x')",
        "ltrim('xyxa', 'yx')",
        "rtrim('aãã', 'ã')",
        "trim('ãaã', 'ãa')",
        "trim('abc', '')",
        "trim('abc', null)",
        "trim(null, 'a')",
        "trim(42, 4)",
    };
    for (const char* expression : expressions) {
        const std::string sql = std::string("select quote(") + expression + ") as v";
        EXPECT_EQ(Value(run(sql)), office_.scalar(sql)) << expression;
    }
}

// No way to files, memory addresses, SQLite's internals, or values made only to fill the memory.
TEST_F(QueryLimits, FunctionsOutsideTheAllowListAreRefused) {
    const char* refused[] = {
        "select hex(fts3_tokenizer('simple'))",
        "select load_extension('/tmp/x.so')",
        "select sqlite_compileoption_get(0)",
        "select sqlite_source_id()",
        "select zeroblob(10)",
        "select randomblob(10)",
        "select printf('%.*c', 999999999, 'a')",
        "select format('%d', 1)",
        "select 'a' glob 'a*'",
        "select count(*) from Paciente where Nome glob 'J*'",
    };
    for (const char* sql : refused) {
        const OfficeError error = failure(sql);
        EXPECT_NE(std::string(error.what()).find("não permitida"), std::string::npos)
            << sql << ": " << error.what();
    }
    EXPECT_EQ(
        Value(run("select upper(substr(Nome, 1, 4)) || count(*) as v from Paciente where CodPaciente=1")),
        "JOSé1"); // SQLite's upper() changes ASCII letters only
}

TEST_F(QueryLimits, NoValueNorConnectionGrowsPastItsLimit) {
    // 8 MB per value, 48 MB per connection in this fixture.
    const std::pair<std::string, const char*> refused[] = {
        {"select length(" + Long(9000000) + ")", "Valor grande demais"},
        {"select length(replace(" + Long(4000000) + ", 'a', 'bbb'))", "Valor grande demais"},
        {"select trim('a', " + Long(200000) + ")", "longo demais"},
    };
    for (const auto& [sql, reason] : refused) {
        const std::string text = failure(sql).what();
        EXPECT_NE(text.find(reason), std::string::npos) << sql << ": " << text;
    }
    EXPECT_EQ(Value(run("select length(" + Long(4000000) + ") as v")), "4194304");
    // Sixteen values of 4 MB held at once by a sort.
    std::string rows = "select x || '0' as v from big";
    for (int i = 1; i < 16; ++i)
        rows += " union all select x || '" + std::to_string(i) + "' from big";
    const OfficeError heavy = failure("with big(x) as (select " + Long(4000000) +
                                      ") select length(v) from (" + rows + ") order by v desc");
    EXPECT_NE(std::string(heavy.what()).find("memória demais"), std::string::npos) << heavy.what();
    // The connection is whole afterwards.
    EXPECT_EQ(Value(run("select count(*) as v from Paciente")), "2");
}

// Work inside one call of a function stops at the task's time, as work between steps does.
TEST_F(QueryLimits, TimeOutStopsWorkInsideOneFunction) {
    const std::string slow[] = {
        "select length(trim(" + Long(4000000) + ", replace(substr(" + Long(90000) +
            ", 1, 90000), 'a', 'b') || 'a'))",
        "select " + Long(4000000) + " like '%' || substr(" + Long(20000) + ", 1, 20000) || 'b'",
        "select instr(" + Long(4000000) + ", substr(" + Long(20000) + ", 1, 20000) || 'b')",
        "select length(replace(" + Long(4000000) + ", substr(" + Long(20000) + ", 1, 20000) || 'b', ''))",
        "with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c",
    };
    for (const std::string& sql : slow) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(failure(sql, 300ms).status(), kStatusTimedOut) << sql;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << sql;
    }
}

} // namespace
} // namespace orvalis::demo
