#include "gui/mainwindow/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "core/catalog/catalogfoldersync.h"
#include "core/catalog/nodepath.h"
#include "core/catalog/volumefiles.h"
#include "core/text/codepage.h"
#include "core/volumedata/volumedatafiles.h"
#include "gui/dialogs/aboutbox.h"
#include "gui/dialogs/loadform.h"
#include "gui/dialogs/preferences.h"
#include "gui/dialogs/seldirform.h"
#include "gui/dialogs/volumeproperties.h"
#include "gui/lists/catalogtreemodel.h"
#include "gui/lists/contentsmodel.h"
#include "gui/lists/itemlistview.h"
#include "gui/lists/searchresultsmodel.h"
#include "gui/mainwindow/folderspanel.h"
#include "gui/mainwindow/maintoolbars.h"
#include "gui/mainwindow/pathcombobox.h"
#include "gui/mainwindow/quillonactions.h"
#include "gui/mainwindow/treeviewstate.h"
#include "gui/messages/messageboxasker.h"
#include "gui/messages/widgetmessageboxes.h"
#include "gui/online/onlinestatus.h"
#include "gui/resources/icons.h"
#include "gui/search/quicksearchcontroller.h"
#include "gui/search/searchcontroller.h"
#include "gui/search/searchpane.h"

