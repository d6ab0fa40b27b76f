/*
 * Tests the media columns of the contents list: reading and writing the column setting text, each
 * field's display text and sort number, sorting rows by a media field, and joining artist and
 * title in the active code page. The audio and photo helpers build details with only the fields
 * these columns use. The sorting and code-page tests attach details to file records by record
 * number and then read them back through the rows or records.
 */
#include "core/lists/mediacolumns.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/catalog/catalog.h"
#include "core/lists/contentsrows.h"
#include "core/lists/rowsort.h"
#include "core/text/codepage.h"
#include "core/volumedata/mediadetails.h"
#include "core/volumedata/volumedatafiles.h"

using namespace quillon;

namespace {

// Builds an audio detail from an album, a duration in ms and a bitrate in kbit/s; all other fields
// keep their defaults.
MediaDetail audio(std::string album, std::uint32_t ms, std::uint32_t kbps) {
    MediaDetail d;
    d.kind = MediaDetail::Kind::Audio;
    d.album = std::move(album);
    d.durationMs = ms;
    d.bitrate = kbps;
    return d;
}

MediaDetail photo(std::uint32_t width, std::uint32_t height, std::string taken, std::string make,
                  std::string model) {
    MediaDetail d;
    d.kind = MediaDetail::Kind::Photo;
    d.width = width;
    d.height = height;
    d.taken = std::move(taken);
    d.make = std::move(make);
    d.model = std::move(model);
    return d;
}

TEST(MediaColumns, SettingsTextKeepsKnownNamesInColumnOrder) {
    const struct {
        std::string_view text;
        std::vector<MediaField> fields;
        std::string written;
    } cases[] = {
        {"", {}, ""},
        {"Camera,Album", {MediaField::Album, MediaField::Camera}, "Album,Camera"},
        {"DateTaken,Nonsense,,DateTaken", {MediaField::Taken}, "DateTaken"},
        {"Album,Duration,Bitrate,Dimensions,DateTaken,Camera",
         {MediaField::Album, MediaField::Duration, MediaField::Bitrate, MediaField::Dimensions,
          MediaField::Taken, MediaField::Camera},
         "Album,Duration,Bitrate,Dimensions,DateTaken,Camera"},
        {"album", {}, ""},
    };
    // Parsing keeps known names in column order whatever the input order, drops unknown, empty and
    // repeated names, and matches case exactly, so "album" gives nothing. Writing then gives the
    // names in that order.
    for (const auto& c : cases) {
        EXPECT_EQ(mediaFieldsFromText(c.text), c.fields) << c.text;
        EXPECT_EQ(mediaFieldsText(c.fields), c.written) << c.text;
    }
    EXPECT_EQ(mediaFieldTitle(MediaField::Taken), QStringLiteral("Date Taken"));
}

TEST(MediaColumns, TextsAndSortNumbersOfEachColumn) {
    // 3,723,400 ms is 1 h 2 min 3.4 s, shown as "1:02:03"; 59,600 ms shows as "1:00", so part
    // seconds are rounded to the nearest second.
    const MediaDetail song = audio("Blue", 3'723'400, 320);
    const MediaDetail shortSong = audio("", 59'600, 0);
    const MediaDetail picture = photo(4000, 3000, "2021-07-04T09:05:01", "Canon", "Canon EOS 5D");
    // A zero width gives no dimensions, and a date with only colons gives its stored text but no
    // sort number.
    const MediaDetail badDate = photo(0, 3000, "2021:07:04", "", "X100");
    const LocaleFormat& format = activeLocaleFormat();
    const struct {
        const MediaDetail* detail;
        MediaField field;
        QString text;
        std::optional<std::uint64_t> number;
    } cases[] = {
        {&song, MediaField::Album, QStringLiteral("Blue"), std::nullopt},
        {&song, MediaField::Duration, QStringLiteral("1:02:03"), 3'723'400},
        {&shortSong, MediaField::Duration, QStringLiteral("1:00"), 59'600},
        {&song, MediaField::Bitrate, QStringLiteral("320 kbit/s"), 320},
        {&shortSong, MediaField::Bitrate, QString(), std::nullopt},
        {&song, MediaField::Dimensions, QString(), std::nullopt},
        {&picture, MediaField::Dimensions, QStringLiteral("4000 x 3000"), 12'000'000},
        {&badDate, MediaField::Dimensions, QString(), std::nullopt},
        {&picture, MediaField::Taken, format.dateText(encodeDateTime({2021, 7, 4, 9, 5, 1, 0})),
         20210704090501},
        {&badDate, MediaField::Taken, QStringLiteral("2021:07:04"), std::nullopt},
        {&picture, MediaField::Camera, QStringLiteral("Canon EOS 5D"), std::nullopt},
        {&badDate, MediaField::Camera, QStringLiteral("X100"), std::nullopt},
        {nullptr, MediaField::Album, QString(), std::nullopt},
        {nullptr, MediaField::Duration, QString(), std::nullopt},
    };
    // Dimensions sort by width times height (4000 x 3000 gives 12,000,000) and dates by their
    // digits as YYYYMMDDhhmmss. A zero bitrate, a missing detail or a field of the other kind
    // gives no text and no number.
    for (const auto& c : cases) {
        EXPECT_EQ(mediaFieldText(c.detail, c.field, format), c.text) << int(c.field);
        EXPECT_EQ(mediaFieldNumber(c.detail, c.field), c.number) << int(c.field);
    }
}

// A volume of files with and without details, and a folder: sorting by each media column orders by value,
// the rows without one together before the others (after them when descending), folders first throughout.
TEST(MediaColumns, RowsSortByValuesWithUnknownValuesTogether) {
    Catalog catalog;
    CatalogNode* volume = catalog.addVolume("V", NewFolderData(0), std::make_unique<TextStore>());
    volume->addFolder("sub", NewFolderData(0));
    for (const char* name : {"a.flac", "b.flac", "c.txt", "d.jpg", "e.jpg", "f.flac"})
        volume->data().Files.push_back(makeFileData(*volume->store(), name, 1024, 0));
    // Record numbers 0 to 5 follow the order the files were pushed, and the entries below attach
    // by them, so c.txt (record 2) gets none.
    numberFileRecords(*volume);
    // Durations 9 s, 10 s (digits fewer or more: a text sort would differ), unknown; dates across years.
    std::vector<MediaEntry> entries{
        {0, audio("Zeta", 10'000, 128)},
        {1, audio("alpha", 9'000, 1411)},
        {3, photo(640, 480, "2020-01-02T03:04:05", "Nikon", "D70")},
        {4, photo(6000, 4000, "2019-12-31T23:59:59", "Canon", "EOS R")},
        {5, audio("", 0, 96)},
    };
    attachMediaDetails(*volume, entries);
    // Lists the rows sorted by one field in one direction, as names each followed by a space.
    const auto names = [&](MediaField field, int direction) {
        std::vector<ContentsRow> rows = contentsRows(catalog, *volume);
        std::vector<const MediaDetail*> details;
        for (const ContentsRow& row : rows) details.push_back(rowMediaDetail(row, volume));
        sortRowsByMedia(rows, details, field, direction);
        std::string out;
        for (const ContentsRow& row : rows) out += std::string(row.name()) + ' ';
        return out;
    };
    // For duration, f.flac's zero counts as unknown, so it joins c, d and e before b (9 s) and a
    // (10 s); descending puts the unknowns after. Album puts "alpha" before "Zeta", so text values
    // compare without regard to letter case. Unknown rows keep their name order in both
    // directions.
    const struct {
        MediaField field;
        int direction;
        std::string order;
    } cases[] = {
        {MediaField::Duration, 1, "sub c.txt d.jpg e.jpg f.flac b.flac a.flac "},
        {MediaField::Duration, -1, "sub a.flac b.flac c.txt d.jpg e.jpg f.flac "},
        {MediaField::Bitrate, 1, "sub c.txt d.jpg e.jpg f.flac a.flac b.flac "},
        {MediaField::Dimensions, -1, "sub e.jpg d.jpg a.flac b.flac c.txt f.flac "},
        {MediaField::Taken, 1, "sub a.flac b.flac c.txt f.flac e.jpg d.jpg "},
        {MediaField::Album, 1, "sub c.txt d.jpg e.jpg f.flac b.flac a.flac "},
        {MediaField::Camera, 1, "sub a.flac b.flac c.txt f.flac e.jpg d.jpg "},
    };
    for (const auto& c : cases) EXPECT_EQ(names(c.field, c.direction), c.order) << int(c.field);
}

}  // namespace

// Under Windows-1252 the UTF-8 é becomes the single byte 0xE9, and artist and title are joined
// with " - ".
TEST(MediaColumns, TagTextsJoinTheRecordsInTheActiveCodePage) {
    const ScopedCodePage western(std::make_shared<Windows1252CodePage>());
    Catalog catalog;
    CatalogNode* volume = catalog.addVolume("V", NewFolderData(0), std::make_unique<TextStore>());
    volume->data().Files.push_back(makeFileData(*volume->store(), "a.flac", 1024, 0));
    numberFileRecords(*volume);
    MediaDetail tagged = audio("", 0, 0);
    tagged.artist = "Beyonc\xC3\xA9";  // UTF-8
    tagged.title = "Caf\xC3\xA9";
    attachMediaDetails(*volume, {{0, tagged}});
    EXPECT_EQ(mediaText(volume->data().Files[0]), "Beyonc\xE9 - Caf\xE9");
}
