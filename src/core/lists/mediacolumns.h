#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lists/contentsrows.h"
#include "core/lists/searchrow.h"
#include "core/media/mediadetail.h"
#include "core/text/codepage.h"
#include "core/text/localeformat.h"

namespace quillon {

// The columns a user may add to the contents and search results lists, after their own columns, from what the
// volume data file knows of a file's media. A list shows them in this order, whichever are chosen.
enum class MediaField : std::uint8_t { Album, Duration, Bitrate, Dimensions, Taken, Camera };
inline constexpr int kMediaFieldCount = 6;

// The column's header text.
QString mediaFieldTitle(MediaField field);

// The columns a list shows, as the settings file keeps them: their names separated by commas
// ("Album,Duration"). Unknown names and repeats are skipped; the result is in column order.
std::vector<MediaField> mediaFieldsFromText(std::string_view text);
std::string mediaFieldsText(const std::vector<MediaField>& fields);

// The cell text of a file's detail in the column; empty where the detail does not know it. Durations read
// "m:ss" or "h:mm:ss", bitrates "320 kbit/s", dimensions "4000 x 3000", dates taken as the Modified column
// shows dates.
QString mediaFieldText(const MediaDetail* detail, MediaField field, const LocaleFormat& format);

// What the column sorts by: a number (milliseconds, kbit/s, pixels, or the date taken as YYYYMMDDHHMMSS) for
// every column but Album and Camera, whose texts sort by collation (as bytes of the code page, as the other
// text columns do); nothing where it is not known.
bool isTextField(MediaField field);
std::optional<std::uint64_t> mediaFieldNumber(const MediaDetail* detail, MediaField field);
std::string mediaFieldSortText(const MediaDetail* detail, MediaField field, const CodePage& codePage);

// The media detail of a row's file: folder is the node whose files a contents list shows. Null for folder
// rows and files without one.
const MediaDetail* rowMediaDetail(const ContentsRow& row, const CatalogNode* folder);
const MediaDetail* rowMediaDetail(const SearchRow& row);

}  // namespace quillon
