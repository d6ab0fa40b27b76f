/*
 * Builds the plain-text report of a search and stores it. lines() renders the criteria as heading
 * lines, then the rows padded into columns sized by their longest text, then a rule and the
 * summary line. text() joins those lines with CR LF, and write() calls it and saves the result
 * through QSaveFile, so callers pass the output of lines() to write(). Column widths are counted
 * in characters using the code page's charLength, so a multi-byte character fills one column.
 */
#include "core/search/searchreport.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

#include "core/catalog/catalogfile.h"

namespace quillon {

namespace {

// Steps through the string by each character's byte length. For example, a two-byte character
// followed by "ab" is 4 bytes and counts as 3.
std::size_t charCount(std::string_view s, const CodePage& codePage) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); i += codePage.charLength(s, i)) ++count;
    return count;
}

// Only year, month and day are used. The locale's short format gives Unicode text, which is turned
// back into code-page bytes so it can join the other report texts.
std::string shortDate(DateTime value, const LocaleFormat& format, const CodePage& codePage) {
    const DateTimeParts p = decodeDateTime(value);
    return codePage.fromUnicode(
        format.locale().toString(QDate(p.year, p.month, p.day), format.shortDateFormat()));
}

// Text longer than the width is never cut, so it pushes the following columns to the right on that
// line only.
void padRight(std::string& line, std::string_view text, std::size_t width, const CodePage& codePage) {
    line += text;
    const std::size_t length = charCount(text, codePage);
    if (length < width) line.append(width - length, ' ');
}

// Right-aligns the text by putting the padding spaces in front of it.
void padLeft(std::string& line, std::string_view text, std::size_t width, const CodePage& codePage) {
    const std::size_t length = charCount(text, codePage);
    if (length < width) line.append(width - length, ' ');
    line += text;
}

}  // namespace

std::vector<std::string> SearchReport::lines(const SearchCriteria& criteria, std::string_view lookIn,
                                             const std::vector<RowTexts>& rows,
                                             std::string_view volumesStatus, std::string_view matchesStatus,
                                             const LocaleFormat& format, const CodePage& codePage) {
    std::vector<std::string> out;
    // Reserves room for the rows plus the criteria, rule and summary lines.
    out.reserve(rows.size() + 12);
    out.push_back("Criteria: " + criteria.pattern);
    out.push_back("Look In: " + std::string(lookIn));
    if (criteria.mediaInfo) {
        out.emplace_back("MediaInfo:");
        out.push_back("   Artist: " + criteria.artist);
        out.push_back("    Title: " + criteria.title);
    } else {
        out.emplace_back("MediaInfo: None");
    }
    // The checks run in this order: switched off, then last months, then last days, and any other
    // kind is treated as a range between two dates.
    if (!criteria.dateOn) {
        out.emplace_back("Date: None");
    } else if (criteria.dateKind == DateKind::LastMonths) {
        out.push_back("Date: in the last " + std::to_string(criteria.months) + " months");
    } else if (criteria.dateKind == DateKind::LastDays) {
        out.push_back("Date: in the last " + std::to_string(criteria.days) + " days");
    } else {
        out.push_back("Date: between " + shortDate(criteria.firstDate, format, codePage) + " and " +
                      shortDate(criteria.secondDate, format, codePage));
    }
    // With no item of the size list selected the criterion restricts nothing, and the report says so.
    if (!criteria.sizeOn || criteria.sizeSense == SizeSense::Unselected) {
        out.emplace_back("Size: None");
    } else {
        out.push_back(
            std::string(criteria.sizeSense == SizeSense::AtLeast ? "Size: at least " : "Size: at most ") +
            std::to_string(criteria.sizeKB) + " KB");
    }
    out.emplace_back(kRule);

    // Widths start at zero and take the longest character count of each column over all rows, plus
    // a 3-space gap. For example, names "a.txt" and "report.doc" give a name width of 10 + 3 = 13.
    // With no rows, no column lines are written at all.
    std::array<std::size_t, kSearchColumnCount> width{};
    for (const RowTexts& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            width[c] = std::max(width[c], charCount(row[c], codePage));
    }
    for (std::size_t& w : width) w += 3;
    for (const RowTexts& row : rows) {
        std::string line;
        padRight(line, row[kNameColumn], width[kNameColumn], codePage);
        padRight(line, row[kVolumeColumn], width[kVolumeColumn], codePage);
        padRight(line, row[kPathColumn], width[kPathColumn], codePage);
        // Sizes are right-aligned so that they end three spaces before the date. If the longest
        // size is 5 characters, the width is 8 and the target is 11; "1,024" plus three spaces is
        // 8 characters, so it gets 3 leading spaces.
        padLeft(line, row[kSizeColumn] + "   ", width[kSizeColumn] + 3, codePage);
        padRight(line, row[kModifiedColumn], width[kModifiedColumn] + 3, codePage);
        // The last column is padded too, so lines may end in spaces.
        padRight(line, row[kMediaColumn], width[kMediaColumn], codePage);
        out.push_back(std::move(line));
    }

    out.emplace_back(kRule);
    out.push_back(std::string(volumesStatus) + std::string(kSummaryGap) + std::string(matchesStatus));
    return out;
}

std::string SearchReport::text(const std::vector<std::string>& lines) {
    std::string text;
    std::size_t size = 0;
    // Adds 2 bytes per line for CR LF, so the appends below never reallocate.
    for (const std::string& line : lines) size += line.size() + 2;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

Status SearchReport::write(const std::string& path, const std::vector<std::string>& lines) {
    // The path bytes are turned into a QString using Qt's local file-name encoding.
    QSaveFile file(QFile::decodeName(QByteArray(path.data(), qsizetype(path.size()))));
    // A file we may write in a folder we may not is still written, in place, as before.
    file.setDirectWriteFallback(true);
    // Unbuffered, so a short write (a full disk) shows in write()'s count rather than in a commit that Qt 6.4
    // lets pass with the file cut short.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Status::failure(withPath(kCannotCreateFile, path));
    const std::string content = text(lines);
    // A count below the content size means a short write. cancelWriting then drops the temporary
    // file.
    if (file.write(content.data(), qint64(content.size())) != qint64(content.size())) {
        file.cancelWriting();  // the temporary file goes with the object; the old report stays as it was
        return Status::failure(withPath(kCannotWriteFile, path));
    }
    // Commit replaces the old file; if that step fails it is reported as a write failure.
    if (!file.commit()) return Status::failure(withPath(kCannotWriteFile, path));
    return Status::success();
}

}  // namespace quillon
