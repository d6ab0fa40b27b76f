// A catalog folder changed by another program while the catalogs are loaded: how soon a new catalog is in
// memory, what bringing it in costs against loading that one catalog alone, and what the idle look at the
// folder costs.
//   quillon-foldersync-bench CATALOG_DIR [--runs N]
// CATALOG_DIR is a generated catalog set (quillon-gencatalogs); it is copied, not changed.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "benchsupport.h"
#include "core/catalog/catalogfoldersync.h"
#include "gui/mainwindow/folderwatch.h"

using namespace quillon;
namespace fs = std::filesystem;

using quillon::bench::msSince;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CATALOG_DIR [--runs N]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 && std::string(argv[2]) == "--runs" ? std::max(1, std::atoi(argv[3])) : 9;
    QTemporaryDir work;
    const std::string folder = work.path().toStdString() + "/";
    std::string sample;
    for (const auto& entry : fs::directory_iterator(argv[1])) {
        fs::copy_file(entry.path(), folder + entry.path().filename().string());
        if (sample.empty() && entry.path().extension() == ".qvl") sample = entry.path().filename().string();
    }
    if (sample.empty()) {
        std::fprintf(stderr, "no catalog file in %s\n", argv[1]);
        return 1;
    }

    Catalog catalog;
    ReloadCatalogFolder(folder, catalog);
    CatalogChanges changes(catalog);
    CatalogFolderSync sync(folder);
    sync.accept(catalog);
    std::printf("%zu catalogs loaded\n", catalog.volumeCount());

    std::vector<double> alone, applied, idle, shown;
    std::vector<std::unique_ptr<Catalog>> kept;
    // From a rename to the volume in memory, through the watch the window uses.
    FolderWatch watch;
    std::size_t expected = catalog.volumeCount();
    auto renamed = std::chrono::steady_clock::now();
    QObject::connect(&watch, &FolderWatch::changed, [&] {
        const auto applyStart = std::chrono::steady_clock::now();
        sync.apply(changes);
        applied.push_back(msSince(applyStart));
        if (catalog.volumeCount() == expected) {
            shown.push_back(msSince(renamed));
            app.quit();
        }
    });
    watch.watch(QString::fromStdString(folder), [&] { return sync.differs(); });
    for (int run = 0; run < runs; ++run) {
        // The baseline: that one catalog loaded and sorted on its own, and kept, as a volume brought in is.
        auto start = std::chrono::steady_clock::now();
        Catalog& one = *kept.emplace_back(std::make_unique<Catalog>());
        LoadCatalogFile(folder, sample, one);
        one.sort();
        alone.push_back(msSince(start));
        // Another program puts a new catalog in place (written beside it, then renamed, as writers do).
        const std::string name = "zz-added-" + std::to_string(run) + ".qvl";
        fs::copy_file(folder + sample, folder + name + ".tmp");
        ++expected;
        renamed = std::chrono::steady_clock::now();
        fs::rename(folder + name + ".tmp", folder + name);
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &app, &QCoreApplication::quit);
        timeout.start(10000);
        app.exec();
        if (catalog.volumeCount() != expected) {
            std::fprintf(stderr, "the new catalog did not appear\n");
            return 1;
        }
        // The look at an unchanged folder that runs every few seconds.
        start = std::chrono::steady_clock::now();
        if (sync.differs()) std::fprintf(stderr, "the folder should be unchanged\n");
        idle.push_back(msSince(start));
    }
    const double a = bench::median(alone), b = bench::median(applied), s = bench::median(shown),
                 i = bench::median(idle);
    std::printf("loading the one catalog alone: %.2f ms; bringing it in: %.2f ms (%.2fx, goal <= 1.2x)\n", a,
                b, b / a);
    std::printf("from the rename to the volume in memory: %.0f ms (goal <= 2000 ms)\n", s);
    std::printf(
        "idle look at the folder: %.3f ms every %d ms = %.3f%% of a core (goal < 1%%); medians of %d\n", i,
        FolderWatch::kCheckMs, 100.0 * i / FolderWatch::kCheckMs, runs);
    return 0;
}
