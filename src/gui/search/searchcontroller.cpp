/*
 * Drives Search Now runs on the window's thread: run() walks the chosen scope with a SearchEngine,
 * appending hits to the results model as they come and processing events at each progress report,
 * and finish() tidies up after it. While a run is on, m_runEngine and m_searching let criteria
 * changes reach the engine and hold tree changes in m_afterSearch until finish() runs them. stop()
 * only raises the atomic flag the run checks.
 */
#include "gui/search/searchcontroller.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <cmath>

#include "core/catalog/catalog.h"
#include "core/lists/searchrow.h"
#include "core/search/nameindex.h"
#include "core/search/searchengine.h"
#include "core/search/searchreport.h"
#include "core/text/codepage.h"
#include "core/text/localeformat.h"
#include "gui/lists/searchresultsmodel.h"
#include "gui/search/searchpane.h"

namespace quillon {

namespace {

QString fromBytes(std::string_view text) {
    return activeCodePage().toUnicode(text);
}

}  // namespace

SearchController::SearchController(Catalog& catalog, SearchPane& pane, SearchResultsModel& results,
                                   const SortState& sort, QObject* parent)
    : QObject(parent), m_catalog(catalog), m_pane(pane), m_results(results), m_sort(sort) {
    connect(&m_pane, &SearchPane::criteriaChanged, this, &SearchController::criteriaChanged);
}

// Stops the run and keeps the work, which finish() runs once the run has returned.
bool SearchController::deferWhileSearching(std::function<void()> work) {
    if (!m_searching) return false;
    stop();
    m_afterSearch.push_back(std::move(work));
    return true;
}

SearchCriteria SearchController::runCriteria() const {
    SearchCriteria criteria = m_pane.criteria();
    criteria.useMask = UseMask;
    // Today is the value fixed at the run's start, so criteria changed mid-run still compare dates
    // with the same day.
    criteria.today = m_runToday;
    return criteria;
}

void SearchController::criteriaChanged() {
    if (m_runEngine) m_runEngine->setCriteria(runCriteria());
}

SearchOutcome SearchController::run(const CatalogNode* selected) {
    m_results.clear();
    // No row refers to the volumes removed since the last run any more.
    m_catalog.releaseRemoved();
    m_pane.setRunning(true);
    m_stopRun = false;
    QApplication::setOverrideCursor(Qt::BusyCursor);

    std::string pattern = activeCodePage().fromUnicode(m_pane.FileNames->text());
    UseMask = SearchEngine::ChooseNameMode(pattern);
    // With an empty box, the box is given the pattern as it stands after ChooseNameMode, so the
    // name searched is shown.
    if (m_pane.FileNames->text().isEmpty()) m_pane.FileNames->setText(fromBytes(pattern));
    const SearchScope scope = m_pane.lookInScope(m_catalog, selected);

    // The floor drops the time of day, leaving today's date.
    m_runToday = std::floor(currentDateTime());
    SearchEngine engine(runCriteria());
    SearchHooks hooks;
    hooks.stop = &m_stopRun;
    hooks.progressInterval = m_progressInterval;
    hooks.hits = [this](const std::vector<SearchRow>& rows) { m_results.appendRows(rows); };
    hooks.progress = [this](const SearchStatus& status) {
        if (!status.volumes.empty()) emit statusChanged(0, fromBytes(status.volumes));
        if (!status.place.empty()) emit statusChanged(1, fromBytes(status.place));
        // The events processed here paint the status bar at once; a repaint() before them would paint the
        // whole window, the growing results list with it, twice each time.
        QCoreApplication::processEvents();
    };
    // Rows refer to the records of the volumes they were found in; a volume removed while they are listed is
    // kept in memory until the next run clears them.
    m_catalog.setKeepRemoved(true);
    // Set before the walk so criteriaChanged() and deferWhileSearching() see the run, and cleared
    // after it returns, whatever its outcome.
    m_runEngine = &engine;
    m_searching = true;
    SearchRun run(engine, std::move(hooks));
    // Without an index source the run gets a null index.
    const std::shared_ptr<const NameIndex> index = m_indexSource ? m_indexSource() : nullptr;
    run.setIndex(index.get());
    SearchOutcome outcome = run.run(m_catalog, scope);
    m_searching = false;
    m_runEngine = nullptr;
    QApplication::restoreOverrideCursor();
    return outcome;
}

void SearchController::finish() {
    m_pane.setRunning(false);
    m_results.sortBy(m_sort);
    if (m_pane.FileNames->isEnabled() && m_pane.FileNames->isVisible()) m_pane.FileNames->setFocus();
    emit statusChanged(0, fromBytes(catalogsText(m_catalog.volumeCount())));
    emit statusChanged(1, fromBytes(matchesFoundText(std::size_t(m_results.rowCount()))));
    // With no rows listed nothing refers to removed volumes, so they are no longer kept and are
    // freed now.
    if (m_results.rowCount() == 0) {
        m_catalog.setKeepRemoved(false);
        m_catalog.releaseRemoved();
    }
    // Swapped out before running, so m_afterSearch is empty while the waiting work runs.
    std::vector<std::function<void()>> waiting;
    waiting.swap(m_afterSearch);
    for (const auto& work : waiting) work();
}

void SearchController::stop() {
    m_pane.setRunning(false);
    m_stopRun = true;
}

CatalogNode* SearchController::hitFolder(int row) const {
    const SearchRow* hit = m_results.rowAt(row);
    // Looked up by id in the current tree rather than used through the row, so a folder whose
    // volume was removed or reloaded gives null.
    return hit && hit->isFolder() ? m_catalog.findById(hit->folder->id()) : nullptr;
}

std::vector<std::string> SearchController::reportLines(const QString& catalogs,
                                                       const QString& matches) const {
    const LocaleFormat& format = activeLocaleFormat();
    const CodePage& codePage = activeCodePage();
    std::vector<SearchReport::RowTexts> rows;
    rows.reserve(m_results.rows().size());
    for (const SearchRow& row : m_results.rows()) rows.push_back(searchRowTexts(row, format, codePage));
    return SearchReport::lines(m_pane.criteria(), codePage.fromUnicode(m_pane.LookIn->currentText()), rows,
                               codePage.fromUnicode(catalogs), codePage.fromUnicode(matches), format,
                               codePage);
}

}  // namespace quillon
