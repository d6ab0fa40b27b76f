#pragma once

#include <QStringList>

class QLineEdit;
class QMainWindow;
class QToolBar;
class QToolButton;

namespace quillon {

class PathComboBox;
class QuillonActions;

// The window's two toolbars, owned by the window: "Standard Buttons" (Back and Forward with their history
// menus, Up, the mode buttons Search and Folders, the views button) and "Path Bar" with the path box and
// the quick search box.
class MainToolBars final {
public:
    MainToolBars(QMainWindow* window, const QuillonActions& actions);

    // The visits behind Back and Forward, nearest first: the menus, the buttons' hints and whether they work.
    void showHistory(const QStringList& back, const QStringList& forward);

    QToolBar* StandartButs;
    QToolButton* BackBut;
    QToolButton* ForwBut;
    QToolButton* UpBut;
    QToolButton* SBut;
    QToolButton* FBut;
    QToolButton* ToolButton9;
    QToolBar* PathBar;
    PathComboBox* PathBox;
    QLineEdit* QuickBox;
};

}  // namespace quillon
