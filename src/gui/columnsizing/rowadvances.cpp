#include "gui/columnsizing/rowadvances.h"

#include <array>
#include <cstddef>

#include "core/text/codepage.h"
#include "gui/columnsizing/textadvances.h"

namespace quillon {

namespace {

// The record a row refers to.
const void* recordOf(const ContentsRow& row) {
    return row.node ? static_cast<const void*>(row.node) : row.file;
}
const void* recordOf(const SearchRow& row) {
    return row.file ? static_cast<const void*>(row.file) : row.folder;
}

// sums[c][r] = the c-th of columnSums over rows[r], for every column and row, each row read once. The rows of
// a sorted list lie scattered in memory, so the loop would mostly wait for them: each row's record is fetched
// some rows early, and ahead(row) is called for the row a few places on to fetch what the sums will read
// through the record (a name's bytes).
template <class Row, class Ahead, class... Sums>
void sumColumns(const std::vector<Row>& rows, std::vector<std::vector<double>>& sums, Ahead ahead,
                Sums... columnSums) {
    constexpr std::size_t kRecordsAhead = 16;
    constexpr std::size_t kTextsAhead = 8;
    const std::size_t count = rows.size();
    sums.resize(sizeof...(Sums));
    for (std::vector<double>& column : sums) column.resize(count);
    std::array<double*, sizeof...(Sums)> to{};
    for (std::size_t c = 0; c < to.size(); ++c) to[c] = sums[c].data();
    for (std::size_t r = 0; r < count; ++r) {
        if (r + kRecordsAhead < count) __builtin_prefetch(recordOf(rows[r + kRecordsAhead]));
        if (r + kTextsAhead < count) ahead(rows[r + kTextsAhead]);
        const Row& row = rows[r];
        std::size_t c = 0;
        ((to[c++][r] = columnSums(row)), ...);
    }
}

// The size text of a row: its file's size, the total that Space put in, or "[SUB-DIR]" (whose sum is subDir).
template <class Row>
double sizeAdvance(const Row& row, LocaleFormatAdvances& format, double subDir) {
    if (row.file) return format.sizeText(row.file->SizeKB);
    if (row.totalKB >= 0) return format.sizeText(row.totalKB);
    return subDir;
}

// The media text, straight from the artist and title where both are printable ASCII.
double mediaAdvance(const TFileData& file, TextAdvances& advances, const CodePage& codePage) {
    if (!file.MediaInfo) return 0;
    double artist = 0;
    double title = 0;
    if (advances.sumPrintableAscii(file.MediaInfo->Artist, artist) &&
        advances.sumPrintableAscii(file.MediaInfo->Title, title))
        return artist + title;
    return advances.sum(codePage.toUnicode(mediaText(file)));
}

// The path text, from the folder names without making the path where they are all printable ASCII.
double pathAdvance(const SearchRow& row, TextAdvances& advances, const CodePage& codePage) {
    // The names of the folders below the volume, each followed by "\", as innerPath() writes them.
    double sum = 0;
    for (const CatalogNode* n = row.pathFolder(); n && n->level() >= 2; n = n->parent()) {
        double name = 0;
        if (!advances.sumPrintableAscii(n->text(), name)) return advances.sum(pathText(row), codePage);
        sum += name + advances.unit(u'\\');
    }
    return sum;
}

}  // namespace

RowAdvances::RowAdvances(TextAdvances& advances, const CodePage& codePage, const LocaleFormat& format)
    : m_advances(advances),
      m_codePage(codePage),
      m_format(format, advances),
      m_subDir(advances.sum(kSubDirText, codePage)) {}

void RowAdvances::columns(const std::vector<ContentsRow>& rows, std::vector<std::vector<double>>& sums) {
    TextAdvances& advances = m_advances;
    const CodePage& codePage = m_codePage;
    LocaleFormatAdvances& format = m_format;
    const double subDir = m_subDir;
    sumColumns(
        rows, sums,
        [](const ContentsRow& row) {
            __builtin_prefetch(row.name().data());
            if (row.file) __builtin_prefetch(row.file->MediaInfo);
        },
        [&](const ContentsRow& row) { return advances.sum(row.name(), codePage); },
        [&](const ContentsRow& row) { return sizeAdvance(row, format, subDir); },
        [&](const ContentsRow& row) { return format.dateText(row.date()); },
        [&](const ContentsRow& row) { return row.file ? mediaAdvance(*row.file, advances, codePage) : 0.0; });
}

void RowAdvances::columns(const std::vector<SearchRow>& rows, std::vector<std::vector<double>>& sums) {
    TextAdvances& advances = m_advances;
    const CodePage& codePage = m_codePage;
    LocaleFormatAdvances& format = m_format;
    const double subDir = m_subDir;
    sumColumns(
        rows, sums, [](const SearchRow& row) { __builtin_prefetch(row.name().data()); },
        [&](const SearchRow& row) { return advances.sum(row.name(), codePage); },
        [&](const SearchRow& row) { return advances.sum(row.volumeName(), codePage); },
        [&](const SearchRow& row) { return pathAdvance(row, advances, codePage); },
        [&](const SearchRow& row) { return sizeAdvance(row, format, subDir); },
        [&](const SearchRow& row) { return format.dateText(row.date()); },
        [&](const SearchRow& row) { return row.file ? mediaAdvance(*row.file, advances, codePage) : 0.0; });
    static_assert(kNameColumn == 0 && kVolumeColumn == 1 && kPathColumn == 2 && kSizeColumn == 3 &&
                  kModifiedColumn == 4 && kMediaColumn == 5 && kSearchColumnCount == 6);
}

}  // namespace quillon
