#pragma once

#include <QFrame>

class QAbstractItemModel;
class QLabel;
class QScrollArea;
class QToolButton;
class QTreeView;

namespace quillon {

class SearchPane;

// The window's left pane: a header that names the mode (" Folders" or " Search") with the close button
// "X", and below it the catalog tree in folders mode or the search pane in search mode.
class FoldersPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FoldersPanel)

public:
    explicit FoldersPanel(QAbstractItemModel* treeModel, QWidget* parent = nullptr);

    // Shown when either mode button is down, with the tree (folders) or the search pane (search).
    void showMode(bool folders, bool search);

    QLabel* Panel1;
    QToolButton* XBut;
    QTreeView* Catalog;
    QScrollArea* ScrollBox1;
    SearchPane* Search;
};

}  // namespace quillon