namespace quillon {

namespace {

QString fromBytes(std::string_view text) {
    return activeCodePage().toUnicode(text);
}

}  // namespace

TQuillonForm::TQuillonForm(FormServices services, QWidget* parent)
    : QMainWindow(parent),
      m_ownBoxes(std::make_unique<WidgetMessageBoxes>()),
      m_services(std::move(services)) {
    m_services.fillDefaults(m_ownBoxes.get());
    setObjectName(QStringLiteral("QuillonForm"));
    setWindowIcon(applicationIcon());
    setWindowTitle(QStringLiteral("Quillon " QUILLON_VERSION));
    // No menu of toolbars on a right click: the toolbars are switched from the View menu only.
    setContextMenuPolicy(Qt::NoContextMenu);
    // Tahoma 8 pt where it is installed, else the platform's sans-serif face at that size; the lists, the
    // tree and the bars take it from the window.
    QFont windowFont = font();
    windowFont.setFamilies({QStringLiteral("Tahoma"), windowFont.family()});
    windowFont.setStyleHint(QFont::SansSerif);
    windowFont.setPointSize(8);
    setFont(windowFont);
    move(m_settings.Left, m_settings.Top);
    resize(m_settings.Width, m_settings.Height);

    m_actions = new QuillonActions(this);
    m_actions->buildMainMenu(menuBar());
    m_treeModel = new CatalogTreeModel(m_catalog, this);
    m_contents = new ContentsModel(this);
    m_results = new SearchResultsModel(this);
    m_bars = std::make_unique<MainToolBars>(this, *m_actions);
    buildWorkArea();
    buildStatusBar();
    m_search = new SearchController(m_catalog, *m_searchPane, *m_results, m_sort, this);
    m_online = new OnlineStatus(m_catalog, this);
    m_quick = new QuickSearchController(m_catalog, *m_results, m_sort, this);
    m_search->setIndexSource([this] { return m_quick->index(); });
    connectHandlers();

    FormCreate();
}

TQuillonForm::~TQuillonForm() {
    // The window hides as its base goes, which moves the focus: the toolbars are gone by then.
    disconnect(m_focusWatch);
    // The quick search's worker reads the catalog, which goes before the controller does.
    catalogChanging();
    FormDestroy();
    // The views go before the catalog their models point into; as children they would outlive it.
    std::unique_ptr<QWidget> views(takeCentralWidget());
    m_contents->clear();
    m_results->clear();
}

void TQuillonForm::buildWorkArea() {
    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    Panel3 = new FoldersPanel(m_treeModel);
    Catalog = Panel3->Catalog;
    m_searchPane = Panel3->Search;
    Splitter1->addWidget(Panel3);

    auto* lists = new QWidget;
    auto* stack = new QVBoxLayout(lists);
    stack->setContentsMargins(0, 0, 0, 0);
    ListView = new ItemListView;
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setModel(m_contents);
    ListView->setColumnWidths({150, 82, 82, 80});
    SearchView = new ItemListView;
    SearchView->setObjectName(QStringLiteral("SearchView"));
    SearchView->setModel(m_results);
    SearchView->setColumnWidths({120, 80, 120, 82, 82, 49});
    SearchView->setSharedColumns({0, 1, 2}, 30);
    SearchView->hide();
    stack->addWidget(ListView);
    stack->addWidget(SearchView);
    Splitter1->addWidget(lists);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({m_settings.Splitter, m_settings.Width - m_settings.Splitter});
    setCentralWidget(Splitter1);
}

void TQuillonForm::buildStatusBar() {
    for (std::size_t i = 0; i < StatusBar1.size(); ++i) {
        StatusBar1[i] = new QLabel;
        StatusBar1[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    }
    StatusBar1[0]->setMinimumWidth(150);
    StatusBar1[1]->setMinimumWidth(50);
    statusBar()->addWidget(StatusBar1[0]);
    statusBar()->addWidget(StatusBar1[1], 1);
    m_onlinePanel = new QLabel;
    m_onlinePanel->setObjectName(QStringLiteral("OnlinePanel"));
    statusBar()->addPermanentWidget(m_onlinePanel);
}

void TQuillonForm::connectHandlers() {
    QuillonActions& a = *m_actions;
    connect(Catalog, &QTreeView::clicked, this, &TQuillonForm::CatalogClick);
    connect(a.Quit, &QAction::triggered, this, &TQuillonForm::QuitExecute);
    connect(a.AdjustCols, &QAction::triggered, this, &TQuillonForm::AdjustColsExecute);
    connect(a.AdjustColumns1, &QMenu::aboutToShow, this, &TQuillonForm::AdjustColsExecute);
    connect(a.StandartButtons1, &QAction::triggered, this, &TQuillonForm::ToggleToolbars);
    connect(a.PathBar1, &QAction::triggered, this, &TQuillonForm::ToggleToolbars);
    connect(a.LargeIcons2, &QAction::triggered, this, &TQuillonForm::LargeIcons2Click);
    connect(a.SmallIcons1, &QAction::triggered, this, &TQuillonForm::SmallIcons1Click);
    connect(a.List2, &QAction::triggered, this, &TQuillonForm::List2Click);
    connect(a.Details2, &QAction::triggered, this, &TQuillonForm::Details2Click);
    connect(a.LIcons, &QAction::triggered, this, &TQuillonForm::LIconsClick);
    connect(a.SIcons, &QAction::triggered, this, &TQuillonForm::SIconsClick);
    connect(a.VList, &QAction::triggered, this, &TQuillonForm::VListClick);
    connect(a.VDetails, &QAction::triggered, this, &TQuillonForm::VDetailsClick);
    connect(a.CreateNew, &QAction::triggered, this, &TQuillonForm::CreateNewExecute);
    connect(a.Preferences1, &QAction::triggered, this, &TQuillonForm::Preferences1Click);
    connect(a.About1, &QAction::triggered, this, &TQuillonForm::About1Click);
    connect(a.HelpContents, &QAction::triggered, this, &TQuillonForm::HelpContentsExecute);
    connect(a.Update, &QAction::triggered, this, &TQuillonForm::UpdateClick);

    connect(a.Rename1, &QAction::triggered, this, &TQuillonForm::Rename1Execute);
    connect(a.Delete1, &QAction::triggered, this, &TQuillonForm::Delete1Execute);
    connect(a.SetCatDir, &QAction::triggered, this, &TQuillonForm::SetCatDirClick);
    connect(a.Properties1, &QAction::triggered, this, &TQuillonForm::Properties1Execute);
    connect(Catalog, &QWidget::customContextMenuRequested, this, &TQuillonForm::CatalogContextPopup);
    m_treeModel->setEditHandler([this](CatalogNode* node, QString& name) { CatalogEdited(node, name); });
    // The view closes the editor before this runs: it connected first.
    connect(Catalog->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            &TQuillonForm::CatalogEditorClosed);

    connect(a.BackMenu, &QMenu::triggered, this, &TQuillonForm::BackMenuClick);
    connect(a.ForwMenu, &QMenu::triggered, this, &TQuillonForm::ForwMenuClick);
    connect(m_bars->BackBut, &QToolButton::clicked, this, &TQuillonForm::BackButClick);
    connect(m_bars->ForwBut, &QToolButton::clicked, this, &TQuillonForm::ForwButClick);
    connect(m_bars->UpBut, &QToolButton::clicked, this, &TQuillonForm::UpButClick);
    // One group that may have both buttons up: pressing one releases the other.
    connect(m_bars->SBut, &QToolButton::clicked, this, [this](bool down) {
        if (down) m_bars->FBut->setChecked(false);
        ToggleSearch();
    });
    connect(m_bars->FBut, &QToolButton::clicked, this, [this](bool down) {
        if (down) m_bars->SBut->setChecked(false);
        ToggleSearch();
    });
    connect(Panel3->XBut, &QToolButton::clicked, this, &TQuillonForm::XButClick);
    connect(m_bars->PathBox, &PathComboBox::closedUp, this, &TQuillonForm::PathBoxCloseUp);

    connect(ListView, &ItemListView::columnClicked, this,
            [this](int column) { ListViewColumnClick(ListView, column); });
    connect(SearchView, &ItemListView::columnClicked, this,
            [this](int column) { ListViewColumnClick(SearchView, column); });
    connect(ListView, &ItemListView::rowDoubleClicked, this, &TQuillonForm::ListViewDblClick);
    connect(ListView, &ItemListView::spacePressed, this, [this] { ListViewKeyDown(ListView); });
    connect(SearchView, &ItemListView::spacePressed, this, [this] { ListViewKeyDown(SearchView); });
    connect(SearchView, &ItemListView::rowDoubleClicked, this, &TQuillonForm::SearchViewDblClick);

    connect(a.SaveSR, &QAction::triggered, this, &TQuillonForm::SaveSRExecute);
    connect(m_searchPane->SearchNow, &QPushButton::clicked, this, &TQuillonForm::SearchNowClick);
    connect(m_searchPane->StopSearch, &QPushButton::clicked, this, &TQuillonForm::StopSearchClick);
    connect(m_search, &SearchController::statusChanged, this, &TQuillonForm::setStatusText);

    connect(a.UpdateVolume, &QAction::triggered, this, &TQuillonForm::UpdateVolumeExecute);
    connect(a.VerifyVolume, &QAction::triggered, this, &TQuillonForm::VerifyVolumeExecute);
    connect(a.FindDuplicates, &QAction::triggered, this, &TQuillonForm::FindDuplicatesExecute);
    connect(a.OpenItem, &QAction::triggered, this, &TQuillonForm::OpenItemExecute);
    connect(a.OpenFolder, &QAction::triggered, this, &TQuillonForm::OpenFolderExecute);
    connect(a.CopyPath, &QAction::triggered, this, &TQuillonForm::CopyPathExecute);
    for (ItemListView* list : {ListView, SearchView}) {
        connect(list, &ItemListView::rowMenuRequested, this, &TQuillonForm::RowContextPopup);
        connect(list, &ItemListView::headerMenuRequested, this,
                [this, list](const QPoint& globalPos) { ListViewHeaderPopup(list, globalPos); });
        connect(list, &ItemListView::enterPressed, this, [this, list] {
            // Enter opens files; folders open in the window by a double click, as before.
            const bool file =
                list == ListView
                    ? (m_contents->rowAt(list->selectedRow()) && m_contents->rowAt(list->selectedRow())->file)
                    : (m_results->rowAt(list->selectedRow()) && m_results->rowAt(list->selectedRow())->file);
            if (file) OpenItemExecute();
        });
    }
    m_treeModel->setOnlineTest([this](const CatalogNode& volume) { return m_online->isOnline(volume); });
    connect(m_online, &OnlineStatus::changed, this, [this] {
        m_treeModel->onlineChanged();
        showOnlineCount();
    });
    connect(m_bars->QuickBox, &QLineEdit::textEdited, this, &TQuillonForm::QuickBoxEdited);
    connect(m_bars->QuickBox, &QLineEdit::returnPressed, this, &TQuillonForm::QuickBoxReturn);
    m_bars->QuickBox->installEventFilter(this);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == m_bars->QuickBox && old && old != now && isAncestorOf(old)) m_lastFocus = old;
    });
    auto* find = new QAction(this);
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    addAction(find);
    connect(find, &QAction::triggered, this, &TQuillonForm::FindExecute);
    connect(m_quick, &QuickSearchController::finished, this, &TQuillonForm::quickSearchFinished);
}

