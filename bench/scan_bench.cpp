// Times the cataloging of a folder tree against find(1) listing the same tree with sizes and dates, in the
// same run and on the same warm cache.
//   quillon-scan-bench TREE [--runs N] [--media id3|name] [--details read|none]
// --media id3 (the default) reads the tags of .mp3 files as cataloging does; --media name gives them the
// file-name media info without opening them. --details read (the default) reads the media details of audio
// files and photos for the volume data file as cataloging does; --details none leaves them out, and the
// details are also timed alone, read from every file of the tree that calls for a reader.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "core/catalog/catalog.h"
#include "core/cataloging/scanobserver.h"
#include "core/cataloging/volumecataloger.h"
#include "core/cataloging/volumescanner.h"
#include "core/media/mediareader.h"

using namespace quillon;
using quillon::bench::median;
using Clock = std::chrono::steady_clock;

namespace {

class YesObserver final : public ScanObserver {
public:
    bool ask(Question, std::string_view) override { return true; }
};

// The media info of a file without a tag, without reading the file: the cost of the walk alone.
MediaText fileNameOnly(const MediaFile& file) {
    const std::string name(file.name);
    return {name.substr(0, name.size() >= 4 ? name.size() - 4 : 0), {}};
}

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// User and system time, of this process or of its waited-for children: on a loaded machine a steadier
// measure than wall time.
double cpuSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    const auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << "usage: quillon-scan-bench TREE [--runs N] [--media id3|name]\n";
        return 2;
    }
    const std::string tree = args[0];
    int runs = 7;
    std::string media = "id3";
    std::string details = "read";
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs") runs = std::max(1, std::atoi(args[i + 1].c_str()));
        if (args[i] == "--media") media = args[i + 1];
        if (args[i] == "--details") details = args[i + 1];
    }
    const MediaReader reader = media == "name" ? MediaReader(fileNameOnly) : defaultMediaReader();
    const std::string find = "find '" + tree + "' -printf '%s %T@ %p\\n' > /dev/null";

    QTemporaryDir catalogs;
    const std::string catalogFolder = catalogs.path().toStdString() + "/";
    std::vector<double> findTimes, scanTimes, catalogTimes, findCpu, scanCpu, catalogCpu;
    int folders = 0, files = 0;
    (void)!std::system(find.c_str());  // warm the cache
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        double cpu = cpuSeconds(RUSAGE_CHILDREN);
        if (std::system(find.c_str()) != 0) return 1;
        findTimes.push_back(seconds(start));
        findCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - cpu);

        {
            Catalog catalog;
            YesObserver observer;
            const std::atomic<bool> cancel{false};
            CatalogNode* volume = catalog.addVolume("Scan", NewFolderData(0), nullptr);
            start = Clock::now();
            cpu = cpuSeconds(RUSAGE_SELF);
            VolumeScanner scanner(reader, observer, cancel);
            scanner.ScanFolder(tree, *volume);
            scanTimes.push_back(seconds(start));
            scanCpu.push_back(cpuSeconds(RUSAGE_SELF) - cpu);
        }
        {
            Catalog catalog;
            YesObserver observer;
            VolumeCataloger cataloger(catalog, observer, reader);
            if (details == "none") cataloger.setMediaDetailReader(nullptr);
            start = Clock::now();
            cpu = cpuSeconds(RUSAGE_SELF);
            const CatalogResult result = cataloger.run({tree, "Bench", "Bench", catalogFolder});
            catalogTimes.push_back(seconds(start));
            catalogCpu.push_back(cpuSeconds(RUSAGE_SELF) - cpu);
            if (result.outcome != CatalogOutcome::Cataloged) {
                std::cerr << "cataloging failed: " << result.message << '\n';
                return 1;
            }
            folders = result.folders;
            files = result.files;
        }
    }
    // Where the details' time goes: each file that calls for a reader read alone, by extension (the median of
    // three passes over the tree).
    if (details == "read") {
        std::map<std::string, std::vector<double>> byExtension;
        std::map<std::string, int> counts;
        std::vector<std::string> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
            if (entry.is_regular_file() &&
                mediaFamilyOf(entry.path().filename().string()) != MediaFamily::None)
                paths.push_back(entry.path().string());
        }
        for (int pass = 0; pass < 3; ++pass) {
            std::map<std::string, double> total;
            for (const std::string& path : paths) {
                const std::string ext = path.substr(path.rfind('.'));
                const auto start = Clock::now();
                (void)readMediaDetail(path);
                total[ext] += seconds(start);
                if (pass == 0) ++counts[ext];
            }
            for (const auto& [ext, t] : total) byExtension[ext].push_back(t);
        }
        for (const auto& [ext, times] : byExtension) {
            std::cout << "details " << ext << ": " << counts[ext] << " files, " << median(times) * 1000
                      << " ms, " << median(times) * 1e6 / counts[ext] << " us per file\n";
        }
    }
    const double f = median(findTimes), s = median(scanTimes), c = median(catalogTimes);
    const double fc = median(findCpu), sc = median(scanCpu), cc = median(catalogCpu);
    std::cout << folders << " folders, " << files << " files, media " << media << ", details " << details
              << ", " << runs << " runs; medians, wall time and user+system time\n"
              << "find:     " << f * 1000 << " ms wall, " << fc * 1000 << " ms cpu\n"
              << "scan:     " << s * 1000 << " ms wall (" << s / f << "x find), " << sc * 1000 << " ms cpu ("
              << sc / fc << "x find)\n"
              << "catalog:  " << c * 1000 << " ms wall (" << c / f << "x find), " << cc * 1000 << " ms cpu ("
              << cc / fc << "x find); scan, write, sort\n";
    return 0;
}
