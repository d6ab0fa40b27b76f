// Finding duplicates over a catalog set with content checksums (quillon-gencatalogs --checksums): the
// checksums read from every volume data file and grouped, as quillon-cli duplicates does. Writes the
// checksums, one hexadecimal line per file, to HEX_FILE for the same count by `sort | uniq -d`.
//   quillon-duplicates-bench CATALOG_DIR HEX_FILE [--runs N]

#include <chrono>
#include <cstdio>
#include <fstream>

#include "benchsupport.h"
#include "core/catalog/catalogchanges.h"
#include "core/catalog/volumefiles.h"
#include "core/duplicates/duplicatefinder.h"
#include "core/volumedata/volumedatafiles.h"

using namespace quillon;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s CATALOG_DIR HEX_FILE [--runs N]\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    if (folder.back() != '/') folder += '/';
    const int runs = argc > 4 && std::string(argv[3]) == "--runs" ? std::max(1, std::atoi(argv[4])) : 7;
    Catalog catalog;
    ReloadCatalogFolder(folder, catalog);
    CatalogChanges changes(catalog);
    const VolumeFiles files(changes, folder);
    const auto contentsOf = [&](const CatalogNode& volume) {
        VolumeContents contents;
        const std::string dataPath = files.volumeDataPath(volume.text());
        contents.details = readFileDetails(dataPath, volume);
        contents.checksums = readChecksums(dataPath, volume);
        return contents;
    };

    std::ofstream hex(argv[2]);
    std::size_t lines = 0;
    for (const auto& volume : catalog.root().children()) {
        if (const auto sums = contentsOf(*volume).checksums) {
            for (const ContentChecksum& sum : *sums) hex << sum.hex() << '\n';
            lines += sums->size();
        }
    }
    std::vector<double> times;
    std::size_t groups = 0;
    std::size_t copies = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<DuplicateGroup> found = findDuplicates(catalog, contentsOf);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        groups = found.size();
        copies = 0;
        for (const DuplicateGroup& group : found) copies += group.copies.size();
    }
    std::printf("%zu checksums; %zu groups of %zu copies\n", lines, groups, copies);
    std::printf("find duplicates: %.1f ms (median of %d; goal <= 500 ms)\n", bench::median(times), runs);
    return 0;
}