// --- Start-up and shutdown ---

void TQuillonForm::FormCreate() {
    LoadSettings();
    if (m_settings.FirstStart) {
        FirstStartPrompt();
        m_endedAtStart = true;
        m_services.quitSoon();
        return;
    }
    m_sort = SortState{};
    showSortIndicators();
    History = NavigationHistory{};
    LastNode.reset();
    if (!ReloadCatalogFolder()) return;
    if (m_catalog.volumeCount() > 0) m_searchPane->LookIn->setCurrentIndex(1);
    showCatalogCount();
}

void TQuillonForm::catalogChanging() {
    m_quick->catalogChanging();
}

void TQuillonForm::FirstStartPrompt() {
    m_settings.FirstStart = false;
    m_services.boxes->information(this, kFirstStartText);
    m_services.startConverter();
}

void TQuillonForm::FormDestroy() {
    SaveSettings();
}

void TQuillonForm::LoadSettings() {
    m_settings.load();
    SearchView->setViewStyle(m_settings.SLV_ViewStyle);
    m_actions->StandartButtons1->setChecked(m_settings.StdBar);
    m_actions->PathBar1->setChecked(m_settings.PathBar);
    m_actions->AutoAdjust1->setChecked(m_settings.AutoAdjust);
    ToggleToolbars();
    applyViewStyle(int(m_settings.LV_ViewStyle));
    m_contents->setMediaColumns(mediaFieldsFromText(m_settings.LV_MediaColumns));
    m_results->setMediaColumns(mediaFieldsFromText(m_settings.SLV_MediaColumns));
    restorePlace();
}

