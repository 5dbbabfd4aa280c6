/*
 * Benchmarks two text routines with Google Benchmark: GerarFonetica over a pool of generated
 * names, and Utf8ToCp1252 over a generated result table of 1 MiB and 16 MiB. TypicalNames draws
 * names from fixed lists with a fixed seed, so every run sees the same inputs. MostlyAsciiUtf8
 * reuses those names to build Windows-1252 rows and converts them to UTF-8 before timing starts,
 * so only the conversion back is measured.
 */
#include "core/Cp1252.h"
#include "core/Fonema.h"

#include <array>
#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Name parts as the office database holds them (Windows-1252), in the mix of case and accents that
// staff type into the search box.
constexpr std::array<std::string_view, 24> kFirstNames = {
    "Jos\xE9", "Maria",           "Ana",    "Jo\xE3o",  "Ant\xF4nio", "Francisca", "Carlos",  "Tha\xEDs",
    "Luiz",    "Concei\xE7\xE3o", "Rafael", "K\xE1tia", "Paulo",      "Adriana",   "Marcos",  "Yasmin",
    "Pedro",   "Juliana",         "Rachel", "In\xEAs",  "Wellington", "M\xF4nica", "Matheus", "Cl\xE1udia"};
constexpr std::array<std::string_view, 24> kSurnames = {
    "Silva",   "Santos", "Oliveira",    "Souza",   "Rodrigues",   "Ferreira",  "Alves",       "Pereira",
    "Lima",    "Gomes",  "Costa",       "Ribeiro", "Martins",     "Carvalho",  "Ara\xFAjo",   "Nascimento",
    "Schmitt", "Assis",  "Louren\xE7o", "Wolff",   "Albuquerque", "Mour\xE3o", "Bittencourt", "Thom\xE9"};
constexpr std::array<std::string_view, 7> kParticles = {"da", "de", "do", "dos", "das", "e", "DA"};

// Each name is a first name plus one to three surnames. About a third of surnames get a particle
// in front, and about a quarter of names are upper-cased afterwards, so particles like "da" become
// upper case too.
std::vector<std::string> TypicalNames(std::size_t count) {
    std::mt19937 random(20240305);
    const auto pick = [&random](const auto& list) {
        // A fresh distribution over [0, size-1] on each call; the list must not be empty.
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)];
    };
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string name(pick(kFirstNames));
        const int surnames = std::uniform_int_distribution<int>(1, 3)(random);
        for (int s = 0; s < surnames; ++s) {
            if (random() % 3 == 0) name.append(" ").append(pick(kParticles));
            name.append(" ").append(pick(kSurnames));
        }
        if (random() % 4 == 0) name = orvalis::UpperCase1252(name);
        names.push_back(std::move(name));
    }
    return names;
}

void BM_GerarFonetica(benchmark::State& state) {
    // The names are built once, outside the timed loop, and the index cycles through all 4096, so
    // the figure averages over the whole mix rather than one name.
    const std::vector<std::string> names = TypicalNames(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(orvalis::GerarFonetica(names[i]));
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GerarFonetica);

// A result table as it comes off the wire: mostly ASCII with a Portuguese accent now and then.
std::string MostlyAsciiUtf8(std::size_t size) {
    const std::vector<std::string> names = TypicalNames(512);
    std::string text;
    text.reserve(size + 256);
    // Rows are appended until the text reaches size, so the last row may run past it; the reserve
    // leaves room for that.
    for (std::size_t row = 0; text.size() < size; ++row) {
        text += std::to_string(10000 + row) + "|" + names[row % names.size()] + "|20240305|08:30:00|\n";
    }
    // Accented Windows-1252 bytes take two bytes in UTF-8, so the returned text is somewhat longer
    // than size; the byte rate below uses that real length.
    return orvalis::Cp1252ToUtf8(text);
}

void BM_Utf8ToCp1252(benchmark::State& state) {
    const std::string utf8 = MostlyAsciiUtf8(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(orvalis::Utf8ToCp1252(utf8));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(utf8.size()));
}
// Each Arg reaches the benchmark as state.range(0): 1 MiB and 16 MiB.
BENCHMARK(BM_Utf8ToCp1252)->Arg(1 << 20)->Arg(16 << 20);

} // namespace

BENCHMARK_MAIN();
