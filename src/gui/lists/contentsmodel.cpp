#include "gui/lists/contentsmodel.h"

#include "core/text/codepage.h"
#include "core/text/localeformat.h"
#include "gui/columnsizing/rowadvances.h"

namespace quillon {

QString ContentsModel::text(const ContentsRow& row, int column) const {
    switch (column) {
        case NameColumn:
            return activeCodePage().toUnicode(row.name());
        case SizeColumn:
            if (row.file) return activeLocaleFormat().sizeText(row.file->SizeKB);
            if (row.totalKB >= 0) return activeLocaleFormat().sizeText(row.totalKB);
            return QLatin1StringView(kSubDirText.data(), qsizetype(kSubDirText.size()));
        case ModifiedColumn:
            return activeLocaleFormat().dateText(row.date());
        case MediaColumn:
            return row.file ? activeCodePage().toUnicode(mediaText(*row.file)) : QString();
        default:
            return {};
    }
}

void ContentsModel::columnAdvances(TextAdvances& advances, std::vector<std::vector<double>>& sums) const {
    RowAdvances(advances, activeCodePage(), activeLocaleFormat()).columns(rows(), sums);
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
            return {};
    }
}

}  // namespace quillon
