#pragma once

#include <QList>
#include <QModelIndex>
#include <QStringList>

class QAbstractItemModel;

namespace quillon::test {

// A model as a user reads it, one line per row: the display texts of the row's columns (all of them, or the
// ones named, in that order) joined by tabs. In a tree the rows below a row follow it, indented by two spaces
// a level. A test compares these lines rather than cell after cell.
QStringList modelText(const QAbstractItemModel& model, const QList<int>& columns = {},
                      const QModelIndex& parent = {});

}  // namespace quillon::test
