#include "gui/mainwindow/pathcombobox.h"

#include "gui/resources/imagelists.h"

namespace quillon {

namespace {

const QString kSearchResults = QStringLiteral("Search Results");

// The picture of a path box entry, told from its text alone.
int pathImage(const QString& text) {
    if (text == kSearchResults) return 5;
    if (text.endsWith(QStringLiteral(":\\"))) return 1;
    if (text.contains(u'\\')) return 2;
    return 0;
}

}  // namespace

void PathComboBox::pushPath(const QString& path, int image) {
    if (count() > 9) removeItem(count() - 1);
    insertItem(0, catalogImage(image >= 0 ? image : pathImage(path)), path);
    setCurrentIndex(0);
}

void PathComboBox::showSearchResults() {
    // One "Search Results" entry at most, however often the pane was closed and opened again.
    if (count() == 0 || itemText(0) != kSearchResults) insertItem(0, catalogImage(5), kSearchResults);
    setCurrentIndex(0);
}

void PathComboBox::dropSearchResults() {
    // Only the entry that search mode put on top goes: after the pane was closed there may be none. A chosen
    // path stays chosen; in place of this entry comes the newest path.
    if (count() > 0 && itemText(0) == kSearchResults) removeItem(0);
}

}  // namespace quillon
