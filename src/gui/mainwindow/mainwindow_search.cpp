// Search mode of the main window: switching modes, the search runs, the results list and its report.
#include <QCloseEvent>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>

#include "core/search/searchreport.h"
#include "core/text/codepage.h"
#include "gui/lists/catalogtreemodel.h"
#include "gui/lists/itemlistview.h"
#include "gui/lists/searchresultsmodel.h"
#include "gui/mainwindow/folderspanel.h"
#include "gui/mainwindow/maintoolbars.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/mainwindow/pathcombobox.h"
#include "gui/mainwindow/quillonactions.h"
#include "gui/messages/messageboxes.h"
#include "gui/search/searchcontroller.h"
#include "gui/search/searchpane.h"

namespace quillon {

namespace {

QString fromBytes(std::string_view text) {
    return activeCodePage().toUnicode(text);
}

}  // namespace

bool TQuillonForm::searching() const {
    return m_search->searching();
}

void TQuillonForm::setSearchProgressInterval(std::chrono::milliseconds interval) {
    m_search->setProgressInterval(interval);
}

void TQuillonForm::ToggleSearch() {
    const bool folders = m_bars->FBut->isChecked();
    const bool search = m_bars->SBut->isChecked();
    Panel3->showMode(folders, search);
    if (folders) {
        if (m_search->searching()) StopSearchClick();
        m_bars->PathBox->dropSearchResults();
        showList(ListView);
    } else if (search) {
        m_bars->PathBox->showSearchResults();
        if (m_searchPane->FileNames->isEnabled()) m_searchPane->FileNames->setFocus();
        showList(SearchView);
    }
    const bool results = !SearchView->isHidden();
    m_actions->SaveSR->setEnabled(results);
    if (results)
        setStatusText(1, fromBytes(matchesFoundText(std::size_t(m_results->rowCount()))));
    else
        showItemCount();
}

void TQuillonForm::XButClick() {
    Panel3->hide();
    m_bars->SBut->setChecked(false);
    m_bars->FBut->setChecked(false);
}

void TQuillonForm::FillLookIn() {
    m_searchPane->FillLookIn(m_catalog, selectedNode());
}

void TQuillonForm::SearchNowClick() {
    // A click that reaches the button after Stop Search, while the stopped run is still unwinding, starts the
    // next run once that one has ended.
    if (m_search->deferWhileSearching([this] { SearchNowClick(); })) return;
    const SearchOutcome outcome = m_search->run(selectedNode());
    // An invalid mask ends the run as Stop Search does, so the window is ready for the next one.
    if (outcome.end == SearchEnd::Failed) m_services.boxes->standardError(this, fromBytes(outcome.error));
    SearchView->currentView()->viewport()->update();
    // Sized once the run has ended, as the contents after a fill: sizing while hits arrive would make the
    // columns jump.
    if (m_actions->AutoAdjust1->isChecked()) SearchView->adjustColumns();
    m_search->finish();
}

void TQuillonForm::StopSearchClick() {
    m_search->stop();
}

void TQuillonForm::SearchViewDblClick() {
    const CatalogNode* node = m_search->hitFolder(SearchView->selectedRow());
    if (!node) return;
    m_bars->FBut->setChecked(true);
    m_bars->SBut->setChecked(false);
    Catalog->setCurrentIndex(m_treeModel->indexOf(node));
    ToggleSearch();
    CatalogClick();
}

void TQuillonForm::SearchViewKeyDown() {
    const int selected = SearchView->selectedRow();
    if (const CatalogNode* node = m_search->hitFolder(selected))
        m_results->setTotal(selected, FolderSizeKB(*node));
}

void TQuillonForm::SaveSRExecute() {
    if (m_results->rowCount() == 0) return;
    const std::vector<std::string> lines = m_search->reportLines(statusText(0), statusText(1));
    const QString file = m_services.chooseSaveFile(this, QStringLiteral("Save To File.."),
                                                   QStringLiteral("Text Files (*.txt);; All Files (*.*)"),
                                                   QStringLiteral("txt"));
    if (file.isEmpty()) return;
    const Status written = SearchReport::write(QFile::encodeName(file).toStdString(), lines);
    if (!written) m_services.boxes->standardError(this, fromBytes(written.message));
}

void TQuillonForm::closeEvent(QCloseEvent* event) {
    // A run going on ends with the window instead of walking on behind it.
    if (m_search->searching()) StopSearchClick();
    QMainWindow::closeEvent(event);
}

}  // namespace quillon
