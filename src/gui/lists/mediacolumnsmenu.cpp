/*
 * Builds a menu of checkable items, one per media field in field order, each checked when that
 * field is in shown. Choosing any item rebuilds the whole list of fields and passes it to changed.
 */
#include "gui/lists/mediacolumnsmenu.h"

#include <QMenu>
#include <algorithm>

namespace quillon {

QMenu* mediaColumnsMenu(const std::vector<MediaField>& shown, QWidget* parent,
                        const std::function<void(const std::vector<MediaField>&)>& changed) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("MediaColumnsMenu"));
    for (int i = 0; i < kMediaFieldCount; ++i) {
        const auto field = MediaField(i);
        QAction* item = menu->addAction(mediaFieldTitle(field));
        item->setCheckable(true);
        item->setChecked(std::find(shown.begin(), shown.end(), field) != shown.end());
        // shown is captured by value, so every item compares against the list the menu was built
        // with; the menu, as context object, ends the connection when it is deleted.
        QObject::connect(item, &QAction::triggered, menu, [shown, field, changed](bool checked) {
            std::vector<MediaField> fields;
            for (int j = 0; j < kMediaFieldCount; ++j) {
                const auto f = MediaField(j);
                const bool was = std::find(shown.begin(), shown.end(), f) != shown.end();
                // The chosen field takes its new check state and every other field keeps its state
                // from build time: with shown {B}, checking A gives {A, B}, in field order.
                if (f == field ? checked : was) fields.push_back(f);
            }
            changed(fields);
        });
    }
    return menu;
}

}  // namespace quillon
