/*
 * Tests reading media details from files and from in-memory bytes, telling media families apart by
 * extension, encoding and decoding the media section, and carrying details through cataloging,
 * reloading and search. Most reading tests write generated samples into the fixture's temporary
 * folder. They read each sample back both by path and from its bytes, and expectSample compares
 * the result with the sample's own fields. Truncated, padded, misnamed and non-regular inputs must
 * give nothing, or no more than the whole file gives, without throwing or blocking. The last test
 * catalogs a small tree, reloads it from the catalog folder, and checks both catalogs with the
 * same loop.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/catalog/catalogfile.h"
#include "core/catalog/catalogloader.h"
#include "core/cataloging/volumecataloger.h"
#include "core/lists/contentsrows.h"
#include "core/media/mediareader.h"
#include "core/search/searchengine.h"
#include "core/volumedata/mediadetails.h"
#include "core/volumedata/mediasection.h"
#include "media/mediasamples.h"

using namespace quillon;
using quillon::test::MediaSample;
using quillon::test::mediaSamples;

namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes so binary samples survive unchanged; a file that cannot be opened
// gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Turns an EXIF timestamp into ISO form by fixed positions, e.g. "2019:07:14 09:30:05" becomes
// "2019-07-14T09:30:05"; the input must have at least 11 characters.
std::string isoTaken(const std::string& exif) {
    std::string iso = exif;
    iso[4] = iso[7] = '-';
    iso[10] = 'T';
    return iso;
}

// Samples with an empty make are audio and are checked against their tags; all others are photos,
// checked against size, date and camera. Duration may differ from the sample's seconds by up to
// 100 ms, and every audio sample is expected to be stereo.
void expectSample(const MediaSample& sample, const std::optional<MediaDetail>& detail) {
    SCOPED_TRACE(sample.name);
    ASSERT_TRUE(detail);
    if (sample.make.empty()) {
        EXPECT_EQ(detail->kind, MediaDetail::Kind::Audio);
        EXPECT_EQ(detail->artist, sample.artist);
        EXPECT_EQ(detail->title, sample.title);
        EXPECT_EQ(detail->album, sample.album);
        EXPECT_EQ(detail->track, sample.track);
        EXPECT_EQ(detail->year, sample.year);
        EXPECT_NEAR(double(detail->durationMs), 1000.0 * sample.seconds, 100.0);
        EXPECT_EQ(detail->channels, 2u);
        EXPECT_GT(detail->sampleRate, 0u);
        EXPECT_TRUE(detail->tagged());
    } else {
        EXPECT_EQ(detail->kind, MediaDetail::Kind::Photo);
        EXPECT_EQ(detail->width, sample.width);
        EXPECT_EQ(detail->height, sample.height);
        EXPECT_EQ(detail->taken, isoTaken(sample.taken));
        EXPECT_EQ(detail->camera(), sample.model);  // the model starts with the make
        EXPECT_FALSE(detail->tagged());
    }
}

// Each test gets a fresh temporary folder, which QTemporaryDir removes when the fixture is
// destroyed.
class MediaReading : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    // Declared after m_dir so the folder already exists when its path is taken, because members
    // initialise in declaration order.
    std::string m_root = m_dir.path().toStdString();

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function; after a
    // failed write the path is still returned and the later read fails.
    std::string write(const MediaSample& sample) {
        const std::string path = m_root + "/" + sample.name;
        EXPECT_TRUE(test::writeMediaSample(sample, path)) << sample.name;
        return path;
    }
};

TEST_F(MediaReading, EachFormatGivesWhatItWasTaggedWith) {
    // For every format, both reading routes must give the details the sample was written with.
    for (const MediaSample& sample : mediaSamples()) {
        const std::string path = write(sample);
        expectSample(sample, readMediaDetail(path));
        expectSample(sample, readMediaDetailFromBytes(readAll(path), sample.name));
    }
}

TEST_F(MediaReading, FamiliesGoByTheExtensionInAnyLetterCase) {
    const struct {
        const char* name;
        MediaFamily family;
    } cases[] = {
        {"a.FLAC", MediaFamily::Audio}, {"a.opus", MediaFamily::Audio}, {"a.M4a", MediaFamily::Audio},
        {"a.wv", MediaFamily::Audio},   {"a.jpeg", MediaFamily::Photo}, {"a.NEF", MediaFamily::Photo},
        {"a.txt", MediaFamily::None},   {"flac", MediaFamily::None},    {"dir.ogg/x", MediaFamily::None},
        {"a.MKV", MediaFamily::Video},  {"a.mp4", MediaFamily::Video},  {"a.m4v", MediaFamily::Video},
        {"a.", MediaFamily::None},      {"a.flacc", MediaFamily::None},
    };
    // Only the extension of the last path component counts: "dir.ogg/x" has none, "flac" has no
    // dot, "a." has an empty one, and "flacc" is not a known extension.
    for (const auto& c : cases) EXPECT_EQ(mediaFamilyOf(c.name), c.family) << c.name;
}

TEST_F(MediaReading, VideosGiveTheirLengthSizeAndCodec) {
    const MediaSample video = test::videoSample();
    const std::string path = write(video);
    for (const std::optional<MediaDetail>& detail :
         {readMediaDetail(path), readMediaDetailFromBytes(readAll(path), video.name)}) {
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->kind, MediaDetail::Kind::Video);
        // Video durations must match exactly, unlike the 100 ms slack allowed for audio.
        EXPECT_EQ(detail->durationMs, 1000u * video.seconds);
        EXPECT_EQ(detail->width, video.width);
        EXPECT_EQ(detail->height, video.height);
        EXPECT_EQ(detail->codec, "h264");
        EXPECT_FALSE(detail->tagged());
    }
    // Cut short or not a video at all: nothing, or what the headers gave, and no hang.
    const std::string whole = readAll(path);
    // Tries prefixes of 0, 8 and 100 bytes and half the file; any detail that comes back must not
    // claim a longer duration than the whole video.
    for (const std::size_t keep : {std::size_t{0}, std::size_t{8}, std::size_t{100}, whole.size() / 2}) {
        const std::optional<MediaDetail> detail = readMediaDetailFromBytes(whole.substr(0, keep), "cut.mp4");
        if (detail) {
            EXPECT_LE(detail->durationMs, 1000u * video.seconds);
        }
    }
    // Bytes with no video structure under a video name give no details at all.
    EXPECT_FALSE(readMediaDetailFromBytes(std::string(5000, 'x'), "text.mkv"));
}

// Damaged files: cut short anywhere, or bytes of something else under the name. Nothing escapes, and what
// is read of a cut file never says more than the whole one.
TEST_F(MediaReading, BrokenFilesGiveWhatCanBeReadAndNoException) {
    for (const MediaSample& sample : mediaSamples()) {
        const std::string whole = readAll(write(sample));
        for (const std::size_t keep :
             {std::size_t{0}, std::size_t{4}, std::size_t{40}, whole.size() / 2, whole.size() - 1}) {
            SCOPED_TRACE(sample.name + " cut to " + std::to_string(keep));
            std::optional<MediaDetail> detail;
            // The assignment sits inside EXPECT_NO_THROW so an exception is reported as a failure
            // instead of ending the test.
            EXPECT_NO_THROW(detail = readMediaDetailFromBytes(whole.substr(0, keep), sample.name));
            if (detail) {
                // Allows the same 100 ms slack as expectSample, since the whole file's duration is
                // itself only near the sample's seconds.
                EXPECT_LE(detail->durationMs, 1000u * sample.seconds + 100);
            }
        }
        // Bytes that are all 0xFF under each sample's name; only the absence of an exception is
        // checked.
        std::string garbage(4096, '\xFF');
        EXPECT_NO_THROW((void)readMediaDetailFromBytes(garbage, sample.name));
    }
}

// A large JPEG file is read from its first bytes when they hold its markers, else through the whole file.
TEST_F(MediaReading, LargePhotosGiveTheSameDetails) {
    // Relies on the last sample being the JPEG whose scan and frame markers are searched for
    // below.
    const MediaSample photo = mediaSamples().back();
    const std::string small = readAll(write(photo));
    const std::size_t sos = small.find("\xFF\xDA");
    const std::size_t sof = small.find("\xFF\xC0");
    ASSERT_NE(sos, std::string::npos);
    ASSERT_NE(sof, std::string::npos);
    std::string comments;  // five comment segments of 65,000 bytes: the frame header lies beyond 256 KB
    for (int i = 0; i < 5; ++i) comments += std::string("\xFF\xFE\xFD\xE8", 4) + std::string(64998, 'c');
    // The first case pads zero bytes after the start-of-scan marker, so the markers stay within
    // the opening bytes. The second puts the comment segments ahead of the frame marker, so the
    // whole file has to be read.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"long image data", small.substr(0, sos + 14) + std::string(300'000, '\0') + small.substr(sos + 14)},
        {"long segments before the frame", small.substr(0, sof) + comments + small.substr(sof)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_root + "/large.jpg";
        // Each case overwrites the same file; the temporary ofstream flushes and closes at the end
        // of the statement, before the size check.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        // Ensures the file is larger than a read of its first bytes could cover.
        ASSERT_GT(fs::file_size(path), 300'000u);
        expectSample(photo, readMediaDetail(path));
    }
}

// Bytes that exiv2 would take for a video under a photo's name are not given to its video readers.
TEST_F(MediaReading, VideosUnderAPhotosNameAreNotRead) {
    // The explicit lengths are needed because a C-string constructor would stop at the first zero
    // byte. The bytes form a 20-byte ftyp box with brand "qt  " followed by a 16-byte mdat box.
    std::string movie(
        "\0\0\0\x14"
        "ftypqt  \0\0\0\0qt  ",
        20);
    movie += std::string(
                 "\0\0\0\x10"
                 "mdat",
                 8) +
             std::string(8, '\0');
    // Raw, JPEG and HEIC names must all refuse these bytes, both from memory and from disk.
    for (const char* name : {"a.cr2", "a.jpg", "a.heic"}) {
        EXPECT_FALSE(readMediaDetailFromBytes(movie, name)) << name;
        const std::string path = m_root + "/" + name;
        std::ofstream(path, std::ios::binary) << movie;
        EXPECT_FALSE(readMediaDetail(path)) << name;
    }
}

TEST_F(MediaReading, OnlyRegularFilesAreOpened) {
    const std::string fifo = m_root + "/waiting.flac";
    // The fifo's audio extension would make it a candidate for reading by name alone.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A read would wait for a writer that never comes.
    EXPECT_FALSE(readMediaDetail(fifo));
    // A folder with an audio extension and a path that does not exist must also give nothing.
    fs::create_directory(m_root + "/folder.ogg");
    EXPECT_FALSE(readMediaDetail(m_root + "/folder.ogg"));
    EXPECT_FALSE(readMediaDetail(m_root + "/missing.mp3"));
}

TEST(MediaSection, RoundTripAndDamage) {
    MediaDetail song;
    song.kind = MediaDetail::Kind::Audio;
    // Non-ASCII text checks that UTF-8 strings round-trip byte for byte.
    song.artist = "Ärzte";
    song.title = "Zu spät";
    song.durationMs = 181'000;
    song.bitrate = 320;
    MediaDetail photo;
    photo.kind = MediaDetail::Kind::Photo;
    photo.width = 6000;
    photo.height = 4000;
    photo.taken = "2019-07-14T09:30:05";
    photo.make = "NIKON";
    photo.model = "D750";
    // A record number of 1,000,000,000,000 exceeds 32 bits, so the encoding must keep wider
    // numbers.
    const std::vector<MediaEntry> entries{{0, song}, {7, photo}, {1'000'000'000'000, song}};
    const std::string bytes = MediaSection::encode(entries);
    EXPECT_EQ(MediaSection::decode(bytes), entries);
    // An empty list encodes to bytes that decode to an empty list, not to a failure.
    EXPECT_EQ(MediaSection::decode(MediaSection::encode({})), std::vector<MediaEntry>{});

    // A later version's fields at an entry's end are skipped.
    std::string longer = MediaSection::encode({{5, photo}});
    // Adds 3 to byte 16 of a one-entry encoding and appends three bytes; decoding must still give
    // the same single entry.
    longer[16] = char(longer[16] + 3);
    longer += "new";
    EXPECT_EQ(MediaSection::decode(longer), (std::vector<MediaEntry>{{5, photo}}));

    // Two entries with the same record number must be rejected.
    const std::string unordered = MediaSection::encode({{7, song}, {7, photo}});
    std::string huge = bytes;
    huge[7] = '\x7F';
    // A one-byte truncation, a four-byte prefix, the repeated number and a copy with byte 7
    // overwritten must each make decode fail.
    for (const std::string& damaged :
         {bytes.substr(0, bytes.size() - 1), bytes.substr(0, 4), unordered, huge}) {
        EXPECT_FALSE(MediaSection::decode(damaged));
    }
}

TEST_F(MediaReading, CatalogingKeepsTheDetailsBesideAnUnchangedCatalogFile) {
    const std::string src = m_root + "/src";
    fs::create_directories(src + "/Music/Deep");
    std::ofstream(src + "/readme.txt") << "hello";
    const std::vector<MediaSample> samples = mediaSamples();
    for (const MediaSample& sample : samples) {
        ASSERT_TRUE(test::writeMediaSample(sample, src + "/Music/Deep/" + sample.name));
    }
    // Adds a copy of the first sample without tags, and an Ogg file holding only a few bytes.
    ASSERT_TRUE(test::writeBareMedia(samples[0], src + "/Music/untagged.flac"));
    std::ofstream(src + "/Music/broken.ogg") << "OggS and nothing more";

    const std::string catalogs = m_root + "/Catalogs/";
    fs::create_directories(catalogs);
    // Answers yes to every question the cataloger asks.
    class Yes final : public ScanObserver {
    public:
        bool ask(Question, std::string_view) override { return true; }
    } yes;
    Catalog cataloged;
    VolumeCataloger cataloger(cataloged, yes);
    // Catalogs src as volume "Disk" into the catalogs folder, which writes the Disk.qvl read
    // below.
    ASSERT_EQ(cataloger.run({src, "Disk", "label", catalogs}).outcome, CatalogOutcome::Cataloged);

    // Only the MP3 record carries media texts in the catalog file.
    const std::string qvl = readAll(catalogs + "Disk.qvl");
    // The FLAC sample's artist must be absent from the catalog file, while the MP3's must be
    // present.
    EXPECT_EQ(qvl.find("Flac Band"), std::string::npos);
    EXPECT_NE(qvl.find("Mpeg Star"), std::string::npos);

    Catalog loaded;
    LoadObserver observer;
    // Reloads the folder into a second catalog so the in-memory result and the reloaded one go
    // through the same checks.
    ReloadCatalogFolder(catalogs, loaded, observer);
    ASSERT_EQ(loaded.volumeCount(), 1);
    for (const Catalog* catalog : {&cataloged, &loaded}) {
        const CatalogNode* volume = catalog->root().child(0);
        // The volume's first folder is Music and Music's first is Deep; readme.txt is a file, not
        // a child node.
        const CatalogNode* music = volume->child(0);
        ASSERT_EQ(music->text(), "Music");
        const CatalogNode* deep = music->child(0);
        for (const TFileData& file : deep->data().Files) {
            const auto sample = std::find_if(samples.begin(), samples.end(),
                                             [&](const MediaSample& s) { return s.name == file.Name(); });
            ASSERT_NE(sample, samples.end());
            // Details are looked up beside the folder node rather than read from the file record.
            const MediaDetail* detail = mediaDetailOf(*deep, file);
            ASSERT_NE(detail, nullptr);
            expectSample(*sample, *detail);
            // Audio files give "artist - title"; photos give no media text.
            EXPECT_EQ(mediaText(file), sample->make.empty() ? sample->artist + " - " + sample->title : "");
        }
        for (const TFileData& file : music->data().Files) {
            SCOPED_TRACE(std::string(file.Name()));
            // Files directly in Music carry no media info in their records, even when details
            // exist beside the node.
            EXPECT_EQ(file.MediaInfo, nullptr);
            const MediaDetail* detail = mediaDetailOf(*music, file);
            // The untagged file still has its stream; the broken one gives nothing at all.
            if (file.Name() == "untagged.flac") {
                ASSERT_NE(detail, nullptr);
                EXPECT_EQ(detail->durationMs, 2000u);
            } else {
                EXPECT_EQ(detail, nullptr);
            }
        }
        // readme.txt, the volume's first file, has no details.
        EXPECT_EQ(mediaDetailOf(*volume, volume->data().Files.at(0)), nullptr);

        // The media info criterion looks at every tagged audio file; files without media info pass it.
        const struct {
            const char* artist;
            const char* title;
            std::string matches;
        } searches[] = {
            {"vorbis", "", "IMG_0001.JPG Night.ogg"},
            {"", "orchard", "IMG_0001.JPG Tune.m4a"},
            {"band", "lossless", "IMG_0001.JPG Loud.flac"},
            {"star", "", "Hit.mp3 IMG_0001.JPG"},
        };
        // Each search turns on the media info criterion with an artist and a title. The matches
        // are sorted and joined with spaces so the folder's file order does not matter.
        // IMG_0001.JPG is in every result because it has no media info.
        for (const auto& search : searches) {
            SearchCriteria criteria;
            criteria.pattern = "*";
            criteria.mediaInfo = true;
            criteria.artist = search.artist;
            criteria.title = search.title;
            const SearchEngine engine(criteria);
            std::vector<std::string> names;
            for (const TFileData& file : deep->data().Files) {
                if (engine.MatchFileEntry(file)) names.emplace_back(file.Name());
            }
            std::sort(names.begin(), names.end());
            std::string joined;
            for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
            EXPECT_EQ(joined, search.matches) << search.artist << search.title;
        }
    }
}

}  // namespace