void TQuillonForm::restorePlace() {
    const Settings defaults;
    // A size too small to use (a hand-edited file) is the first size again.
    QSize size(m_settings.Width, m_settings.Height);
    if (size.width() < kSmallestSize.width() || size.height() < kSmallestSize.height())
        size = QSize(defaults.Width, defaults.Height);
    QPoint corner(m_settings.Left, m_settings.Top);
    // A place on a screen that is no longer there (a second monitor unplugged) is the first place again.
    const QScreen* screen = QGuiApplication::screenAt(corner + QPoint(size.width() / 2, 10));
    if (!screen) corner = QPoint(defaults.Left, defaults.Top);
    move(corner);
    resize(size);
    if (m_settings.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
    const int folders =
        std::clamp(m_settings.Splitter, kSmallestPane, std::max(kSmallestPane, size.width() - kSmallestPane));
    Splitter1->setSizes({folders, size.width() - folders});
}

void TQuillonForm::SaveSettings() {
    m_settings.LV_ViewStyle = ListView->viewStyle();
    m_settings.SLV_ViewStyle = SearchView->viewStyle();
    // Hidden explicitly, not merely off screen: the window itself is already closed at this point.
    m_settings.StdBar = !m_bars->StandartButs->isHidden();
    m_settings.PathBar = !m_bars->PathBar->isHidden();
    m_settings.AutoAdjust = m_actions->AutoAdjust1->isChecked();
    m_settings.LV_MediaColumns = mediaFieldsText(m_contents->mediaColumns());
    m_settings.SLV_MediaColumns = mediaFieldsText(m_results->mediaColumns());
    // The place of the window when not maximized; the frame's corner, which is what move() places.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QPoint frameOffset = geometry().topLeft() - pos();
    m_settings.Left = normal.left() - frameOffset.x();
    m_settings.Top = normal.top() - frameOffset.y();
    m_settings.Width = normal.width();
    m_settings.Height = normal.height();
    m_settings.Maximized = isMaximized();
    // A window never laid out (ended at the first start) has no pane widths of its own.
    if (const int folders = Splitter1->sizes().value(0); folders > 0) m_settings.Splitter = folders;
    m_settings.save();  // a file that cannot be written is not reported
}

bool TQuillonForm::ReloadCatalogFolder() {
    std::vector<QString> errors;
    catalogChanging();
    // The rows look into the volumes about to be freed, and the loading window repaints the list.
    m_contents->clear();
    m_treeModel->beginReload();
    const LoadResult result =
        TLoadForm::reload(geometry(), catalogFolderBytes(), m_catalog, m_lastLoad, errors);
    m_treeModel->endReload();
    watchCatalogFolder();
    m_quick->buildIndex();
    // Shown once the tree model is whole again: a message box runs an event loop that may repaint the tree.
    for (const QString& error : errors) m_services.boxes->standardError(this, error);

    if (result.catalogFiles == 0) {
        m_contents->clear();
        return true;
    }
    if (result.failedFiles > 0) return false;
    const QModelIndex root = m_treeModel->rootIndex();
    Catalog->expand(root);
    Catalog->setCurrentIndex(root);
    FillContents();
    FillLookIn();
    return true;
}

// --- Showing a node ---

CatalogNode* TQuillonForm::selectedNode() const {
    return m_treeModel->nodeAt(Catalog->currentIndex());
}

void TQuillonForm::selectNode(const CatalogNode* node) {
    Catalog->setCurrentIndex(m_treeModel->indexOf(node));
    CatalogClick();
}

void TQuillonForm::CatalogClick() {
    const CatalogNode* node = selectedNode();
    if (!node || (LastNode && *LastNode == node->id())) return;
    FillContents();
    if (!LastNode) {
        LastNode = node->id();
        return;
    }
    RecordVisit();
    LastNode = node->id();
}

void TQuillonForm::RecordVisit() {
    const CatalogNode* node = selectedNode();
    if (!node) return;
    History.record(fromBytes(node->text()), node->id());
    UpdateHistoryMenus();
}

void TQuillonForm::UpdateHistoryMenus() {
    // Entries of removed volumes (or of a tree since reloaded) are dropped, so they are never offered.
    History.dropStale([this](std::uint64_t id) { return m_catalog.findById(id) != nullptr; });
    m_bars->showHistory(History.backNames(), History.forwardNames());
}

void TQuillonForm::BackMenuClick(QAction* item) {
    const int i = int(m_actions->BackMenu->actions().indexOf(item));
    if (i >= 0) goToHistorySlot(History.pos() - (i + 1));
}

void TQuillonForm::ForwMenuClick(QAction* item) {
    const int i = int(m_actions->ForwMenu->actions().indexOf(item));
    if (i >= 0) goToHistorySlot(History.pos() + (i + 1));
}

void TQuillonForm::BackButClick() {
    const QList<QAction*> items = m_actions->BackMenu->actions();
    if (!items.isEmpty()) BackMenuClick(items.first());
}

void TQuillonForm::ForwButClick() {
    const QList<QAction*> items = m_actions->ForwMenu->actions();
    if (!items.isEmpty()) ForwMenuClick(items.first());
}

void TQuillonForm::goToHistorySlot(int slot) {
    if (slot < 1 || slot > NavigationHistory::kLastSlot || !History.slot(slot)) return;
    const CatalogNode* node = m_catalog.findById(History.slot(slot)->Node);
    if (node) {
        History.setPos(slot);
        Catalog->setCurrentIndex(m_treeModel->indexOf(node));
        FillContents();
        LastNode = node->id();
    }
    UpdateHistoryMenus();
}

void TQuillonForm::FillContents() {
    const CatalogNode* node = selectedNode();
    if (!node) return;
    m_bars->UpBut->setEnabled(node->level() > 0);
    const QModelIndex index = m_treeModel->indexOf(node);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) Catalog->expand(up);
    Catalog->scrollTo(index);

    if (m_catalog.volumeCount() == 0) {
        m_contents->clear();
        return;
    }
    const bool adjust = m_actions->AutoAdjust1->isChecked();
    // Only the details style has columns to size; they are sized while the rows are sorted.
    const bool sizedFirst =
        adjust && visibleList() == ListView && ListView->viewStyle() == ViewStyle::Details;
    m_contents->setRows(node, contentsRows(m_catalog, *node), m_sort,
                        sizedFirst ? std::function<void()>([this] { AdjustColsExecute(); }) : nullptr);
    showItemCount();
    const QString path = fromBytes(GetNodePath(*node));
    // An archive's own picture; every other node's follows from its path's text.
    m_bars->PathBox->pushPath(path, node->isArchive() ? node->image() : -1);
    m_searchPane->setLookInLocation(path, node->image());
    if (adjust && !sizedFirst) AdjustColsExecute();
}

