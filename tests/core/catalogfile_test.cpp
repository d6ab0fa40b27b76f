/*
 * Checks the on-disk catalog format end to end: volume names escaped into file names,
 * writeVolumeFile laying out exact bytes and leaving no partial file, readCatalogBytes rebuilding
 * the tree record by record, and ReloadCatalogFolder turning a folder of .qvl files into sorted
 * volumes. The Bytes builder writes the little-endian records by hand, so reader tests control
 * every byte, and load feeds them through a deliberately small read window. treeText flattens a
 * volume so results read through different windows can be compared as strings. The last loader
 * tests use real files, a named pipe, a sparse file and a device link, and measure peak memory.
 */
#include "core/catalog/catalogfile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>

#include "core/catalog/catalogloader.h"
#include "core/catalog/volumename.h"
#include "core/lists/contentsrows.h"
#include "fifowatchdog.h"

using namespace quillon;
using ::testing::ElementsAre;

namespace {

// Builds catalog file bytes by hand, field by field, as the format lays them out.
class Bytes {
public:
    // Appends one raw byte; every other builder ends here, so m_data holds exactly the bytes of
    // the file.
    Bytes& u8(std::uint8_t v) {
        m_data += char(v);
        return *this;
    }
    // Little-endian, low byte first: 0x1234 becomes 0x34 then 0x12; u32 repeats this with the low
    // half first.
    Bytes& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // A text is a 16-bit byte count followed by the bytes, with no terminator; the cast wraps
    // lengths over 65535, so callers keep texts shorter.
    Bytes& text(std::string_view s) {
        u16(std::uint16_t(s.size()));
        m_data += s;
        return *this;
    }
    // Header layout: source path text, label text, then the packed DOS volume date (kDate by
    // default); passing 0 gives a header the reader rejects.
    Bytes& header(std::uint32_t date = kDate) { return text("/media/cd/").text("LABEL").u32(date); }
    Bytes& folder(std::uint8_t depth, std::string_view name, std::uint32_t date = kDate) {
        // Folder record: tag byte 2, depth byte (2 for a folder directly under the volume), name,
        // date.
        return u8(2).u8(depth).text(name).u32(date);
    }
    Bytes& file(std::string_view name, std::uint32_t kb = 1, std::uint32_t date = kDate) {
        // File record: tag byte 4, name, size in KB, date.
        return u8(4).text(name).u32(kb).u32(date);
    }
    Bytes& mp3(std::string_view name, std::string_view artist, std::string_view title,
               std::uint32_t date = kDate) {
        // The reader expects artist and title texts right after a file record only when the name
        // counts as mp3; written after any other name, they would be parsed as stray records.
        return file(name, 1, date).text(artist).text(title);
    }
    const std::string& str() const { return m_data; }

