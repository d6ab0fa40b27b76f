/*
 * Records, by node id, which catalog tree nodes are expanded and which one is current, and later
 * expands again the rows whose ids are in the record; ids survive a model reset where indexes do
 * not.
 */
#include "gui/mainwindow/treeviewstate.h"

#include <QTreeView>

#include "gui/lists/catalogtreemodel.h"

namespace quillon {

TreeViewState TreeViewState::of(const QTreeView& view, const CatalogTreeModel& model) {
    TreeViewState state;
    if (const CatalogNode* node = model.nodeAt(view.currentIndex())) state.m_current = node->id();
    state.collect(view, model, {});
    return state;
}

// Only the open nodes are walked: a million folders of closed volumes cost nothing.
void TreeViewState::collect(const QTreeView& view, const CatalogTreeModel& model, const QModelIndex& parent) {
    for (int row = 0, rows = model.rowCount(parent); row < rows; ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (!view.isExpanded(index)) continue;
        // Only nodes reached through open parents are recorded: an open folder inside a closed
        // volume is not.
        m_open.insert(model.nodeAt(index)->id());
        collect(view, model, index);
    }
}

void TreeViewState::reopen(QTreeView& view, const CatalogTreeModel& model) const {
    reopen(view, model, {});
}

void TreeViewState::reopen(QTreeView& view, const CatalogTreeModel& model, const QModelIndex& parent) const {
    for (int row = 0, rows = model.rowCount(parent); row < rows; ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (!m_open.contains(model.nodeAt(index)->id())) continue;
        // Descending only under reopened nodes mirrors collect; a recorded id that no longer
        // exists matches no row.
        view.expand(index);
        reopen(view, model, index);
    }
}

}  // namespace quillon
