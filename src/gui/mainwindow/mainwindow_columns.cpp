#include <QAction>
#include <QMenu>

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
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void TQuillonForm::setMediaColumns(ItemListView* list, const std::vector<MediaField>& fields) {
    if (list == ListView) {
        m_contents->setMediaColumns(fields);
        m_contents->sortBy(m_sort);
    } else {
        m_results->setMediaColumns(fields);
        m_results->sortBy(m_sort);
    }
    showSortIndicators();
    if (list == visibleList() && m_actions->AutoAdjust1->isChecked()) AdjustColsExecute();
}

}  // namespace quillon
