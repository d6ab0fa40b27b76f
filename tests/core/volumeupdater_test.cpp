/*
 * Checks VolumeUpdater against a source tree written in a temporary folder and cataloged once in
 * SetUp as the volume "Disk" with the description "shelf 3". Each test then changes the source or
 * the catalog files, loads the catalog folder into a fresh Catalog and runs the updater on its
 * only volume. It checks the listed changes, which files had their tags or details read, and what
 * is on disk afterwards. Reads are counted through countingReader, which wraps the default media
 * reader under a mutex. The last test catalogs a real loop disk at one mount point and updates it
 * at another.
 */
#include "core/online/volumeupdater.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "core/catalog/catalogchanges.h"
#include "core/catalog/catalogloader.h"
#include "core/catalog/volumefiles.h"
#include "core/cataloging/id3tag.h"
#include "core/cataloging/volumecataloger.h"
#include "core/volumedata/mediadetails.h"
#include "core/volumedata/volumedatafiles.h"
#include "media/mediasamples.h"
#include "support/fakemounttable.h"
#include "support/loopdisk.h"

using namespace quillon;
using quillon::test::FakeMountTable;
namespace fs = std::filesystem;

namespace {

// An ID3v2.3 tag with an artist and a title, padded so that tags of the same length give files of the
// same size.
std::string mp3(const std::string& artist, const std::string& title) {
    // Builds an ID3v2.3 text frame: the four-letter id, a four-byte big-endian size with only the
    // low two bytes set, two flag bytes, and a zero encoding byte before the text, which the size
    // counts, so "Band" gives size 5.
    const auto frame = [](const char* id, const std::string& text) {
        const std::size_t size = text.size() + 1;
        return std::string(id) + std::string{0, 0, char(size >> 8), char(size & 0xFF), 0, 0, 0} + text;
    };
    const std::string frames = frame("TPE1", artist) + frame("TIT2", title);
    // The header's size uses two 7-bit bytes, enough for frames below 16384 bytes; e.g. "Band" and
    // "Song" give 15 + 15 = 30 bytes of frames and a file of 10 + 30 + 64 = 104 bytes.
    return std::string("ID3\x03\x00\x00\x00\x00", 8) + char(frames.size() >> 7) + char(frames.size() & 0x7F) +
           frames + std::string(64, '\0');
}

class Observer final : public ScanObserver {
public:
    std::function<void()> onProgress;
    std::vector<std::string> errors;
    // Says yes to any question, so no cataloging or update stops to wait for an answer.
    bool ask(Question, std::string_view) override { return true; }
    void error(std::string_view message) override { errors.emplace_back(message); }
    // Calls onProgress on each progress report; the cancel test uses it to cancel the update from
    // inside the run.
    void progress(const ScanProgress&) override {
        if (onProgress) onProgress();
    }
};

class UpdateFixture : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    // Canonical, so paths built from it, such as the sourcePath expected below, hold no symbolic
    // links.
    std::string m_root = fs::canonical(m_dir.path().toStdString()).string();
    std::string m_src = m_root + "/src";
    std::string m_catalogs = m_root + "/Catalogs/";
    FakeMountTable m_mounts;             // no disk: every volume is found by its source path
    std::map<std::string, int> m_reads;  // tags read, by file name
    std::mutex m_readsMutex;             // the scan reads from several threads

    // Counts each file whose tag is read under m_readsMutex, then reads it with the default
    // reader, so results stay those of a normal scan.
    MediaReader countingReader() {
        return [this](const MediaFile& file) {
            {
                const std::lock_guard lock(m_readsMutex);
                ++m_reads[std::string(file.name)];
            }
            return defaultMediaReader()(file);
        };
    }

