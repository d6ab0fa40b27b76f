/*
 * Supplies the search results list with its cell texts, its column titles and the text widths used
 * to size its columns. The list's own columns come first, with names converted from the active
 * code page and sizes and dates formatted by the active locale. Any higher column falls through to
 * RowTableModel's media column helpers.
 */
#include "gui/lists/searchresultsmodel.h"

#include "core/text/codepage.h"
#include "core/text/localeformat.h"
#include "gui/columnsizing/rowadvances.h"

namespace quillon {

QString SearchResultsModel::text(const SearchRow& row, int column) const {
    switch (column) {
        case kNameColumn:
            // The stored name is converted through whichever code page is active when a view asks
            // for the cell.
            return activeCodePage().toUnicode(row.name());
        case kVolumeColumn:
            return activeCodePage().toUnicode(row.volumeName());
        case kPathColumn:
            return activeCodePage().toUnicode(pathText(row));
        case kSizeColumn:
            return sizeText(row, activeLocaleFormat());
        case kModifiedColumn:
            return activeLocaleFormat().dateText(row.date());
        case kMediaColumn:
            // A row without a file shows an empty cell here.
            return row.file ? activeCodePage().toUnicode(mediaText(*row.file)) : QString();
        default:
            // Columns past the list's own columns are media columns; mediaCellText gives an empty
            // string for any other.
            return mediaCellText(row, column);
    }
}

void SearchResultsModel::columnAdvances(TextAdvances& advances,
                                        std::vector<std::vector<double>>& sums) const {
    // The own columns' sums are pushed first and the media columns' sums after, so sums follows
    // the model's column order; swapping these two calls would give each column another column's
    // widths.
    RowAdvances(advances, activeCodePage(), activeLocaleFormat()).columns(rows(), sums);
    mediaColumnAdvances(advances, sums);
}

QString SearchResultsModel::columnTitle(int column) const {
    switch (column) {
        case kNameColumn:
            return QStringLiteral("Name");
        case kVolumeColumn:
            return QStringLiteral("Volume");
        case kPathColumn:
            return QStringLiteral("Path");
        case kSizeColumn:
            return QStringLiteral("Size");
        case kModifiedColumn:
            return QStringLiteral("Modified");
        case kMediaColumn:
            return QStringLiteral("Media Info");
        default:
            // Empty for a column that is neither the list's own nor a media column.
            return mediaColumnTitle(column);
    }
}

}  // namespace quillon
