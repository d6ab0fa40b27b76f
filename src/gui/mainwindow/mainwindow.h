#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/catalog/catalog.h"
#include "core/lists/rowsort.h"
#include "core/settings/settings.h"
#include "core/version.h"
#include "gui/dialogs/loadform.h"
#include "gui/mainwindow/formservices.h"
#include "gui/mainwindow/navigationhistory.h"

class QAction;
class QLabel;
class QSplitter;
class QTreeView;

namespace quillon {

class CatalogFolderSync;
struct UpdateResult;
class CatalogTreeModel;
class ContentsModel;
class FolderWatch;
class FoldersPanel;
class ItemListView;
class MainToolBars;
class MessageBoxes;
class MountTable;
class OnlineStatus;
class QuillonActions;
class QuickSearchController;
class SearchController;
class SearchPane;
class SearchResultsModel;

inline constexpr QLatin1StringView kFirstStartText{
    "It seems to be the first time you start Quillon " QUILLON_VERSION
    ". If you have used the previous version it is better "
    "to "
    "run  the Convertor because of incompatibility in catalog files. Run it now?"};

// The main window: the catalog tree on the left, the contents (or search results) list on the right, the
// menu, the two toolbars and the status bar. Start-up runs in the constructor and shutdown in the destructor,
// so settings are read once when the window is made and written once when it goes.
class TQuillonForm final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQuillonForm)

