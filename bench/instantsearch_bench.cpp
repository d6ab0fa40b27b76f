// Times the quick search over loaded catalogs against `LC_ALL=C grep -ci` over a file of the same names, in
// the same run.
//   quillon-instantsearch-bench CATALOG_DIR [--runs N] [--names FILE]
// Prints the time to load the catalogs and to build the name index with its bytes per name; then, for
// "garden" typed one letter at a time, the median time from each key to its complete, sorted results (index
// pass and sort by name) beside grep's for the same text; a text that matches nothing; and Search Now with a
// contained text, walking the catalogs and through the index.
#include <sys/resource.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "core/catalog/catalog.h"
#include "core/catalog/catalogloader.h"
#include "core/lists/rowsort.h"
#include "core/search/nameindex.h"
#include "core/search/quicksearch.h"
#include "core/search/searchengine.h"
#include "core/search/searchrun.h"

using namespace quillon;
using quillon::bench::median;
using quillon::bench::msSince;
using quillon::bench::runCommand;
using quillon::bench::writeNames;
using Clock = std::chrono::steady_clock;

namespace {

long maxRssKB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Timing {
    double ms = 0;
    double grepMs = 0;
    std::size_t hits = 0;
    std::string grepCount;
};

// The quick search of one text: index pass and sort, against grep over the names file.
// grepText: grep's regular expression of the same names (the text itself when it has no mask characters).
Timing timeKey(const NameIndex& index, const std::string& text, const std::string& namesPath, int runs,
               const std::string& grepText = {}) {
    std::vector<double> ms, grepMs;
    Timing t;
    std::vector<SearchRow> rows;
    for (int r = 0; r < runs; ++r) {
        rows.clear();
        const auto start = Clock::now();
        index.find(text, rows);
        sortRows(rows, SortState{kNameColumn, 1});
        ms.push_back(msSince(start));
        const auto grepStart = Clock::now();
        t.grepCount = runCommand("LC_ALL=C grep -ci '" + (grepText.empty() ? text : grepText) + "' '" +
                                 namesPath + "' | cat");
        grepMs.push_back(msSince(grepStart));
    }
    t.ms = median(ms);
    t.grepMs = median(grepMs);
    t.hits = rows.size();
    return t;
}

void printRow(const std::string& label, const Timing& t) {
    std::cout << std::left << std::setw(28) << label << std::right << std::setw(9) << t.hits << std::setw(9)
              << t.grepCount << std::fixed << std::setprecision(2) << std::setw(10) << t.ms << std::setw(10)
              << t.grepMs << std::setw(8) << t.ms / t.grepMs << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: quillon-instantsearch-bench CATALOG_DIR [--runs N] [--names FILE]\n";
        return 2;
    }
    std::string folder = argv[1];
    if (folder.back() != '/') folder += '/';
    int runs = 9;
    std::string namesPath = "/tmp/quillon-instantsearch-names.txt";
    for (int i = 2; i + 1 < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs") runs = std::max(1, std::atoi(argv[++i]));
        if (arg == "--names") namesPath = argv[++i];
    }

    Catalog catalog;
    auto start = Clock::now();
    ReloadCatalogFolder(folder, catalog);
    const double loadMs = msSince(start);
    const long rssLoaded = maxRssKB();
    start = Clock::now();
    const std::shared_ptr<const NameIndex> index = NameIndex::build(catalog);
    const double buildMs = msSince(start);
    const long rssIndexed = maxRssKB();
    {
        std::ofstream out(namesPath, std::ios::binary);
        for (const auto& volume : catalog.root().children()) writeNames(*volume, out);
    }
    runCommand("cat '" + namesPath + "' > /dev/null");
    const double names = double(index->nameCount());
    std::cout << catalog.volumeCount() << " volumes, " << index->nameCount() << " names; medians of " << runs
              << " runs\n"
              << std::fixed << std::setprecision(1) << "load " << loadMs << " ms, " << rssLoaded / 1024
              << " MB peak; name index built in " << buildMs << " ms, "
              << double(index->memoryBytes()) / names << " bytes per name (peak +"
              << double(rssIndexed - rssLoaded) * 1024.0 / names << " bytes per name)\n\n";

