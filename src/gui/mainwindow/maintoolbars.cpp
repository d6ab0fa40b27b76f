/*
 * Builds the main window's two fixed toolbars and refreshes the history side of the first one. The
 * constructor fills the "Standard Buttons" bar with Back, Forward, Up, the Search and Folders mode
 * buttons and the views button. It then breaks to a new row for the "Path Bar", which holds a
 * label, a stretching path box and a fixed-width quick search box. Back and Forward take their
 * drop-down menus from the actions passed in. showHistory later refills those menus and enables or
 * disables the two buttons from the lists it is given.
 */
#include "gui/mainwindow/maintoolbars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "gui/mainwindow/pathcombobox.h"
#include "gui/mainwindow/quillonactions.h"
#include "gui/resources/imagelists.h"

namespace quillon {

namespace {

// With non-empty text the label sits beside the icon; with empty text the button shows only its
// icon. An empty hint leaves the button with no tooltip.
QToolButton* toolButton(const QIcon& icon, const QString& text, const QString& hint) {
    auto* button = new QToolButton;
    button->setIcon(icon);
    button->setAutoRaise(true);
    if (!text.isEmpty()) {
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    button->setToolTip(hint);
    return button;
}

}  // namespace

MainToolBars::MainToolBars(QMainWindow* window, const QuillonActions& actions) {
    StandartButs = window->addToolBar(QStringLiteral("Standard Buttons"));
    StandartButs->setObjectName(QStringLiteral("StandartButs"));
    StandartButs->setMovable(false);
    StandartButs->setIconSize({16, 16});

    BackBut = toolButton(toolImage(ToolImage::Back), QStringLiteral("Back"), {});
    BackBut->setObjectName(QStringLiteral("BackBut"));
    BackBut->setMenu(actions.BackMenu);
    BackBut->setPopupMode(QToolButton::MenuButtonPopup);
    // Back, Forward and Up start disabled; showHistory enables Back and Forward once there are
    // visits behind or ahead.
    BackBut->setEnabled(false);
    ForwBut = toolButton(toolImage(ToolImage::Forward), {}, {});
    ForwBut->setObjectName(QStringLiteral("ForwBut"));
    ForwBut->setMenu(actions.ForwMenu);
    ForwBut->setPopupMode(QToolButton::MenuButtonPopup);
    ForwBut->setEnabled(false);
    UpBut = toolButton(toolImage(ToolImage::Up), {}, QStringLiteral("To parent directory"));
    UpBut->setObjectName(QStringLiteral("UpBut"));
    UpBut->setEnabled(false);
    SBut = toolButton(toolImage(ToolImage::Search), QStringLiteral("Search"),
                      QStringLiteral("Switch to search mode"));
    SBut->setObjectName(QStringLiteral("SBut"));
    FBut = toolButton(toolImage(ToolImage::Folders), QStringLiteral("Folders"),
                      QStringLiteral("Switch to folders mode"));
    FBut->setObjectName(QStringLiteral("FBut"));
    // Both buttons are checkable but not in an exclusive group, so both can be up at once; Folders
    // starts pressed.
    for (QToolButton* button : {SBut, FBut}) button->setCheckable(true);
    FBut->setChecked(true);
    ToolButton9 = toolButton(toolImage(ToolImage::Views), {}, QStringLiteral("Switch views"));
    ToolButton9->setObjectName(QStringLiteral("ToolButton9"));
    ToolButton9->setMenu(actions.Views);
    // InstantPopup opens the views menu on any click. Back and Forward use MenuButtonPopup, where
    // only the arrow opens the menu and the body clicks.
    ToolButton9->setPopupMode(QToolButton::InstantPopup);

    StandartButs->addWidget(BackBut);
    StandartButs->addWidget(ForwBut);
    StandartButs->addWidget(UpBut);
    StandartButs->addSeparator();
    StandartButs->addWidget(SBut);
    StandartButs->addWidget(FBut);
    StandartButs->addSeparator();
    StandartButs->addWidget(ToolButton9);

    // The break puts the Path Bar on its own row below the buttons.
    window->addToolBarBreak();
    PathBar = window->addToolBar(QStringLiteral("Path Bar"));
    PathBar->setObjectName(QStringLiteral("PathBar"));
    PathBar->setMovable(false);
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 1, 4, 1);
    row->addWidget(new QLabel(QStringLiteral("Path:")));
    PathBox = new PathComboBox;
    PathBox->setObjectName(QStringLiteral("PathBox"));
    PathBox->setIconSize({16, 16});
    PathBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    PathBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A stretch of 1 gives the path box all the width the label and the 150-pixel quick box leave.
    row->addWidget(PathBox, 1);
    QuickBox = new QLineEdit;
    QuickBox->setObjectName(QStringLiteral("QuickBox"));
    QuickBox->setPlaceholderText(QStringLiteral("Quick search"));
    QuickBox->setToolTip(
        QStringLiteral("Names in every catalog that contain the text, or fit it with * and ? "
                       "(Ctrl+F; Enter: to the search pane; Esc: back)"));
    QuickBox->setFixedWidth(150);
    row->addWidget(QuickBox);
    PathBar->addWidget(bar);
}

void MainToolBars::showHistory(const QStringList& back, const QStringList& forward) {
    QMenu* backMenu = BackBut->menu();
    QMenu* forwMenu = ForwBut->menu();
    backMenu->clear();
    forwMenu->clear();
    // A hint changes only for a non-empty list, so a button that is being disabled keeps its last
    // hint. For back = {"Docs", "Music"} the hint is "Back to Docs".
    if (!back.isEmpty()) BackBut->setToolTip(QStringLiteral("Back to ") + back.first());
    if (!forward.isEmpty()) ForwBut->setToolTip(QStringLiteral("Forwar to ") + forward.first());
    // The menu rows follow the list order, so the first action is the nearest visit.
    for (const QString& name : back) backMenu->addAction(name);
    for (const QString& name : forward) forwMenu->addAction(name);
    BackBut->setEnabled(!back.isEmpty());
    ForwBut->setEnabled(!forward.isEmpty());
}

}  // namespace quillon