void TQuillonForm::showSortIndicators() {
    for (ItemListView* list : {ListView, SearchView})
        list->showSortIndicator(m_sort.column, m_sort.direction > 0);
}

void TQuillonForm::ListViewColumnClick(ItemListView* sender, int column) {
    m_sort.columnClicked(column);
    showSortIndicators();
    if (sender == ListView)
        m_contents->sortBy(m_sort);
    else
        m_results->sortBy(m_sort);
}

void TQuillonForm::ListViewDblClick() {
    const ContentsRow* row = m_contents->rowAt(ListView->selectedRow());
    if (row && row->opens()) selectNode(row->opens());
}

void TQuillonForm::ListViewKeyDown(ItemListView* sender) {
    if (sender != ListView) {
        SearchViewKeyDown();
        return;
    }
    const int selected = ListView->selectedRow();
    const ContentsRow* row = m_contents->rowAt(selected);
    // An archive's row shows the total of its members in place of its own size.
    if (row && row->archive) m_contents->setTotal(selected, FolderSizeKB(*row->archive));
    if (!row || row->image == kFileImage || !row->node) return;
    m_contents->setTotal(selected, FolderSizeKB(*row->node));
}

// --- View styles, toolbars, columns ---

ItemListView* TQuillonForm::visibleList() const {
    return ListView->isHidden() ? SearchView : ListView;
}

