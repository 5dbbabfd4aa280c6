// Speed of the in-memory table on a large office-sized table: filter and count, building a text index,
// a case-insensitive prefix search, and the CSV table file both ways.
#include "data/CsvTableFile.h"
#include "data/Table.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace orvalis {
namespace {

// One million rows, built once and shared by every benchmark in this file.
constexpr std::size_t kRows = 1'000'000;

// Both name lists hold exactly 20 entries to match pick(0, 19). "Let\xED" "cia" is split into two
// literals because the hex escape would otherwise swallow the following c, which is a hex digit.
const char* const kFirst[] = {"Jos\xE9",
                              "Maria",
                              "Ana",
                              "Jo\xE3o",
                              "Ant\xF4nio",
                              "Francisca",
                              "Carlos",
                              "Paulo",
                              "Lucas",
                              "Luiz",
                              "Pedro",
                              "Marcos",
                              "Gabriel",
                              "Juliana",
                              "Let\xED"
                              "cia",
                              "Rafael",
                              "Beatriz",
                              "Fernanda",
                              "C\xE9sar",
                              "\xC1gata"};
const char* const kLast[] = {"Silva",           "Santos",  "Oliveira",   "Souza",     "Rodrigues",
                             "Ferreira",        "Alves",   "Pereira",    "Lima",      "Gomes",
                             "Concei\xE7\xE3o", "Ribeiro", "Carvalho",   "Ara\xFAjo", "Martins",
                             "Rocha",           "Almeida", "Nascimento", "Barbosa",   "Cardoso"};

Table& BigTable() {
    // A function-local static is built on the first call only. Each benchmark calls BigTable
    // before its timing loop, so the million-row build is never timed.
    static std::unique_ptr<Table> t = [] {
        auto table = std::make_unique<Table>("tbBench");
        Table& tb = *table;
        tb.addField("Codigo", FieldType::Integer);
        tb.addField("Nome", FieldType::String, 60);
        tb.addField("Nascimento", FieldType::Date);
        tb.addField("Valor", FieldType::Currency);
        tb.addField("Sucesso", FieldType::String, 1);
        tb.open();
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> pick(0, 19), day(20000, 45000), cents(0, 10000000);
        tb.disableControls();
        // One row vector is reused; all five slots are overwritten each pass, in the order the
        // fields were added.
        std::vector<FieldValue> row(5);
        for (std::size_t i = 0; i < kRows; ++i) {
            row[0] = FieldValue::Integer(static_cast<std::int64_t>(i));
            row[1] = FieldValue::Text(std::string(kFirst[pick(rng)]) + " " + kLast[pick(rng)] + " " +
                                      kLast[pick(rng)]);
            row[2] = FieldValue::Date(DateTime(day(rng)));
            // cents runs from 0 to 10,000,000, so values range from 0.00 to 100000.00.
            row[3] = FieldValue::Float(cents(rng) / 100.0);
            // pick gives 0..19, and only 0 and 1 yield "N", so about 10 % of rows match the filter
            // below.
            row[4] = FieldValue::Text(pick(rng) < 2 ? "N" : "S");
            tb.appendRecord(row);
        }
        tb.enableControls();
        return table;
    }();
    return *t;
}

void BM_FilterAndCount(benchmark::State& state) {
    Table& t = BigTable();
    std::size_t count = 0;
    for (auto _ : state) {
        // The filter is set, counted and turned off inside each iteration, so the next iteration
        // and later benchmarks start from an unfiltered table.
        t.setFilterText("Sucesso='N'");
        t.setFiltered(true);
        count = t.recordCount();
        t.setFiltered(false);
    }
    // count holds the last iteration's result, about a tenth of kRows.
    state.counters["matches"] = static_cast<double>(count);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRows));
}
BENCHMARK(BM_FilterAndCount)->Unit(benchmark::kMillisecond);

void BM_BuildTextIndex(benchmark::State& state) {
    Table& t = BigTable();
    for (auto _ : state) {
        // Only building the Nome index and reading the first row are timed. Clearing the index
        // happens with timing paused, so each iteration rebuilds it from nothing.
        t.setIndexFieldNames("Nome");
        t.first();
        benchmark::DoNotOptimize(t.currentRow());
        state.PauseTiming();
        t.setIndexFieldNames("");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRows));
}
BENCHMARK(BM_BuildTextIndex)->Unit(benchmark::kMillisecond);

void BM_LocatePrefixIgnoringCase(benchmark::State& state) {
    Table& t = BigTable();
    // The last record's name: the search walks the whole table.
    t.last();
    const std::string wanted = t.fieldByName("Nome").asString();
    // Dropping the last two characters makes the partial-key match matter. Lower-casing makes the
    // case-insensitive match matter. In the default C locale, tolower changes only ASCII letters,
    // so accented bytes stay as they are.
    std::string prefix = wanted.substr(0, wanted.size() - 2);
    for (char& c : prefix)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool found = false;
    for (auto _ : state) {
        state.PauseTiming();
        t.first();
        // Give the search a real walk: only the last record matches this key.
        t.last();
        t.edit();
        // No first name in the pool starts with Z, so "Zz " makes the last record the only match.
        // This edit stays in the shared table, so the CSV benchmarks that run later see it too.
        t.fieldByName("Nome").setAsString("Zz " + wanted);
        t.post();
        state.ResumeTiming();
        // The key "zz " plus the lower-case prefix matches "Zz " plus the name only because both
        // options are on.
        found = t.locate("Nome", "zz " + prefix, {.caseInsensitive = true, .partialKey = true});
    }
    state.counters["found"] = found ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRows));
}
BENCHMARK(BM_LocatePrefixIgnoringCase)->Unit(benchmark::kMillisecond);

void BM_CsvSave(benchmark::State& state) {
    Table& t = BigTable();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The whole file is built as one string; the byte rate uses the size of the last save.
        const std::string s = SaveCsvTable(t);
        bytes = s.size();
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_CsvSave)->Unit(benchmark::kMillisecond);

void BM_CsvLoad(benchmark::State& state) {
    // The text is saved once, outside the loop. Each iteration loads it into a new Table, which is
    // destroyed at the end of the iteration, so construction and destruction are timed as well.
    const std::string saved = SaveCsvTable(BigTable());
    for (auto _ : state) {
        Table t;
        LoadCsvTable(t, saved);
        benchmark::DoNotOptimize(t.recordCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(saved.size()));
}
BENCHMARK(BM_CsvLoad)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvalis

BENCHMARK_MAIN();