public:
    explicit TQuillonForm(FormServices services = {}, QWidget* parent = nullptr);
    ~TQuillonForm() override;

    // True after a first start: the converter was offered and the program is to end without showing the
    // window.
    bool endedAtStart() const { return m_endedAtStart; }

    quillon::Catalog& catalog() { return m_catalog; }
    CatalogTreeModel* treeModel() const { return m_treeModel; }
    ContentsModel* contentsModel() const { return m_contents; }
    SearchResultsModel* searchModel() const { return m_results; }
    SearchPane* searchPane() const { return m_searchPane; }
    SearchController* searchController() const { return m_search; }
    QuickSearchController* quickSearch() const { return m_quick; }
    // The search controller's: whether a run is going on, how often it processes events.
    bool searching() const;
    void setSearchProgressInterval(std::chrono::milliseconds interval);
    QuillonActions* actions() const { return m_actions; }
    const SortState& sortState() const { return m_sort; }
    // Shows the media columns after the list's own (ListView or SearchView), re-sorted and resized as a fill
    // would; kept in the settings.
    void setMediaColumns(ItemListView* list, const std::vector<MediaField>& fields);
    QString statusText(int panel) const;

    // What the loading window showed during the last reload.
    const LoadGauge& lastLoad() const { return m_lastLoad; }
    const NavigationHistory& history() const { return History; }
    int historyPos() const { return History.pos(); }
    std::optional<std::uint64_t> lastNode() const { return LastNode; }
    QString catalogFolder() const { return m_settings.CatalogFolder; }

    // The new catalog dialog's mount table (not owned) and CD door, so tests can present a CD; null and empty
    // give the system's; entrySeen is the dialog's, to act in the middle of a scan. The same mount table
    // tells which volumes are online.
    void setDriveServices(const MountTable* mounts, std::function<void(const std::string& root)> openCDDoor,
                          std::function<void(int folders, int files)> entrySeen = {});
    OnlineStatus* onlineStatus() const { return m_online; }

    // Selects the node in the tree and shows it, as the operations that pick a node by program do.
    void selectNode(const CatalogNode* node);

    // Handlers, named after their control and event.
    void CatalogClick();
    void FillContents();
    void ListViewColumnClick(ItemListView* sender, int column);
    void ListViewDblClick();
    void ListViewKeyDown(ItemListView* sender);
    void LargeIcons2Click() { applyViewStyle(0); }
    void SmallIcons1Click() { applyViewStyle(1); }
    void List2Click() { applyViewStyle(2); }
    void Details2Click() { applyViewStyle(3); }
    void LIconsClick() { applyViewStyle(0); }
    void SIconsClick() { applyViewStyle(1); }
    void VListClick() { applyViewStyle(2); }
    void VDetailsClick() { applyViewStyle(3); }
    void ToggleToolbars();
    void AdjustColsExecute();
    void QuitExecute();
    void ToggleSearch();
    void XButClick();
    void SearchNowClick();
    void StopSearchClick();
    void SearchViewDblClick();
    void SaveSRExecute();
    void FillLookIn();
    void UpButClick();
    void BackButClick();
    void ForwButClick();
    void BackMenuClick(QAction* item);
    void ForwMenuClick(QAction* item);
    void UpdateHistoryMenus();
    void PathBoxCloseUp();
    void GoButClick();
    void CreateNewExecute();
    void Preferences1Click();
    void About1Click();
    void HelpContentsExecute();
    void UpdateClick();
    void Rename1Execute();
    void CatalogEdited(CatalogNode* node, QString& name);
    void CatalogEditorClosed();
    void Delete1Execute();
    void Properties1Execute();
    // A right click on the tree selects the node under the pointer and, for a volume, pops up its menu.
    void CatalogContextPopup(const QPoint& pos);
    void SetCatDirClick();
    // Brings the tree up to date with what other programs changed in the catalog folder.
    void SyncCatalogFolder();
    // The real file or folder of the selected row of the list on show, when its volume is online.
    void OpenItemExecute();
    void OpenFolderExecute();
    void CopyPathExecute();
    void RowContextPopup(const QPoint& globalPos);
    // A right click on a list's column headers: the menu of the media columns it may show.
    void ListViewHeaderPopup(ItemListView* list, const QPoint& globalPos);
    // Scans the selected node's volume again and shows what changed.
    void UpdateVolumeExecute();
    // Reads the selected node's volume again and shows how it differs from its catalog.
    void VerifyVolumeExecute();
    // Groups of identical files across all volumes, in a dialog.
    void FindDuplicatesExecute();
    // The quick search box: each edit starts a run, Enter hands the text to the search pane, Esc clears the
    // box and returns to the mode and the control the user was in; Ctrl+F goes to the box.
    void QuickBoxEdited(const QString& text);
    void QuickBoxReturn();
    void QuickBoxEscape();
    void FindExecute();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void FirstStartPrompt();
    void LoadSettings();
    void SaveSettings();
    // The window's size, place, maximized state and pane widths as the settings keep them.
    void restorePlace();
    static constexpr QSize kSmallestSize{200, 150};
    static constexpr int kSmallestPane = 40;
    // False when a catalog file could not be opened: the window then shows what was read and stops there.
    bool ReloadCatalogFolder();
    // Follows the catalog folder from the volumes now loaded.
    void watchCatalogFolder();
    void RecordVisit();

    void buildWorkArea();
    void buildStatusBar();
    void connectHandlers();

    // Marks the style in both view menus and gives it to the list on show.
    void applyViewStyle(int style);
    ItemListView* visibleList() const;
    // Both lists' headers show the sort column and direction: the lists share one sort state.
    void showSortIndicators();
    // The contents list or the search results on the right, in the view style it keeps.
    void showList(ItemListView* list);
    CatalogNode* selectedNode() const;
    // Shows the history entry of the slot, unless its node has been removed since.
    void goToHistorySlot(int slot);
    std::string catalogFolderBytes() const;
    void showCatalogCount();
    // Rebuilds the rows of the node on show after a volume went, without touching the path box.
    void refillShownContents();
    void showItemCount();
    void setStatusText(int panel, const QString& text);

    // Updates (or verifies) the volume from its disk with a progress box that can cancel.
    UpdateResult runUpdater(CatalogNode* volume, bool verifyOnly);
    // Renames the volume's catalog file and the volume; false when refused, declined or failed.
    bool renameVolume(CatalogNode* volume, const QString& name);
    // The rename of a confirmed edit, once the editor has closed; the volume is looked up again.
    void renameTyped(std::uint64_t volumeId, const QString& typed);
    void SearchViewKeyDown();
    void quickSearchFinished(const QString& text, int count, const QString& error);
    // Ends the quick search's work and drops its index before volumes are added, removed or renamed.
    void catalogChanging();

    // The file-system path of the selected row; nothing, after telling the
    // user which disk to insert, when its volume is offline, and nothing without a row.
    std::optional<QString> selectedRowPath();
    void showOnlineCount();
    void saveChangeList(const std::string& text);

    std::unique_ptr<MessageBoxes> m_ownBoxes;
    FormServices m_services;
    quillon::Catalog m_catalog;  // qualified: the tree control below is named Catalog
    Settings m_settings;
    bool m_endedAtStart = false;
    const MountTable* m_mounts = nullptr;
    std::function<void(const std::string& root)> m_openCDDoor;
    std::function<void(int folders, int files)> m_entrySeen;
    QString m_lastFolder;  // chosen in the new catalog dialog the last time it was open

    SortState m_sort;
    NavigationHistory History;
    // The id of the node last shown by a click; ids are never reused, so a removed node is never taken for a
    // new one.
    std::optional<std::uint64_t> LastNode;
    LoadGauge m_lastLoad;
    // The volume and the name confirmed in the tree's editor, until the editor has closed.
    std::optional<std::pair<std::uint64_t, QString>> m_typedName;

    QuillonActions* m_actions = nullptr;
    CatalogTreeModel* m_treeModel = nullptr;
    ContentsModel* m_contents = nullptr;
    SearchResultsModel* m_results = nullptr;
    SearchController* m_search = nullptr;
    std::unique_ptr<CatalogFolderSync> m_folderSync;
    FolderWatch* m_folderWatch = nullptr;
    QuickSearchController* m_quick = nullptr;
    // Where the user was when the quick search box took its first key: the mode buttons and the control.
    struct QuickReturn {
        bool active = false;
        bool folders = false;
        bool search = false;
        QPointer<QWidget> focus;
    } m_quickReturn;
    // The control that had the focus before the quick search box took it.
    QPointer<QWidget> m_lastFocus;
    QMetaObject::Connection m_focusWatch;

    std::unique_ptr<MainToolBars> m_bars;
    QSplitter* Splitter1 = nullptr;
    FoldersPanel* Panel3 = nullptr;
    QTreeView* Catalog = nullptr;        // Panel3's
    SearchPane* m_searchPane = nullptr;  // Panel3's
    ItemListView* ListView = nullptr;
    ItemListView* SearchView = nullptr;
    std::array<QLabel*, 2> StatusBar1{};
    QLabel* m_onlinePanel = nullptr;
    OnlineStatus* m_online = nullptr;
};

}  // namespace quillon