    // 2003-05-17 14:03:08
    static constexpr std::uint32_t kDate =
        (23u << 25) | (5u << 21) | (17u << 16) | (14u << 11) | (3u << 5) | 4u;

private:
    std::string m_data;
};

// Returned through unique_ptr so the Catalog is never moved and volume keeps pointing into it.
struct Loaded {
    Catalog catalog;
    CatalogNode* volume = nullptr;
    std::vector<std::string> errors;
};

// Through a small window by default, so that records keep meeting the window's end.
std::unique_ptr<Loaded> load(const std::string& bytes, std::size_t window = 5) {
    auto loaded = std::make_unique<Loaded>();
    const auto onError = [&errors = loaded->errors](const std::string& m) { errors.push_back(m); };
    // readCatalogBytes returns the new volume, or null when the header is rejected; complaints
    // about single records go to onError while reading goes on.
    loaded->volume = readCatalogBytes(bytes, "Vol", loaded->catalog, onError, window);
    return loaded;
}

// The volume as text: each folder's depth and name, then its files with size and media, in reading order.
std::string treeText(const CatalogNode& node) {
    // Level and name, each file's name, KB and media text, then the children recursively, so any
    // change in order, attachment or content changes the string.
    std::string text = std::to_string(node.level()) + ' ' + node.text() + '\n';
    for (const TFileData& f : node.data().Files) {
        text += "  " + std::string(f.Name()) + ' ' + std::to_string(f.SizeKB);
        if (f.MediaInfo) text += ' ' + mediaText(f);
        text += '\n';
    }
    for (const auto& child : node.children()) text += treeText(*child);
    return text;
}

std::vector<std::string> fileNames(const CatalogNode& node) {
    std::vector<std::string> names;
    for (const TFileData& f : node.data().Files) names.emplace_back(f.Name());
    return names;
}

std::vector<std::string> childNames(const CatalogNode& node) {
    std::vector<std::string> names;
    for (const auto& c : node.children()) names.push_back(c->text());
    return names;
}

void writeFile(const QString& path, const std::string& bytes) {
    // Binary mode writes the bytes unaltered, so tests can plant exact catalog files, broken ones
    // included.
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << bytes;
}

TEST(VolumeNames, ForbiddenCharactersAreEscapedAndComeBack) {
    // Each forbidden character becomes ~ and its decimal ASCII code: / is 47, ? is 63, and
    // decoding strips the .qvl extension.
    EXPECT_EQ(EncodeVolumeName("AC/DC").fileName, "AC~47DC");
    EXPECT_EQ(DecodeVolumeName("AC~47DC.qvl"), "AC/DC");
    EXPECT_EQ(EncodeVolumeName("Mix?").fileName, "Mix~63");
    EXPECT_EQ(DecodeVolumeName("Mix~63.qvl"), "Mix?");
    EXPECT_EQ(EncodeVolumeName("a\\b/c:d*e?f\"g<h>i|j").fileName, "a~92b~47c~58d~42e~63f~34g~60h~62i~124j");
    EXPECT_EQ(DecodeVolumeName("a~92b~47c~58d~42e~63f~34g~60h~62i~124j.qvl"), "a\\b/c:d*e?f\"g<h>i|j");
    // An empty name encodes to empty, and .qvl alone decodes to empty.
    EXPECT_EQ(EncodeVolumeName("").fileName, "");
    EXPECT_EQ(DecodeVolumeName(".qvl"), "");
}

TEST(VolumeNames, TildeFollowedByDigitIsRefused) {
    // A tilde before a digit would read back as an escape, so such a name is refused with a
    // message and catalogFilePath gives no path; a tilde before a letter or at the end passes
    // unchanged.
    const EncodedName refused = EncodeVolumeName("Disc 2~3");
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(refused.message, "fName cannot contain \"~\" character followed by number.");
    EXPECT_FALSE(catalogFilePath("./Catalogs/", "Disk~1").has_value());
    EXPECT_FALSE(EncodeVolumeName("a~b").refused);
    EXPECT_EQ(EncodeVolumeName("a~b").fileName, "a~b");
    EXPECT_EQ(*catalogFilePath("./Catalogs/", "Disk~A"), "./Catalogs/Disk~A.qvl");
    EXPECT_FALSE(EncodeVolumeName("end~").refused);
}

TEST(VolumeNames, OddEscapesDecodeByTheirValueModulo256) {
    // The escape has no end marker: : gives ~58 and the following 1 joins its digits, so decoding
    // reads ~581 as one escape.
    EXPECT_EQ(EncodeVolumeName("Disc:1").fileName, "Disc~581");
    EXPECT_EQ(DecodeVolumeName("Disc~581.qvl"), "DiscE");  // 581 modulo 256 is 69
    EXPECT_EQ(DecodeVolumeName("x~5.qvl"), "x5");
    EXPECT_EQ(DecodeVolumeName("x~.qvl"), "x~");
    // A tilde not followed by a digit is kept, so the first of two tildes stays literal and the
    // second starts the escape for /.
    EXPECT_EQ(DecodeVolumeName("~~47.qvl"), "~/");
    // More digits than 32 bits hold: decoded by the value's remainder, without stopping anything.
    EXPECT_EQ(DecodeVolumeName("a~99999999999999999999999999b.qvl").size(), 3u);
    // A name of just qvl, with no dot, also decodes to empty.
    EXPECT_EQ(DecodeVolumeName("qvl"), "");
}

TEST(CatalogWriter, WritesTheExactLayout) {
    QTemporaryDir dir;
    Catalog catalog;
    // Every date comes from kDate so that the expected bytes can use the builder's default date.
    CatalogNode* volume = catalog.addVolume("Vol", NewFolderData(dosToDateTime(Bytes::kDate)), nullptr);
    TextStore& store = *volume->store();
    volume->data().Files.push_back(makeFileData(store, "a.txt", 1025, dosToDateTime(Bytes::kDate)));
    CatalogNode* sub = volume->addFolder("Sub", NewFolderData(dosToDateTime(Bytes::kDate)));
    sub->data().Files.push_back(
        makeFileData(store, "Song.MP3", 0, dosToDateTime(Bytes::kDate), "Artist", " - Title"));
    sub->addFolder("Deep", NewFolderData(dosToDateTime(Bytes::kDate)));
    volume->addFolder("Empty", NewFolderData(dosToDateTime(Bytes::kDate)));

    const std::string path = dir.filePath(QStringLiteral("Vol.qvl")).toStdString();
    // The path is passed without a trailing slash while the expected header has one, so the writer
    // adds it.
    ASSERT_TRUE(writeVolumeFile(path, *volume, "LABEL", "/media/cd"));

    // Expected order: the volume's own files, then each folder depth-first as a depth-2 record
    // followed by its files and then its subfolders at depth 3; 1025 bytes are written as 2 KB,
    // and the mp3's texts follow its file record directly.
    const std::string expected = Bytes()
                                     .header()
                                     .file("a.txt", 2)
                                     .folder(2, "Sub")
                                     .file("Song.MP3", 0)
                                     .text("Artist")
                                     .text(" - Title")
                                     .folder(3, "Deep")
                                     .folder(2, "Empty")
                                     .str();
    QFile written(QString::fromStdString(path));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), expected);
    // Only the catalog file remains in the folder, with no work file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Vol.qvl")});
}

