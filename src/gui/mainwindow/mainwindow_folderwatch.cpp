#include <QApplication>
#include <QTreeView>

#include "core/catalog/catalogfoldersync.h"
#include "core/text/codepage.h"
#include "gui/lists/catalogtreemodel.h"
#include "gui/mainwindow/folderwatch.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/search/quicksearchcontroller.h"
#include "gui/search/searchcontroller.h"

// The main window following the catalog folder as other programs and machines change it.

namespace quillon {

void TQuillonForm::watchCatalogFolder() {
    m_folderSync = std::make_unique<CatalogFolderSync>(catalogFolderBytes());
    m_folderSync->accept(m_catalog);
    if (!m_folderWatch) {
        m_folderWatch = new FolderWatch(this);
        connect(m_folderWatch, &FolderWatch::changed, this, &TQuillonForm::SyncCatalogFolder);
    }
    m_folderWatch->watch(m_settings.CatalogFolder,
                         [this] { return m_folderSync && m_folderSync->differs(); });
}

void TQuillonForm::SyncCatalogFolder() {
    // Changes wait while a search runs, a dialog is open (New Catalog changes the tree itself) or a volume's
    // name is being edited: the watch looks again in a few seconds.
    if (!m_folderSync || m_search->searching() || QApplication::activeModalWidget() || m_treeModel->editing())
        return;
    // Where the user is, by node and by path: in a volume read again the folder is found by its path.
    const CatalogNode* shown = selectedNode();
    const std::uint64_t shownId = shown ? shown->id() : 0;
    std::vector<std::string> path;
    for (const CatalogNode* node = shown; node && node->level() > 0; node = node->parent())
        path.insert(path.begin(), node->text());

    // The quick search's index points into volumes that may go.
    catalogChanging();
    const FolderSyncResult result = m_folderSync->apply(*m_treeModel);
    m_quick->buildIndex();
    if (!result.changed() && result.errors.empty()) return;

    const CatalogNode* target = m_catalog.findById(shownId);
    if (!target) {
        target = &m_catalog.root();
        for (const std::string& name : path) {
            const CatalogNode* next = nullptr;
            for (const auto& child : target->children()) {
                if (child->text() == name) next = child.get();
            }
            if (!next) break;
            target = next;
        }
    }
    if (target->id() != shownId) {
        Catalog->setCurrentIndex(m_treeModel->indexOf(target));
        LastNode = target->id();
        FillContents();
    }
    FillLookIn();
    UpdateHistoryMenus();
    showCatalogCount();
    // Said in the item count's place until the next list is shown.
    std::string text = result.text();
    for (const std::string& error : result.errors) text += (text.empty() ? "" : "; ") + error;
    setStatusText(1, activeCodePage().toUnicode(text));
}

}  // namespace quillon