    // Typing: each key's run has the results of the key before, as the quick search box has them.
    const std::string word = "garden";
    std::vector<std::vector<double>> typedMs(word.size());
    std::vector<std::size_t> typedHits(word.size());
    std::vector<int> refined(word.size());
    for (int r = 0; r < runs; ++r) {
        QuickSearch quick;
        quick.setIndex(index);
        std::vector<SearchRow> rows;
        for (std::size_t n = 1; n <= word.size(); ++n) {
            const auto keyStart = Clock::now();
            quick.run(word.substr(0, n), SortState{kNameColumn, 1}, rows);
            typedMs[n - 1].push_back(msSince(keyStart));
            typedHits[n - 1] = rows.size();
            refined[n - 1] = quick.refined() ? 1 : 0;
        }
    }
    std::cout << std::left << std::setw(28) << "key (as typed)" << std::right << std::setw(9) << "hits"
              << std::setw(9) << "grep -c" << std::setw(10) << "ms" << std::setw(10) << "grep ms"
              << std::setw(8) << "ratio"
              << "   cold ms  cold ratio  (cold: index pass + sort)" << '\n';
    std::vector<double> keyMs, keyGrep, coldMs;
    for (std::size_t n = 1; n <= word.size(); ++n) {
        const Timing cold = timeKey(*index, word.substr(0, n), namesPath, runs);
        Timing t = cold;
        t.ms = median(typedMs[n - 1]);
        t.hits = typedHits[n - 1];
        std::cout << std::left << std::setw(28)
                  << "typing \"" + word.substr(0, n) + "\"" + (refined[n - 1] ? " (refined)" : "")
                  << std::right << std::setw(9) << t.hits << std::setw(9) << t.grepCount << std::fixed
                  << std::setprecision(2) << std::setw(10) << t.ms << std::setw(10) << t.grepMs
                  << std::setw(8) << t.ms / t.grepMs << std::setw(10) << cold.ms << std::setw(12)
                  << cold.ms / cold.grepMs << '\n';
        keyMs.push_back(t.ms);
        keyGrep.push_back(t.grepMs);
        coldMs.push_back(cold.ms);
    }
    const double typed = median(keyMs);
    const double typedGrep = median(keyGrep);
    std::cout << std::left << std::setw(28) << "median over the keys" << std::right << std::setw(28)
              << std::setprecision(2) << typed << std::setw(10) << typedGrep << std::setw(8)
              << typed / typedGrep << std::setw(10) << median(coldMs) << std::setw(12)
              << median(coldMs) / typedGrep << '\n';
    std::cout << std::left << std::setw(28) << "text (index pass + sort)" << '\n';
    printRow("no match \"qxzqj\"", timeKey(*index, "qxzqj", namesPath, runs));
    printRow("mask \"*garden*.jpg\"", timeKey(*index, "*garden*.jpg", namesPath, runs, "garden.*\\.jpg$"));

    // Search Now with a contained text: the walk of the criteria, and its name test through the index.
    std::vector<double> walkMs, indexMs, grepMs;
    std::size_t walkHits = 0;
    std::size_t indexHits = 0;
    std::string grepCount;
    for (int r = 0; r < runs; ++r) {
        SearchCriteria criteria;
        criteria.pattern = "garden";
        criteria.useMask = false;
        std::size_t hits = 0;
        start = Clock::now();
        {
            SearchEngine engine(criteria);
            SearchHooks hooks;
            hooks.hits = [&hits](const std::vector<SearchRow>& batch) { hits += batch.size(); };
            SearchRun(engine, std::move(hooks)).run(catalog, SearchScope::allVolumes());
        }
        walkMs.push_back(msSince(start));
        walkHits = hits;
        hits = 0;
        start = Clock::now();
        {
            SearchEngine engine(criteria);
            SearchHooks hooks;
            hooks.hits = [&hits](const std::vector<SearchRow>& batch) { hits += batch.size(); };
            SearchRun run(engine, std::move(hooks));
            run.setIndex(index.get());
            run.run(catalog, SearchScope::allVolumes());
        }
        indexMs.push_back(msSince(start));
        indexHits = hits;
        const auto grepStart = Clock::now();
        grepCount = runCommand("LC_ALL=C grep -ci 'garden' '" + namesPath + "' | cat");
        grepMs.push_back(msSince(grepStart));
    }
    const double g = median(grepMs);
    std::cout << '\n'
              << std::left << std::setw(28) << "Search Now \"garden\" walk" << std::right << std::setw(9)
              << walkHits << std::setw(9) << grepCount << std::setw(10) << median(walkMs) << std::setw(10)
              << g << std::setw(8) << median(walkMs) / g << '\n'
              << std::left << std::setw(28) << "Search Now \"garden\" index" << std::right << std::setw(9)
              << indexHits << std::setw(9) << grepCount << std::setw(10) << median(indexMs) << std::setw(10)
              << g << std::setw(8) << median(indexMs) / g << '\n';
    return 0;
}
