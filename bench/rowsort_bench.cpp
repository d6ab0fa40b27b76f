// Sorting the rows of a large folder as the contents list does, by each column in both directions.
//   quillon-rowsort-bench CATALOG_DIR [--runs N]
// CATALOG_DIR holds one volume whose files lie in its top folder; medians in milliseconds. Then every other
// file is given media details (an album, a duration, a size in pixels) and the rows are sorted by the media
// columns as the lists sort them, the details looked up for every row each time, and the texts of a column
// made for every row, as the column sizing of a long list does.
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/freedmemory.h"
#include "benchsupport.h"
#include "core/catalog/catalog.h"
#include "core/lists/contentsrows.h"
#include "core/lists/mediacolumns.h"
#include "core/lists/rowsort.h"
#include "core/volumedata/mediadetails.h"
#include "core/volumedata/volumedatafiles.h"

using namespace quillon;
using quillon::bench::median;

int main(int argc, char** argv) {
    // As quillon itself starts.
    keepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    Catalog catalog;
    int runs = 0;
    if (!quillon::bench::loadOneVolume(argc, argv, catalog, runs, 9)) return 2;
    const std::vector<ContentsRow> shown = contentsRows(catalog, *catalog.root().children().front());
    std::printf("%zu rows, %d runs; medians in ms\n", shown.size(), runs);
    // Rows as the folder holds them, and as a header click finds them after a sort by date.
    std::vector<ContentsRow> byDate = shown;
    sortRows(byDate, SortState{2, 1});
    const char* const names[] = {"name", "size", "modified", "media info", "name"};
    for (int column = 0; column < 5; ++column) {
        for (const int direction : {1, -1}) {
            std::vector<double> times;
            for (int run = 0; run < runs; ++run) {
                std::vector<ContentsRow> rows = column < 4 ? shown : byDate;
                const auto start = std::chrono::steady_clock::now();
                sortRows(rows, SortState{column % 4, direction});
                times.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count());
            }
            std::printf("  by %-10s %-10s %-16s %7.2f  (fastest %.2f)\n", names[column],
                        direction > 0 ? "ascending" : "descending", column < 4 ? "" : "from date order",
                        median(times), *std::min_element(times.begin(), times.end()));
        }
    }

    CatalogNode& volume = *catalog.root().children().front();
    numberFileRecords(volume);
    std::vector<MediaEntry> entries;
    for (std::uint64_t i = 0; i < volume.data().Files.size(); i += 2) {
        MediaEntry entry{i, {}};
        entry.detail.kind = MediaDetail::Kind::Audio;
        entry.detail.album = "Album " + std::to_string(i * 7919 % 1000);
        entry.detail.durationMs = std::uint32_t(i * 104729 % 600000);
        entry.detail.width = std::uint32_t(i % 4000);
        entry.detail.height = 1000;
        entries.push_back(std::move(entry));
    }
    attachMediaDetails(volume, std::move(entries));
    const auto timed = [&](auto work) {
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            std::vector<ContentsRow> rows = shown;
            const auto start = std::chrono::steady_clock::now();
            work(rows);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        return median(times);
    };
    for (const MediaField field : {MediaField::Album, MediaField::Duration, MediaField::Dimensions}) {
        for (const int direction : {1, -1}) {
            const double ms = timed([&](std::vector<ContentsRow>& rows) {
                std::vector<const MediaDetail*> details;
                details.reserve(rows.size());
                for (const ContentsRow& row : rows) details.push_back(rowMediaDetail(row, &volume));
                sortRowsByMedia(rows, details, field, direction);
            });
            std::printf("  by %-10s %-10s %-16s %7.2f\n", mediaFieldTitle(field).toUtf8().constData(),
                        direction > 0 ? "ascending" : "descending", "", ms);
        }
    }
    const double texts = timed([&](std::vector<ContentsRow>& rows) {
        std::size_t length = 0;
        for (const ContentsRow& row : rows)
            length += std::size_t(
                mediaFieldText(rowMediaDetail(row, &volume), MediaField::Duration, activeLocaleFormat())
                    .size());
        if (length == 0) std::puts("");
    });
    std::printf("  Duration texts of every row %7.2f\n", texts);
    return 0;
}