void TQuillonForm::showList(ItemListView* list) {
    (list == ListView ? SearchView : ListView)->hide();
    list->show();
    applyViewStyle(int(list->viewStyle()));
}

void TQuillonForm::applyViewStyle(int style) {
    m_actions->viewsItem(style)->setChecked(true);
    m_actions->viewMenuItem(style)->setChecked(true);
    visibleList()->setViewStyle(ViewStyle(style));
}

void TQuillonForm::ToggleToolbars() {
    m_bars->StandartButs->setVisible(m_actions->StandartButtons1->isChecked());
    m_bars->PathBar->setVisible(m_actions->PathBar1->isChecked());
}

void TQuillonForm::AdjustColsExecute() {
    visibleList()->adjustColumns();
}

void TQuillonForm::QuitExecute() {
    close();
}

// --- Mode buttons and the path box ---

void TQuillonForm::UpButClick() {
    const CatalogNode* node = selectedNode();
    if (node && node->parent()) selectNode(node->parent());
}

void TQuillonForm::PathBoxCloseUp() {
    m_bars->FBut->setChecked(true);
    m_bars->SBut->setChecked(false);
    ToggleSearch();  // stops a running search
    GoButClick();
}

void TQuillonForm::GoButClick() {
    if (m_catalog.volumeCount() == 0) return;
    const CatalogNode* node =
        resolveNodePath(m_catalog, activeCodePage().fromUnicode(m_bars->PathBox->currentText()));
    if (!node) {
        m_services.boxes->error(this, fromBytes(kPathNotFound));
        m_bars->PathBox->setCurrentIndex(0);
        return;
    }
    selectNode(node);
}

// --- Catalog management ---

std::string TQuillonForm::catalogFolderBytes() const {
    return QFile::encodeName(m_settings.CatalogFolder).toStdString();
}

