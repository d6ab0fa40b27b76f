#pragma once

#include <QStackedWidget>
#include <vector>

#include "core/settings/settings.h"

class QAbstractItemModel;
class QAbstractItemView;
class QListView;
class QTableView;

namespace quillon {

// One list shown in four styles over one model: a QListView for large icons, small icons and list, a
// table without grid or row numbers for details. Both views share the model and its selection, so switching
// styles keeps the rows, the selection and the current row.
class ItemListView final : public QStackedWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemListView)

public:
    explicit ItemListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    // Widths of the details columns at start, in column order.
    void setColumnWidths(const std::vector<int>& widths);
    // Columns that share out the width the other columns leave, each at least minimumWidth wide, until the
    // columns are sized to their texts (adjustColumns).
    void setSharedColumns(const std::vector<int>& columns, int minimumWidth);

    void setViewStyle(ViewStyle style);
    ViewStyle viewStyle() const { return m_style; }

    QListView* iconView() const { return m_icons; }
    QTableView* detailsView() const { return m_details; }
    QAbstractItemView* currentView() const;

    // The selected row, or -1 when no row is selected.
    int selectedRow() const;
    void selectRow(int row);

    // Every column as wide as its widest cell text in the list's font plus 16; headers are not measured.
    // Only the details style has columns to resize.
    void adjustColumns();

    // A details column's own width: the last column's without the part that reaches to the view's edge.
    int columnWidth(int column) const;

    // The header's sort indicator on the column, or none when the list has no such column.
    void showSortIndicator(int column, bool ascending);

signals:
    void columnClicked(int column);
    void rowDoubleClicked();
    // Space went to the list while it had the focus; the list still handles the key itself.
    void spacePressed();
    // Enter or Return went to the list while it had the focus.
    void enterPressed();
    // A right click on a row, which is selected first; globalPos is where the menu goes.
    void rowMenuRequested(const QPoint& globalPos);
    // A right click on the details style's column headers.
    void headerMenuRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Widens the last column to the view's edge, never narrower than its own width (the one given, sized
    // to its texts or dragged): a header with an empty stretch after the columns looks unfinished.
    void fillToEdge();
    // The grid width of the small icons and list styles: the widest name's, at least least pixels.
    int gridWidthForNames(int least) const;
    void fitGridToNames();
    // Around a change of the model's columns: the last column goes back to its own width before, and after
    // the new last column's width becomes its own and it is widened to the edge.
    void keepLastColumnWidth();
    void takeLastColumnWidth();

    QListView* m_icons;
    QTableView* m_details;
    ViewStyle m_style = ViewStyle::Details;
    int m_lastColumnWidth = -1;  // the last column's own width; -1 before any was given
    bool m_filling = false;
};

}  // namespace quillon
