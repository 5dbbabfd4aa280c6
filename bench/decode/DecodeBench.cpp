// Speed of decoding result table answers from memory on one core, against memcpy of the same bytes:
//   bench_decode [--mb 1,16,128] [--shape mixed|wide|both] [FILE...]
// Without files it generates the answers (seed 1). Each figure is the best of several runs. A line
// "RESULT name=... " per answer carries the figures for scripts.
#include "AnswerGenerator.h"
#include "core/FileIo.h"
#include "data/Table.h"
#include "remote/ResultTableText.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using orvalis::DecodeResultTable;
using orvalis::Table;
using Clock = std::chrono::steady_clock;

struct Answer {
    std::string name;
    std::string text;
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Runs enough times to take about a second in all, at least twice, and keeps the best.
template <class Run> double BestSeconds(std::size_t bytes, Run&& run) {
    const int runs =
        static_cast<int>(std::clamp<std::size_t>((512u << 20) / std::max<std::size_t>(bytes, 1), 2, 30));
    double best = 1e30;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, run());
    return best;
}

void Measure(const Answer& answer) {
    const std::size_t bytes = answer.text.size();
    // Into a new table, as a first query does (the table's memory is fresh), and into the same table
    // again, as a view refreshing its table does (EmptyOnly: the memory is reused); in turns, so that
    // both meet the same state of the machine.
    Table view("view");
    DecodeResultTable(answer.text, view, {.rebuildFields = true, .emptyOnly = true});
    const std::size_t memory = view.memoryBytes();
    const std::size_t records = view.recordCount();
    double reload = 1e30;
    const double fresh = BestSeconds(bytes, [&] {
        auto table = std::make_unique<Table>("bench");
        auto start = Clock::now();
        DecodeResultTable(answer.text, *table, {.rebuildFields = true, .emptyOnly = true});
        const double s = Seconds(Clock::now() - start);
        start = Clock::now();
        DecodeResultTable(answer.text, view, {.emptyOnly = true});
        reload = std::min(reload, Seconds(Clock::now() - start));
        return s;
    });
    std::string copy(bytes, '\0'); // touched once, so the copies measure the copy alone
    const double memcpySeconds = BestSeconds(bytes, [&] {
        const auto start = Clock::now();
        std::memcpy(copy.data(), answer.text.data(), bytes);
        benchmark::ClobberMemory();
        return Seconds(Clock::now() - start);
    });
    const auto mbps = [&](double seconds) { return static_cast<double>(bytes) / seconds / 1e6; };
    const double memoryRatio = static_cast<double>(memory) / static_cast<double>(bytes);
    std::printf("%-16s %7.1f MiB %8zu records  new table %7.1f MB/s  reload %7.1f MB/s  memcpy %8.1f MB/s"
                "  new/memcpy %.3f  table memory/answer %.2f\n",
                answer.name.c_str(), static_cast<double>(bytes) / (1 << 20), records, mbps(fresh),
                mbps(reload), mbps(memcpySeconds), fresh / memcpySeconds > 0 ? memcpySeconds / fresh : 0,
                memoryRatio);
    std::printf("RESULT name=%s bytes=%zu records=%zu ours_mbps=%.1f reload_mbps=%.1f memcpy_mbps=%.1f "
                "memory_ratio=%.3f\n",
                answer.name.c_str(), bytes, records, mbps(fresh), mbps(reload), mbps(memcpySeconds),
                memoryRatio);
}

// The cost of a load that has next to nothing to decode: header, one row.
void MeasureFixedCost() {
    const std::string tiny =
        "Codigo,INTEGER,0|Nome,STRING,40|Nascimento,DATE,0\r\n12|Ana Maria|05/03/1990\r\n";
    constexpr int kLoads = 20000;
    const auto start = Clock::now();
    for (int i = 0; i < kLoads; ++i) {
        Table table("tiny");
        DecodeResultTable(tiny, table, {.rebuildFields = true, .emptyOnly = true});
        benchmark::DoNotOptimize(table.recordCount());
    }
    const double us = Seconds(Clock::now() - start) / kLoads * 1e6;
    std::printf("fixed cost of a load (header and one row, new table): %.2f us\n", us);
    std::printf("RESULT name=fixed-cost us=%.2f\n", us);
}

// A header of many columns and one row: the cost per column at 100,000 columns against 10,000, which
// stays near 1 while each column finds its field in constant time. Processor time, so that a busy
// machine does not count against it.
void MeasureWideHeader() {
    double perColumn[2] = {0, 0};
    const std::size_t counts[2] = {10000, 100000};
    for (int k = 0; k < 2; ++k) {
        std::string header;
        std::string row;
        for (std::size_t c = 0; c < counts[k]; ++c) {
            header += "Coluna" + std::to_string(c) + ",STRING,10|";
            row += std::to_string(c) + "|";
        }
        const std::string answer = header + "\r\n" + row + "\r\n";
        double best = 1e30;
        for (int run = 0; run < 3; ++run) {
            Table table("wide");
            const std::clock_t start = std::clock();
            DecodeResultTable(answer, table, {.rebuildFields = true, .emptyOnly = true});
            best = std::min(best, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
        }
        perColumn[k] = best / static_cast<double>(counts[k]);
        std::printf("header of %zu columns: %.3f s of processor time (%.2f us per column)\n", counts[k], best,
                    perColumn[k] * 1e6);
    }
    std::printf("RESULT name=wide-header columns=100000 per_column_ratio_100k_vs_10k=%.2f\n",
                perColumn[1] / perColumn[0]);
}

std::vector<std::size_t> ReadSizes(std::string_view list) {
    std::vector<std::size_t> sizes;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        std::size_t mb = 0;
        std::from_chars(list.data() + start, list.data() + end, mb);
        if (mb > 0) sizes.push_back(mb);
        start = end + 1;
    }
    return sizes;
}

} // namespace

int main(int argc, char** argv) {
    using namespace orvalis::bench;
    std::vector<std::size_t> sizes = {1, 16, 128};
    std::vector<AnswerShape> shapes = {AnswerShape::Mixed, AnswerShape::WideText};
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--mb" && i + 1 < argc) {
            sizes = ReadSizes(argv[++i]);
        } else if (arg == "--shape" && i + 1 < argc) {
            const std::string_view name = argv[++i];
            if (name == "both") continue;
            const auto shape = AnswerShapeNamed(name);
            if (!shape) {
                std::fprintf(stderr, "unknown shape '%s'\n", argv[i]);
                return 2;
            }
            shapes = {*shape};
        } else if (!arg.starts_with("--")) {
            files.emplace_back(arg);
        } else {
            std::fputs("usage: bench_decode [--mb 1,16,128] [--shape mixed|wide|both] [FILE...]\n", stderr);
            return 2;
        }
    }
    std::printf("result table decoding from memory, one core; MB/s = 10^6 bytes per second, best run\n");
    MeasureFixedCost();
    MeasureWideHeader();
    for (const std::string& file : files) {
        const std::size_t slash = file.find_last_of('/');
        Measure({file.substr(slash == std::string::npos ? 0 : slash + 1), orvalis::ReadFileBytes(file)});
    }
    if (!files.empty()) return 0;
    for (const AnswerShape shape : shapes)
        for (const std::size_t mb : sizes)
            Measure({std::string(NameOf(shape)) + "-" + std::to_string(mb) + "MB",
                     GenerateAnswer(shape, mb << 20, 1)});
    return 0;
}