void TQuillonForm::showCatalogCount() {
    setStatusText(0, QString::number(m_catalog.volumeCount()) + QStringLiteral(" Catalogs"));
    // Called after every change of the volumes: their online state is looked at again with them.
    m_online->recheck();
    showOnlineCount();
}

void TQuillonForm::refillShownContents() {
    const CatalogNode* shown = LastNode ? m_catalog.findById(*LastNode) : &m_catalog.root();
    if (!shown || m_catalog.volumeCount() == 0) {
        m_contents->clear();
        return;
    }
    m_contents->setRows(shown, contentsRows(m_catalog, *shown), m_sort);
    showItemCount();
}

void TQuillonForm::Rename1Execute() {
    if (m_search->deferWhileSearching([this] { Rename1Execute(); })) return;
    const CatalogNode* node = selectedNode();
    if (!node || node->level() != 1) return;
    m_treeModel->setEditing(true);
    Catalog->edit(Catalog->currentIndex());
}

void TQuillonForm::CatalogEdited(CatalogNode* node, QString& name) {
    // The node keeps its text until the editor has closed; the rename then changes it, or not.
    m_typedName.emplace(node->id(), std::exchange(name, fromBytes(node->text())));
}

void TQuillonForm::CatalogEditorClosed() {
    // Any end of the edit, confirmed or cancelled with Esc, makes the tree read-only again. A confirmed name
    // is taken only now that the editor has gone, so the questions about it never show the typed name in the
    // tree as if it had been taken already.
    m_treeModel->setEditing(false);
    if (auto edit = std::exchange(m_typedName, std::nullopt)) renameTyped(edit->first, edit->second);
}

void TQuillonForm::renameTyped(std::uint64_t volumeId, const QString& typed) {
    CatalogNode* volume = m_catalog.findById(volumeId);
    // The name as it was, confirmed with Enter, renames nothing and asks nothing.
    if (!volume || volume->level() != 1 || typed == fromBytes(volume->text())) return;
    // Replacing a volume of the same name removes it: a running search first stops, then the questions come.
    if (m_search->deferWhileSearching([this, volumeId, typed] { renameTyped(volumeId, typed); })) return;
    renameVolume(volume, typed);
}

bool TQuillonForm::renameVolume(CatalogNode* volume, const QString& name) {
    catalogChanging();
    VolumeFiles files(*m_treeModel, catalogFolderBytes());
    MessageBoxAsker asker(*m_services.boxes, this);
    const RenameResult result = files.renameVolume(volume, activeCodePage().fromUnicode(name), asker);
    m_quick->buildIndex();
    if (result.replacedOther) {
        refillShownContents();
        showCatalogCount();
    }
    return result.outcome == RenameOutcome::Renamed;
}

void TQuillonForm::Delete1Execute() {
    if (m_search->deferWhileSearching([this] { Delete1Execute(); })) return;
    CatalogNode* node = selectedNode();
    if (!node || node->level() != 1) return;
    catalogChanging();
    VolumeFiles files(*m_treeModel, catalogFolderBytes());
    MessageBoxAsker asker(*m_services.boxes, this);
    const DeleteOutcome outcome = files.deleteVolume(node, asker).outcome;
    m_quick->buildIndex();
    if (outcome != DeleteOutcome::Deleted && outcome != DeleteOutcome::NodeDeleted) return;
    // The rows shown may point into the removed volume; the click below refills only for another node.
    refillShownContents();
    FillLookIn();
    CatalogClick();
    UpdateHistoryMenus();
    showCatalogCount();
}

void TQuillonForm::Properties1Execute() {
    CatalogNode* volume = selectedNode();
    if (!volume || volume->level() != 1) return;
    const std::string folder = catalogFolderBytes();
    const std::string dataPath = VolumeFiles(*m_treeModel, folder).volumeDataPath(volume->text());
    // The exact sizes stay on disk until asked for; a volume whose data file has none shows kilobytes.
    const auto details = dataPath.empty() ? std::nullopt : readFileDetails(dataPath, *volume);
    // The volume is looked up again at every save: a search run during the dialog may not remove it, but
    // the saver must not outlive it either way.
    const std::uint64_t id = volume->id();
    TVolumeProperties dialog(
        *volume, details,
        [this, id, folder](const std::string& description) {
            CatalogNode* node = m_catalog.findById(id);
            if (!node) return Status::failure(std::string(kCatalogFileMissingMessage));
            return VolumeFiles(*m_treeModel, folder).describeVolume(node, description);
        },
        *m_services.boxes, this);
    dialog.exec();
}

