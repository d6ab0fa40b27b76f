#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/lists/rowsort.h"
#include "core/search/searchcriteria.h"
#include "core/search/searchrun.h"

namespace quillon {

class Catalog;
class CatalogNode;
class NameIndex;
class SearchEngine;
class SearchPane;
class SearchResultsModel;

// The search runs of the window. A run walks the catalogs on the window's thread and processes events
// between its entries, so the window stays usable meanwhile: the controller holds what lives from a run's
// start to its end (the stop flag, the engine that takes the pane's criteria as they change, the name mode,
// today's date) and the operations that have to wait until the run has unwound.
class SearchController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchController)

public:
    // The results are sorted as the lists are, by the window's sort state.
    SearchController(Catalog& catalog, SearchPane& pane, SearchResultsModel& results, const SortState& sort,
                     QObject* parent = nullptr);

    // True while a run is walking the catalogs (and processing events between its entries).
    bool searching() const { return m_searching; }
    // How often a run shows where it is and processes events; tests shorten it to act in the middle of a run.
    void setProgressInterval(std::chrono::milliseconds interval) { m_progressInterval = interval; }
    // Where a run over all volumes gets a name index of the catalog as it is (null when there is none).
    void setIndexSource(std::function<std::shared_ptr<const NameIndex>()> source) {
        m_indexSource = std::move(source);
    }

    // Search Now: clears the results and walks the scope chosen in "Look in:" (entry 0 being the selected
    // node), listing the hits as they are found. Failed carries the message of an invalid mask. finish()
    // ends every run.
    SearchOutcome run(const CatalogNode* selected);
    // A run's end, a failed one's too, so the window is ready for the next: the pane's controls for a
    // stopped run, the hits sorted, the counts in the status bar; then the operations that waited for it.
    void finish();
    // Stop Search: the run ends before its next entry.
    void stop();
    // The tree must not change under a run: an operation that adds, removes or reorders volumes stops the run
    // and is done once the run has unwound. False when nothing runs and the caller goes on at once.
    bool deferWhileSearching(std::function<void()> work);

    // The tree node of the folder hit in the row; null for a file hit, and for a folder no longer in the tree
    // (its volume removed or reloaded since the run).
    CatalogNode* hitFolder(int row) const;

    // The report of the hits listed, closed by the status bar's two texts.
    std::vector<std::string> reportLines(const QString& catalogs, const QString& matches) const;

signals:
    // A status bar panel's new text: panel 0 the volumes, panel 1 the place searched or the count of hits.
    void statusChanged(int panel, const QString& text);

private:
    SearchCriteria runCriteria() const;
    void criteriaChanged();

    Catalog& m_catalog;
    SearchPane& m_pane;
    SearchResultsModel& m_results;
    const SortState& m_sort;
    // Set by each run from the name it starts with: a mask, or a text the names must contain.
    bool UseMask = false;
    bool m_searching = false;
    std::atomic<bool> m_stopRun{false};
    SearchEngine* m_runEngine = nullptr;  // the engine of the run going on
    DateTime m_runToday = 0;
    std::chrono::milliseconds m_progressInterval{15};
    std::vector<std::function<void()>> m_afterSearch;
    std::function<std::shared_ptr<const NameIndex>()> m_indexSource;
};

}  // namespace quillon
