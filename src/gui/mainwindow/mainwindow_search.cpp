// Search mode of the main window: switching modes, the search runs, the results list and its report.
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>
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
#include "gui/search/quicksearchcontroller.h"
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
    // Search Now's hits replace the quick search's, which stop coming.
    m_quick->cancel();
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

void TQuillonForm::FindExecute() {
    if (m_bars->PathBar->isHidden()) {
        m_actions->PathBar1->setChecked(true);
        ToggleToolbars();
    }
    m_bars->QuickBox->setFocus(Qt::ShortcutFocusReason);
    m_bars->QuickBox->selectAll();
}

void TQuillonForm::QuickBoxEdited(const QString& text) {
    // A Search Now run going on stops first; the key's run starts when it has unwound.
    if (m_search->deferWhileSearching([this] { QuickBoxEdited(m_bars->QuickBox->text()); })) return;
    if (!m_quickReturn.active) {
        m_quickReturn.active = true;
        m_quickReturn.folders = m_bars->FBut->isChecked();
        m_quickReturn.search = m_bars->SBut->isChecked();
        m_quickReturn.focus = m_lastFocus;
    }
    if (!text.isEmpty() && !m_bars->SBut->isChecked()) {
        m_bars->SBut->setChecked(true);
        m_bars->FBut->setChecked(false);
        ToggleSearch();
        // Switching modes puts the focus in the pane's name box; the user goes on typing here.
        m_bars->QuickBox->setFocus();
    }
    m_quick->start(text);
}

void TQuillonForm::quickSearchFinished(const QString& text, int count, const QString& error) {
    Q_UNUSED(text);
    setStatusText(0, fromBytes(catalogsText(m_catalog.volumeCount())));
    setStatusText(1, error.isEmpty() ? fromBytes(matchesFoundText(std::size_t(count))) : error);
    m_actions->SaveSR->setEnabled(!SearchView->isHidden());
    // As after Search Now: sized once the hits are all in.
    if (m_actions->AutoAdjust1->isChecked()) SearchView->adjustColumns();
}

void TQuillonForm::QuickBoxReturn() {
    const QString text = m_bars->QuickBox->text();
    if (text.isEmpty()) return;
    m_bars->QuickBox->clear();
    m_quickReturn = {};
    m_searchPane->FileNames->setText(text);
    if (!m_bars->SBut->isChecked()) {
        m_bars->SBut->setChecked(true);
        m_bars->FBut->setChecked(false);
        ToggleSearch();
    }
    Panel3->show();
    m_searchPane->FileNames->setFocus();
}

void TQuillonForm::QuickBoxEscape() {
    m_quick->cancel();
    m_bars->QuickBox->clear();
    const QuickReturn back = std::exchange(m_quickReturn, {});
    if (back.active &&
        (back.folders != m_bars->FBut->isChecked() || back.search != m_bars->SBut->isChecked())) {
        m_bars->FBut->setChecked(back.folders);
        m_bars->SBut->setChecked(back.search);
        ToggleSearch();
    }
    if (back.focus) {
        back.focus->setFocus();
    } else {
        visibleList()->setFocus();
    }
}

bool TQuillonForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_bars->QuickBox) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            QuickBoxEscape();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TQuillonForm::closeEvent(QCloseEvent* event) {
    // A run going on ends with the window instead of walking on behind it.
    if (m_search->searching()) StopSearchClick();
    QMainWindow::closeEvent(event);
}

}  // namespace quillon