void TQuillonForm::CatalogContextPopup(const QPoint& pos) {
    const QModelIndex index = Catalog->indexAt(pos);
    if (!index.isValid()) return;
    Catalog->setCurrentIndex(index);
    CatalogClick();
    if (m_treeModel->nodeAt(index)->level() == 1)
        m_actions->CatalogPopup->popup(Catalog->viewport()->mapToGlobal(pos));
}

void TQuillonForm::SetCatDirClick() {
    if (m_search->deferWhileSearching([this] { SetCatDirClick(); })) return;
    const QString chosen = m_services.chooseFolder(this, QStringLiteral("Choose Catalog Folder..."));
    if (chosen.isEmpty()) return;
    m_settings.CatalogFolder = chosen + u'/';
    ReloadCatalogFolder();
    UpdateHistoryMenus();
    showCatalogCount();
}

// --- Dialogs and help ---

void TQuillonForm::CreateNewExecute() {
    if (m_search->deferWhileSearching([this] { CreateNewExecute(); })) return;
    // The dialog resets the tree model around every scan. Whatever ends a scan without a new volume (a
    // cancel, a refusal, a failed write) leaves the window as it was before OK: the tree open where it was
    // and the last volume shown still shown. The state comes back by id, as a node may be gone (a volume
    // replaced under the same name).
    TreeViewState before = TreeViewState::of(*Catalog, *m_treeModel);
    catalogChanging();
    TSelDirForm form(m_catalog, *m_treeModel, m_settings,
                     {m_services.boxes, m_mounts, m_openCDDoor, m_entrySeen, m_lastFolder}, Catalog, this);
    connect(&form, &TSelDirForm::volumeCataloged, this, [this, &before](const CatalogNode* volume) {
        before.reopen(*Catalog, *m_treeModel);
        Catalog->expand(m_treeModel->rootIndex());
        FillLookIn();
        selectNode(volume);
        showCatalogCount();
        before = TreeViewState::of(*Catalog, *m_treeModel);
    });
    form.exec();
    m_quick->buildIndex();
    if (!form.selectedPath().isEmpty()) m_lastFolder = form.selectedPath();
    // No reset since the last volume was shown, or none at all.
    if (const CatalogNode* now = selectedNode(); now && now->id() == before.current()) return;
    before.reopen(*Catalog, *m_treeModel);
    const CatalogNode* again = m_catalog.findById(before.current());
    if (again && LastNode && *LastNode == again->id()) {
        // Shown before and still shown: the rows point into nodes that the scan did not touch.
        Catalog->setCurrentIndex(m_treeModel->indexOf(again));
        return;
    }
    Catalog->setCurrentIndex(again ? m_treeModel->indexOf(again) : m_treeModel->rootIndex());
    FillContents();
    showCatalogCount();
}

void TQuillonForm::Preferences1Click() {
    TPreferences::execute(this, m_settings);
}

void TQuillonForm::About1Click() {
    TAboutBox::execute(this, m_services.openUrl);
}

void TQuillonForm::HelpContentsExecute() {
    openHelpContents(*m_services.boxes, this, m_services.openUrl);
}

void TQuillonForm::UpdateClick() {
    openHomepage(m_services.openUrl);
}

// --- Status bar ---

QString TQuillonForm::statusText(int panel) const {
    return StatusBar1[std::size_t(panel)]->text();
}

void TQuillonForm::showItemCount() {
    setStatusText(1, QString::number(m_contents->rowCount()) + QStringLiteral(" Items"));
}

void TQuillonForm::setStatusText(int panel, const QString& text) {
    StatusBar1[std::size_t(panel)]->setText(text);
}

}  // namespace quillon