TEST(CatalogWriter, RoundTripKeepsNamesSizesDatesMediaAndOrder) {
    QTemporaryDir dir;
    Catalog catalog;
    // Six seconds is even, because the packed date stores seconds in two-second steps; an odd
    // count would not come back equal.
    const DateTime date = encodeDateTime({2010, 1, 2, 3, 4, 6});
    CatalogNode* volume = catalog.addVolume("Vol", NewFolderData(date), nullptr);
    TextStore& store = *volume->store();
    const std::string longText(600, 'x');
    // Five trillion bytes exceed the 32-bit KB range and must come back as its largest value.
    volume->data().Files.push_back(makeFileData(store, "z.bin", 5'000'000'000'000LL, date));
    // Empty artist and title still make a media record, which must survive the round trip as
    // non-null.
    volume->data().Files.push_back(makeFileData(store, "b.mp3", 10, date, "", ""));
    // A 600-byte artist and a UTF-8 title check that long texts and non-ASCII bytes are kept byte
    // for byte.
    volume->data().Files.push_back(makeFileData(store, "c.mp3", 10, date, longText, " - \xC3\xA9t\xC3\xA9"));
    volume->data().Files.push_back(makeFileData(store, "notes.mp3.txt", 1, date));
    CatalogNode* a = volume->addFolder("A", NewFolderData(date));
    a->addFolder("A1", NewFolderData(date))->data().Files.push_back(makeFileData(store, "in-a1", 1, date));
    // in-a is added after A1 exists, yet it reads back in A's own list, because files are written
    // with their folder before its subfolders.
    a->data().Files.push_back(makeFileData(store, "in-a", 1, date));

    const std::string path = dir.filePath(QStringLiteral("Vol.qvl")).toStdString();
    // An empty label is accepted.
    ASSERT_TRUE(writeVolumeFile(path, *volume, "", "/src/"));

    Catalog reread;
    const ReadOutcome outcome = readCatalogFile(path, "Vol", reread);
    ASSERT_TRUE(outcome.status);
    ASSERT_NE(outcome.volume, nullptr);
    const CatalogNode& v = *outcome.volume;
    EXPECT_DOUBLE_EQ(v.data().Date, date);
    EXPECT_THAT(fileNames(v), ElementsAre("z.bin", "b.mp3", "c.mp3", "notes.mp3.txt"));
    EXPECT_EQ(v.data().Files[0].SizeKB, std::numeric_limits<std::int32_t>::max());
    EXPECT_DOUBLE_EQ(v.data().Files[0].Date, date);
    ASSERT_NE(v.data().Files[1].MediaInfo, nullptr);
    EXPECT_EQ(v.data().Files[1].MediaInfo->Artist, "");
    ASSERT_NE(v.data().Files[2].MediaInfo, nullptr);
    EXPECT_EQ(v.data().Files[2].MediaInfo->Artist, longText);  // texts over 512 bytes stay whole
    EXPECT_EQ(v.data().Files[2].MediaInfo->Title, " - \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(v.data().Files[3].MediaInfo, nullptr);
    EXPECT_THAT(childNames(v), ElementsAre("A"));
    EXPECT_THAT(fileNames(*v.child(0)), ElementsAre("in-a"));
    EXPECT_THAT(fileNames(*v.child(0)->child(0)), ElementsAre("in-a1"));
    // /src/ already ends in a slash, so the stored path comes back unchanged rather than doubled.
    EXPECT_EQ(ReadHeaderStrings(path), "/src/");
}

TEST(CatalogWriter, FailuresAreReportedAndLeaveNothingBehind) {
    QTemporaryDir dir;
    Catalog catalog;
    CatalogNode* volume = catalog.addVolume("Vol", NewFolderData(0), nullptr);

    // The catalog folder's parent is missing: only one level is made.
    const std::string deep = dir.filePath(QStringLiteral("no/such/Vol.qvl")).toStdString();
    const Status s = writeVolumeFile(deep, *volume, "", "/");
    EXPECT_FALSE(s);
    // The message names the full target path.
    EXPECT_EQ(s.message, "Cannot create file " + deep);

    // A missing catalog folder itself is made.
    const std::string oneLevel = dir.filePath(QStringLiteral("Catalogs/Vol.qvl")).toStdString();
    EXPECT_TRUE(writeVolumeFile(oneLevel, *volume, "", "/"));

    // A regular file in the way of the folder.
    writeFile(dir.filePath(QStringLiteral("plain")), "x");
    const std::string blocked = dir.filePath(QStringLiteral("plain/Vol.qvl")).toStdString();
    EXPECT_FALSE(writeVolumeFile(blocked, *volume, "", "/"));

    // A failed write keeps the old file as it was.
    const QString target = dir.filePath(QStringLiteral("Catalogs/Vol.qvl"));
    QFile before(target);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    // After CreateCatalogFile over an existing target and discard, the old bytes and a single
    // directory entry, hidden ones included, show that nothing was replaced and no work file was
    // left.
    CatalogWriter writer;
    ASSERT_TRUE(writer.CreateCatalogFile(target.toStdString()));
    writer.WriteVolumeHeader("other", "/x/", 0);
    writer.discard();
    QFile after(target);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Catalogs"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(CatalogReader, FoldersAttachByDepthAndFilesToTheLastFolder) {
    // Depth 2 hangs under the volume, each depth one greater nests in the folder just before it,
    // and depth 2 after depth 4 climbs back to the volume; files attach to the folder read last.
    const auto loaded = load(Bytes()
                                 .header()
                                 .file("root.txt")
                                 .folder(2, "A")
                                 .folder(3, "B")
                                 .folder(4, "C")
                                 .folder(2, "D")
                                 .file("in-d")
                                 .str());
    ASSERT_NE(loaded->volume, nullptr);
    const CatalogNode& v = *loaded->volume;
    EXPECT_THAT(fileNames(v), ElementsAre("root.txt"));
    EXPECT_THAT(childNames(v), ElementsAre("A", "D"));
    EXPECT_THAT(childNames(*v.child(0)), ElementsAre("B"));
    EXPECT_THAT(childNames(*v.child(0)->child(0)), ElementsAre("C"));
    EXPECT_THAT(fileNames(*v.child(1)), ElementsAre("in-d"));
    // The depth stored in the file equals level() of the node.
    EXPECT_EQ(v.child(0)->child(0)->child(0)->level(), 4);
    EXPECT_TRUE(loaded->errors.empty());
}

TEST(CatalogReader, HeaderOnlyGivesAnEmptyVolume) {
    const auto loaded = load(Bytes().header().str());
    ASSERT_NE(loaded->volume, nullptr);
    EXPECT_EQ(loaded->volume->childCount(), 0u);
    EXPECT_TRUE(loaded->volume->data().Files.empty());
    // The header date decodes to the kDate fields, shown in ISO form.
    EXPECT_EQ(isoText(loaded->volume->data().Date), "2003-05-17T14:03:08");
}

TEST(CatalogReader, BadHeadersGiveNoVolume) {
    // Each case fails inside the header: a zero date, no bytes, a label length of 10 with nothing
    // after it, and a date with only two of its four bytes.
    EXPECT_EQ(load(Bytes().header(0).file("x").str())->volume, nullptr);
    EXPECT_EQ(load("")->volume, nullptr);
    EXPECT_EQ(load(Bytes().text("/x/").u16(10).str())->volume, nullptr);           // label past the end
    EXPECT_EQ(load(Bytes().text("/x/").text("L").u16(3).str())->volume, nullptr);  // date cut short
}

TEST(CatalogReader, InvalidDatesFollowTheRecordRules) {
    // A folder dated 0 is still created, renamed Error, dated now and reported once; a file dated
    // 0 is dropped, and an mp3 dated 0 is dropped with both its texts, so after is the next record
    // read.
    const auto loaded = load(Bytes()
                                 .header()
                                 .folder(2, "Broken", 0)
                                 .file("kept")
                                 .file("bad-date", 1, 0)
                                 // Media texts holding the tag bytes must not be read as records.
                                 .mp3("bad.mp3", std::string("\x04\x02\x04", 3), "\x02", 0)
                                 .file("after")
                                 .str());
    ASSERT_NE(loaded->volume, nullptr);
    const CatalogNode& v = *loaded->volume;
    ASSERT_EQ(v.childCount(), 1u);
    EXPECT_EQ(v.child(0)->text(), "Error");
    EXPECT_THAT(loaded->errors, ElementsAre("Error in folder: Broken"));
    // Compared with a fixed past date, since the exact current time cannot be pinned.
    EXPECT_GT(v.child(0)->data().Date, encodeDateTime({2020, 1, 1}));  // now
    EXPECT_THAT(fileNames(*v.child(0)), ElementsAre("kept", "after"));
}

TEST(CatalogReader, UnknownTagsArePassedOver) {
    // Bytes 7, 0 and 9 are neither tag 2 nor tag 4; the reader steps past each one, so the file
    // between them is read and the trailing 9 ends the input quietly.
    const auto loaded = load(Bytes().header().u8(7).u8(0).file("a").u8(9).str());
    ASSERT_NE(loaded->volume, nullptr);
    EXPECT_THAT(fileNames(*loaded->volume), ElementsAre("a"));
}

TEST(CatalogReader, RecordsCutShortAreDroppedWithoutReadingPastTheEnd) {
    const std::string whole =
        Bytes().header().folder(2, "Folder").mp3("song.mp3", "Artist", " - Title").str();
    const std::size_t headerSize = Bytes().header().str().size();
    // Every prefix from the bare header to one byte short is loaded; each cut lands inside the
    // folder or the mp3 record, so no file may appear.
    for (std::size_t cut = headerSize; cut < whole.size(); ++cut) {
        const auto loaded = load(whole.substr(0, cut));
        ASSERT_NE(loaded->volume, nullptr) << cut;
        const std::size_t files =
            loaded->volume->childCount() ? loaded->volume->child(0)->data().Files.size() : 0;
        EXPECT_EQ(files, 0u) << cut;
    }
    const auto full = load(whole);
    ASSERT_EQ(full->volume->childCount(), 1u);
    EXPECT_THAT(fileNames(*full->volume->child(0)), ElementsAre("song.mp3"));
    // A length that runs past the end.
    const auto pastEnd = load(Bytes().header().u8(4).u16(60000).str());
    ASSERT_NE(pastEnd->volume, nullptr);
    EXPECT_TRUE(pastEnd->volume->data().Files.empty());
}

TEST(CatalogReader, DepthsBelowTwoNeverClimbAboveTheVolume) {
    const auto loaded =
        load(Bytes().header().folder(2, "A").folder(3, "B").folder(0, "Z").folder(1, "Y").str());
    ASSERT_NE(loaded->volume, nullptr);
    EXPECT_THAT(childNames(*loaded->volume), ElementsAre("A", "Z", "Y"));
    EXPECT_EQ(loaded->volume->child(1)->level(), 2);
}

TEST(CatalogReader, ExtensionDecidesWhetherMediaTextsFollow) {
    const auto loaded = load(Bytes()
                                 .header()
                                 .mp3("LIVE.MP3", "Band", " - Song")
                                 .file("notes.mp3.txt")
                                 .file("mp3")
                                 .mp3(".mp3", "", "")
                                 .str());
    ASSERT_NE(loaded->volume, nullptr);
    const auto& files = loaded->volume->data().Files;
    ASSERT_EQ(files.size(), 4u);
    ASSERT_NE(files[0].MediaInfo, nullptr);
    EXPECT_EQ(mediaText(files[0]), "Band - Song");
    EXPECT_EQ(files[1].MediaInfo, nullptr);
    EXPECT_EQ(files[2].MediaInfo, nullptr);
    ASSERT_NE(files[3].MediaInfo, nullptr);
    EXPECT_EQ(mediaText(files[3]), "");
}

TEST(CatalogReader, RandomBytesNeverCrash) {
    std::uint32_t seed = 12345;
    // A fixed-seed linear congruential generator makes the 3000 rounds the same on every run; next
    // returns the top 8 bits of the state.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 24;
    };
    const std::string base =
        Bytes().header().folder(2, "A").mp3("x.mp3", "a", "t").folder(3, "B").file("f").folder(2, "C").str();
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = base;
        const int flips = 1 + int(next() % 6);
        // Overwrites 1 to 6 bytes at spread positions; in about a quarter of the rounds the input
        // is also truncated.
        for (int i = 0; i < flips; ++i) bytes[next() * 7919 % bytes.size()] = char(next());
        if (next() % 4 == 0) bytes.resize(next() * 31 % (bytes.size() + 1));
        const auto loaded = load(bytes);
        if (loaded->volume) {
            // No file name may be longer than the whole input, which would show a length read past
            // the data.
            for (const TFileData& f : loaded->volume->data().Files) EXPECT_LE(f.Name().size(), bytes.size());
        }
    }
}

