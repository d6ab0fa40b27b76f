/*
 * Creates every action of the main window once, parented to this object or to one of its two radio
 * groups, and builds the popup menus; buildMainMenu then puts the same action objects into the
 * menu bar. Because one QAction can sit in several menus, enabling, checking or triggering it
 * shows everywhere it appears. The view styles are the exception: they exist twice, as separate
 * exclusive groups for the View menu and for the views button's menu.
 */
#include "gui/mainwindow/quillonactions.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace quillon {

// The groups are made in the initializer because the style loop below creates its actions as their
// children.
QuillonActions::QuillonActions(QWidget* window)
    : QObject(window), m_viewMenuGroup(new QActionGroup(this)), m_viewsGroup(new QActionGroup(this)) {
    CreateNew = make(QStringLiteral("&New Catalog..."), this);
    CreateNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    SetCatDir = make(QStringLiteral("Set Catalog &Folder"), this);
    SaveSR = make(QStringLiteral("&Save Search Results"), this);
    // SaveSR starts disabled; nothing in this file enables it.
    SaveSR->setEnabled(false);
    // "&Refresh" has no operation; an action without one is shown disabled.
    Repaint = make(QStringLiteral("&Refresh"), this);
    Repaint->setShortcut(QKeySequence(Qt::Key_F5));
    Repaint->setEnabled(false);
    Quit = make(QStringLiteral("&Quit"), this);
    Quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

    Rename1 = make(QStringLiteral("&Rename"), this);
    Rename1->setShortcut(QKeySequence(Qt::Key_F2));
    Delete1 = make(QStringLiteral("&Delete"), this);
    Delete1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    Properties1 = make(QStringLiteral("Pr&operties"), this);
    // Alt+Enter, as file managers open properties; on the main keyboard and the keypad.
    Properties1->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
    Preferences1 = make(QStringLiteral("&Preferences"), this);
    UpdateVolume = make(QStringLiteral("&Update Volume"), this);
    UpdateVolume->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    VerifyVolume = make(QStringLiteral("&Verify Volume"), this);
    FindDuplicates = make(QStringLiteral("Find Dupli&cates..."), this);
    // On a row of the contents list or the search results, when the row's volume is online.
    OpenItem = make(QStringLiteral("&Open"), this);
    OpenFolder = make(QStringLiteral("Open Containing &Folder"), this);
    CopyPath = make(QStringLiteral("&Copy Path"), this);

    StandartButtons1 = make(QStringLiteral("&Standard Buttons"), this);
    PathBar1 = make(QStringLiteral("&Path Bar"), this);
    AutoAdjust1 = make(QStringLiteral("A&uto Resize"), this);
    // The two toolbars and automatic column resizing start switched on.
    for (QAction* item : {StandartButtons1, PathBar1, AutoAdjust1}) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    AdjustCols = make(QStringLiteral("&Resize Now"), this);
    AdjustCols->setShortcut(QKeySequence(Qt::Key_F3));

    HelpContents = make(QStringLiteral("Contents"), this);
    // The menu shows F10; Ctrl+F1 works as well.
    HelpContents->setShortcuts({QKeySequence(Qt::Key_F10), QKeySequence(Qt::CTRL | Qt::Key_F1)});
    Update = make(QStringLiteral("Check For &Update"), this);
    About1 = make(QStringLiteral("&About"), this);

    // Listed in style order 0 to 3, the index that viewMenuItem and viewsItem take.
    const std::array<QString, 4> styles{QStringLiteral("L&arge Icons"), QStringLiteral("&Small Icons"),
                                        QStringLiteral("&List"), QStringLiteral("&Details")};
    for (std::size_t i = 0; i < styles.size(); ++i) {
        m_viewMenuItems[i] = make(styles[i], m_viewMenuGroup);
        // Each caption gets two separate actions, one per group, so checking Details in one menu
        // does not move the check in the other; nothing here ties them together.
        m_viewsItems[i] = make(styles[i], m_viewsGroup);
        for (QAction* item : {m_viewMenuItems[i], m_viewsItems[i]}) item->setCheckable(true);
    }
    // Checking one style unchecks the rest of its group; none is checked yet.
    m_viewMenuGroup->setExclusive(true);
    m_viewsGroup->setExclusive(true);
    LIcons = m_viewMenuItems[0];
    SIcons = m_viewMenuItems[1];
    VList = m_viewMenuItems[2];
    VDetails = m_viewMenuItems[3];
    LargeIcons2 = m_viewsItems[0];
    SmallIcons1 = m_viewsItems[1];
    List2 = m_viewsItems[2];
    Details2 = m_viewsItems[3];

    // These menus are owned by the window, not by this object; BackMenu and ForwMenu are left
    // empty here.
    Views = new QMenu(window);
    Views->addActions(m_viewsGroup->actions());
    BackMenu = new QMenu(window);
    ForwMenu = new QMenu(window);
    CatalogPopup = new QMenu(window);
    CatalogPopup->setObjectName(QStringLiteral("CatalogPopup"));
    CatalogPopup->addAction(Rename1);
    CatalogPopup->addAction(Delete1);
    CatalogPopup->addAction(UpdateVolume);
    CatalogPopup->addAction(VerifyVolume);
    CatalogPopup->addSeparator();
    CatalogPopup->addAction(Properties1);
    RowPopup = new QMenu(window);
    RowPopup->setObjectName(QStringLiteral("RowPopup"));
    RowPopup->addAction(OpenItem);
    RowPopup->addAction(OpenFolder);
    RowPopup->addAction(CopyPath);
    // Only built here; buildMainMenu hangs it under View.
    AdjustColumns1 = new QMenu(QStringLiteral("&Columns"), window);
    AdjustColumns1->addAction(AdjustCols);
    AdjustColumns1->addAction(AutoAdjust1);

    // Every action given a shortcut above is in this list; added to the window, with the window
    // context set in make, their keys fire while the window is active.
    window->addActions({CreateNew, SaveSR, Repaint, Quit, AdjustCols, Rename1, Delete1, Properties1,
                        UpdateVolume, HelpContents});
}

// All actions come from here so each gets Qt::WindowShortcut. A QActionGroup parent also makes the
// action a member of that group.
QAction* QuillonActions::make(const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

// Adds the four menus in order from actions made in the constructor, so the menu bar and the
// popups share their state.
void QuillonActions::buildMainMenu(QMenuBar* bar) {
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(CreateNew);
    file->addAction(SetCatDir);
    file->addAction(SaveSR);
    file->addSeparator();
    file->addAction(Repaint);
    file->addSeparator();
    file->addAction(Quit);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->addAction(Rename1);
    edit->addAction(Delete1);
    edit->addAction(Properties1);
    edit->addAction(UpdateVolume);
    edit->addAction(VerifyVolume);
    edit->addAction(FindDuplicates);
    edit->addSeparator();
    edit->addAction(Preferences1);

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    QMenu* toolBars = view->addMenu(QStringLiteral("&ToolBars"));
    toolBars->addAction(StandartButtons1);
    toolBars->addAction(PathBar1);
    view->addMenu(AdjustColumns1);
    view->addSeparator();
    // The View menu gets the m_viewMenuGroup copies of the styles; the views button's menu gets
    // the others.
    view->addActions(m_viewMenuGroup->actions());

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(HelpContents);
    help->addSeparator();
    help->addAction(Update);
    help->addSeparator();
    help->addAction(About1);
}

}  // namespace quillon
