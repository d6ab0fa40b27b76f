#pragma once

#include <functional>
#include <vector>

#include "gui/lists/rowtablemodel.h"

namespace quillon {

// The rows of the folder contents list: one per child node, then one per file of the shown node.
class ContentsModel final : public RowTableModel<ContentsRow> {
public:
    enum Column { NameColumn, SizeColumn, ModifiedColumn, MediaColumn, ColumnCount };

    explicit ContentsModel(QObject* parent = nullptr) : RowTableModel(parent) {}
    Q_DISABLE_COPY_MOVE(ContentsModel)

    using RowTableModel::setRows;
    // The rows of folder's contents in the order of sort. With whileSorting, the rows are set in the order
    // given and whileSorting runs (the column sizing: widths do not depend on the order) while a copy is
    // sorted on another thread; then the sorted order is applied.
    void setRows(const CatalogNode* folder, std::vector<ContentsRow> rows, const SortState& sort,
                 const std::function<void()>& whileSorting = {});

    QString text(const ContentsRow& row, int column) const override;
    void columnAdvances(TextAdvances& advances, std::vector<std::vector<double>>& sums) const override;

protected:
    int ownColumnCount() const override { return ColumnCount; }
    QString columnTitle(int column) const override;
    int sizeColumn() const override { return SizeColumn; }
};

}  // namespace quillon
