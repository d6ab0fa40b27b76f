/*
 * Runs quick searches one at a time on a single-thread pool and returns their rows to the window's
 * thread in batches. start() cancels the run before it and queues work(), which gets the name
 * index through ensureIndex() (building it when none is stored), runs the QuickSearch and passes
 * slices of its rows to deliver(). deliver() queues each slice onto the window's thread, where a
 * slice from a replaced run is dropped by its generation. index() shares the index with the
 * window's thread under m_indexMutex.
 */
#include "gui/search/quicksearchcontroller.h"

#include <QMetaObject>

#include "core/catalog/catalog.h"
#include "core/search/masks.h"
#include "core/text/codepage.h"
#include "gui/lists/searchresultsmodel.h"

namespace quillon {

// A run's own copy of what the worker needs, so the worker never reads the controller's text or
// sort. generation is m_generation just after start()'s cancel: if m_generation was 1, the run
// gets 2, and its batches arriving after the next key makes it 3 are dropped.
struct QuickSearchController::Run {
    std::uint64_t generation = 0;
    QString text;
    std::string bytes;
    SortState sort;
    std::shared_ptr<std::atomic<bool>> stop;
};

QuickSearchController::QuickSearchController(Catalog& catalog, SearchResultsModel& results,
                                             const SortState& sort, QObject* parent)
    : QObject(parent), m_catalog(catalog), m_results(results), m_sort(sort) {
    // One run at a time: a newer one waits only for the older's next look at its stop flag.
    m_pool.setMaxThreadCount(1);
}

QuickSearchController::~QuickSearchController() {
    cancel();
    m_buildStop = true;
    m_pool.clear();
    m_pool.waitForDone();
}

std::shared_ptr<const NameIndex> QuickSearchController::index() const {
    const std::lock_guard lock(m_indexMutex);
    return m_index;
}

// Builds outside the lock, so index() on the window's thread never waits for a build; a null build
// stores nothing, so the next call tries again.
std::shared_ptr<const NameIndex> QuickSearchController::ensureIndex(const std::atomic<bool>* stop) {
    {
        const std::lock_guard lock(m_indexMutex);
        if (m_index) return m_index;
    }
    std::shared_ptr<const NameIndex> built = NameIndex::build(m_catalog, activeCodePage(), stop);
    if (!built) return nullptr;
    const std::lock_guard lock(m_indexMutex);
    m_index = built;
    return built;
}

void QuickSearchController::buildIndex() {
    m_buildStop = false;
    m_pool.start([this] {
        const auto built = ensureIndex(&m_buildStop);
        if (built && m_quick.index() != built) m_quick.setIndex(built);
    });
}

// The increment makes every batch still queued for the old run fail deliver()'s check; the run
// holds its own share of the stop flag, so the reset only lets go of the controller's.
void QuickSearchController::cancel() {
    ++m_generation;
    if (m_stop) *m_stop = true;
    m_stop.reset();
    m_running = false;
}

void QuickSearchController::start(const QString& text) {
    cancel();
    // An empty text returns after the cancel, leaving the rows already listed in place.
    if (text.isEmpty()) return;
    auto run = std::make_shared<Run>();
    run->generation = m_generation;
    run->text = text;
    run->bytes = activeCodePage().fromUnicode(text);
    run->sort = m_sort;
    run->stop = std::make_shared<std::atomic<bool>>(false);
    m_stop = run->stop;
    m_running = true;
    // Runs queued behind the one going on that a newer key has replaced never start.
    m_pool.clear();
    m_pool.start([this, run] { work(run); });
}

void QuickSearchController::work(const std::shared_ptr<Run>& run) {
    if (*run->stop) return;
    const auto index = ensureIndex(run->stop.get());
    if (!index) return;
    if (m_quick.index() != index) m_quick.setIndex(index);
    std::vector<SearchRow> rows;
    QString error;
    try {
        if (!m_quick.run(run->bytes, run->sort, rows, run->stop.get())) return;
    } catch (const EMaskException& e) {
        error = activeCodePage().toUnicode(e.what());
        rows.clear();
    }
    // No rows still sends one batch that is both first and last, so the list is cleared and
    // finished() reports 0 or the mask's message.
    if (rows.empty()) {
        deliver(run, {}, true, true, error);
        return;
    }
    // With 10000 rows and 4096 per batch the slices are 0 to 4096, 4096 to 8192 and 8192 to 10000;
    // only the first is marked first and only the third last.
    for (std::size_t from = 0; from < rows.size(); from += m_batchSize) {
        if (*run->stop) return;
        const std::size_t to = std::min(rows.size(), from + m_batchSize);
        deliver(
            run,
            std::vector<SearchRow>(rows.begin() + std::ptrdiff_t(from), rows.begin() + std::ptrdiff_t(to)),
            from == 0, to == rows.size(), error);
    }
}

void QuickSearchController::deliver(const std::shared_ptr<Run>& run, std::vector<SearchRow> rows, bool first,
                                    bool last, const QString& error) {
    QMetaObject::invokeMethod(
        this,
        [this, run, rows = std::move(rows), first, last, error] {
            // Checked on the window's thread, where m_generation changes, so a run replaced after
            // this batch was queued lists nothing more.
            if (run->generation != m_generation) return;
            if (first) {
                emit resultsStarting();
                m_results.clear();
                // Rows refer to the records of the volumes they were found in (see Catalog::setKeepRemoved).
                m_catalog.releaseRemoved();
                m_catalog.setKeepRemoved(true);
            }
            m_results.appendRows(rows);
            emit batchListed(run->text, int(rows.size()));
            if (last) {
                // The engine orders by the list's own columns; the order of a media column is the model's.
                if (m_results.mediaFieldAt(m_sort.column)) m_results.sortBy(m_sort);
                m_running = false;
                emit finished(run->text, m_results.rowCount(), error);
            }
        },
        Qt::QueuedConnection);
}

void QuickSearchController::catalogChanging() {
    // The flags make the running task return at its next look; waitForDone() then blocks until it
    // has, so m_quick and m_index are reset with no worker touching them.
    cancel();
    m_buildStop = true;
    m_pool.clear();
    m_pool.waitForDone();
    m_buildStop = false;
    m_quick.setIndex(nullptr);
    const std::lock_guard lock(m_indexMutex);
    m_index.reset();
}

}  // namespace quillon
