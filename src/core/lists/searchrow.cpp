/*
 * Builds a search hit's display texts from the catalog records it points to: the path from its
 * path folder, the size from the file, a Space total or the sub-folder marker, and all six column
 * texts as code page bytes.
 */
#include "core/lists/searchrow.h"

#include "core/catalog/nodepath.h"

namespace quillon {

std::string pathText(const SearchRow& row) {
    const CatalogNode* folder = row.pathFolder();
    // A null path folder yields an empty path rather than dereferencing.
    return folder ? innerPath(*folder) : std::string();
}

QString sizeText(const SearchRow& row, const LocaleFormat& format) {
    if (row.file) return format.sizeText(row.file->SizeKB);
    // A total of zero or more replaces the marker; the default of -1 keeps "[SUB-DIR]".
    if (row.totalKB >= 0) return format.sizeText(row.totalKB);
    return QString::fromLatin1(kSubDirText.data(), qsizetype(kSubDirText.size()));
}

std::array<std::string, kSearchColumnCount> searchRowTexts(const SearchRow& row, const LocaleFormat& format,
                                                           const CodePage& codePage) {
    return {
        std::string(row.name()),
        std::string(row.volumeName()),
        pathText(row),
        codePage.fromUnicode(sizeText(row, format)),
        codePage.fromUnicode(format.dateText(row.date())),
        row.file ? mediaText(*row.file) : std::string(),
    };
}

}  // namespace quillon
