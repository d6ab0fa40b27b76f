#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/lists/rowsort.h"
#include "core/lists/searchrow.h"
#include "core/search/nameindex.h"
#include "core/search/quicksearch.h"

namespace quillon {

class Catalog;
class SearchResultsModel;

// The runs of the quick search box. Each key starts a run on a worker thread: a pass over the name index of
// every catalog (built there first when there is none) or a narrowing of the results before, and a sort as
// the lists are sorted. The results come back to the window's thread in batches and replace those in the
// search results list. A newer key replaces the run going on at once: the older run stops at its next look at
// its stop flag, and whatever it still sends is dropped on arrival, so the window never waits for it.
//
// The index refers to the catalog's records: whatever adds, removes, renames or reloads volumes calls
// catalogChanging() first, which ends the worker's work and drops the index.
class QuickSearchController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickSearchController)

public:
    QuickSearchController(Catalog& catalog, SearchResultsModel& results, const SortState& sort,
                          QObject* parent = nullptr);
    ~QuickSearchController() override;

    // Builds the name index on the worker thread (after the catalogs loaded, so that the first key is quick).
    void buildIndex();
    // Starts the run of the text; an empty text ends the run going on and lists nothing new.
    void start(const QString& text);
    // Ends the run going on; what it still sends is dropped.
    void cancel();
    // The catalog is about to change: ends the worker's work, waiting for it, and drops the index.
    void catalogChanging();

    // The index when it is built and current, for Search Now; null otherwise.
    std::shared_ptr<const NameIndex> index() const;
    // The run whose results the list shows or is about to show; each start() counts one up.
    std::uint64_t generation() const { return m_generation; }
    bool running() const { return m_running; }
    // Waits until the worker has nothing to do; what it sent is still on its way to the window's thread.
    void waitForWorker() { m_pool.waitForDone(); }
    // Rows per batch sent to the window.
    void setBatchSize(std::size_t rows) { m_batchSize = std::max<std::size_t>(1, rows); }

signals:
    // A run's first batch is about to replace the list's rows.
    void resultsStarting();
    // A batch of the run of that text arrived and was listed.
    void batchListed(const QString& text, int rows);
    // The run of the text listed all its results: count rows, or it failed with the message of an invalid
    // mask.
    void finished(const QString& text, int count, const QString& error);

private:
    struct Run;
    void work(const std::shared_ptr<Run>& run);
    void deliver(const std::shared_ptr<Run>& run, std::vector<SearchRow> rows, bool first, bool last,
                 const QString& error);
    std::shared_ptr<const NameIndex> ensureIndex(const std::atomic<bool>* stop);

    Catalog& m_catalog;
    SearchResultsModel& m_results;
    const SortState& m_sort;
    QThreadPool m_pool;
    std::uint64_t m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::atomic<bool> m_buildStop{false};
    bool m_running = false;
    std::size_t m_batchSize = 4096;

    mutable std::mutex m_indexMutex;
    std::shared_ptr<const NameIndex> m_index;  // guarded by m_indexMutex
    // The worker's alone.
    QuickSearch m_quick;
};

}  // namespace quillon
