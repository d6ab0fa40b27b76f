/*
 * Benchmarks TMask matching. Each benchmark compiles one mask against a UTF-8 code page, then in
 * each iteration tests it against every name in a fixed set and counts the hits. The captured
 * masks cover a suffix, a prefix, a contained word, a character set, and general masks with
 * several stars, sets and question marks. longMask times a mask far longer than every name it is
 * tested on. Throughput is reported per name tested.
 */
#include <benchmark/benchmark.h>

#include <QLocale>
#include <random>
#include <string>
#include <vector>

#include "core/search/masks.h"
#include "core/text/codepage.h"

using namespace quillon;

namespace {

// File names of the lengths and kinds a music collection has, some with accented letters.
const std::vector<std::string>& sampleNames() {
    // Built once on first use. Seed 1 makes the names the same in every run: each name has 2 to 7
    // words (2 + rng() % 6) and one of seven endings, including none.
    static const std::vector<std::string> names = [] {
        const std::vector<std::string> words = {"Track", "01",   "live", "Caf\xC3\xA9",  "remaster",
                                                "The",   "Band", "disc", "\xE2\x82\xAC", "mix",
                                                "intro", "-",    " "};
        const std::vector<std::string> extensions = {".mp3", ".MP3", ".flac", ".jpg", ".txt", ".m3u", ""};
        std::mt19937 rng(1);
        std::vector<std::string> out;
        for (int i = 0; i < 4096; ++i) {
            std::string name;
            for (int w = 2 + int(rng() % 6); w > 0; --w) name += words[rng() % words.size()];
            name += extensions[rng() % extensions.size()];
            out.push_back(std::move(name));
        }
        return out;
    }();
    return names;
}

void matchAll(benchmark::State& state, const char* mask) {
    const Utf8CodePage utf8(QLocale(QLocale::English, QLocale::UnitedStates));
    const TMask compiled(mask, utf8);
    const auto& names = sampleNames();
    for (auto _ : state) {
        int hits = 0;
        for (const auto& name : names) hits += compiled.matches(name) ? 1 : 0;
        // Keeps hits alive, so the matching loop is not optimized away.
        benchmark::DoNotOptimize(hits);
    }
    // Reports names per second rather than iterations per second.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(names.size()));
}

}  // namespace

BENCHMARK_CAPTURE(matchAll, suffix, "*.mp3");
BENCHMARK_CAPTURE(matchAll, prefix, "track*");
BENCHMARK_CAPTURE(matchAll, contains, "*live*");
BENCHMARK_CAPTURE(matchAll, setPrefix, "[a-m]*");
BENCHMARK_CAPTURE(matchAll, generalTwoStars, "*live*.mp3");
BENCHMARK_CAPTURE(matchAll, generalSetsAndQuestionMarks, "[t]rack??*[!x]");
BENCHMARK_CAPTURE(matchAll, generalManyStars, "*a*a*a*a*b");

// A long mask, «*» followed by 500 times «a?» and «b», over 20,000 names of 100 to 250 characters that are
// mostly the mask's letter: each name is shorter than the mask's 1001 characters.
void longMask(benchmark::State& state) {
    const Utf8CodePage utf8(QLocale(QLocale::English, QLocale::UnitedStates));
    std::string mask = "*";
    for (int i = 0; i < 500; ++i) mask += "a?";
    mask += "b";
    const TMask compiled(mask, utf8);
    std::mt19937 rng(2);
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 100 to 250 (100 + 0..150). Each name has exactly one 'b', at a random
        // position.
        std::string name(100 + rng() % 151, 'a');
        name[rng() % name.size()] = 'b';
        names.push_back(std::move(name));
    }
    for (auto _ : state) {
        int hits = 0;
        for (const auto& name : names) hits += compiled.matches(name) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(names.size()));
}
BENCHMARK(longMask)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
