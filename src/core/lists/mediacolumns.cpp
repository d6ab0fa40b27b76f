/*
 * Turns a file's media detail into what the media columns show and sort by, and converts the
 * chosen columns to and from the settings text. Every lookup goes through kFields, indexed by a
 * MediaField's value, so cell texts, header titles and settings names stay tied to one table. A
 * date taken is used only when takenParts reads it as a full "YYYY-MM-DDTHH:MM:SS" text. Zero
 * durations, bitrates and dimensions count as unknown both for display and for sorting.
 */
#include "core/lists/mediacolumns.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/text/datetime.h"
#include "core/volumedata/mediadetails.h"

namespace quillon {

namespace {

struct FieldNames {
    MediaField field;
    std::string_view name;  // in the settings file
    const char* title;
};

// Indexed by std::size_t(field), so the entries must stay in MediaField order, one per field.
constexpr std::array<FieldNames, kMediaFieldCount> kFields{{
    {MediaField::Album, "Album", "Album"},
    {MediaField::Duration, "Duration", "Duration"},
    {MediaField::Bitrate, "Bitrate", "Bitrate"},
    {MediaField::Dimensions, "Dimensions", "Dimensions"},
    {MediaField::Taken, "DateTaken", "Date Taken"},
    {MediaField::Camera, "Camera", "Camera"},
}};

// "YYYY-MM-DDTHH:MM:SS" as its parts; nothing for any other text.
std::optional<DateTimeParts> takenParts(std::string_view taken) {
    // The length and separator checks come first, so every number read below lies inside the text.
    if (taken.size() != 19 || taken[4] != '-' || taken[7] != '-' || taken[10] != 'T' || taken[13] != ':' ||
        taken[16] != ':')
        return std::nullopt;
    // A part must fill its whole width: "1a" as a month stops after one digit, so ptr != end and
    // the text is refused.
    const auto number = [&](std::size_t at, std::size_t length, int& out) {
        const char* end = taken.data() + at + length;
        const auto [ptr, error] = std::from_chars(taken.data() + at, end, out);
        return error == std::errc() && ptr == end;
    };
    DateTimeParts parts;
    if (!number(0, 4, parts.year) || !number(5, 2, parts.month) || !number(8, 2, parts.day) ||
        !number(11, 2, parts.hour) || !number(14, 2, parts.minute) || !number(17, 2, parts.second))
        return std::nullopt;
    // from_chars takes a leading '-', so "-1" parses; the range checks reject it. Days are checked
    // only up to 31, whatever the month.
    if (parts.year < 1 || parts.month < 1 || parts.month > 12 || parts.day < 1 || parts.day > 31 ||
        parts.hour > 23 || parts.minute > 59 || parts.second > 59)
        return std::nullopt;
    return parts;
}

QString durationText(std::uint32_t ms) {
    // Rounds to the nearest second. 3,725,000 ms is 3725 s: 1 hour, (3725 / 60) % 60 = 2 minutes,
    // 5 seconds, giving "1:02:05". 125,000 ms gives an unpadded "2:05".
    const std::uint32_t seconds = (ms + 500) / 1000;
    const std::uint32_t hours = seconds / 3600;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2")
            .arg(hours > 0 ? (seconds / 60) % 60 : seconds / 60, hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + u':' + minutesAndSeconds : minutesAndSeconds;
}

}  // namespace

QString mediaFieldTitle(MediaField field) {
    return QString::fromLatin1(kFields[std::size_t(field)].title);
}

std::vector<MediaField> mediaFieldsFromText(std::string_view text) {
    // A flag per field, so repeats collapse and the result comes out in enum order:
    // "Camera,Album,Album" gives Album, Camera.
    std::array<bool, kMediaFieldCount> chosen{};
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view name = text.substr(0, comma);
        for (const FieldNames& f : kFields) {
            if (f.name == name) chosen[std::size_t(f.field)] = true;
        }
        // The last name has no comma, and the empty view it leaves ends the loop. An empty name
        // between commas matches no entry.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    std::vector<MediaField> fields;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (chosen[i]) fields.push_back(MediaField(i));
    }
    return fields;
}

std::string mediaFieldsText(const std::vector<MediaField>& fields) {
    // Names are joined in the order given, with no check for repeats.
    std::string text;
    for (const MediaField field : fields) {
        if (!text.empty()) text += ',';
        text += kFields[std::size_t(field)].name;
    }
    return text;
}

QString mediaFieldText(const MediaDetail* detail, MediaField field, const LocaleFormat& format) {
    if (!detail) return {};
    switch (field) {
        case MediaField::Album:
            return QString::fromStdString(detail->album);
        case MediaField::Duration:
            return detail->durationMs ? durationText(detail->durationMs) : QString();
        case MediaField::Bitrate:
            return detail->bitrate ? QString::number(detail->bitrate) + QStringLiteral(" kbit/s") : QString();
        case MediaField::Dimensions:
            return detail->width && detail->height ? QString::number(detail->width) + QStringLiteral(" x ") +
                                                         QString::number(detail->height)
                                                   : QString();
        case MediaField::Taken: {
            const std::optional<DateTimeParts> parts = takenParts(detail->taken);
            // A date taken in any other form is shown as its raw text.
            return parts ? format.dateText(encodeDateTime(*parts)) : QString::fromStdString(detail->taken);
        }
        case MediaField::Camera:
            return QString::fromStdString(detail->camera());
    }
    // Reached only for a value outside the enum.
    return {};
}

bool isTextField(MediaField field) {
    return field == MediaField::Album || field == MediaField::Camera;
}

std::optional<std::uint64_t> mediaFieldNumber(const MediaDetail* detail, MediaField field) {
    if (!detail) return std::nullopt;
    // Zero means the detail does not know the value.
    const auto known = [](std::uint64_t value) {
        return value ? std::optional<std::uint64_t>(value) : std::nullopt;
    };
    switch (field) {
        case MediaField::Duration:
            return known(detail->durationMs);
        case MediaField::Bitrate:
            return known(detail->bitrate);
        case MediaField::Dimensions:
            // The pixel count is multiplied in 64 bits; it is zero, so unknown, if either side is
            // zero.
            return known(std::uint64_t(detail->width) * detail->height);
        case MediaField::Taken: {
            const std::optional<DateTimeParts> p = takenParts(detail->taken);
            if (!p) return std::nullopt;
            // Each part is shifted two decimal places, giving YYYYMMDDHHMMSS. Every part but the
            // year is below 100, so number order is time order.
            return ((((std::uint64_t(p->year) * 100 + std::uint64_t(p->month)) * 100 +
                      std::uint64_t(p->day)) *
                         100 +
                     std::uint64_t(p->hour)) *
                        100 +
                    std::uint64_t(p->minute)) *
                       100 +
                   std::uint64_t(p->second);
        }
        case MediaField::Album:
        case MediaField::Camera:
            break;
    }
    return std::nullopt;
}

std::string mediaFieldSortText(const MediaDetail* detail, MediaField field, const CodePage& codePage) {
    if (!detail) return {};
    std::string text;
    if (field == MediaField::Album) text = detail->album;
    if (field == MediaField::Camera) text = detail->camera();
    // Pure ASCII text is kept as it is; other text is converted to the code page's bytes, as the
    // other text columns sort.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    return ascii ? text : codePage.fromUnicode(QString::fromStdString(text));
}

const MediaDetail* rowMediaDetail(const ContentsRow& row, const CatalogNode* folder) {
    // Folder rows, and a list without a folder, have no detail.
    return row.file && folder ? mediaDetailOf(*folder, *row.file) : nullptr;
}

const MediaDetail* rowMediaDetail(const SearchRow& row) {
    return row.file ? mediaDetailOf(*row.folder, *row.file) : nullptr;
}

}  // namespace quillon
