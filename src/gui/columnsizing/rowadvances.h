#pragma once

#include <vector>

#include "core/lists/contentsrows.h"
#include "core/lists/searchrow.h"
#include "gui/columnsizing/localeformatadvances.h"

namespace quillon {

class CodePage;
class LocaleFormat;
class TextAdvances;

// The advance sums of the texts that the contents and search results lists show, made from the rows' records
// without making the texts: the width source that the row models give the column sizing. Each sum equals
// TextAdvances::sum over the text that the model shows. The advances, the code page and the format must
// outlive it.
class RowAdvances final {
public:
    RowAdvances(TextAdvances& advances, const CodePage& codePage, const LocaleFormat& format);
    RowAdvances(const RowAdvances&) = delete;
    RowAdvances& operator=(const RowAdvances&) = delete;

    // sums[c][r] is the sum over the text of column c of rows[r], in the columns of the contents list (Name,
    // Size, Modified, Media Info); sums is resized to the column count and each column to the row count.
    void columns(const std::vector<ContentsRow>& rows, std::vector<std::vector<double>>& sums);
    // The same in the columns of the search results list (Name, Volume, Path, Size, Modified, Media Info).
    void columns(const std::vector<SearchRow>& rows, std::vector<std::vector<double>>& sums);

private:
    TextAdvances& m_advances;
    const CodePage& m_codePage;
    LocaleFormatAdvances m_format;
    double m_subDir;
};

}  // namespace quillon
