/*
 * Renders an item model as lines of text for comparison: one line per row, cells joined by tabs,
 * and each row's children following it indented by two more spaces. appendRows walks the tree
 * depth first from the given parent.
 */
#include "support/modeltext.h"

#include <QAbstractItemModel>

namespace quillon::test {

namespace {

void appendRows(const QAbstractItemModel& model, const QList<int>& columns, const QModelIndex& parent,
                const QString& indent, QStringList& lines) {
    QList<int> shown = columns;
    // An empty column list means all columns, counted afresh under each parent.
    if (shown.isEmpty())
        for (int c = 0; c < model.columnCount(parent); ++c) shown << c;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        QStringList cells;
        for (const int c : shown) cells << model.index(r, c, parent).data().toString();
        lines << indent + cells.join(u'\t');
        // Children are looked up under the row's column 0.
        const QModelIndex row = model.index(r, 0, parent);
        if (model.hasChildren(row)) appendRows(model, columns, row, indent + QStringLiteral("  "), lines);
    }
}

}  // namespace

QStringList modelText(const QAbstractItemModel& model, const QList<int>& columns, const QModelIndex& parent) {
    QStringList lines;
    appendRows(model, columns, parent, {}, lines);
    return lines;
}

}  // namespace quillon::test
