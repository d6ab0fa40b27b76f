#include "gui/lists/contentsmodel.h"

#include <future>
#include <utility>

#include "core/text/codepage.h"
#include "core/text/localeformat.h"
#include "gui/columnsizing/rowadvances.h"

namespace quillon {

QString ContentsModel::text(const ContentsRow& row, int column) const {
    switch (column) {
        case NameColumn:
            return activeCodePage().toUnicode(row.name());
        case SizeColumn:
            // Space's total first: an archive's row shows its members' then.
            if (row.totalKB >= 0) return activeLocaleFormat().sizeText(row.totalKB);
            if (row.file) return activeLocaleFormat().sizeText(row.file->SizeKB);
            return QLatin1StringView(kSubDirText.data(), qsizetype(kSubDirText.size()));
        case ModifiedColumn:
            return activeLocaleFormat().dateText(row.date());
        case MediaColumn:
            return row.file ? activeCodePage().toUnicode(mediaText(*row.file)) : QString();
        default:
            return mediaCellText(row, column);
    }
}

void ContentsModel::setRows(const CatalogNode* folder, std::vector<ContentsRow> rows, const SortState& sort,
                            const std::function<void()>& whileSorting) {
    setFolder(folder);
    if (!whileSorting) {
        sortInto(rows, sort);
        setRows(std::move(rows));
        return;
    }
    // The rows are read several times faster in the order the catalog holds their records, so they are shown
    // in that order while a copy is sorted on another thread. The sort reads only the catalog, which nothing
    // changes meanwhile.
    std::future<std::vector<ContentsRow>> sorted =
        std::async(std::launch::async, [this, copy = rows, sort]() mutable {
            sortInto(copy, sort);
            return copy;
        });
    setRows(std::move(rows));
    whileSorting();
    setOrder(sorted.get());
}

void ContentsModel::columnAdvances(TextAdvances& advances, std::vector<std::vector<double>>& sums) const {
    RowAdvances(advances, activeCodePage(), activeLocaleFormat()).columns(rows(), sums);
    mediaColumnAdvances(advances, sums);
    static_assert(NameColumn == 0 && SizeColumn == 1 && ModifiedColumn == 2 && MediaColumn == 3 &&
                  ColumnCount == 4);
}

QString ContentsModel::columnTitle(int column) const {
    switch (column) {
        case NameColumn:
            return QStringLiteral("Name");
        case SizeColumn:
            return QStringLiteral("Size");
        case ModifiedColumn:
            return QStringLiteral("Modified");
        case MediaColumn:
            return QStringLiteral("Media Info");
        default:
            return mediaColumnTitle(column);
    }
}

}  // namespace quillon
