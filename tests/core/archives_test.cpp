/*
 * Tests archive listing, its encoding in a volume's archive section, and how cataloging, loading,
 * path lookup, contents rows, search, the name index and updates treat archive members.
 * makeArchive builds archives in memory with libarchive from a WriterSetup that format() composes.
 * The tests list them both through a file descriptor (listFile) and from bytes (listArchiveBytes),
 * and compare the results as sorted text through paths(). The ArchiveCatalog fixture writes a
 * source tree holding readable archives, an unreadable one and a plain file. It catalogs that tree
 * into folder A without members or folder B with them, then loads, searches and updates it.
 */
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/archives/archivelisting.h"
#include "core/archives/archivenodes.h"
#include "core/catalog/catalogloader.h"
#include "core/catalog/nodepath.h"
#include "core/cataloging/volumecataloger.h"
#include "core/lists/contentsrows.h"
#include "core/lists/searchrow.h"
#include "core/online/onlinevolumes.h"
#include "core/online/volumeupdater.h"
#include "core/search/nameindex.h"
#include "core/search/searchrun.h"
#include "core/volumedata/archivesection.h"
#include "support/fakemounttable.h"

using namespace quillon;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

// Seconds since the epoch, set as every member's mtime; listings report nanoseconds, so the tests
// compare against this times 1'000'000'000.
constexpr std::int64_t kMemberTime = 1'500'000'000;

// One member to write: its path inside the archive, its bytes, and whether it is a directory
// entry, whose data stays empty.
struct Member {
    std::string path;
    std::string data;
    bool folder = false;
};

// The folders 2019 and 2019/sub are never written as entries, yet the expected listings show them,
// so a listing must make folders from its members' paths. Built once and shared by every test.
const std::vector<Member>& sampleMembers() {
    static const std::vector<Member> members{{"empty", {}, true},
                                             {"2019/IMG_4411.jpg", std::string(4411, 'j')},
                                             {"2019/sub/b.txt", "abc"},
                                             {"top.txt", "0123456789"}};
    return members;
}

// How to make one format: the writer's format and filters, and options.
using WriterSetup = std::function<bool(archive*)>;

// The archive's bytes as libarchive writes them; empty when this libarchive cannot write the format.
std::string makeArchive(const WriterSetup& setup, const std::vector<Member>& members) {
    archive* a = archive_write_new();
    // An 8 MiB buffer, far more than any test archive needs; archive_write_open_memory writes into
    // it and keeps the count of bytes written in used.
    std::string bytes(std::size_t{8} << 20, '\0');
    std::size_t used = 0;
    // A format, filter or option this libarchive lacks makes setup return false, and the empty
    // result tells callers to skip.
    if (!setup(a) || archive_write_open_memory(a, bytes.data(), bytes.size(), &used) != ARCHIVE_OK) {
        archive_write_free(a);
        return {};
    }
    for (const Member& member : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.path.c_str());
        archive_entry_set_filetype(entry, member.folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, member.folder ? 0755 : 0644);
        archive_entry_set_size(entry, la_int64_t(member.data.size()));
        archive_entry_set_mtime(entry, kMemberTime, 0);
        // Folders get a header too; only members with bytes get data written after it.
        archive_write_header(a, entry);
        if (!member.data.empty()) archive_write_data(a, member.data.data(), member.data.size());
        archive_entry_free(entry);
    }
    const bool closed = archive_write_close(a) == ARCHIVE_OK;
    archive_write_free(a);
    // A failed close also gives an empty result; otherwise the buffer is cut to the bytes actually
    // written.
    bytes.resize(closed ? used : 0);
    return bytes;
}

WriterSetup format(int (*set)(archive*), int (*filter)(archive*) = nullptr, const char* options = nullptr) {
    // The lambda captures the function pointers and options by value; a null filter or options
    // step is skipped, and every step taken must return ARCHIVE_OK.
    return [=](archive* a) {
        return set(a) == ARCHIVE_OK && (!filter || filter(a) == ARCHIVE_OK) &&
               (!options || archive_write_set_options(a, options) == ARCHIVE_OK);
    };
}

