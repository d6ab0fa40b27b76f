/*
 * Lays out the left pane as a vertical stack: a fixed-height header row holding the mode label and
 * close button, then the catalog tree, then a scroll area that holds the search pane. showMode
 * decides which of the tree and the scroll area is visible and sets the header's title to match.
 * The pane hides itself when neither mode is on.
 */
#include "gui/mainwindow/folderspanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "gui/search/searchpane.h"

namespace quillon {

FoldersPanel::FoldersPanel(QAbstractItemModel* treeModel, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Panel3"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* column = new QVBoxLayout(this);
    // With no margins or spacing, the header, the tree and the scroll box sit flush against the
    // sunken frame.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QFrame;
    header->setFrameStyle(QFrame::Panel | QFrame::Raised);
    header->setFixedHeight(18);
    auto* headerRow = new QHBoxLayout(header);
    // A one-pixel right margin keeps the 16-pixel button clear of the 18-pixel header's edge.
    headerRow->setContentsMargins(0, 0, 1, 0);
    Panel1 = new QLabel(QStringLiteral(" Folders"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    XBut = new QToolButton;
    XBut->setObjectName(QStringLiteral("XBut"));
    XBut->setText(QStringLiteral("X"));
    XBut->setAutoRaise(true);
    XBut->setFixedSize(16, 16);
    // The style hint lets Qt choose another fixed-pitch font where Lucida Console is not
    // installed.
    QFont xFont(QStringLiteral("Lucida Console"));
    xFont.setStyleHint(QFont::Monospace);
    xFont.setBold(true);
    XBut->setFont(xFont);
    // The label's stretch of 1 pushes the button to the right end of the header.
    headerRow->addWidget(Panel1, 1);
    headerRow->addWidget(XBut);
    column->addWidget(header);

    Catalog = new QTreeView;
    Catalog->setObjectName(QStringLiteral("Catalog"));
    Catalog->setModel(treeModel);
    Catalog->setHeaderHidden(true);
    Catalog->setFrameShape(QFrame::NoFrame);
    Catalog->setIndentation(19);
    Catalog->setRootIsDecorated(false);  // "My Catalogs" has no expand button; the volumes do
    Catalog->setUniformRowHeights(true);
    Catalog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Catalog->setSelectionMode(QAbstractItemView::SingleSelection);
    Catalog->setIconSize({16, 16});
    Catalog->setContextMenuPolicy(Qt::CustomContextMenu);  // the window's volume menu
    // Long names scroll sideways instead of being cut short.
    Catalog->header()->setStretchLastSection(false);
    Catalog->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The tree and the scroll box both stretch by 1, so whichever is visible fills the space below
    // the header, and they split it evenly when both are shown.
    column->addWidget(Catalog, 1);

    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setBackgroundRole(QPalette::Base);
    ScrollBox1->setAutoFillBackground(true);
    // The pane's controls follow the width of the scroll box, down to the narrowest the options panel allows.
    ScrollBox1->setWidgetResizable(true);
    Search = new SearchPane;
    ScrollBox1->setWidget(Search);
    // Hidden at start, so a new panel shows only the tree until showMode is called.
    ScrollBox1->hide();
    column->addWidget(ScrollBox1, 1);
}

void FoldersPanel::showMode(bool folders, bool search) {
    // The whole pane hides when both flags are false.
    setVisible(folders || search);
    Catalog->setVisible(folders);
    ScrollBox1->setVisible(search);
    // The Folders title wins when both flags are set; with neither, the title stays as it was,
    // since the pane is hidden.
    if (folders)
        Panel1->setText(QStringLiteral(" Folders"));
    else if (search)
        Panel1->setText(QStringLiteral(" Search"));
}

}  // namespace quillon
