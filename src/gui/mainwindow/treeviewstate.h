#pragma once

#include <cstdint>
#include <unordered_set>

class QModelIndex;
class QTreeView;

namespace quillon {

class CatalogTreeModel;

// What the catalog tree shows, by node id: the current node and the open nodes. A model reset (the new
// catalog dialog resets the tree around every scan) closes every node and drops the current one; this
// brings back those of them that still exist.
class TreeViewState final {
public:
    static TreeViewState of(const QTreeView& view, const CatalogTreeModel& model);

    // Opens the nodes that were open and still exist; the current node is the caller's to restore.
    void reopen(QTreeView& view, const CatalogTreeModel& model) const;

    // 0 when there was none; node ids start at 1.
    std::uint64_t current() const { return m_current; }

private:
    void collect(const QTreeView& view, const CatalogTreeModel& model, const QModelIndex& parent);
    void reopen(QTreeView& view, const CatalogTreeModel& model, const QModelIndex& parent) const;

    std::uint64_t m_current = 0;
    std::unordered_set<std::uint64_t> m_open;
};

}  // namespace quillon
