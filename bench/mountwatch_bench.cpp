// How soon a disk that is mounted or unmounted shows as online or offline: a cataloged ext4 disk made in a
// file is mounted and unmounted through a loop device while the online status of the window watches the
// kernel's mount table; the time from each mount or unmount call's return to the status's change.
// Needs root and a free loop device.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "core/cataloging/volumecataloger.h"
#include "gui/online/onlinestatus.h"
#include "support/loopdisk.h"

using namespace quillon;
using quillon::bench::median;
using quillon::bench::msSince;

namespace {

class Yes final : public ScanObserver {
public:
    bool ask(Question, std::string_view) override { return true; }
    void error(std::string_view message) override { std::cerr << message << '\n'; }
};

// Runs the event loop until the status says the volume is (or is not) online; the milliseconds since start,
// negative after 5 s without.
double waitFor(OnlineStatus& status, const CatalogNode& volume, bool online,
               std::chrono::steady_clock::time_point start) {
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(5000);
    while (status.isOnline(volume) != online && limit.isActive()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return status.isOnline(volume) == online ? msSince(start) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    test::LoopDisk disk(root + "/disk.img", "ext4", test::freshUuid(), "QBENCH");
    if (!disk.available()) {
        std::cout << "skipped: " << disk.whyNot() << '\n';
        return 0;
    }
    if (!disk.mount(root + "/media/QBENCH")) {
        std::cout << "skipped: this kernel does not mount ext4 here\n";
        return 0;
    }
    std::ofstream(root + "/media/QBENCH/a.txt") << "a";
    Catalog catalog;
    Yes yes;
    VolumeCataloger cataloger(catalog, yes);
    const CatalogResult result = cataloger.run({root + "/media/QBENCH", "Disk", "QBENCH", root + "/"});
    if (result.outcome != CatalogOutcome::Cataloged || !result.volume) return 1;
    OnlineStatus status(catalog);
    status.recheck();
    if (!status.isOnline(*result.volume)) return 1;

    std::vector<double> offline;
    std::vector<double> online;
    for (int run = 0; run < runs; ++run) {
        disk.unmount();
        offline.push_back(waitFor(status, *result.volume, false, std::chrono::steady_clock::now()));
        // A mount point of its own each time, as desktops name them.
        const std::string point = root + (run % 2 ? "/media/QBENCH" : "/run/media/QBENCH");
        const auto before = std::chrono::steady_clock::now();
        if (!disk.mount(point)) return 1;
        online.push_back(waitFor(status, *result.volume, true, before));
    }
    std::printf("unmount to offline: median %.2f ms, slowest %.2f ms (%d runs; -1 = not seen in 5 s)\n",
                median(offline), *std::max_element(offline.begin(), offline.end()), runs);
    std::printf("mount to online:    median %.2f ms, slowest %.2f ms (goal: within 1000 ms)\n",
                median(online), *std::max_element(online.begin(), online.end()));
    return 0;
}
