/*
 * Lets the user choose a list's media columns from its header's right-click menu, and keeps the
 * shared sort on the same column as those columns move. The menu's callback calls setMediaColumns,
 * which rebuilds one model's columns, moves the sort, re-sorts and refreshes both headers.
 */
#include <QAction>
#include <QMenu>
#include <algorithm>

#include "gui/lists/contentsmodel.h"
#include "gui/lists/itemlistview.h"
#include "gui/lists/mediacolumnsmenu.h"
#include "gui/lists/searchresultsmodel.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/mainwindow/quillonactions.h"

namespace quillon {

void TQuillonForm::ListViewHeaderPopup(ItemListView* list, const QPoint& globalPos) {
    const std::vector<MediaField>& shown =
        list == ListView ? m_contents->mediaColumns() : m_results->mediaColumns();
    QMenu* menu = mediaColumnsMenu(
        shown, this, [this, list](const std::vector<MediaField>& fields) { setMediaColumns(list, fields); });
    // The menu deletes itself once closed, so each right click gets a fresh one built from the
    // columns shown at that moment.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void TQuillonForm::setMediaColumns(ItemListView* list, const std::vector<MediaField>& fields) {
    const auto change = [&](auto& model) {
        // A sort by a media column follows its field to where it is now; a field no longer shown gives the
        // sort back to the first column.
        const std::optional<MediaField> sorted = model.mediaFieldAt(m_sort.column);
        // The list's own columns come before its media columns, so this is the number of own
        // columns; it is only used when the sort is on a media field. Example: own columns 0–4 and
        // media [A,B] with the sort on column 6 (B) gives 6 − 1 = 5; with the new fields [B,C] the
        // sort moves to 5 + 0 = 5.
        const int own =
            m_sort.column -
            (sorted ? int(std::find(model.mediaColumns().begin(), model.mediaColumns().end(), *sorted) -
                          model.mediaColumns().begin())
                    : 0);
        model.setMediaColumns(fields);
        if (sorted) {
            const auto at = std::find(fields.begin(), fields.end(), *sorted);
            m_sort = at == fields.end() ? SortState{}
                                        : SortState{own + int(at - fields.begin()), m_sort.direction};
        }
        model.sortBy(m_sort);
    };
    if (list == ListView)
        change(*m_contents);
    else
        change(*m_results);
    showSortIndicators();
    // Only the list on show is resized.
    if (list == visibleList() && m_actions->AutoAdjust1->isChecked()) AdjustColsExecute();
}

}  // namespace quillon
