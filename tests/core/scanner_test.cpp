/*
 * Exercises the cataloging of a folder end to end: a VolumeCataloger run scans a real temporary
 * tree, writes a .qvl/.qvx pair into a catalog folder and adds the volume to an in-memory Catalog,
 * and the tests check the result, the file read back and the loader's view of it. ScanFixture
 * gives each test a fresh temporary folder holding both the source tree and the Catalogs folder,
 * plus a RecordingObserver that answers the run's questions and records its phases, progress and
 * errors. Its progress hook lets a test cancel, nest a second run or write from another cataloger
 * in the middle of a scan. Later tests drive VolumeScanner directly with few descriptors, very
 * deep chains and several threads. Others check the shortened progress path, the default media
 * reader, drive detection from a mount table, a held folder lock and leftover temporary files.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <utility>

#include "core/catalog/catalogfile.h"
#include "core/catalog/catalogfolderlock.h"
#include "core/catalog/catalogloader.h"
#include "core/catalog/nodepath.h"
#include "core/catalog/volumename.h"
#include "core/cataloging/driveservices.h"
#include "core/cataloging/volumecataloger.h"
#include "core/cataloging/volumescanner.h"
#include "fifowatchdog.h"

using namespace quillon;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Local date-time parts to seconds since 1970, as the file system keeps modification times.
std::int64_t localSeconds(int year, int month, int day, int hour, int minute, int second) {
    // Zero-initialised so every field mktime reads but is not set below starts from a known value.
    tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies on that date, so a summer time maps to
    // the right instant.
    parts.tm_isdst = -1;
    return std::int64_t(::mktime(&parts));
}

void setTime(const std::string& path, std::int64_t seconds) {
    // Access and modification times both get the same whole second, with zero nanoseconds.
    timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    // AT_SYMLINK_NOFOLLOW stamps a link itself rather than its target, so this also works on links
    // and never touches the target.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

void writeFile(const std::string& path, std::size_t bytes, std::int64_t seconds) {
    // The temporary stream is closed at the end of this statement, before setTime; data flushed
    // after the stamp would move the modification time back to now.
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    setTime(path, seconds);
}

// A negative seconds, the default, keeps the time mkdir gave.
void makeFolder(const std::string& path, std::int64_t seconds = -1) {
    // Fails the test if the folder already exists or its parent is missing.
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
    if (seconds >= 0) setTime(path, seconds);
}

// The entry names of a folder in the order the file system lists them, "." and ".." left out.
std::vector<std::string> listingOrder(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, not a failure.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    // readdir gives the file system's own order, unsorted; the tests use it to predict the order
    // the scan writes records in.
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool isRealFolder(const std::string& path) {
    struct stat st {};
    // lstat, so a link to a folder is not a real folder here; the scan records such links as
    // files.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Only the files recorded directly in node, in stored order; sub-folders are not included.
std::vector<std::string> fileNames(const CatalogNode& node) {
    std::vector<std::string> names;
    for (const TFileData& f : node.data().Files) names.emplace_back(f.Name());
    return names;
}

// Text of each direct child, in the node's current order, which differs between a sorted tree and
// one read back unsorted.
std::vector<std::string> childNames(const CatalogNode& node) {
    std::vector<std::string> names;
    for (const auto& child : node.children()) names.push_back(child->text());
    return names;
}

// Volumes are the children of the catalog root.
std::vector<std::string> volumeNames(const Catalog& catalog) {
    return childNames(catalog.root());
}

// Linear search by exact, case-sensitive name; the pointer refers into node's file list and stays
// valid only while that list is unchanged.
const TFileData* findFile(const CatalogNode& node, std::string_view name) {
    for (const TFileData& f : node.data().Files) {
        if (f.Name() == name) return &f;
    }
    return nullptr;
}

// Answers the questions as told and records everything it is told.
class RecordingObserver final : public ScanObserver {
public:
    // replace answers ReplaceVolume questions and again answers every other question; both start
    // as yes.
    bool replace = true;
    bool again = true;
    std::vector<Question> questions;
    std::vector<std::string> questionTexts;
    std::vector<std::string> phases;
    std::vector<std::string> errors;
    std::vector<std::string> progressFolders;
    int progressCalls = 0;
    // Raised by beginTreeUpdate and lowered by endTreeUpdate; the tests expect 0 after a run,
    // which shows each begin was matched by an end, on failure and cancel too.
    int treeUpdateDepth = 0;
    // Called after progress is recorded, so a test can cancel, start a nested run or write into
    // the catalog folder part way through a scan.
    std::function<void(const ScanProgress&)> onProgress;

    bool ask(Question question, std::string_view text) override {
        questions.push_back(question);
        questionTexts.emplace_back(text);
        // ReplaceVolume questions get replace, every other question gets again.
        return question == Question::ReplaceVolume ? replace : again;
    }
    void phase(std::string_view text) override { phases.emplace_back(text); }
    void progress(const ScanProgress& where) override {
        ++progressCalls;
        progressFolders.emplace_back(where.folder);
        if (onProgress) onProgress(where);
    }
    void error(std::string_view message) override { errors.emplace_back(message); }
    void beginTreeUpdate() override { ++treeUpdateDepth; }
    void endTreeUpdate() override { --treeUpdateDepth; }
};

// A source tree and a catalog folder in one temporary folder.
class ScanFixture : public ::testing::Test {
protected:
    // Declared before m_root, which reads its path: members are built in declaration order, so
    // this one must stay first.
    QTemporaryDir m_dir;
    std::string m_root = m_dir.path().toStdString();
    // Ends in a slash because file names are appended directly. The fixture never creates it; a
    // run creates it, or the test makes it first.
    std::string m_catalogs = m_root + "/Catalogs/";
    // Shared by every catalogFolder call in one test, so volumes from earlier calls are there for
    // later calls to replace or be asked about.
    Catalog m_catalog;
    RecordingObserver m_observer;

    std::string path(const std::string& relative) const { return m_root + "/" + relative; }

    CatalogResult catalogFolder(const std::string& source, const std::string& name, const std::string& label,
                                MediaReader reader = defaultMediaReader()) {
        // A new cataloger per call, always over the same catalog and observer; the request fields
        // are source, volume name, label and catalog folder.
        VolumeCataloger cataloger(m_catalog, m_observer, std::move(reader));
        return cataloger.run({source, name, label, m_catalogs});
    }

    // The catalog files and volume data files of the catalog folder, in name order.
    std::vector<std::string> catalogFiles() const {
        std::vector<std::string> names;
        // Lock files, pipes and temporary files are left out; sorting makes the result independent
        // of listing order.
        for (std::string& name : listingOrder(m_catalogs)) {
            if (name.ends_with(".qvl") || name.ends_with(".qvx")) names.push_back(std::move(name));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A volume read back from its file without sorting: records stand in the order they were written.
struct Reread {
    Catalog catalog;
    CatalogNode* volume = nullptr;
};

std::unique_ptr<Reread> readBack(const std::string& file) {
    auto r = std::make_unique<Reread>();
    const ReadOutcome outcome = readCatalogFile(file, "Reread", r->catalog);
    // Checked with EXPECT, not ASSERT, so a failed read still returns, with volume null; every
    // caller asserts on volume before using it.
    EXPECT_TRUE(outcome.status) << outcome.status.message;
    r->volume = outcome.volume;
    return r;
}

}  // namespace

TEST_F(ScanFixture, RecordsEveryEntryInListingOrderAndReadsBackTheSame) {
    const std::string src = path("src");
    makeFolder(src);
    const std::int64_t t1 = localSeconds(2003, 5, 17, 14, 3, 9);  // odd: kept as 14:03:08
    const std::int64_t t2 = localSeconds(2011, 11, 30, 23, 59, 58);
    writeFile(src + "/a.txt", 1025, t1);
    writeFile(src + "/.hidden", 0, t2);
    writeFile(src + "/Song.MP3", 10, t2);
    writeFile(src + "/song.mp3.txt", 1024, t2);
    makeFolder(src + "/sub");
    makeFolder(src + "/sub/deep");
    writeFile(src + "/sub/deep/x.bin", 1, t1);
    writeFile(src + "/sub/in-sub.mp3", 3000, t1);
    // A link to a folder, which the scan records as a file and does not enter.
    ASSERT_EQ(::symlink("sub", (src + "/linkdir").c_str()), 0);
    ASSERT_EQ(::symlink("no-such-target", (src + "/dangling").c_str()), 0);
    makeFolder(src + "/empty", t2);
    // Folder times are stamped after their content is made, since adding an entry moves a folder's
    // modification time; sub gets t2 only after deep is stamped inside it.
    setTime(src + "/sub/deep", t1);
    setTime(src + "/sub", t2);

    std::vector<std::string> mediaPaths;
    std::mutex mediaMutex;  // the scan reads from several threads
    // The reader sees only the path; each call is recorded under the mutex.
    const MediaReader reader = [&](const MediaFile& file) {
        const std::string& p = file.path;
        const std::lock_guard lock(mediaMutex);
        mediaPaths.push_back(p);
        // The artist is built from the base name, so each file's media info shows which path it
        // was read from.
        return MediaText{"Artist of " + p.substr(p.rfind('/') + 1), " - Title"};
    };
    const CatalogResult result = catalogFolder(src, "Disk1", "LABEL", reader);
    ASSERT_EQ(result.outcome, CatalogOutcome::Cataloged) << result.message;
    EXPECT_EQ(result.folders, 3);  // sub, sub/deep, empty: the link to sub is not followed
    // Eight: a.txt, .hidden, Song.MP3, song.mp3.txt, linkdir and dangling at the top, in-sub.mp3
    // in sub and x.bin in deep.
    EXPECT_EQ(result.files, 8);
    // Phase texts are compared exactly, spelling and leading space included.
    EXPECT_THAT(m_observer.phases, ElementsAre(" Scaning...", " Saving...", " Sorting...", " Ending..."));
    EXPECT_THAT(m_observer.questions, IsEmpty());
    EXPECT_EQ(m_observer.treeUpdateDepth, 0);
    // One per entry that the calling thread records, folders included: the source folder's own at least.
    EXPECT_GE(m_observer.progressCalls, int(listingOrder(src).size()));
    // Only names ending in .mp3, in any letter case, reach the reader, so song.mp3.txt does not;
    // unordered because calls come from several threads.
    EXPECT_THAT(mediaPaths, ::testing::UnorderedElementsAre(src + "/Song.MP3", src + "/sub/in-sub.mp3"));

    // The catalog file holds the scan's order: files of a folder, then each sub-folder, as listed.
    const std::string file = m_catalogs + "Disk1.qvl";
    // The header text is the source path, a slash and the label.
    EXPECT_EQ(ReadHeaderStrings(file), src + "/LABEL");
    const auto reread = readBack(file);
    ASSERT_NE(reread->volume, nullptr);
    const CatalogNode& v = *reread->volume;
    std::vector<std::string> rootFiles, rootFolders;
    // Splits the source listing with lstat, so the expected order of both lists is the file
    // system's own.
    for (const std::string& name : listingOrder(src)) {
        (isRealFolder(src + "/" + name) ? rootFolders : rootFiles).push_back(name);
    }
    EXPECT_THAT(fileNames(v), ElementsAreArray(rootFiles));
    EXPECT_THAT(childNames(v), ElementsAreArray(rootFolders));

    const TFileData* a = findFile(v, "a.txt");
    ASSERT_NE(a, nullptr);
    // Sizes are whole kilobytes rounded up: 1025 bytes gives 2, 1024 gives 1, 0 gives 0 and 3000
    // gives 3.
    EXPECT_EQ(a->SizeKB, 2);
    // Times are kept in two-second steps: the 14:03:09 set above reads back as 14:03:08.
    EXPECT_DOUBLE_EQ(a->Date, encodeDateTime({2003, 5, 17, 14, 3, 8}));
    // Not an .mp3 name, so no media info is attached.
    EXPECT_EQ(a->MediaInfo, nullptr);
    const TFileData* hidden = findFile(v, ".hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->SizeKB, 0);
    EXPECT_DOUBLE_EQ(hidden->Date, encodeDateTime({2011, 11, 30, 23, 59, 58}));
    EXPECT_EQ(findFile(v, "song.mp3.txt")->SizeKB, 1);
    EXPECT_EQ(findFile(v, "song.mp3.txt")->MediaInfo, nullptr);
    const TFileData* song = findFile(v, "Song.MP3");
    ASSERT_NE(song, nullptr);
    ASSERT_NE(song->MediaInfo, nullptr);
    EXPECT_EQ(song->MediaInfo->Artist, "Artist of Song.MP3");
    EXPECT_EQ(song->MediaInfo->Title, " - Title");
    // Links are entries of their own, with the link's size (its target's length), never their target's.
    ASSERT_NE(findFile(v, "linkdir"), nullptr);
    // The link's text "sub" is 3 bytes, which rounds up to 1 KB.
    EXPECT_EQ(findFile(v, "linkdir")->SizeKB, 1);
    // A link whose target is missing is still recorded.
    ASSERT_NE(findFile(v, "dangling"), nullptr);

    const CatalogNode* sub = nullptr;
    const CatalogNode* empty = nullptr;
    for (const auto& child : v.children()) {
        if (child->text() == "sub") sub = child.get();
        if (child->text() == "empty") empty = child.get();
    }
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->childCount(), 0u);
    EXPECT_THAT(fileNames(*empty), IsEmpty());
    // An empty folder keeps its own time, t2.
    EXPECT_DOUBLE_EQ(empty->data().Date, encodeDateTime({2011, 11, 30, 23, 59, 58}));
    // sub shows t2, stamped after deep was made in it, not the time of its content.
    EXPECT_DOUBLE_EQ(sub->data().Date, encodeDateTime({2011, 11, 30, 23, 59, 58}));
    EXPECT_THAT(fileNames(*sub), ElementsAre("in-sub.mp3"));
    EXPECT_EQ(findFile(*sub, "in-sub.mp3")->SizeKB, 3);
    EXPECT_EQ(findFile(*sub, "in-sub.mp3")->MediaInfo->Artist, "Artist of in-sub.mp3");
    ASSERT_EQ(sub->childCount(), 1u);
    EXPECT_EQ(sub->child(0)->text(), "deep");
    EXPECT_DOUBLE_EQ(sub->child(0)->data().Date, encodeDateTime({2003, 5, 17, 14, 3, 8}));
    EXPECT_THAT(fileNames(*sub->child(0)), ElementsAre("x.bin"));

    // The volume in memory matches what was written, and the tree is sorted.
    ASSERT_NE(result.volume, nullptr);
    EXPECT_EQ(result.volume->text(), "Disk1");
    EXPECT_THAT(fileNames(*result.volume), ElementsAreArray(rootFiles));
    // In memory the sub-folders are sorted, empty before sub, while the file read back keeps the
    // listing order.
    EXPECT_THAT(childNames(*result.volume), ElementsAre("empty", "sub"));
    // Written and in-memory volume carry the same date.
    EXPECT_DOUBLE_EQ(result.volume->data().Date, v.data().Date);

    // The loader sees the same volume.
    Catalog loaded;
    // Loads each volume file of the catalog folder into a fresh catalog.
    ReloadCatalogFolder(m_catalogs, loaded);
    EXPECT_THAT(volumeNames(loaded), ElementsAre("Disk1"));
    // All eight files are counted across the whole volume.
    EXPECT_EQ(countSubtree(loaded.root()).files, 8);
}

TEST_F(ScanFixture, TimesAreLocalAcrossDaylightSavingChanges) {
    // TZ is saved so it can be restored after the run; tzset makes the C library reread it each
    // time it changes.
    const char* old = std::getenv("TZ");
    const std::string previous = old ? old : "";
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    const std::string src = path("src");
    makeFolder(src);
    // 2021-03-28: clocks went from 02:00 CET to 03:00 CEST at 01:00 UTC.
    const std::int64_t change = 1616893200;
    // Two seconds before the change is 00:59:58 UTC, which is 01:59:58 in winter time.
    writeFile(src + "/before", 1, change - 2);
    writeFile(src + "/after", 1, change);
    // Forty days earlier at 01:00 UTC is 2021-02-16, 02:00 winter time: each file's time takes the
    // offset in force at that time, not the current one.
    writeFile(src + "/winter", 1, change - 40 * 86400);
    const CatalogResult result = catalogFolder(src, "Tz", "");
    // Restored before any check, so a failed assertion cannot leave the zone changed for later
    // tests.
    if (old)
        ::setenv("TZ", previous.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();

    ASSERT_EQ(result.outcome, CatalogOutcome::Cataloged);
    EXPECT_DOUBLE_EQ(findFile(*result.volume, "before")->Date, encodeDateTime({2021, 3, 28, 1, 59, 58}));
    EXPECT_DOUBLE_EQ(findFile(*result.volume, "after")->Date, encodeDateTime({2021, 3, 28, 3, 0, 0}));
    EXPECT_DOUBLE_EQ(findFile(*result.volume, "winter")->Date, encodeDateTime({2021, 2, 16, 2, 0, 0}));
}

TEST_F(ScanFixture, SizesAbove4GiBAndDatesOutsideTheDosRange) {
    const std::string src = path("src");
    makeFolder(src);
    const std::string big = src + "/big";
    writeFile(big, 0, localSeconds(1975, 6, 1, 12, 0, 0));
    // Truncating past the end makes a sparse file of 5 GiB plus one byte without writing data; the
    // test is skipped where that fails.
    if (::truncate(big.c_str(), (5LL << 30) + 1) != 0) GTEST_SKIP() << "no sparse files here";
    // truncate moved the modification time, so it is stamped again.
    setTime(big, localSeconds(1975, 6, 1, 12, 0, 0));
    const std::string huge = src + "/huge";
    writeFile(huge, 0, localSeconds(2020, 1, 1, 0, 0, 0));
    // 3 TiB may be more than the file system allows; then only the huge check is skipped.
    const bool hugeMade = ::truncate(huge.c_str(), 3LL << 40) == 0;

    const CatalogResult result = catalogFolder(src, "Big", "");
    ASSERT_EQ(result.outcome, CatalogOutcome::Cataloged);
    // 5 GiB is 5*1024*1024 KB and the extra byte rounds up to one more.
    EXPECT_EQ(findFile(*result.volume, "big")->SizeKB, 5 * 1024 * 1024 + 1);
    // In memory the 1975 date is kept as scanned; only the written file changes it.
    EXPECT_DOUBLE_EQ(findFile(*result.volume, "big")->Date, encodeDateTime({1975, 6, 1, 12, 0, 0}));
    if (hugeMade) {
        // 3 TiB is 3221225472 KB, more than a 32-bit signed value holds, so the size is clamped to
        // 2147483647.
        EXPECT_EQ(findFile(*result.volume, "huge")->SizeKB, 2147483647);
    }

    // The writer clamps dates before 1980 so that they read back as valid ones.
    const auto reread = readBack(m_catalogs + "Big.qvl");
    ASSERT_NE(reread->volume, nullptr);
    ASSERT_NE(findFile(*reread->volume, "big"), nullptr);
    EXPECT_DOUBLE_EQ(findFile(*reread->volume, "big")->Date, encodeDateTime({1980, 1, 1, 0, 0, 0}));
}

TEST_F(ScanFixture, AFolderThatCannotBeListedIsEmpty) {
    // Permission bits do not stop root, so the folder would be listed.
    if (::geteuid() == 0) GTEST_SKIP() << "root lists every folder";
    const std::string src = path("src");
    makeFolder(src);
    makeFolder(src + "/locked");
    writeFile(src + "/locked/secret", 1, localSeconds(2001, 1, 1, 0, 0, 0));
    ASSERT_EQ(::chmod((src + "/locked").c_str(), 0), 0);
    // Mode restored straight after the run so the temporary folder can be removed.
    const CatalogResult result = catalogFolder(src, "Locked", "");
    ::chmod((src + "/locked").c_str(), 0755);
    ASSERT_EQ(result.outcome, CatalogOutcome::Cataloged);
    // The locked folder is still recorded as a child, with no files, and the file inside is not
    // counted.
    ASSERT_EQ(result.volume->childCount(), 1u);
    EXPECT_THAT(fileNames(*result.volume->child(0)), IsEmpty());
    EXPECT_EQ(result.files, 0);
}

TEST_F(ScanFixture, AnEmptyFolderGivesAHeaderOnlyFile) {
    const std::string src = path("nothing");
    makeFolder(src);
    // An empty volume name gives a file named just ".qvl".
    const CatalogResult result = catalogFolder(src, "", "nothing");
    ASSERT_EQ(result.outcome, CatalogOutcome::Cataloged);
    EXPECT_EQ(result.volume->text(), "");
    EXPECT_EQ(result.volume->childCount(), 0u);
    struct stat st {};
    ASSERT_EQ(::stat((m_catalogs + ".qvl").c_str(), &st), 0);
    // The file is 8 bytes plus the header text, which is the source path, a slash and the label: 8
    // + path length + 1 + 7.
    EXPECT_EQ(st.st_size, off_t(8 + src.size() + 1 + std::string("nothing").size()));
}

TEST_F(ScanFixture, CancelWritesNothingAndKeepsTheOlderVolume) {
    const std::string src = path("src");
    makeFolder(src);
    // Five folders of five files each: 25 files in the older volume.
    for (int i = 0; i < 5; ++i) {
        const std::string folder = src + "/f" + std::to_string(i);
        makeFolder(folder);
        for (int j = 0; j < 5; ++j) writeFile(folder + "/file" + std::to_string(j), 10, 1'000'000'000);
    }
    // The first run, as Music, makes the older volume and its pair of files.
    ASSERT_EQ(catalogFolder(src, "Music", "old").outcome, CatalogOutcome::Cataloged);
    const std::string oldFile = m_catalogs + "Music.qvl";
    const std::string oldHeader = ReadHeaderStrings(oldFile);

    // Built here rather than through catalogFolder so the progress hook can reach its cancel.
    VolumeCataloger cataloger(m_catalog, m_observer);
    int seen = 0;
    m_observer.progressCalls = 0;
    m_observer.onProgress = [&](const ScanProgress&) {
        // Cancels on the eighth progress call, part way through the walk.
        if (++seen == 8) cataloger.cancel();
    };
    // MUSIC matches Music without regard to letter case, so the replace question is asked, and
    // answered yes, before the scan starts.
    const CatalogResult result = cataloger.run({src, "MUSIC", "new", m_catalogs});
    EXPECT_EQ(result.outcome, CatalogOutcome::Cancelled);
    EXPECT_EQ(result.volume, nullptr);
    // The walk ends at the entry that saw the cancel, at every level at once.
    EXPECT_EQ(m_observer.progressCalls, 8);
    EXPECT_THAT(m_observer.questions, ElementsAre(Question::ReplaceVolume));
    EXPECT_THAT(volumeNames(m_catalog), ElementsAre("Music"));
    // The older volume still holds all 25 files.
    EXPECT_EQ(countSubtree(*m_catalog.root().child(0)).files, 25);
    // No new pair and no temporary file is left beside the old one.
    EXPECT_THAT(catalogFiles(), ElementsAre("Music.qvl", "Music.qvx"));
    EXPECT_EQ(ReadHeaderStrings(oldFile), oldHeader);
    EXPECT_EQ(m_observer.treeUpdateDepth, 0);

    // The next run starts afresh: the flag was for the run it cancelled.
    m_observer.onProgress = {};
    // Same cataloger, no hook: the run completes, so cancel did not stick.
    EXPECT_EQ(cataloger.run({src, "Other", "other", m_catalogs}).outcome, CatalogOutcome::Cataloged);
}

TEST_F(ScanFixture, ReplacingRemovesTheOlderVolumeOnlyAfterTheNewFileIsWritten) {
    const std::string a = path("a");
    const std::string b = path("b");
    makeFolder(a);
    makeFolder(b);
    writeFile(a + "/from-a", 1, 1'000'000'000);
    writeFile(b + "/from-b", 1, 1'000'000'000);
    ASSERT_EQ(catalogFolder(a, "Music", "a").outcome, CatalogOutcome::Cataloged);
    // Keep is a second volume that must survive every step below.
    ASSERT_EQ(catalogFolder(a, "Keep", "other").outcome, CatalogOutcome::Cataloged);

    // Answered No: nothing changes.
    m_observer.replace = false;
    // music matches Music regardless of case, so the replace question comes; answered no, the run
    // ends Declined.
    EXPECT_EQ(catalogFolder(b, "music", "b").outcome, CatalogOutcome::Declined);
    EXPECT_THAT(catalogFiles(), ElementsAre("Keep.qvl", "Keep.qvx", "Music.qvl", "Music.qvx"));
    EXPECT_THAT(volumeNames(m_catalog), ElementsAre("Keep", "Music"));

    // Another letter case names another file on this file system; the older volume's own file goes.
    m_observer.replace = true;
    m_observer.questions.clear();
    // Replaced by MUSIC: the file name follows the new spelling, so both Music files are removed
    // once the MUSIC pair is written.
    const CatalogResult result = catalogFolder(b, "MUSIC", "b");
    ASSERT_EQ(result.outcome, CatalogOutcome::Cataloged);
    EXPECT_THAT(m_observer.questions, ElementsAre(Question::ReplaceVolume));
    EXPECT_THAT(catalogFiles(), ElementsAre("Keep.qvl", "Keep.qvx", "MUSIC.qvl", "MUSIC.qvx"));
    EXPECT_THAT(volumeNames(m_catalog), ElementsAre("Keep", "MUSIC"));
    EXPECT_THAT(fileNames(*result.volume), ElementsAre("from-b"));

    // The same name again from the same folder: the file is replaced in place, and the volume being replaced
    // does not count as an earlier catalog of the folder.
    m_observer.questions.clear();
    // Only the replace question comes, not the already-cataloged one, although the header matches
    // the volume being replaced.
    ASSERT_EQ(catalogFolder(b, "MUSIC", "b").outcome, CatalogOutcome::Cataloged);
    EXPECT_THAT(m_observer.questions, ElementsAre(Question::ReplaceVolume));
    EXPECT_THAT(catalogFiles(), ElementsAre("Keep.qvl", "Keep.qvx", "MUSIC.qvl", "MUSIC.qvx"));
    EXPECT_THAT(volumeNames(m_catalog), ElementsAre("Keep", "MUSIC"));
    // The header now carries folder b and label b.
    EXPECT_EQ(ReadHeaderStrings(m_catalogs + "MUSIC.qvl"), b + "/b");
}

TEST_F(ScanFixture, AVolumeLoadedFromAnOddFileNameLosesThatFile) {
    const std::string src = path("src");
    makeFolder(src);
    ASSERT_EQ(catalogFolder(src, "x5", "first").outcome, CatalogOutcome::Cataloged);
    // Older catalogs may name a volume with an escape that decodes to the same text.
    ASSERT_EQ(::rename((m_catalogs + "x5.qvl").c_str(), (m_catalogs + "x~5.qvl").c_str()), 0);
    ASSERT_EQ(::rename((m_catalogs + "x5.qvx").c_str(), (m_catalogs + "x~5.qvx").c_str()), 0);
    // Reload reads the renamed pair into m_catalog, replacing what the first run added.
    ReloadCatalogFolder(m_catalogs, m_catalog);
    ASSERT_THAT(volumeNames(m_catalog), ElementsAre("x5"));

    // X5 replaces x5; the x~5 files it was loaded from are removed even though X5 encodes to
    // another name.
    ASSERT_EQ(catalogFolder(src, "X5", "second").outcome, CatalogOutcome::Cataloged);
    EXPECT_THAT(catalogFiles(), ElementsAre("X5.qvl", "X5.qvx"));
    EXPECT_THAT(volumeNames(m_catalog), ElementsAre("X5"));
}

TEST_F(ScanFixture, AFileThatCannotBeCreatedLeavesNoVolume) {
    const std::string src = path("src");
    makeFolder(src);
    writeFile(src + "/f", 1, 1'000'000'000);
    // An older volume with date 0 and no text store, so it can be told apart from anything a scan
    // makes.
    m_catalog.addVolume("Music", NewFolderData(0), nullptr);
    // A regular file where the catalog folder should be.
    std::ofstream(m_root + "/Catalogs") << "x";

    const CatalogResult result = catalogFolder(src, "Music", "");
    EXPECT_EQ(result.outcome, CatalogOutcome::Failed);
    // The message names the full path of the file it tried to create.
    const std::string expected = "Cannot create file " + m_catalogs + "Music.qvl";
    EXPECT_EQ(result.message, expected);
    EXPECT_THAT(m_observer.errors, ElementsAre(expected));
    EXPECT_EQ(result.volume, nullptr);
    EXPECT_THAT(volumeNames(m_catalog), ElementsAre("Music"));
    EXPECT_EQ(m_catalog.root().child(0)->data().Date, 0.0);  // the older one, kept
    EXPECT_EQ(m_observer.treeUpdateDepth, 0);
}

TEST_F(ScanFixture, AFileThatCannotBeWrittenLeavesNothing) {
    const std::string src = path("src");
    makeFolder(src);
    // Fifty long names make the file far longer than 200 bytes, so writing it must fail.
    for (int i = 0; i < 50; ++i)
        writeFile(src + "/file-with-a-longish-name-" + std::to_string(i), 1, 1'000'000'000);
    // Made here so that creating the file succeeds and only writing it fails.
    ASSERT_EQ(::mkdir(m_catalogs.c_str(), 0755), 0);

    // Writes past 200 bytes fail (EFBIG) while the limit holds.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // Only the soft limit is lowered, so the process can raise it back.
    small.rlim_cur = 200;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const CatalogResult result = catalogFolder(src, "Full", "");
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result.outcome, CatalogOutcome::Failed);
    EXPECT_EQ(result.message, "Cannot write file " + m_catalogs + "Full.qvl");
    EXPECT_THAT(volumeNames(m_catalog), IsEmpty());
    // Neither the .qvl nor a partial or temporary file is left.
    EXPECT_THAT(catalogFiles(), IsEmpty());
}

TEST_F(ScanFixture, AlreadyCatalogedComparesPathAndLabelExactly) {
    const std::string src = path("src");
    makeFolder(src);
    ASSERT_EQ(catalogFolder(src, "First", "LABEL").outcome, CatalogOutcome::Cataloged);
    // The test compares the full header text, source path and label.
    EXPECT_TRUE(IsAlreadyCataloged(m_catalogs, src + "/LABEL"));
    // Letter case counts.
    EXPECT_FALSE(IsAlreadyCataloged(m_catalogs, src + "/label"));
    // The slash between path and label counts.
    EXPECT_FALSE(IsAlreadyCataloged(m_catalogs, src + "LABEL"));
    // The third argument names a file to leave out; First.qvl is the only match, so nothing is
    // found.
    EXPECT_FALSE(IsAlreadyCataloged(m_catalogs, src + "/LABEL", "First.qvl"));
    // A folder that does not exist holds no catalog.
    EXPECT_FALSE(IsAlreadyCataloged(m_root + "/none/", src + "/LABEL"));

    // Answered No: nothing is made.
    m_observer.again = false;
    // A trailing slash on the source still matches src's header, so the question comes; answered
    // no, nothing is made.
    EXPECT_EQ(catalogFolder(src + "/", "Second", "LABEL").outcome, CatalogOutcome::Declined);
    EXPECT_THAT(m_observer.questions, ElementsAre(Question::AlreadyCataloged));
    EXPECT_THAT(
        m_observer.questionTexts,
        ElementsAre("This folder has already been cataloged.\n\r   Do you want to make a new volume?"));
    EXPECT_THAT(catalogFiles(), ElementsAre("First.qvl", "First.qvx"));
    EXPECT_THAT(volumeNames(m_catalog), ElementsAre("First"));

    // Another label is another volume: no question.
    m_observer.questions.clear();
    // The label differs only in case; the compare is exact, so there is no question.
    EXPECT_EQ(catalogFolder(src, "Third", "label").outcome, CatalogOutcome::Cataloged);
    EXPECT_THAT(m_observer.questions, IsEmpty());

    m_observer.again = true;
    // Answered yes: a second volume with the same header as First is made.
    EXPECT_EQ(catalogFolder(src, "Second", "LABEL").outcome, CatalogOutcome::Cataloged);
    EXPECT_THAT(catalogFiles(),
                ElementsAre("First.qvl", "First.qvx", "Second.qvl", "Second.qvx", "Third.qvl", "Third.qvx"));
}

TEST_F(ScanFixture, RefusedNamesChangeNothing) {
    const std::string src = path("src");
    makeFolder(src);
    // A tilde followed by a digit is refused before any scan starts: no progress, no volume.
    const CatalogResult result = catalogFolder(src, "Disc 2~3", "");
    EXPECT_EQ(result.outcome, CatalogOutcome::Refused);
    EXPECT_EQ(result.message, kTildeDigitMessage);
    EXPECT_THAT(m_observer.errors, ElementsAre(std::string(kTildeDigitMessage)));
    EXPECT_THAT(volumeNames(m_catalog), IsEmpty());
    EXPECT_EQ(m_observer.progressCalls, 0);

    // Forbidden characters are escaped in the file name; the volume keeps the name as typed.
    ASSERT_EQ(catalogFolder(src, "AC/DC", "").outcome, CatalogOutcome::Cataloged);
    EXPECT_THAT(catalogFiles(), ElementsAre("AC~47DC.qvl", "AC~47DC.qvx"));
    EXPECT_THAT(volumeNames(m_catalog), ElementsAre("AC/DC"));
}

TEST_F(ScanFixture, ASecondRunFromInsideTheFirstIsRefused) {
    const std::string src = path("src");
    makeFolder(src);
    writeFile(src + "/f", 1, 1'000'000'000);
    VolumeCataloger cataloger(m_catalog, m_observer);
    CatalogOutcome nested = CatalogOutcome::Cataloged;
    // Each progress call tries a second run on the same cataloger while the first is still
    // running.
    m_observer.onProgress = [&](const ScanProgress&) {
        nested = cataloger.run({src, "B", "", m_catalogs}).outcome;
    };
    EXPECT_EQ(cataloger.run({src, "A", "", m_catalogs}).outcome, CatalogOutcome::Cataloged);
    // The nested run is refused as Busy and leaves no volume; the outer run completes.
    EXPECT_EQ(nested, CatalogOutcome::Busy);
    EXPECT_THAT(volumeNames(m_catalog), ElementsAre("A"));
}

TEST_F(ScanFixture, TheFileSystemRootIsListedAsSlash) {
    // Only the first entries: the walk is cancelled at once.
    VolumeCataloger cataloger(m_catalog, m_observer);
    // Cancelled at the first progress call, so only the start of the root listing happens.
    m_observer.onProgress = [&](const ScanProgress&) { cataloger.cancel(); };
    EXPECT_EQ(cataloger.run({"/", "Root", "/", m_catalogs}).outcome, CatalogOutcome::Cancelled);
    ASSERT_FALSE(m_observer.progressFolders.empty());
    EXPECT_EQ(m_observer.progressFolders.front(), "/");
}

TEST(ProgressPath, LongFoldersKeepTheirStartAndLastName) {
    // 39 characters is over the 34 kept whole: the text keeps the first three characters, " ..."
    // and the last "/name".
    const std::string example = "E:/Music/Albums/Rock Classics/1975/Live";
    ASSERT_EQ(example.size(), 39u);
    EXPECT_EQ(progressFolderText(example), "E:/ .../Live");
    const std::string of34 = "/media/cdrom/Music/Albums/Rock/abc";
    ASSERT_EQ(of34.size(), 34u);
    // Exactly 34 characters stay whole; 35 are cut the same way.
    EXPECT_EQ(progressFolderText(of34), of34);
    const std::string of35 = of34 + "d";
    EXPECT_EQ(progressFolderText(of35), "/me .../abcd");
    // An empty path stays empty.
    EXPECT_EQ(progressFolderText(""), "");
    // Characters, not bytes: 33 characters in 36 bytes stay whole, and a cut never splits a character.
    const std::string accented = "\xC3\xA9\xC3\xA9\xC3\xA9/music/albums/rock/live/abcdef";
    // Three two-byte characters make 36 bytes but 33 characters, under the limit.
    ASSERT_EQ(accented.size(), 36u);
    EXPECT_EQ(progressFolderText(accented), accented);
    // The cut keeps three whole characters, six bytes, not three bytes.
    EXPECT_EQ(progressFolderText(accented + "/more-of-it"), "\xC3\xA9\xC3\xA9\xC3\xA9 .../more-of-it");
}

TEST_F(ScanFixture, TheDefaultMediaReaderReadsTagsAndFallsBackToTheName) {
    const std::string src = path("src");
    makeFolder(src);
    // An ID3v2.3 tag with an artist and a title frame, Latin-1 text.
    std::string frames;
    for (const auto& [id, text] :
         {std::pair<std::string, std::string>{"TPE1", "Nina Simone"}, {"TIT2", "Sinnerman"}}) {
        // The text follows a zero encoding byte, which ID3v2 uses for Latin-1.
        const std::string content = std::string(1, '\0') + text;
        // Frame header: 4-byte id, 4-byte size with only the last byte set, 2 flag bytes; one size
        // byte suffices for content this short.
        frames += id + std::string(3, '\0') + char(content.size()) + std::string(2, '\0') + content;
    }
    // Ten bytes of tag header whose last byte carries the frames' size.
    const std::string tag = std::string("ID3\x03\x00\x00\x00\x00\x00", 9) + char(frames.size()) + frames;
    // The tagged file keeps the time it was written; its date is not checked.
    std::ofstream(src + "/tagged.mp3", std::ios::binary) << tag << std::string(500, '\xFF');
    writeFile(src + "/Untagged Song.mp3", 300, 1'000'000'000);

    const CatalogResult result = catalogFolder(src, "Media", "");
    ASSERT_EQ(result.outcome, CatalogOutcome::Cataloged);
    const TFileData* tagged = findFile(*result.volume, "tagged.mp3");
    ASSERT_NE(tagged, nullptr);
    ASSERT_NE(tagged->MediaInfo, nullptr);
    EXPECT_EQ(tagged->MediaInfo->Artist, "Nina Simone");
    // The title is stored with " - " before it.
    EXPECT_EQ(tagged->MediaInfo->Title, " - Sinnerman");
    const TFileData* untagged = findFile(*result.volume, "Untagged Song.mp3");
    ASSERT_NE(untagged, nullptr);
    ASSERT_NE(untagged->MediaInfo, nullptr);
    // With no tag the artist is the file name without its extension and the title is empty.
    EXPECT_EQ(untagged->MediaInfo->Artist, "Untagged Song");
    EXPECT_EQ(untagged->MediaInfo->Title, "");
}

namespace {

class FakeMountTable final : public MountTable {
public:
    std::vector<MountEntry> entries;
    // Returns the entries exactly as set, in order.
    std::vector<MountEntry> mounts() const override { return entries; }
};

}  // namespace

TEST(DriveServices, OpticalRootsGiveTheirLabelOtherFoldersTheirName) {
    FakeMountTable table;
    // The sr0 label carries trailing spaces and NULs; /mnt/later is mounted twice, an ext4 mount
    // over the disc.
    table.entries = {
        {"/", "/dev/vda1", "ext4", "system"},
        {"/media/cdrom", "/dev/sr0", "iso9660", std::string("MUSIC_01  \0\0", 12)},
        {"/mnt/dvd", "/dev/sr1", "udf", ""},
        {"/mnt/image", "/dev/loop3", "udf", "IMAGE"},
        {"/mnt/usb", "/dev/sdb1", "vfat", "STICK"},
        {"/mnt/later", "/dev/sr2", "iso9660", "HIDDEN"},
        {"/mnt/later", "/dev/sdc1", "ext4", "ON TOP"},
    };
    const DriveServices drives(table);

    EXPECT_TRUE(drives.CheckCDDrive("/media/cdrom"));
    EXPECT_TRUE(drives.CheckCDDrive("/media/cdrom/"));
    // Trailing spaces and NULs are trimmed and the trailing slash on the path is ignored.
    EXPECT_EQ(drives.GetVolumeLabel("/media/cdrom/"), "MUSIC_01");
    EXPECT_EQ(drives.cdDevice("/media/cdrom"), std::optional<std::string>("/dev/sr0"));
    EXPECT_TRUE(drives.CheckCDDrive("/mnt/dvd"));
    EXPECT_EQ(drives.GetVolumeLabel("/mnt/dvd"), "");  // a disc without a label proposes no name
    // A udf mount on a loop device counts as a disc root too.
    EXPECT_TRUE(drives.CheckCDDrive("/mnt/image"));
    EXPECT_EQ(drives.GetVolumeLabel("/mnt/image"), "IMAGE");

    // A folder on the disc is not the drive's root.
    EXPECT_FALSE(drives.CheckCDDrive("/media/cdrom/Photos"));
    // A folder that is not a disc root is named by its last path name.
    EXPECT_EQ(drives.GetVolumeLabel("/media/cdrom/Photos"), "Photos");
    EXPECT_FALSE(drives.CheckCDDrive("/mnt/usb"));
    EXPECT_EQ(drives.GetVolumeLabel("/mnt/usb"), "usb");
    // The later ext4 mount at the same point hides the disc below it: no disc, no device.
    EXPECT_FALSE(drives.CheckCDDrive("/mnt/later"));
    EXPECT_EQ(drives.cdDevice("/mnt/later"), std::nullopt);
    EXPECT_EQ(drives.GetVolumeLabel("/home/user/Photos"), "Photos");
    EXPECT_EQ(drives.GetVolumeLabel("/home/user/Photos/"), "Photos");
    EXPECT_FALSE(drives.CheckCDDrive("/"));
    // The root has no last name, so its label is "/".
    EXPECT_EQ(drives.GetVolumeLabel("/"), "/");
    EXPECT_FALSE(drives.CheckCDDrive(""));

    // Not an optical drive, or a device that is not there: nothing happens, nothing is reported.
    drives.OpenCDDoor("/mnt/usb");
    table.entries = {{"/media/cdrom", "/dev/no-such-drive", "iso9660", ""}};
    // A device that is not there: the call must return quietly with nothing reported.
    DriveServices(table).OpenCDDoor("/media/cdrom");
}

// ---- Deep trees, few descriptors, concurrent writers

namespace {

// A chain of folders below base, one per name, made one level at a time (its path may be longer than the
// system takes); each folder holds a file "f<level>" (the first folder is level 1) when withFiles.
void makeChain(const std::string& base, const std::vector<std::string>& names, bool withFiles) {
    // Each level is made and opened relative to the previous descriptor, so no path given to the
    // system grows with depth and one descriptor is held at a time.
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(::mkdirat(fd, names[i].c_str(), 0755), 0);
        const int sub = ::openat(fd, names[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(sub, 0);
        fd = sub;
        if (withFiles)
            ::close(
                ::openat(fd, ("f" + std::to_string(i + 1)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    }
    ::close(fd);
}

std::vector<std::string> numberedNames(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

// Every node below node: its level and name, then its files, in the tree's order.
std::string treeText(const CatalogNode& node) {
    std::string text = std::to_string(node.level()) + ' ' + node.text() + '\n';
    for (const TFileData& f : node.data().Files) text += "  " + std::string(f.Name()) + '\n';
    for (const auto& child : node.children()) text += treeText(*child);
    return text;
}

// The inner path of the folder that holds the file of that name, "" when none does.
std::string folderOfFile(const CatalogNode& node, std::string_view name) {
    // The "|" marks a found folder, so a file in the volume itself, whose inner path may be empty,
    // is not taken for none found.
    if (findFile(node, name)) return innerPath(node) + "|";
    for (const auto& child : node.children()) {
        std::string found = folderOfFile(*child, name);
        if (!found.empty()) return found;
    }
    return {};
}

int deepestLevel(const CatalogNode& node) {
    int deepest = node.level();
    for (const auto& child : node.children()) deepest = std::max(deepest, deepestLevel(*child));
    return deepest;
}

// Lowers the number of descriptors the process may open, for as long as it lives, to what leaves just that
// many free.
class DescriptorLimit final {
public:
    // Example: with 0, 1 and 2 open and free 2, numbers 3 and 4 are counted and the limit ends at
    // 5, so exactly 3 and 4 can still be opened.
    explicit DescriptorLimit(int free) {
        rlim_t limit = 0;
        // New descriptors take the lowest free numbers below the limit.
        for (int left = free; left > 0; ++limit) {
            // fcntl fails only on a number that is not open, so only free numbers count down.
            if (::fcntl(int(limit), F_GETFD) == -1) --left;
        }
        ::getrlimit(RLIMIT_NOFILE, &m_previous);
        rlimit lower = m_previous;
        lower.rlim_cur = limit;
        // set() reports whether the lower limit took effect; the tests assert on it before relying
        // on it.
        m_set = ::setrlimit(RLIMIT_NOFILE, &lower) == 0;
    }
    // Restores the saved limits at scope end, so the lower limit lasts only for the block holding
    // this object.
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_previous); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;
    bool set() const { return m_set; }

private:
    rlimit m_previous{};
    bool m_set = false;
};

// An ID3v2.3 tag with an artist and a title frame, Latin-1 text.
std::string id3Tag(const std::string& artist, const std::string& title) {
    std::string frames;
    for (const auto& [id, text] : {std::pair<std::string, std::string>{"TPE1", artist}, {"TIT2", title}}) {
        const std::string content = std::string(1, '\0') + text;
        frames += id + std::string(3, '\0') + char(content.size()) + std::string(2, '\0') + content;
    }
    // The same layout as the tag written by hand in the media reader test.
    return std::string("ID3\x03\x00\x00\x00\x00\x00", 9) + char(frames.size()) + frames;
}

}  // namespace

TEST_F(ScanFixture, FoldersDeeperThanACatalogHoldsStayUnderTheirTruePath) {
    const std::string src = path("src");
    makeFolder(src);
    const std::vector<std::string> names = numberedNames("d", 300);
    // d1 to d300, each holding f<level>, f1 in d1 and so on.
    makeChain(src, names, true);

    const CatalogResult result = catalogFolder(src, "Deep", "");
    ASSERT_EQ(result.outcome, CatalogOutcome::Cataloged);
    EXPECT_EQ(result.folders, 300);
    EXPECT_EQ(result.files, 300);
    // d1 is at level 2, d254 at 255, the deepest a catalog file holds: d255 to d300 are kept there.
    EXPECT_EQ(result.foldedFolders, 46);
    EXPECT_EQ(result.unreadableFolders, 0);
    EXPECT_EQ(deepestLevel(*result.volume), kDeepestLevel);

    // What the scan made is what a reload gives, and every file is under its true path.
    Catalog loaded;
    ReloadCatalogFolder(m_catalogs, loaded);
    ASSERT_EQ(loaded.volumeCount(), 1u);
    // The reloaded tree, levels, names and files, equals the tree the scan made in memory.
    EXPECT_EQ(treeText(*loaded.root().child(0)), treeText(*result.volume));
    std::string truePath;
    for (std::size_t level = 1; level <= names.size(); ++level) {
        // Inner paths join folder names each followed by a backslash; every file, folded ones
        // included, must sit under its full chain.
        truePath += names[level - 1] + "\\";
        const std::string file = "f" + std::to_string(level);
        ASSERT_EQ(folderOfFile(*loaded.root().child(0), file), truePath + "|") << file;
    }
    EXPECT_EQ(foldedFoldersText(46),
              "46 folders deeper than 254 levels were kept at level 254, each named by its path from there "
              "(A\\B\\C).");
}

TEST_F(ScanFixture, ADeepTreeNeedsFewDescriptorsAndAFolderThatCannotBeReadIsCounted) {
    const std::string src = path("src");
    makeFolder(src);
    makeChain(src, numberedNames("d", 300), true);
    // Never set, so these scans run to their end.
    const std::atomic<bool> cancel{false};
    {
        // Far fewer descriptors than levels.
        DescriptorLimit limit(24);
        ASSERT_TRUE(limit.set());
        Catalog catalog;
        // A volume with its own TextStore, scanned directly without a cataloger and without a
        // file.
        CatalogNode* volume = catalog.addVolume("Deep", NewFolderData(0), std::make_unique<TextStore>());
        VolumeScanner scanner(defaultMediaReader(), m_observer, cancel);
        // ScanFolder returns true when not cancelled, even with unreadable folders.
        EXPECT_TRUE(scanner.ScanFolder(src, *volume));
        EXPECT_EQ(scanner.folderCount(), 300);
        EXPECT_EQ(scanner.fileCount(), 300);
        EXPECT_EQ(scanner.unreadableFolderCount(), 0);
    }
    {
        // Too few to open the third level: a failure, not an empty folder. One thread, whose descriptors
        // are counted exactly.
        DescriptorLimit limit(2);
        ASSERT_TRUE(limit.set());
        Catalog catalog;
        CatalogNode* volume = catalog.addVolume("Deep", NewFolderData(0), std::make_unique<TextStore>());
        VolumeScanner scanner(defaultMediaReader(), m_observer, cancel);
        // One thread, so descriptor use is exactly predictable.
        scanner.setThreads(1);
        EXPECT_TRUE(scanner.ScanFolder(src, *volume));
        // The third level cannot be opened: it is counted as unreadable rather than recorded as a
        // readable empty folder.
        EXPECT_EQ(scanner.unreadableFolderCount(), 1);
        EXPECT_EQ(scanner.folderCount(), 2);
        EXPECT_EQ(scanner.fileCount(), 1);  // what was read stays
    }
    EXPECT_EQ(unreadableFoldersText(2),
              "2 folders could not be read: what they hold is missing from the catalog.");
}

// Everything a scan records, details included, as text.
std::string scanText(CatalogNode& volume, VolumeScanner& scanner) {
    // Details are taken once and looked up by the ordinal each node's firstFileOrdinal starts
    // from.
    std::vector<FileDetail> details = scanner.takeFileDetails(volume);
    std::string text = std::to_string(scanner.folderCount()) + " folders " +
                       std::to_string(scanner.fileCount()) + " files " +
                       std::to_string(scanner.foldedFolderCount()) + " folded " +
                       std::to_string(details.size()) + " details\n";
    // A generic lambda given itself as self, since a lambda cannot name itself to recurse.
    const auto walk = [&](const auto& self, const CatalogNode& node) -> void {
        text +=
            std::to_string(node.level()) + ' ' + node.text() + ' ' + std::to_string(node.data().Date) + '\n';
        std::size_t ordinal = node.firstFileOrdinal();
        for (const TFileData& f : node.data().Files) {
            text +=
                "  " + std::string(f.Name()) + ' ' + std::to_string(f.SizeKB) + ' ' + std::to_string(f.Date);
            if (f.MediaInfo) text += ' ' + std::string(f.MediaInfo->Artist) + std::string(f.MediaInfo->Title);
            // A file whose ordinal has no detail gets no size column, so a mismatch in the details
            // shows in the text.
            if (ordinal < details.size()) text += ' ' + std::to_string(details[ordinal].size);
            text += '\n';
            ++ordinal;
        }
        for (const auto& child : node.children()) self(self, *child);
    };
    walk(walk, volume);
    return text;
}

TEST_F(ScanFixture, SeveralThreadsRecordWhatOneThreadRecords) {
    const std::string wide = path("wide");
    makeFolder(wide);
    // 12 top folders, each with 6 mids, each mid holding a 12-folder chain, 5 files of 0 to 2800
    // bytes and a tagged mp3.
    for (int a = 0; a < 12; ++a) {
        const std::string top = wide + "/top" + std::to_string(a);
        makeFolder(top);
        for (int b = 0; b < 6; ++b) {
            const std::string mid = top + "/mid" + std::to_string(b);
            makeFolder(mid);
            makeChain(mid, numberedNames("c", 12), true);
            for (int f = 0; f < 5; ++f)
                writeFile(mid + "/f" + std::to_string(f) + ".bin", std::size_t(f * 700), 1000000000 + f);
            std::ofstream(mid + "/song.mp3", std::ios::binary) << id3Tag("Band " + std::to_string(a), "Song");
        }
    }
    const std::string deep = path("deep");
    makeFolder(deep);
    // A 270-deep chain, deeper than a catalog holds, so folding is compared across thread counts
    // too.
    makeChain(deep, numberedNames("d", 270), true);

    const std::atomic<bool> cancel{false};
    for (const std::string& tree : {wide, deep}) {
        std::vector<std::string> texts;
        // The same tree scanned with 1, 2 and 4 threads; the texts must match exactly.
        for (const unsigned threads : {1u, 2u, 4u}) {
            Catalog catalog;
            CatalogNode* volume = catalog.addVolume("V", NewFolderData(0), std::make_unique<TextStore>());
            VolumeScanner scanner(defaultMediaReader(), m_observer, cancel);
            scanner.setThreads(threads);
            ASSERT_TRUE(scanner.ScanFolder(tree, *volume));
            texts.push_back(scanText(*volume, scanner));
        }
        // Guards against all three texts being equally empty.
        EXPECT_GT(texts[0].size(), 1000u);
        EXPECT_EQ(texts[1], texts[0]) << tree;
        EXPECT_EQ(texts[2], texts[0]) << tree;
    }
    // A scan cancelled while several threads walk ends without waiting for the rest.
    std::atomic<bool> stop{false};
    m_observer.onProgress = [&](const ScanProgress& where) {
        // Raised once the progress reports more than 20 folders; the scan watches this flag as its
        // cancel.
        if (where.folders > 20) stop = true;
    };
    Catalog catalog;
    CatalogNode* volume = catalog.addVolume("V", NewFolderData(0), std::make_unique<TextStore>());
    VolumeScanner scanner(defaultMediaReader(), m_observer, stop);
    scanner.setThreads(4);
    // A cancelled scan returns false.
    EXPECT_FALSE(scanner.ScanFolder(wide, *volume));
    // Stops well before the whole tree is walked.
    EXPECT_LT(scanner.folderCount(), 12 * 6 * 13);
}

TEST_F(ScanFixture, MediaDeeperThanTheLongestPathAreReadByTheirFolder) {
    const std::string src = path("src");
    makeFolder(src);
    // Twenty names of over 240 characters each, so the deepest path is longer than PATH_MAX.
    const std::vector<std::string> names = numberedNames(std::string(240, 'n'), 20);
    makeChain(src, names, false);
    std::string deepest = src;
    for (const std::string& name : names) deepest += "/" + name;
    ASSERT_GT(deepest.size(), std::size_t(PATH_MAX));
    // Descended by openat, one level at a time, because the full path cannot be handed to the
    // system.
    int fd = ::open(src.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& name : names) {
        const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = sub;
    }
    const std::string bytes = id3Tag("Nina Simone", "Sinnerman") + std::string(500, '\xFF');
    const int song = ::openat(fd, "song.mp3", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_EQ(::write(song, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(song);
    ::close(fd);

    const CatalogResult result = catalogFolder(src, "Long", "");
    ASSERT_EQ(result.outcome, CatalogOutcome::Cataloged);
    const CatalogNode* node = result.volume;
    while (node->childCount() > 0) node = node->child(0);
    const TFileData* file = findFile(*node, "song.mp3");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->MediaInfo, nullptr);
    // The tag is read although the full path is too long, so the reader reaches the file through
    // its folder.
    EXPECT_EQ(file->MediaInfo->Artist, "Nina Simone");
    EXPECT_EQ(file->MediaInfo->Title, " - Sinnerman");
}

TEST_F(ScanFixture, WhatAnotherWriterPutInTheFolderDuringTheScanIsAskedAbout) {
    const std::string a = path("a");
    const std::string b = path("b");
    makeFolder(a);
    makeFolder(b);
    writeFile(a + "/from-a", 1, 1'000'000'000);
    writeFile(b + "/from-b", 1, 1'000'000'000);

    // Another program catalogs while this run scans: a volume of the same name in another letter case, then
    // the same folder and label under another name. Each is asked about once the scan is done.
    enum class Meanwhile { SameName, SameFolder };
    struct Case {
        Meanwhile meanwhile;
        bool yes;
        CatalogOutcome outcome;
        Question question;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {Meanwhile::SameName,
         false,
         CatalogOutcome::Declined,
         Question::ReplaceVolume,
         {"MUSIC.qvl", "MUSIC.qvx"}},
        {Meanwhile::SameName,
         true,
         CatalogOutcome::Cataloged,
         Question::ReplaceVolume,
         {"Music.qvl", "Music.qvx"}},
        {Meanwhile::SameFolder,
         false,
         CatalogOutcome::Declined,
         Question::AlreadyCataloged,
         {"Other.qvl", "Other.qvx"}},
        {Meanwhile::SameFolder,
         true,
         CatalogOutcome::Cataloged,
         Question::AlreadyCataloged,
         {"Music.qvl", "Music.qvx", "Other.qvl", "Other.qvx"}},
    };
    for (const Case& c : cases) {
        // Trace 0 to 3, meanwhile times two plus yes.
        SCOPED_TRACE(int(c.meanwhile) * 2 + int(c.yes));
        // Catalog files from the previous case are removed; the lock file stays.
        for (const std::string& file : catalogFiles()) std::remove((m_catalogs + file).c_str());
        Catalog other;
        Catalog mine;
        RecordingObserver observer;
        // Both questions get the same answer in each case.
        observer.replace = observer.again = c.yes;
        bool written = false;
        observer.onProgress = [&](const ScanProgress&) {
            // exchange returns the old value, so only the first progress call runs the other
            // writer.
            if (std::exchange(written, true)) return;
            RecordingObserver yes;
            // Another cataloger with its own catalog and an observer that answers yes.
            VolumeCataloger writer(other, yes);
            const bool sameName = c.meanwhile == Meanwhile::SameName;
            // SameName writes folder b as MUSIC; SameFolder writes folder a with label A as Other,
            // the same header as this run's.
            ASSERT_EQ(writer.run({sameName ? b : a, sameName ? "MUSIC" : "Other", "A", m_catalogs}).outcome,
                      CatalogOutcome::Cataloged);
        };
        VolumeCataloger cataloger(mine, observer);
        const CatalogResult result = cataloger.run({a, "Music", "A", m_catalogs});
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_THAT(observer.questions, ElementsAre(c.question));
        // Answered no, only the other writer's files stay; yes replaces MUSIC with Music or adds
        // Music beside Other.
        EXPECT_EQ(catalogFiles(), c.files);
        EXPECT_EQ(mine.volumeCount(), c.yes ? 1u : 0u);
        EXPECT_EQ(observer.treeUpdateDepth, 0);
    }
}

TEST_F(ScanFixture, AnotherWriterThatKeepsTheFolderEndsTheRunWithNothingWritten) {
    const std::string src = path("src");
    makeFolder(src);
    writeFile(src + "/f", 1, 1'000'000'000);
    ASSERT_EQ(::mkdir(m_catalogs.c_str(), 0755), 0);
    // Taken from the test itself and held for the whole run.
    CatalogFolderLock other(m_catalogs);
    ASSERT_EQ(other.acquire(), CatalogFolderLock::State::Held);

    VolumeCataloger cataloger(m_catalog, m_observer);
    CatalogRequest request{src, "Music", "", m_catalogs};
    // Waits only 100 ms for the lock before giving up.
    request.lockWait = std::chrono::milliseconds(100);
    const CatalogResult result = cataloger.run(request);
    EXPECT_EQ(result.outcome, CatalogOutcome::Failed);
    // The holder text names this process, since the test holds the lock.
    const std::string busy = "Another program is writing to the catalog folder " + m_catalogs +
                             ". Please try again when it has finished. It is held by " +
                             CatalogFolderHolder::thisProcess().text() + ".";
    EXPECT_EQ(result.message, busy);
    EXPECT_THAT(m_observer.errors, ElementsAre(busy));
    EXPECT_THAT(volumeNames(m_catalog), IsEmpty());
    EXPECT_THAT(catalogFiles(), IsEmpty());
    // Only the lock file is left in the folder.
    EXPECT_THAT(listingOrder(m_catalogs), ElementsAre(".quillon.lock"));
}

TEST_F(ScanFixture, CatalogingRemovesTemporaryFilesOfKilledWritersAndWaitsForNoPipe) {
    const std::string src = path("src");
    makeFolder(src);
    ASSERT_EQ(::mkdir(m_catalogs.c_str(), 0755), 0);
    // Temporary names are a volume file name plus a suffix; stamped an hour old.
    for (const char* name : {"Killed.qvl.Ab12Cd", "Killed.qvx.Ef34Gh"}) {
        writeFile(m_catalogs + name, 10, std::int64_t(::time(nullptr)) - 3600);
    }
    // A header check that opened this pipe would wait for a writer.
    ASSERT_EQ(::mkfifo((m_catalogs + "pipe.qvl").c_str(), 0644), 0);
    // Watches the pipe so the test can tell whether the run waited on it.
    FifoWatchdog watchdog(m_catalogs + "pipe.qvl");

    const CatalogResult result = catalogFolder(src, "Music", "");
    // Stopped before the checks, so fired() reflects only the run.
    watchdog.stop();
    EXPECT_FALSE(watchdog.fired()) << "cataloging waited for a writer of the pipe";
    ASSERT_EQ(result.outcome, CatalogOutcome::Cataloged);
    std::vector<std::string> left = listingOrder(m_catalogs);
    std::sort(left.begin(), left.end());
    // Both temporary files are gone; the pipe and the lock file stay beside the new pair.
    EXPECT_THAT(left, ElementsAre(".quillon.lock", "Music.qvl", "Music.qvx", "pipe.qvl"));
}