    void SetUp() override {
        // Every file gets a set time, so a later write with the same bytes and time leaves its
        // size and time as cataloged.
        write("top.txt", "top", 1'000'000'000);
        write("A/one.mp3", mp3("Band", "Song"), 1'100'000'000);
        write("A/two.mp3", mp3("Band", "Other"), 1'100'000'000);
        write("A/B/deep.txt", "deep", 1'200'000'000);
        write("A/B/keep.mp3", mp3("Keep", "Me"), 1'200'000'000);
        write("C/gone.txt", "gone", 1'300'000'000);
        write("C/D/also gone.txt", "x", 1'300'000'000);
        Catalog catalog;
        Observer observer;
        VolumeCataloger cataloger(catalog, observer, countingReader());
        // Catalogs m_src as the volume "Disk" with the label "label" into m_catalogs.
        CatalogRequest request{m_src, "Disk", "label", m_catalogs};
        request.mounts = &m_mounts;
        ASSERT_EQ(cataloger.run(request).outcome, CatalogOutcome::Cataloged);
        CatalogChanges changes(catalog);
        // The description goes into the volume's files, and the first test checks that it survives
        // an update.
        ASSERT_TRUE(VolumeFiles(changes, m_catalogs).describeVolume(catalog.root().child(0), "shelf 3"));
        // Reads made by the first cataloging are forgotten, so each test counts only the update's
        // reads.
        m_reads.clear();
    }

    void write(const std::string& relative, const std::string& bytes, std::int64_t seconds) {
        const std::string path = m_src + "/" + relative;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        // The time is set after the bytes are written, since writing changes the modification
        // time.
        setTime(relative, seconds);
    }
    void setTime(const std::string& relative, std::int64_t seconds, long ns = 0) {
        // The access and modification times both get the same seconds and nanoseconds.
        const timespec times[2] = {{time_t(seconds), ns}, {time_t(seconds), ns}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (m_src + "/" + relative).c_str(), times, 0), 0);
    }

    static void load(const std::string& folder, Catalog& catalog) {
        LoadObserver observer;
        ReloadCatalogFolder(folder, catalog, observer);
    }

    // The tree as a user reads it: every folder with its date, every file with its size, date and media.
    static std::string treeText(const CatalogNode& node, const std::string& indent = {}) {
        std::ostringstream out;
        std::vector<std::string> files;
        for (const TFileData& f : node.data().Files) {
            std::ostringstream line;
            line << indent << f.Name() << ' ' << f.SizeKB << ' ' << f.Date;
            if (f.MediaInfo) line << " [" << f.MediaInfo->Artist << f.MediaInfo->Title << ']';
            files.push_back(line.str());
        }
        // Files are sorted by their line while folders stay in node order, so two trees match only
        // if their folders also come in the same order.
        std::sort(files.begin(), files.end());
        for (const std::string& f : files) out << f << '\n';
        for (const auto& child : node.children())
            out << indent << child->text() << "\\ " << child->data().Date << '\n'
                << treeText(*child, indent + "  ");
        return out.str();
    }

    // A fresh catalog of the source as it is now, in another folder.
    std::string freshTreeText() {
        Catalog catalog;
        Observer observer;
        VolumeCataloger cataloger(catalog, observer);
        CatalogRequest request{m_src, "Fresh", "label", m_root + "/Fresh/"};
        request.mounts = &m_mounts;
        EXPECT_EQ(cataloger.run(request).outcome, CatalogOutcome::Cataloged);
        Catalog loaded;
        load(m_root + "/Fresh/", loaded);
        // An empty text when the fresh folder does not hold exactly one volume, so any comparison
        // with it fails.
        return loaded.volumeCount() == 1 ? treeText(*loaded.root().child(0)) : std::string();
    }

    // Updates the first volume of catalog from m_catalogs, counting tag reads in m_reads.
    UpdateResult update(Catalog& catalog, Observer& observer) {
        VolumeUpdater updater(catalog, observer, countingReader());
        UpdateRequest request;
        request.volume = catalog.root().child(0);
        request.catalogFolder = m_catalogs;
        request.mounts = &m_mounts;
        return updater.run(request);
    }

    std::string bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(UpdateFixture, ListsExactlyTheChangesAndEqualsAFreshCatalog) {
    write("new.txt", "new", 1'400'000'000);                       // added
    write("A/B/E/newer.mp3", mp3("New", "Tune"), 1'400'000'000);  // added with its folder
    fs::remove_all(m_src + "/C");                                 // removed with all it holds
    write("top.txt", "top, longer now", 1'000'000'000);           // size changed
    setTime("A/B/deep.txt", 1'200'000'000, 5);                    // time changed by nanoseconds only
    write("A/two.mp3", mp3("Band", "Renamed"), 1'100'000'000);    // tag and size changed
    write("A/B/keep.mp3", mp3("Keep", "Me"), 1'200'000'000);      // rewritten as it was

    Catalog catalog;
    load(m_catalogs, catalog);
    Observer observer;
    const UpdateResult result = update(catalog, observer);
    ASSERT_EQ(result.outcome, UpdateOutcome::Updated) << result.message;
    EXPECT_EQ(changeListText(result.comparison),
              "+\tA\\B\\E\\\n"
              "+\tA\\B\\E\\newer.mp3\n"
              "~\tA\\B\\deep.txt\n"
              "~\tA\\two.mp3\n"
              "-\tC\\\n"
              "-\tC\\D\\\n"
              "-\tC\\D\\also gone.txt\n"
              "-\tC\\gone.txt\n"
              "+\tnew.txt\n"
              "~\ttop.txt\n"
              "3 added, 4 removed, 3 changed\n");
    // Only the new and the changed MP3 files were read.
    EXPECT_EQ(m_reads, (std::map<std::string, int>{{"newer.mp3", 1}, {"two.mp3", 1}}));
    // one.mp3 and keep.mp3 keep their media info, keep.mp3 because it was rewritten with the same
    // bytes and time, while newer.mp3 and two.mp3 are read.
    EXPECT_EQ(result.mediaKept, 2);
    EXPECT_EQ(result.mediaRead, 2);
    EXPECT_EQ(catalog.volumeCount(), 1u);
    EXPECT_EQ(result.volume, catalog.root().child(0));

    Catalog reloaded;
    load(m_catalogs, reloaded);
    ASSERT_EQ(reloaded.volumeCount(), 1u);
    const CatalogNode& volume = *reloaded.root().child(0);
    // The updated catalog, as reloaded, must read the same as a fresh catalog of the changed
    // source and as the updated tree in memory.
    EXPECT_EQ(treeText(volume), freshTreeText());
    EXPECT_EQ(treeText(volume), treeText(*catalog.root().child(0)));
    const VolumeData& data = *volume.volumeData();
    EXPECT_TRUE(data.bound);
    EXPECT_EQ(data.description, "shelf 3");
    EXPECT_EQ(data.label, std::optional<std::string>("label"));
    EXPECT_EQ(data.sourcePath, std::optional<std::string>(m_src + "/"));
    EXPECT_EQ(volume.text(), "Disk");

    // Again at once: nothing changed, nothing read, nothing written.
    const std::string before = bytesOf(m_catalogs + "Disk.qvl") + bytesOf(m_catalogs + "Disk.qvx");
    m_reads.clear();
    const UpdateResult again = update(reloaded, observer);
    EXPECT_EQ(again.outcome, UpdateOutcome::Unchanged);
    EXPECT_EQ(changeListText(again.comparison), "0 added, 0 removed, 0 changed\n");
    EXPECT_TRUE(m_reads.empty());
    // Unchanged leaves both files byte for byte as they were.
    EXPECT_EQ(bytesOf(m_catalogs + "Disk.qvl") + bytesOf(m_catalogs + "Disk.qvx"), before);
    EXPECT_TRUE(observer.errors.empty());
}

TEST_F(UpdateFixture, ATagChangedInPlaceWithItsSizeAndTimeKeepsItsOldMediaInfo) {
    // The documented limit: only size and time tell a changed file.
    write("A/one.mp3", mp3("Band", "Gone"), 1'100'000'000);
    Catalog catalog;
    load(m_catalogs, catalog);
    Observer observer;
    const UpdateResult result = update(catalog, observer);
    EXPECT_EQ(result.outcome, UpdateOutcome::Unchanged);
    EXPECT_TRUE(m_reads.empty());
}

// The media details of files unchanged in size and time are kept, not read: an album edited in place, with
// the size and time restored, keeps its old album (the documented limit); a file rewritten is read again.
TEST_F(UpdateFixture, MediaDetailsOfUnchangedFilesAreKeptNotRead) {
    test::MediaSample flac;
    test::MediaSample jpeg;
    for (const test::MediaSample& sample : test::mediaSamples()) {
        // The last sample of each kind in the list is the one used.
        if (sample.name.ends_with(".flac")) flac = sample;
        if (sample.name.ends_with(".jpg") || sample.name.ends_with(".JPG")) jpeg = sample;
    }
    ASSERT_FALSE(flac.name.empty());
    ASSERT_FALSE(jpeg.name.empty());
    // The sample is taken by value, so setting its album leaves flac and jpeg as found.
    const auto writeSample = [&](test::MediaSample sample, const std::string& relative,
                                 const std::string& album, std::int64_t seconds) {
        sample.album = album;
        ASSERT_TRUE(test::writeMediaSample(sample, m_src + "/" + relative));
        setTime(relative, seconds);
    };
    writeSample(flac, "A/edited.flac", "Blue", 1'500'000'000);
    writeSample(flac, "A/rewritten.flac", "Blue", 1'500'000'000);
    writeSample(jpeg, "photo.jpg", "", 1'500'000'000);
    {
        Catalog catalog;
        Observer observer;
        // Catalogs the source again as "Disk" in m_catalogs, now with the samples; the block
        // discards this in-memory catalog before the update loads the folder.
        VolumeCataloger cataloger(catalog, observer);
        CatalogRequest request{m_src, "Disk", "label", m_catalogs};
        request.mounts = &m_mounts;
        ASSERT_EQ(cataloger.run(request).outcome, CatalogOutcome::Cataloged);
    }
    // "Blue" becomes "Gold" in the file's own bytes.
    std::string bytes = bytesOf(m_src + "/A/edited.flac");
    const std::size_t at = bytes.find("Blue");
    ASSERT_NE(at, std::string::npos);
    // Replacing four bytes with four keeps the file's size, and write then sets its time back,
    // leaving nothing that marks the file as changed.
    bytes.replace(at, 4, "Gold");
    write("A/edited.flac", bytes, 1'500'000'000);
    // A new time marks this file as changed, so its details are read again.
    writeSample(flac, "A/rewritten.flac", "Gold", 1'600'000'000);

    Catalog catalog;
    load(m_catalogs, catalog);
    Observer observer;
    std::mutex mutex;
    std::map<std::string, int> reads;
    VolumeUpdater updater(catalog, observer, countingReader());
    // Counts detail reads separately from the tag reads of countingReader.
    updater.setMediaDetailReader([&](int folderFd, std::string_view name) {
        {
            const std::lock_guard lock(mutex);
            ++reads[std::string(name)];
        }
        return defaultMediaDetailReader()(folderFd, name);
    });
    UpdateRequest request;
    request.volume = catalog.root().child(0);
    request.catalogFolder = m_catalogs;
    request.mounts = &m_mounts;
    const UpdateResult result = updater.run(request);
    ASSERT_EQ(result.outcome, UpdateOutcome::Updated) << result.message;
    // Only the rewritten file's details were read.
    EXPECT_EQ(reads, (std::map<std::string, int>{{"rewritten.flac", 1}}));
    EXPECT_EQ(result.detailsRead, 1);
    EXPECT_EQ(result.detailsKept, 5);  // three MP3 files, the edited FLAC file and the photo

    Catalog reloaded;
    load(m_catalogs, reloaded);
    const CatalogNode& volume = *reloaded.root().child(0);
    const CatalogNode& a = **std::find_if(volume.children().begin(), volume.children().end(),
                                          [](const auto& child) { return child->text() == "A"; });
    const auto albumOf = [](const CatalogNode& folder, std::string_view name) {
        for (const TFileData& file : folder.data().Files) {
            if (file.Name() != name) continue;
            const MediaDetail* detail = mediaDetailOf(folder, file);
            return detail ? detail->album : std::string("(none)");
        }
        return std::string("(no file)");
    };
    // The edited file still shows the album cataloged before the edit.
    EXPECT_EQ(albumOf(a, "edited.flac"), "Blue");
    EXPECT_EQ(albumOf(a, "rewritten.flac"), "Gold");
    const auto photo = std::find_if(volume.data().Files.begin(), volume.data().Files.end(),
                                    [](const TFileData& file) { return file.Name() == "photo.jpg"; });
    ASSERT_NE(photo, volume.data().Files.end());
    const MediaDetail* photoDetail = mediaDetailOf(volume, *photo);
    ASSERT_NE(photoDetail, nullptr);
    // The photo's details, kept without a read, still hold the sample's width.
    EXPECT_EQ(photoDetail->width, jpeg.width);
}

TEST_F(UpdateFixture, CancelOfflineAndAChangedCatalogFileKeepTheOldCatalog) {
    // An added file, so that without the trouble the update would change the catalog.
    write("new.txt", "new", 1'400'000'000);
    // Taken once; every round restores the files it touched, so each round must end with these
    // same bytes.
    const std::string before = bytesOf(m_catalogs + "Disk.qvl") + bytesOf(m_catalogs + "Disk.qvx");
    enum class Trouble { Cancel, Offline, RewrittenByAnother, Missing };
    for (const Trouble trouble :
         {Trouble::Cancel, Trouble::Offline, Trouble::RewrittenByAnother, Trouble::Missing}) {
        SCOPED_TRACE(int(trouble));
        Catalog catalog;
        load(m_catalogs, catalog);
        // The volume's id, used afterwards to check that the node was not replaced.
        const std::uint64_t id = catalog.root().child(0)->id();
        Observer observer;
        VolumeUpdater updater(catalog, observer, countingReader());
        // Cancels at the first progress report, from inside the run.
        if (trouble == Trouble::Cancel) observer.onProgress = [&updater] { updater.cancel(); };
        if (trouble == Trouble::Offline) fs::rename(m_src, m_root + "/away");
        if (trouble == Trouble::RewrittenByAnother)
            std::ofstream(m_catalogs + "Disk.qvl", std::ios::app) << 'x';
        if (trouble == Trouble::Missing) fs::rename(m_catalogs + "Disk.qvl", m_root + "/Disk.qvl");
        UpdateRequest request;
        request.volume = catalog.root().child(0);
        request.catalogFolder = m_catalogs;
        request.mounts = &m_mounts;
        const UpdateResult result = updater.run(request);
        const std::map<Trouble, std::pair<UpdateOutcome, std::string>> expected{
            {Trouble::Cancel, {UpdateOutcome::Cancelled, ""}},
            {Trouble::Offline, {UpdateOutcome::Offline, "Volume is not online: Disk"}},
            {Trouble::RewrittenByAnother, {UpdateOutcome::Failed, std::string(kCatalogChangedMessage)}},
            {Trouble::Missing, {UpdateOutcome::Failed, "Catalog file is missing."}},
        };
        EXPECT_EQ(result.outcome, expected.at(trouble).first);
        EXPECT_EQ(result.message, expected.at(trouble).second);
        ASSERT_EQ(catalog.volumeCount(), 1u);
        EXPECT_EQ(catalog.root().child(0)->id(), id);
        // Each trouble is undone before comparing, so this round's check and the next round see
        // the original files.
        if (trouble == Trouble::Offline) fs::rename(m_root + "/away", m_src);
        if (trouble == Trouble::RewrittenByAnother) {
            std::string bytes = bytesOf(m_catalogs + "Disk.qvl");
            // Drops the appended byte again.
            bytes.pop_back();
            std::ofstream(m_catalogs + "Disk.qvl", std::ios::binary | std::ios::trunc) << bytes;
        }
        if (trouble == Trouble::Missing) fs::rename(m_root + "/Disk.qvl", m_catalogs + "Disk.qvl");
        EXPECT_EQ(bytesOf(m_catalogs + "Disk.qvl") + bytesOf(m_catalogs + "Disk.qvx"), before);
        // No temporary file is left behind.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_catalogs)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        // Only the lock file and the two catalog files remain.
        EXPECT_EQ(names, (std::vector<std::string>{".quillon.lock", "Disk.qvl", "Disk.qvx"}));
    }
}

TEST(UpdateOnADisk, ADiskCatalogedAtOneMountPointIsUpdatedAtAnother) {
    QTemporaryDir dir;
    const std::string root = fs::canonical(dir.path().toStdString()).string();
    // A loop disk with its own UUID and label; the test is skipped where none can be made or
    // mounted.
    quillon::test::LoopDisk disk(root + "/disk.img", "ext4", quillon::test::freshUuid(), "QUPD");
    if (!disk.available()) GTEST_SKIP() << disk.whyNot();
    if (!disk.mount(root + "/one")) GTEST_SKIP() << "this kernel does not mount ext4 here";
    fs::create_directories(root + "/one/Music");
    std::ofstream(root + "/one/Music/a.txt") << "a";

    Catalog catalog;
    Observer observer;
    VolumeCataloger cataloger(catalog, observer);
    // Catalogs the Music folder of the disk mounted at root/one.
    ASSERT_EQ(cataloger.run({root + "/one/Music", "Disk", "Music", root + "/Catalogs/"}).outcome,
              CatalogOutcome::Cataloged);
    // The same disk is mounted at root/two, where b.txt is then added.
    ASSERT_TRUE(disk.mount(root + "/two"));
    std::ofstream(root + "/two/Music/b.txt") << "b";
    // An empty folder where the disk was: not the disk.
    fs::create_directories(root + "/one/Music");

    Catalog loaded;
    LoadObserver loadObserver;
    ReloadCatalogFolder(root + "/Catalogs/", loaded, loadObserver);
    ASSERT_EQ(loaded.volumeCount(), 1u);
    VolumeUpdater updater(loaded, observer);
    UpdateRequest request;
    request.volume = loaded.root().child(0);
    request.catalogFolder = root + "/Catalogs/";
    // The request sets no mount table, and the change list must show b.txt, so the update has to
    // read the disk at its new mount point rather than the empty folder at the old path.
    const UpdateResult result = updater.run(request);
    ASSERT_EQ(result.outcome, UpdateOutcome::Updated) << result.message;
    EXPECT_EQ(changeListText(result.comparison), "+\tb.txt\n1 added, 0 removed, 0 changed\n");
    ASSERT_TRUE(result.volume->volumeData()->identity);
    // The identity is the disk's as cataloged, wherever it is mounted now.
    EXPECT_EQ(result.volume->volumeData()->identity->mountPoint, root + "/one");
    // The source path also stays as cataloged.
    EXPECT_EQ(result.volume->volumeData()->sourcePath, std::optional<std::string>(root + "/one/Music/"));
}

}  // namespace
