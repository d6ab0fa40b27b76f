#pragma once

#include <functional>
#include <vector>

#include "core/lists/mediacolumns.h"

class QMenu;
class QWidget;

namespace quillon {

// The column headers' menu: a checked item per media column a list shows, an unchecked one per column it
// could show. Choosing an item calls changed with the columns the list is to show, in column order.
QMenu* mediaColumnsMenu(const std::vector<MediaField>& shown, QWidget* parent,
                        const std::function<void(const std::vector<MediaField>&)>& changed);

}  // namespace quillon