TEST(CatalogReader, TheWindowItReadsThroughChangesNothing) {
    // 65000-byte texts dwarf the small windows, and the title's extra 3 bytes still fit the 16-bit
    // length.
    const std::string longText(65000, 'L');
    const std::string bytes = Bytes()
                                  .header()
                                  .file("a.txt", 3)
                                  .folder(2, "A")
                                  .mp3("x.mp3", longText, " - " + longText)
                                  .u8(9)
                                  .folder(3, "B")
                                  .file("f")
                                  .folder(2, "C")
                                  .mp3("y.MP3", "Band", " - Song")
                                  .str();
    // The reference tree is read through kCatalogReadWindow; windows of 1, 2, 7, 64, 65536, one
    // byte short of the input and the whole input must all give the same text.
    const auto whole = load(bytes, kCatalogReadWindow);
    ASSERT_NE(whole->volume, nullptr);
    const std::string expected = treeText(*whole->volume);
    for (const std::size_t window : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64},
                                     std::size_t{65536}, bytes.size() - 1, bytes.size()}) {
        const auto loaded = load(bytes, window);
        ASSERT_NE(loaded->volume, nullptr) << window;
        EXPECT_EQ(treeText(*loaded->volume), expected) << window;
    }
}

TEST(CatalogLoader, LoadsSortsAndSkipsFilesThatCannotBeOpened) {
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    writeFile(folder + QStringLiteral("Gamma.qvl"),
              Bytes().header().folder(2, "b").folder(2, "C").folder(2, "a").str());
    writeFile(folder + QStringLiteral("beta.qvl"), Bytes().header().str());
    // The upper-case extension still counts, and the escaped name comes back as AC/DC.
    writeFile(folder + QStringLiteral("AC~47DC.QVL"), Bytes().header().str());
    // A rejected header adds no volume and, as errors shows below, no message.
    writeFile(folder + QStringLiteral("bad.qvl"), Bytes().header(0).str());
    writeFile(folder + QStringLiteral("other.txt"), "x");
    // A directory named like a catalog is counted but cannot be opened, which gives the only
    // message.
    QDir(dir.path()).mkdir(QStringLiteral("folder.qvl"));  // cannot be read as a file

    Catalog catalog;
    std::vector<std::string> errors;
    int started = 0, advanced = 0;
    LoadObserver observer;
    observer.started = [&](int n) { started = n; };
    observer.advanced = [&] { ++advanced; };
    observer.error = [&](const std::string& m) { errors.push_back(m); };
    const LoadResult result = ReloadCatalogFolder(folder.toStdString(), catalog, observer);

    // Five .qvl entries, the directory included, while other.txt is not counted; started gets that
    // count once, and advanced fires once per entry.
    EXPECT_EQ(result.catalogFiles, 5);
    EXPECT_EQ(started, 5);
    EXPECT_EQ(advanced, 5);
    EXPECT_THAT(errors,
                ElementsAre("Cannot open file " + (folder + QStringLiteral("folder.qvl")).toStdString()));
    // Volumes are sorted case-insensitively by decoded name, and Gamma's folders a, b, C the same
    // way.
    EXPECT_THAT(childNames(catalog.root()), ElementsAre("AC/DC", "beta", "Gamma"));
    EXPECT_THAT(childNames(*catalog.root().child(2)), ElementsAre("a", "b", "C"));
    // Each volume's row equals its index after the sort.
    for (std::size_t i = 0; i < catalog.volumeCount(); ++i) EXPECT_EQ(catalog.root().child(i)->row(), int(i));

    // A reload replaces everything; an empty or missing folder leaves only the root.
    EXPECT_EQ(ReloadCatalogFolder((folder + QStringLiteral("missing/")).toStdString(), catalog).catalogFiles,
              0);
    EXPECT_EQ(catalog.volumeCount(), 0u);
}

}  // namespace

