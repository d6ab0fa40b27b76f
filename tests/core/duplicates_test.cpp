/*
 * Tests content checksums taken while cataloging and updating, and the duplicate finder that
 * groups files by them. VolumeCataloger writes a volume's catalog and its .qvx checksums;
 * readChecksums returns them indexed by each folder's firstFileOrdinal plus the file's index in
 * that folder. VolumeUpdater keeps stored checksums for files unchanged in size and time, and
 * findDuplicates fetches each volume's contents through a callback and builds groups.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xxhash.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/catalog/catalogloader.h"
#include "core/catalog/nodepath.h"
#include "core/cataloging/contenthasher.h"
#include "core/cataloging/volumecataloger.h"
#include "core/duplicates/duplicatefinder.h"
#include "core/online/volumeupdater.h"
#include "core/volumedata/volumedatafiles.h"

using namespace quillon;
namespace fs = std::filesystem;

namespace {

// Answers yes to every question and forwards progress to onProgress when one is set, so a test can
// watch or cancel a run.
class Observer final : public ScanObserver {
public:
    std::function<void(const ScanProgress&)> onProgress;
    bool ask(Question, std::string_view) override { return true; }
    void progress(const ScanProgress& where) override {
        if (onProgress) onProgress(where);
    }
};

// Parent folders are made first, so nested paths such as /a/deep/c.txt can be written directly.
void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Cataloging with checksums keeps each file's XXH3-128 at its record; a cancel in the middle of a large file
// stops within a block and writes nothing.
TEST(ContentChecksums, KeptPerRecordAndCancelledWithinALargeFile) {
    QTemporaryDir dir;
    const std::string src = dir.path().toStdString() + "/src";
    const std::string catalogs = dir.path().toStdString() + "/Catalogs/";
    const std::map<std::string, std::string> contents = {
        {"/b.txt", "bravo"}, {"/a/deep/c.txt", "charlie"}, {"/a/d.txt", ""}, {"/z.txt", "bravo"}};
    for (const auto& [path, content] : contents) writeFile(src + path, content);
    ASSERT_EQ(::symlink("b.txt", (src + "/link").c_str()), 0);  // a link is not followed: no checksum

    Catalog catalog;
    Observer observer;
    VolumeCataloger cataloger(catalog, observer);
    CatalogRequest request{src, "Disk", "", catalogs};
    request.checksums = true;
    ASSERT_EQ(cataloger.run(request).outcome, CatalogOutcome::Cataloged);
    Catalog loaded;
    ReloadCatalogFolder(catalogs, loaded);
    const CatalogNode& volume = *loaded.root().child(0);
    const auto checksums = readChecksums(catalogs + "Disk.qvx", volume);
    ASSERT_TRUE(checksums);
    // Depth-first walk over every folder of the loaded volume.
    std::vector<const CatalogNode*> stack{&volume};
    int checked = 0;
    while (!stack.empty()) {
        const CatalogNode* node = stack.back();
        stack.pop_back();
        for (std::size_t i = 0; i < node->data().Files.size(); ++i) {
            const std::string name(node->data().Files[i].Name());
            // A file's checksum sits at its folder's first ordinal plus its index within that
            // folder.
            const ContentChecksum sum = (*checksums)[node->firstFileOrdinal() + i];
            std::string path = innerPath(*node);
            // innerPath separates with backslashes; turning them into slashes yields the keys of
            // the contents map.
            std::replace(path.begin(), path.end(), '\\', '/');
            if (name == "link") {
                EXPECT_FALSE(sum.known());
                continue;
            }
            const std::string& content = contents.at("/" + path + name);
            // The empty d.txt is hashed like the rest: an empty file still gets a known checksum.
            const XXH128_hash_t expected = XXH3_128bits(content.data(), content.size());
            EXPECT_EQ(sum, (ContentChecksum{expected.low64, expected.high64})) << name;
            ++checked;
        }
        for (const auto& child : node->children()) stack.push_back(child.get());
    }
    // Four regular files are checked; the link is not counted.
    EXPECT_EQ(checked, 4);

    // A gigabyte (sparse) file: the first block's progress cancels the run.
    const std::string big = dir.path().toStdString() + "/big";
    fs::create_directories(big);
    const int fd = ::open((big + "/image.bin").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate gives a file of 1 GiB without writing its data, so the test needs no gigabyte of
    // real disk.
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
    std::uint64_t lastBytes = 0;
    // The first report with bytes read calls cancel from inside the progress callback.
    observer.onProgress = [&](const ScanProgress& where) {
        lastBytes = where.bytesRead;
        if (where.bytesRead > 0) cataloger.cancel();
    };
    CatalogRequest bigRequest{big, "Big", "", catalogs};
    bigRequest.checksums = true;
    EXPECT_EQ(cataloger.run(bigRequest).outcome, CatalogOutcome::Cancelled);
    // Exactly one kBlockSize was read, so progress is reported per block and the cancel takes
    // effect before the next block.
    EXPECT_EQ(lastBytes, ContentHasher::kBlockSize);  // stopped after its first block
    // A cancelled run writes no catalog file and adds no volume; the count is still the one from
    // the first run.
    EXPECT_FALSE(fs::exists(catalogs + "Big.qvl"));
    EXPECT_EQ(catalog.volumeCount(), 1u);
}

// An update keeps the checksums of files unchanged in size and time and reads the others.
TEST(ContentChecksums, AnUpdateKeepsThoseOfUnchangedFiles) {
    QTemporaryDir dir;
    const std::string src = dir.path().toStdString() + "/src";
    const std::string catalogs = dir.path().toStdString() + "/Catalogs/";
    for (const char* name : {"/same.txt", "/sub/same.txt", "/grows.txt"}) writeFile(src + name, "content");
    Catalog catalog;
    Observer observer;
    VolumeCataloger cataloger(catalog, observer);
    CatalogRequest request{src, "Disk", "", catalogs};
    request.checksums = true;
    ASSERT_EQ(cataloger.run(request).outcome, CatalogOutcome::Cataloged);
    // grows.txt changes size, so its checksum must be read again, and new.txt has none to keep.
    writeFile(src + "/grows.txt", "content, longer");
    writeFile(src + "/new.txt", "new");

    Catalog loaded;
    ReloadCatalogFolder(catalogs, loaded);
    VolumeUpdater updater(loaded, observer);
    UpdateRequest update;
    update.volume = loaded.root().child(0);
    update.catalogFolder = catalogs;
    const UpdateResult result = updater.run(update);
    ASSERT_EQ(result.outcome, UpdateOutcome::Updated);
    // The two kept are same.txt and sub/same.txt.
    EXPECT_EQ(result.checksumsKept, 2);
    const auto checksums = readChecksums(catalogs + "Disk.qvx", *result.volume);
    ASSERT_TRUE(checksums);
    std::map<std::string, ContentChecksum> byName;
    const CatalogNode& volume = *result.volume;
    // Only files directly in the volume's root go into byName, so sub/same.txt is not looked up
    // here.
    for (std::size_t i = 0; i < volume.data().Files.size(); ++i)
        byName[std::string(volume.data().Files[i].Name())] = (*checksums)[volume.firstFileOrdinal() + i];
    const auto sumOf = [](std::string_view text) {
        const XXH128_hash_t h = XXH3_128bits(text.data(), text.size());
        return ContentChecksum{h.low64, h.high64};
    };
    EXPECT_EQ(byName["same.txt"], sumOf("content"));
    EXPECT_EQ(byName["grows.txt"], sumOf("content, longer"));
    EXPECT_EQ(byName["new.txt"], sumOf("new"));
}

// Three volumes: two with checksums, one without. Files named by what they hold.
TEST(DuplicateFinder, GroupsByChecksumOrProbablyByNameAndSize) {
    Catalog catalog;
    std::map<const CatalogNode*, VolumeContents> contents;
    // Builds a volume with one folder f whose file records carry a name and a size in KB;
    // numberFileRecords runs before the checksums are attached, so the i-th sum pushed pairs with
    // the i-th file. An empty sums list leaves the volume with no checksums at all, and each sum
    // fills only the first word.
    const auto add = [&](const char* name, std::vector<std::pair<const char*, std::uint64_t>> files,
                         std::vector<std::uint64_t> sums) {
        CatalogNode* volume = catalog.addVolume(name, NewFolderData(37000), std::make_unique<TextStore>());
        CatalogNode* folder = volume->addFolder("f", NewFolderData(37000));
        for (const auto& [file, kb] : files) {
            TFileData data{};
            const std::string_view text = volume->store()->add(file);
            data.NameData = text.data();
            data.NameLength = std::uint16_t(text.size());
            data.SizeKB = std::int32_t(kb);
            folder->data().Files.push_back(data);
        }
        numberFileRecords(*volume);
        VolumeContents& c = contents[volume];
        if (!sums.empty()) {
            c.checksums.emplace();
            for (const std::uint64_t sum : sums) c.checksums->push_back({sum, 0});
        }
    };
    // A and B share sum 1 for their photos under different names, differ for song.mp3 with 2
    // against 5, share 3 for tiny at size 0, and have 0 for unread.
    add("A", {{"photo.jpg", 3000}, {"song.mp3", 4000}, {"tiny", 0}, {"unread", 9}}, {1, 2, 3, 0});
    add("B", {{"photo-copy.jpg", 3000}, {"song.mp3", 4000}, {"tiny", 0}, {"unread", 9}}, {1, 5, 3, 0});
    add("C", {{"song.mp3", 4000}, {"notes.txt", 2}, {"photo.jpg", 3000}}, {});
    add("D", {{"notes.txt", 2}}, {});
    const auto describe = [&](const DuplicateOptions& options) {
        std::string out;
        for (const DuplicateGroup& group : findDuplicates(
                 catalog, [&](const CatalogNode& volume) { return contents[&volume]; }, options)) {
            // group.size is in bytes and printed in KB; a question mark marks a probable group.
            out += std::to_string(group.size / 1024) + (group.probable ? "? " : " ");
            for (const FileRef& ref : group.copies)
                out += GetNodePath(*ref.folder) + std::string(ref.file().Name()) + " ";
            out += "| ";
        }
        return out;
    };
    // The same content under two names is found; the same name with other content is not; empty and unread
    // files are left out; volumes without checksums pair by name and size.
    EXPECT_EQ(describe({}),
              "3000 A:\\f\\photo.jpg B:\\f\\photo-copy.jpg | 2? C:\\f\\notes.txt D:\\f\\notes.txt | ");
    // NameSize ignores checksums and pairs by name and size across all volumes, so song.mp3 joins
    // A, B and C although A and B differ in content; the second field is a lower size bound in
    // bytes, and even 1 drops the tiny files.
    EXPECT_EQ(
        describe({DuplicateKey::NameSize, 1}),
        "4000? A:\\f\\song.mp3 B:\\f\\song.mp3 C:\\f\\song.mp3 | 3000? A:\\f\\photo.jpg C:\\f\\photo.jpg | "
        "9? A:\\f\\unread B:\\f\\unread | 2? C:\\f\\notes.txt D:\\f\\notes.txt | ");
    // A bound of 3000 * 1024 bytes keeps only the 4000 KB and 3000 KB groups.
    EXPECT_EQ(
        describe({DuplicateKey::NameSize, 3000 * 1024}),
        "4000? A:\\f\\song.mp3 B:\\f\\song.mp3 C:\\f\\song.mp3 | 3000? A:\\f\\photo.jpg C:\\f\\photo.jpg | ");
}

}  // namespace
