// The window's handlers for volumes whose disk is on hand: opening the real files, copying their paths,
// updating a volume from its disk.
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTreeView>
#include <QUrl>

#include "core/catalog/catalogchanges.h"
#include "core/catalog/nodepath.h"
#include "core/catalog/volumefiles.h"
#include "core/online/onlinevolumes.h"
#include "core/online/volumeupdater.h"
#include "core/text/codepage.h"
#include "core/volumedata/volumedatafiles.h"
#include "gui/duplicates/duplicatesdialog.h"
#include "gui/lists/catalogtreemodel.h"
#include "gui/lists/contentsmodel.h"
#include "gui/lists/itemlistview.h"
#include "gui/lists/searchresultsmodel.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/mainwindow/quillonactions.h"
#include "gui/messages/messageboxes.h"
#include "gui/online/onlinestatus.h"
#include "gui/online/updateprogress.h"
#include "gui/online/volumechangesdialog.h"
#include "gui/search/quicksearchcontroller.h"
#include "gui/search/searchcontroller.h"

namespace quillon {

void TQuillonForm::setDriveServices(const MountTable* mounts,
                                    std::function<void(const std::string& root)> openCDDoor,
                                    std::function<void(int folders, int files)> entrySeen) {
    m_mounts = mounts;
    m_openCDDoor = std::move(openCDDoor);
    m_entrySeen = std::move(entrySeen);
    // The online status shares the new mount table, and recheck applies it at once rather than at
    // the next look.
    m_online->setMountTable(mounts);
    m_online->recheck();
}

void TQuillonForm::showOnlineCount() {
    m_onlinePanel->setText(QString::number(m_online->onlineCount()) + QStringLiteral(" online"));
}

std::optional<QString> TQuillonForm::selectedRowPath() {
    const CatalogNode* folder = nullptr;
    const TFileData* file = nullptr;
    if (visibleList() == ListView) {
        const ContentsRow* row = m_contents->rowAt(ListView->selectedRow());
        if (!row) return std::nullopt;
        // A row without a node of its own lies in the node selected in the tree.
        folder = row->node ? row->node : selectedNode();
        file = row->file;
    } else {
        const SearchRow* row = m_results->rowAt(SearchView->selectedRow());
        if (!row) return std::nullopt;
        folder = row->folder;
        file = row->file;
    }
    // The root, at level 0, belongs to no volume, so it gives no path.
    if (!folder || folder->level() == 0) return std::nullopt;
    const CatalogNode& volume = *folder->volume();
    std::optional<std::string> where = m_online->folderOf(volume);
    if (!where) {
        // The disk may have come since the last look (a folder volume's source made again, say).
        m_online->recheck();
        where = m_online->folderOf(volume);
    }
    if (!where) {
        m_services.boxes->information(this, activeCodePage().toUnicode(insertVolumeText(volume)));
        return std::nullopt;
    }
    // The volume's current location is joined with the folder's place in it and, for a file row,
    // the file; the bytes become a QString through Qt's file-name decoding.
    return QFile::decodeName(QByteArray::fromStdString(fileSystemPath(*where, *folder, file)));
}

void TQuillonForm::OpenItemExecute() {
    if (const std::optional<QString> path = selectedRowPath()) m_services.openUrl(QUrl::fromLocalFile(*path));
}

void TQuillonForm::OpenFolderExecute() {
    if (const std::optional<QString> path = selectedRowPath()) m_services.showInFolder(*path);
}

void TQuillonForm::CopyPathExecute() {
    if (const std::optional<QString> path = selectedRowPath()) QGuiApplication::clipboard()->setText(*path);
}

void TQuillonForm::RowContextPopup(const QPoint& globalPos) {
    m_actions->RowPopup->popup(globalPos);
}

UpdateResult TQuillonForm::runUpdater(CatalogNode* volume, bool verifyOnly) {
    VolumeUpdater* running = nullptr;
    // Cancel reaches the updater through running, which is only set once the updater exists, so a
    // cancel before that point does nothing.
    UpdateProgress progress(*m_treeModel, Catalog, *m_services.boxes, this, [&running] {
        if (running) running->cancel();
    });
    VolumeUpdater updater(m_catalog, progress);
    running = &updater;
    UpdateRequest request;
    request.volume = volume;
    request.catalogFolder = catalogFolderBytes();
    request.mounts = m_mounts;
    request.checksums = m_settings.RecordChecksums;
    request.verifyOnly = verifyOnly;
    return updater.run(request);
}

void TQuillonForm::UpdateVolumeExecute() {
    // While a search runs, the call is put off and made again once the search has stopped.
    if (m_search->deferWhileSearching([this] { UpdateVolumeExecute(); })) return;
    CatalogNode* node = selectedNode();
    if (!node || node->level() == 0) return;
    CatalogNode* volume = node->volume();
    // The nodes of the volume are replaced: what was shown is found again by its path.
    const std::string shownPath = GetNodePath(*node);
    const QString name = activeCodePage().toUnicode(volume->text());

    // The quick search's index points into the volume about to be replaced.
    catalogChanging();
    const UpdateResult result = runUpdater(volume, false);
    // The index is rebuilt whatever the outcome, since catalogChanging dropped it before the run.
    m_quick->buildIndex();
    if (result.outcome == UpdateOutcome::Updated) {
        refillShownContents();
        FillLookIn();
        const CatalogNode* again = resolveNodePath(m_catalog, shownPath);
        // When the shown folder is gone from the new scan, the updated volume is selected instead.
        selectNode(again ? again : result.volume);
        UpdateHistoryMenus();
        showCatalogCount();
    }
    // Only an updated or unchanged volume has a comparison to list; every other outcome ends here
    // without the dialog.
    if (result.outcome != UpdateOutcome::Updated && result.outcome != UpdateOutcome::Unchanged) return;
    VolumeChangesDialog dialog(
        name, changeListText(result.comparison), [this](const std::string& text) { saveChangeList(text); },
        this);
    dialog.exec();
}

void TQuillonForm::VerifyVolumeExecute() {
    if (m_search->deferWhileSearching([this] { VerifyVolumeExecute(); })) return;
    CatalogNode* node = selectedNode();
    if (!node || node->level() == 0) return;
    CatalogNode* volume = node->volume();
    const QString name = activeCodePage().toUnicode(volume->text());
    const UpdateResult result = runUpdater(volume, true);
    if (result.outcome != UpdateOutcome::Unchanged) return;  // offline, cancelled or failed: said already
    VolumeChangesDialog dialog(
        name, verificationText(result), [this](const std::string& text) { saveChangeList(text); }, this);
    // The title says whether the whole volume matched its catalog or lists the differences.
    dialog.setWindowTitle(
        (verifiedWhole(result) ? QStringLiteral("Verified: ") : QStringLiteral("Differences on ")) + name);
    dialog.exec();
}

void TQuillonForm::FindDuplicatesExecute() {
    if (m_search->deferWhileSearching([this] { FindDuplicatesExecute(); })) return;
    const std::string folder = catalogFolderBytes();
    DuplicatesDialog dialog(
        m_catalog,
        [this, folder](const CatalogNode& volume) {
            VolumeContents contents;
            CatalogChanges changes(m_catalog);
            const std::string dataPath = VolumeFiles(changes, folder).volumeDataPath(volume.text());
            if (dataPath.empty()) return contents;
            contents.details = readFileDetails(dataPath, volume);
            contents.checksums = readChecksums(dataPath, volume);
            return contents;
        },
        [this](const std::string& text) { saveChangeList(text); },
        [this](const FileRef& copy) { selectNode(copy.folder); }, this);
    // The search is started before the dialog's event loop, so the dialog shows progress from its
    // first paint.
    dialog.start();
    dialog.exec();
}

void TQuillonForm::saveChangeList(const std::string& text) {
    const QString path = m_services.chooseSaveFile(
        this, QStringLiteral("Save Changes"), QStringLiteral("Text files (*.txt)"), QStringLiteral("txt"));
    // An empty path means the user cancelled the chooser.
    if (path.isEmpty()) return;
    QFile file(path);
    // Truncate keeps the tail of a longer earlier file from staying behind the new text, and a
    // short write counts as a failure just as a failed open does.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        m_services.boxes->error(this, QStringLiteral("Cannot write file ") + path);
    }
}

}  // namespace quillon