namespace {

TEST(CatalogLoader, EntriesThatAreNotPlainCatalogFilesAreReportedAndSkippedWithoutWaiting) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + '/';
    writeFile(QString::fromStdString(folder + "Good.qvl"), Bytes().header().file("kept").str());
    // A named pipe would wait for a writer; a file of 200 GB that takes no room would be read as zeros.
    ASSERT_EQ(::mkfifo((folder + "pipe.qvl").c_str(), 0644), 0);
    writeFile(QString::fromStdString(folder + "sparse.qvl"), Bytes().header().file("lost").str());
    // truncate extends the file to 200 GiB as a hole, so its header stays readable and only the
    // size is out of bounds.
    ASSERT_EQ(::truncate((folder + "sparse.qvl").c_str(), 200LL << 30), 0);
    // A link to /dev/zero leads to a character device whose reads never end.
    ASSERT_EQ(::symlink("/dev/zero", (folder + "device.qvl").c_str()), 0);

    // fired() after stop tells whether the loader waited on the pipe.
    FifoWatchdog watchdog(folder + "pipe.qvl");
    Catalog catalog;
    std::vector<std::string> errors;
    LoadObserver observer;
    observer.error = [&](const std::string& m) { errors.push_back(m); };
    const LoadResult result = ReloadCatalogFolder(folder, catalog, observer);
    // ReadHeaderStrings on the pipe returns ErrorError instead of blocking, while the watchdog is
    // still running.
    EXPECT_EQ(ReadHeaderStrings(folder + "pipe.qvl"), "ErrorError");
    watchdog.stop();