// "path size" per file and "path/" per folder, sorted.
std::vector<std::string> paths(const ArchiveListing& listing) {
    std::vector<std::string> full(listing.entries.size());
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const ArchiveEntry& e = listing.entries[i];
        // Relies on each entry's parent coming before it, so full[e.parent] is already filled. For
        // example, b.txt whose parent holds "2019/sub" becomes "2019/sub/b.txt", listed as
        // "2019/sub/b.txt 3".
        full[i] = (e.parent == ArchiveEntry::kRoot ? std::string() : full[e.parent] + "/") + e.name;
        lines.push_back(e.folder ? full[i] + "/" : full[i] + " " + std::to_string(e.size));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string writeTemp(const std::string& bytes) {
    char name[] = "/tmp/quillon-archive-XXXXXX";
    // mkstemp fills in the XXXXXX and opens the file; failures are recorded but the test goes on.
    const int fd = ::mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
    return name;
}

// Writes the bytes to a temporary file, lists them through a read-only descriptor, then removes
// the file, so each test can check the file path against listArchiveBytes on the same bytes.
ArchiveListing listFile(const std::string& bytes, const ArchiveLimits& limits = {}) {
    const std::string path = writeTemp(bytes);
    const int fd = ::open(path.c_str(), O_RDONLY);
    ArchiveListing listing = listArchive(fd, limits);
    ::close(fd);
    ::unlink(path.c_str());
    return listing;
}

struct FormatCase {
    const char* name;
    WriterSetup setup;
};

class EveryFormat : public ::testing::TestWithParam<FormatCase> {};

// Both sources must give the same exact listing with no damage or cap flags; times are checked
// only on files, since folders made from paths have no time written.
TEST_P(EveryFormat, ListsNamesExactSizesAndTimesFromAFileAndFromMemory) {
    const std::string bytes = makeArchive(GetParam().setup, sampleMembers());
    if (bytes.empty()) GTEST_SKIP() << "this libarchive cannot write " << GetParam().name;
    for (const ArchiveListing& listing : {listFile(bytes), listArchiveBytes(bytes)}) {
        EXPECT_FALSE(listing.incomplete);
        EXPECT_FALSE(listing.capped);
        EXPECT_THAT(paths(listing), ElementsAre("2019/", "2019/IMG_4411.jpg 4411", "2019/sub/",
                                                "2019/sub/b.txt 3", "empty/", "top.txt 10"));
        for (const ArchiveEntry& entry : listing.entries)
            if (!entry.folder) {
                EXPECT_EQ(entry.mtimeNs, kMemberTime * 1'000'000'000) << entry.name;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Archives, EveryFormat,
    ::testing::Values(
        FormatCase{"zip", format(archive_write_set_format_zip)},
        FormatCase{"7z", format(archive_write_set_format_7zip)},
        FormatCase{"tar.gz", format(archive_write_set_format_pax_restricted, archive_write_add_filter_gzip)},
        FormatCase{"tar.xz", format(archive_write_set_format_gnutar, archive_write_add_filter_xz)},
        FormatCase{"tar.zst", format(archive_write_set_format_ustar, archive_write_add_filter_zstd)},
        FormatCase{"cpio", format(archive_write_set_format_cpio_newc)},
        FormatCase{"xar", format(archive_write_set_format_xar)},
        FormatCase{"iso", format(archive_write_set_format_iso9660)},
        FormatCase{"encrypted zip",
                   format(archive_write_set_format_zip, nullptr, "zip:encryption=zipcrypt")}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
        // Test names may hold only letters, digits and underscores: "tar.gz" becomes "tar_gz" and
        // "encrypted zip" becomes "encrypted_zip".
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
            '_');
        return name;
    });

// Every member lies in folder m, named 1000, 1001 and so on, all the same length, each holding
// size bytes of 'x'.
std::vector<Member> manyMembers(int count, std::size_t size) {
    std::vector<Member> members;
    for (int i = 0; i < count; ++i)
        members.push_back({"m/" + std::to_string(1000 + i), std::string(size, 'x')});
    return members;
}

std::size_t fileCount(const ArchiveListing& listing) {
    return std::size_t(std::count_if(listing.entries.begin(), listing.entries.end(),
                                     [](const ArchiveEntry& e) { return !e.folder; }));
}

TEST(ArchiveListing, DamageKeepsWhatWasReadBeforeIt) {
    // All three archives hold 40 files of 1000 bytes. In ustar each takes a 512-byte header plus
    // 1000 bytes padded to 1024, so 1536 bytes, and member 21's header starts at 20 * 1536.
    const std::string tar = makeArchive(format(archive_write_set_format_ustar), manyMembers(40, 1000));
    const std::string zip = makeArchive(format(archive_write_set_format_zip), manyMembers(40, 1000));
    const std::string sevenZip = makeArchive(format(archive_write_set_format_7zip), manyMembers(40, 1000));
    ASSERT_FALSE(tar.empty());
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t fewest, most;
    };
    std::string torn = tar;
    // Member 21's 512-byte header is overwritten, so at least the first 20 files must survive, and
    // never all 40.
    std::fill(torn.begin() + 20 * 1536, torn.begin() + 20 * 1536 + 512,
              '\x7f');  // a header's bytes overwritten
    std::string brokenEnd = sevenZip;
    std::fill(brokenEnd.end() - 64, brokenEnd.end(), '\x55');  // 7z keeps its header at the end
    // Cutting at 20 * 1536 + 700 keeps member 21's header and 188 of its data bytes, so exactly 21
    // files are listed. Every case, including empty and non-archive bytes, must be flagged
    // incomplete.
    const std::vector<Case> cases{
        {"truncated tar", tar.substr(0, 20 * 1536 + 700), 21, 21},  // the 21st header is whole
        {"torn tar", torn, 20, 39},
        {"truncated zip", zip.substr(0, zip.size() / 2), 1, 39},
        {"7z without its header", brokenEnd, 0, 0},
        {"no archive", "plain text, named like an archive\n", 0, 0},
        {"nothing", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const ArchiveListing& listing : {listFile(c.bytes), listArchiveBytes(c.bytes)}) {
            EXPECT_TRUE(listing.incomplete);
            EXPECT_GE(fileCount(listing), c.fewest);
            EXPECT_LE(fileCount(listing), c.most);
        }
    }
}

// A stop flag already set before listing yields no files and an incomplete listing; an unset flag
// yields all 40.
TEST(ArchiveListing, AStopEndsAListingFromAFile) {
    const std::string path =
        writeTemp(makeArchive(format(archive_write_set_format_pax_restricted, archive_write_add_filter_gzip),
                              manyMembers(40, 1000)));
    for (const bool stopped : {false, true}) {
        std::atomic<bool> stop{stopped};
        ArchiveLimits limits;
        limits.stop = &stop;
        const int fd = ::open(path.c_str(), O_RDONLY);
        const ArchiveListing listing = listArchive(fd, limits);
        ::close(fd);
        EXPECT_EQ(listing.incomplete, stopped);
        EXPECT_EQ(fileCount(listing), stopped ? 0u : 40u);
    }
    ::unlink(path.c_str());
}

TEST(ArchiveListing, CapsBoundMembersDepthAndPathLength) {
    const std::string tar = makeArchive(format(archive_write_set_format_pax_restricted), manyMembers(40, 1));
    ArchiveLimits limits;
    // The cap of 10 entries is hit with the folder m and nine files, which counts as capped, not
    // incomplete.
    limits.maxEntries = 10;
    const ArchiveListing capped = listArchiveBytes(tar, limits);
    EXPECT_TRUE(capped.capped);
    EXPECT_FALSE(capped.incomplete);
    EXPECT_EQ(capped.entries.size(), 10u);  // the folder m and nine files

    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "d/";
    // A path 300 folders deep and a 5000-character name are both left out, with none of the deep
    // path's folders, and the listing is marked capped; only "ok" remains.
    const std::string nested = makeArchive(format(archive_write_set_format_pax_restricted),
                                           {{deep + "f", "x"}, {"ok", "y"}, {std::string(5000, 'n'), "z"}});
    const ArchiveListing bounded = listArchiveBytes(nested);
    EXPECT_TRUE(bounded.capped);
    EXPECT_THAT(paths(bounded), ElementsAre("ok 1"));
}

TEST(ArchiveListing, PathsAreCleanedAndFoldersMerged) {
    // The expected result shows ".", empty and ".." segments dropped rather than stepping up, so b
    // stays. A leading "/" is stripped, and the folder entries "a" and "." add nothing beyond the
    // folders the paths make.
    const std::string tar =
        makeArchive(format(archive_write_set_format_pax_restricted),
                    {{"./a//b/../c.txt", "1"}, {"/a/d.txt", "22"}, {"a", {}, true}, {".", {}, true}});
    EXPECT_THAT(paths(listArchiveBytes(tar)), ElementsAre("a/", "a/b/", "a/b/c.txt 1", "a/d.txt 2"));
}

TEST(ArchiveListing, NamesThatAreRead) {
    // Extensions match regardless of case, including two-part ones such as .tar.gz; a bare
    // extension, a name that is only an extension, .gz alone, .zipx and .iso.part are refused.
    for (const char* name :
         {"a.zip", "B.ZIP", "x.7z", "x.rar", "x.tar", "x.tgz", "x.tar.gz", "x.tar.bz2", "x.tar.xz",
          "x.tar.zst", "x.iso", "x.cab", "x.cpio", "x.xar", "x.lha", "x.lzh", "x.jar"})
        EXPECT_TRUE(isArchiveName(name)) << name;
    for (const char* name : {"zip", ".zip", "x.gz", "x.zipx", "x.txt", "x.img", "tar", "x.iso.part"})
        EXPECT_FALSE(isArchiveName(name)) << name;
}

// One real listing and one empty listing flagged incomplete and capped must survive encoding.
// Every shorter prefix of the bytes must be refused.
TEST(ArchiveSection, RoundTripAndDamage) {
    std::vector<ArchiveContents> archives(2);
    archives[0].ordinal = 3;
    archives[0].listing =
        listArchiveBytes(makeArchive(format(archive_write_set_format_zip), sampleMembers()));
    archives[1].ordinal = 9;
    archives[1].listing.incomplete = true;
    archives[1].listing.capped = true;
    const std::string bytes = ArchiveSection::encode(archives);
    EXPECT_EQ(ArchiveSection::decode(bytes), archives);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(ArchiveSection::decode(bytes.substr(0, cut)));

    std::vector<ArchiveContents> forward = archives;
    // Decoding refuses a parent index that is not before its child.
    forward[0].listing.entries[0].parent = 2;  // a parent after its child
    EXPECT_FALSE(ArchiveSection::decode(ArchiveSection::encode(forward)));
    std::vector<ArchiveContents> notFolder = archives;
    notFolder[0].listing.entries.push_back({1, false, "x", 1, 0});
    notFolder[0].listing.entries[1].folder = false;
    // The appended entry names entry 1 as its parent, and entry 1 is no longer a folder, which
    // decoding refuses.
    EXPECT_FALSE(ArchiveSection::decode(ArchiveSection::encode(notFolder)));
    std::vector<ArchiveContents> backwards = archives;
    // Ordinals 3 then 3 are refused, so ordinals must rise strictly.
    backwards[1].ordinal = 3;
    EXPECT_FALSE(ArchiveSection::decode(ArchiveSection::encode(backwards)));
}

TEST(ArchiveNodes, DamagedAndBoundedListingsAreCounted) {
    std::vector<ArchiveContents> archives(4);
    archives[1].listing.incomplete = true;
    archives[2].listing.capped = true;
    archives[3].listing.incomplete = archives[3].listing.capped = true;
    // An archive that is both incomplete and capped counts once, giving 3 rather than 4.
    EXPECT_EQ(unreadableArchiveCount(archives), 3);
}

TEST(ArchiveNodes, SummaryText) {
    EXPECT_EQ(unreadableArchivesText(3), "3 archives could not be read");
    EXPECT_EQ(unreadableArchivesText(1), "1 archive could not be read");
}

// Answers every question yes, so cataloging and updating run without prompting.
class Yes final : public ScanObserver {
public:
    bool ask(Question, std::string_view) override { return true; }
};

// A tree with archives, cataloged with and without their members.
class ArchiveCatalog : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    // The canonical path of the temporary directory; the source tree lives under src and catalog
    // files go to sibling folders.
    std::string m_root = fs::canonical(m_dir.path().toStdString()).string();
    std::string m_src = m_root + "/src";
    test::FakeMountTable m_mounts;

    // Five files: a zip of the sample members, a tar.gz with one file, a "zip" holding plain text,
    // a text file, and an ISO in a nested folder.
    void SetUp() override {
        put("Backups/photos-2019.zip", makeArchive(format(archive_write_set_format_zip), sampleMembers()));
        put("Backups/old.tar.gz",
            makeArchive(format(archive_write_set_format_pax_restricted, archive_write_add_filter_gzip),
                        {{"2019/IMG_0001.jpg", "x"}}));
        put("Backups/broken.zip", "not a zip");
        put("notes.txt", "notes");
        put("Backups/Inner/disc.iso",
            makeArchive(format(archive_write_set_format_iso9660), {{"IMG_4411.jpg", "y"}}));
    }
    void put(const std::string& relative, const std::string& bytes) {
        fs::create_directories(fs::path(m_src + "/" + relative).parent_path());
        std::ofstream(m_src + "/" + relative, std::ios::binary) << bytes;
    }

    // Catalogs the source tree as volume Disk1 into folder; archives turns the listing of members
    // on or off.
    CatalogResult catalog(Catalog& catalog, const std::string& folder, bool archives) {
        Yes yes;
        VolumeCataloger cataloger(catalog, yes);
        CatalogRequest request{m_src, "Disk1", "label", folder};
        request.mounts = &m_mounts;
        request.archives = archives;
        return cataloger.run(request);
    }
    static CatalogNode* load(Catalog& catalog, const std::string& folder) {
        LoadObserver observer;
        ReloadCatalogFolder(folder, catalog, observer);
        // Gives the volume node only when exactly one volume loaded, so callers can assert on it.
        return catalog.volumeCount() == 1 ? catalog.root().child(0) : nullptr;
    }
    static std::string bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // A catalog file's bytes with the header's cataloging date blanked: two runs a second apart differ there.
    static std::string withoutDate(std::string bytes) {
        // Skips two texts, each a 2-byte little-endian length then that many bytes, and zeroes the
        // 4 bytes after them. With lengths 5 and 3, the first ends at 2 + 5 = 7 and the second at
        // 7 + 2 + 3 = 12, so bytes 12 to 15 are cleared.
        std::size_t at = 0;
        for (int text = 0; text < 2; ++text)
            at += 2 + (std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
        bytes.replace(at, 4, 4, '\0');
        return bytes;
    }

    static std::vector<SearchRow> search(const Catalog& catalog, const SearchScope& scope,
                                         const std::string& mask) {
        SearchCriteria criteria;
        criteria.pattern = mask;
        // The engine chooses mask or text matching from the pattern, as a run would; every batch
        // of hits is collected.
        criteria.useMask = SearchEngine::ChooseNameMode(criteria.pattern);
        SearchEngine engine(criteria);
        std::vector<SearchRow> rows;
        SearchHooks hooks;
        hooks.hits = [&rows](const std::vector<SearchRow>& batch) {
            rows.insert(rows.end(), batch.begin(), batch.end());
        };
        SearchRun(engine, hooks).run(catalog, scope);
        return rows;
    }
    // Sorted: archives follow their records' order, which is the order the folder was listed in.
    static std::vector<std::string> described(const std::vector<SearchRow>& rows) {
        std::vector<std::string> out;
        for (const SearchRow& row : rows) {
            const char* mark = rowMark(row) == RowMark::Member
                                   ? " member"
                                   : (rowMark(row) == RowMark::Archive ? " archive" : "");
            // Folders end in a backslash; members and archive records get a suffix, so one string
            // checks path, kind and mark.
            out.push_back(pathText(row) + std::string(row.name()) + (row.isFolder() ? "\\" : "") + mark);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ArchiveCatalog, TheCatalogFileIsTheSameWithOrWithoutMembers) {
    Catalog plain, listed;
    ASSERT_EQ(catalog(plain, m_root + "/A/", false).outcome, CatalogOutcome::Cataloged);
    const CatalogResult result = catalog(listed, m_root + "/B/", true);
    ASSERT_EQ(result.outcome, CatalogOutcome::Cataloged);
    // Only broken.zip fails to list. The files must match byte for byte, date aside, so members
    // never reach the volume's own catalog file.
    EXPECT_EQ(result.unreadableArchives, 1);
    EXPECT_EQ(withoutDate(bytesOf(m_root + "/A/Disk1.qvl")), withoutDate(bytesOf(m_root + "/B/Disk1.qvl")));
    // The members do not count as the volume's files, in memory or loaded again.
    EXPECT_EQ(countSubtree(*listed.root().child(0)).files, countSubtree(*plain.root().child(0)).files);
    EXPECT_EQ(countSubtree(*listed.root().child(0)).kb, countSubtree(*plain.root().child(0)).kb);
    Catalog loaded;
    const CatalogNode* volume = load(loaded, m_root + "/B/");
    ASSERT_TRUE(volume);
    EXPECT_TRUE(volume->volumeData()->archives);
    // The five files on disk: three archives that list, the unreadable one and the text file;
    // members add nothing.
    EXPECT_EQ(countSubtree(*volume).files, 5);
    Catalog loadedPlain;
    EXPECT_FALSE(load(loadedPlain, m_root + "/A/")->volumeData()->archives);
}

TEST_F(ArchiveCatalog, PathsContentsAndSearchEnterArchives) {
    Catalog written;
    ASSERT_EQ(this->catalog(written, m_root + "/B/", true).outcome, CatalogOutcome::Cataloged);
    Catalog catalog;
    ASSERT_TRUE(load(catalog, m_root + "/B/"));

    // Lookup ignores case, while the path built back from the node keeps the stored case.
    CatalogNode* folder = resolveNodePath(catalog, "Disk1:\\Backups\\PHOTOS-2019.zip\\2019\\");
    ASSERT_TRUE(folder);
    EXPECT_EQ(GetNodePath(*folder), "Disk1:\\Backups\\photos-2019.zip\\2019\\");
    EXPECT_TRUE(folder->insideArchive());
    const CatalogItem item = resolveItemPath(catalog, "Disk1:\\Backups\\photos-2019.zip\\2019\\IMG_4411.jpg");
    ASSERT_TRUE(item.file);
    // 4411 bytes show as 5 KB; the 3- and 10-byte files count 1 each, giving the 7 below. The
    // three folders are 2019, 2019/sub and empty.
    EXPECT_EQ(item.file->SizeKB, 5);
    const CatalogNode* archive = folder->parent();
    ASSERT_TRUE(archive->isArchive());
    // On the disk, a member is found in its archive.
    EXPECT_EQ(fileSystemPath("/mnt", *folder, item.file), "/mnt/Backups/photos-2019.zip");
    EXPECT_EQ(fileSystemPath("/mnt", *archive, nullptr), "/mnt/Backups/photos-2019.zip");
    EXPECT_EQ(archive->archiveFile()->Name(), "photos-2019.zip");
    // An archive that could not be read is entered all the same, empty.
    const CatalogNode* broken = resolveNodePath(catalog, "Disk1:\\Backups\\broken.zip");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->shownChildCount() + broken->data().Files.size(), 0u);
    // A plain file is not entered as a folder.
    EXPECT_FALSE(resolveNodePath(catalog, "Disk1:\\notes.txt\\"));
    const SubtreeCounts inside = countSubtree(*archive);
    EXPECT_EQ(inside.files, 3);
    EXPECT_EQ(inside.folders, 3);
    EXPECT_EQ(inside.kb, 5 + 1 + 1);

    const CatalogNode* backups = archive->parent();
    // The tree shows a folder's archives by name, after its sub-folders; each is found from its record.
    std::vector<std::string> archiveNames;
    // Each archive node must be found again both from its file record and from the shown row it
    // reports.
    for (const auto& listed : backups->archives()) {
        archiveNames.push_back(listed->text());
        EXPECT_EQ(backups->archiveOf(*listed->archiveFile()), listed.get());
        EXPECT_EQ(backups->shownChild(std::size_t(listed->shownRow())), listed.get());
    }
    EXPECT_THAT(archiveNames, ElementsAre("broken.zip", "old.tar.gz", "photos-2019.zip"));
    std::vector<std::string> rows;
    // Backups shows its sub-folder and one row per archive, each opening that archive's node and
    // none marked as members; sorted since only the set is checked.
    for (const ContentsRow& row : contentsRows(catalog, *backups))
        rows.push_back(std::string(row.name()) + (row.archive ? " opens " + GetNodePath(*row.opens()) : "") +
                       (row.member ? " member" : ""));
    std::sort(rows.begin(), rows.end());
    EXPECT_THAT(rows, ElementsAre("Inner", "broken.zip opens Disk1:\\Backups\\broken.zip\\",
                                  "old.tar.gz opens Disk1:\\Backups\\old.tar.gz\\",
                                  "photos-2019.zip opens Disk1:\\Backups\\photos-2019.zip\\"));
    for (const ContentsRow& row : contentsRows(catalog, *archive)) EXPECT_TRUE(row.member) << row.name();

    // Name searches reach members in every readable archive, the ISO nested in Inner included;
    // "*.zip" finds the archive records themselves, the unreadable one included.
    EXPECT_THAT(described(search(catalog, SearchScope::allVolumes(), "IMG*")),
                ElementsAre("Backups\\Inner\\disc.iso\\IMG_4411.jpg member",
                            "Backups\\old.tar.gz\\2019\\IMG_0001.jpg member",
                            "Backups\\photos-2019.zip\\2019\\IMG_4411.jpg member"));
    EXPECT_THAT(described(search(catalog, SearchScope::allVolumes(), "*.zip")),
                ElementsAre("Backups\\broken.zip archive", "Backups\\photos-2019.zip archive"));
    // Scoped to one archive, only its members are found, folders included.
    EXPECT_THAT(
        described(search(catalog, SearchScope::selectedNode(*archive), "*")),
        ElementsAre("Backups\\photos-2019.zip\\2019\\ member",
                    "Backups\\photos-2019.zip\\2019\\IMG_4411.jpg member",
                    "Backups\\photos-2019.zip\\2019\\sub\\ member",
                    "Backups\\photos-2019.zip\\2019\\sub\\b.txt member",
                    "Backups\\photos-2019.zip\\empty\\ member", "Backups\\photos-2019.zip\\top.txt member"));

    // The name index walks as the search does: the same rows for every name, in the same order.
    const auto index = NameIndex::build(catalog);
    // Rows are compared pairwise by folder and file, so order matters here, unlike in described.
    std::vector<SearchRow> indexed;
    TMask all("*");
    ASSERT_TRUE(index->findMask(all, indexed));
    const std::vector<SearchRow> walked = search(catalog, SearchScope::allVolumes(), "*");
    ASSERT_EQ(indexed.size(), walked.size());
    for (std::size_t i = 0; i < walked.size(); ++i) {
        EXPECT_EQ(indexed[i].folder, walked[i].folder);
        EXPECT_EQ(indexed[i].file, walked[i].file);
    }
    std::vector<SearchRow> found;
    // Text search matches anywhere in a name, finding both members whose names contain 4411.
    ASSERT_TRUE(index->findText("4411", found));
    EXPECT_THAT(described(found), ElementsAre("Backups\\Inner\\disc.iso\\IMG_4411.jpg member",
                                              "Backups\\photos-2019.zip\\2019\\IMG_4411.jpg member"));
}

TEST_F(ArchiveCatalog, AnUpdateListsTheArchivesAgain) {
    Catalog catalog;
    const std::string folder = m_root + "/B/";
    ASSERT_EQ(this->catalog(catalog, folder, true).outcome, CatalogOutcome::Cataloged);
    std::vector<Member> more = sampleMembers();
    more.push_back({"2020/new.jpg", "n"});
    // The zip gains a member, so its size changes and it must be listed again.
    put("Backups/photos-2019.zip", makeArchive(format(archive_write_set_format_zip), more));
    // disc.iso's bytes change, its size and time do not: its listing is kept, not read again.
    const std::string iso = m_src + "/Backups/Inner/disc.iso";
    struct stat before {};
    ASSERT_EQ(::stat(iso.c_str(), &before), 0);
    // Same size in 'x' bytes, then the old access and modification times restored, so only the
    // contents differ.
    put("Backups/Inner/disc.iso", std::string(std::size_t(before.st_size), 'x'));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, iso.c_str(), times, 0), 0);
    Yes yes;
    VolumeUpdater updater(catalog, yes);
    UpdateRequest request;
    request.volume = catalog.root().child(0);
    request.catalogFolder = folder;
    request.mounts = &m_mounts;
    const UpdateResult result = updater.run(request);
    ASSERT_EQ(result.outcome, UpdateOutcome::Updated);
    EXPECT_EQ(result.unreadableArchives, 1);  // broken.zip, listed again
    // Unchanged size and time keep a listing without reading, while broken.zip, though untouched,
    // is read again.
    EXPECT_EQ(result.archivesKept, 2);        // disc.iso and old.tar.gz
    EXPECT_TRUE(resolveItemPath(catalog, "Disk1:\\Backups\\photos-2019.zip\\2020\\new.jpg").file);
    Catalog loaded;
    ASSERT_TRUE(load(loaded, folder));
    EXPECT_TRUE(resolveItemPath(loaded, "Disk1:\\Backups\\photos-2019.zip\\2020\\new.jpg").file);
    // The ISO's bytes are now all 'x', so finding its member after reload shows the kept listing
    // was written to the catalog.
    EXPECT_TRUE(resolveItemPath(loaded, "Disk1:\\Backups\\Inner\\disc.iso\\IMG_4411.jpg").file);
}

}  // namespace