    EXPECT_FALSE(watchdog.fired()) << "the loader waited for a writer of the pipe";
    // Four .qvl entries are counted and three fail, each with its own message in any order; only
    // Good becomes a volume.
    EXPECT_EQ(result.catalogFiles, 4);
    EXPECT_EQ(result.failedFiles, 3);
    EXPECT_THAT(errors, ::testing::UnorderedElementsAre("Cannot open file " + folder + "pipe.qvl",
                                                        "Cannot open file " + folder + "sparse.qvl",
                                                        "Cannot open file " + folder + "device.qvl"));
    ASSERT_EQ(catalog.volumeCount(), 1u);
    EXPECT_THAT(fileNames(*catalog.root().child(0)), ElementsAre("kept"));
}

long peakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the peak resident size, in KiB on Linux; being a peak, a later reading never
    // drops below an earlier one.
    return usage.ru_maxrss;
}

TEST(CatalogLoader, AFileOfFewRecordsAndMuchElseCostsOnlyItsRecords) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("Big.qvl")).toStdString();
    // 96 MB of tags that are passed over between two records, written out (no hole) a part at a time.
    {
        std::ofstream out(path, std::ios::binary);
        out << Bytes().header().file("first").str();
        // One MiB of byte 9, an unknown tag, is written 96 times so the test itself never holds
        // the 96 MiB.
        const std::string part(std::size_t{1} << 20, '\x09');
        for (int i = 0; i < 96; ++i) out << part;
        out << Bytes().file("last").str();
    }
    // The peak before reading is the baseline; reading may raise it by less than 32 MiB, a third
    // of the file.
    const long before = peakRssKiB();
    Catalog catalog;
    const ReadOutcome outcome = readCatalogFile(path, "Big", catalog);
    ASSERT_TRUE(outcome.status) << outcome.status.message;
    ASSERT_NE(outcome.volume, nullptr);
    EXPECT_THAT(fileNames(*outcome.volume), ElementsAre("first", "last"));
    EXPECT_LT(peakRssKiB() - before, 32 * 1024) << "the file was held whole";
}

}  // namespace
