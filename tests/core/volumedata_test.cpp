/*
 * Tests the data file kept beside each catalog file: its byte layout, its refusal of damaged or
 * cut input, and the encoding of its volume identity and per-file details sections. A fixture
 * builds a small source tree with chosen sizes and nanosecond times. It catalogs the tree through
 * a fake mount table and then reloads the catalog folder, so that what cataloging wrote can be
 * compared with what loading finds. Data that no longer matches its catalog file must be dropped,
 * while the catalog file itself still loads.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/catalog/catalogfile.h"
#include "core/catalog/catalogloader.h"
#include "core/cataloging/volumecataloger.h"
#include "core/volumedata/filedetailssection.h"
#include "core/volumedata/volumedatafile.h"
#include "core/volumedata/volumedatafiles.h"
#include "core/volumedata/volumesection.h"
#include "support/fakemounttable.h"

using namespace quillon;
using quillon::test::FakeMountTable;

namespace {

namespace fs = std::filesystem;

// A label that is not ASCII, a capacity above 32 bits, a free count of zero and a time with
// nanoseconds make a round trip show any field that is narrowed or lost.
VolumeIdentity sampleIdentity() {
    VolumeIdentity id;
    id.uuid = "0f6c6a1e-3b64-4c2e-9d0c-0123456789ab";
    id.fsLabel = "BACKUP ☂";
    id.fsType = "ext4";
    id.kind = VolumeKind::Removable;
    id.capacity = 64'000'000'000;
    id.freeBytes = 0;
    id.mountPoint = "/media/usb";
    id.pathInMount = "Music/Rock";
    id.catalogedAtNs = 1'700'000'000'123'456'789;
    return id;
}

TEST(VolumeDataFile, LayoutRoundTripAndSectionsItDoesNotKnow) {
    VolumeDataFile file;
    file.binding = {0x0102, 0x1122334455667788};
    file.put(SectionType::Volume, VolumeSection::encode(sampleIdentity()));
    file.sections.push_back({99, 5, "later"});  // a section of a later version
    file.put(SectionType::Description, "Shelf 3");
    file.put(SectionType::Description, "Shelf 4");  // replaced in place, not added
    const std::string bytes = file.serialize();

    // The header is compared byte for byte, so a change to the order, width or byte order of its
    // fields fails here.
    const std::string header("QVX\x1A\x01\x00\x02\x01\0\0\0\0\0\0\x88\x77\x66\x55\x44\x33\x22\x11", 22);
    EXPECT_EQ(bytes.substr(0, 22), header);
    const auto parsed = VolumeDataFile::parse(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->binding, file.binding);
    // There are three sections: Volume, the unknown type 99 kept in its place, and one
    // Description, because the second put replaced the first.
    ASSERT_EQ(parsed->sections.size(), 3u);
    EXPECT_EQ(parsed->sections[1].type, 99u);
    EXPECT_EQ(parsed->sections[1].payload, "later");
    EXPECT_EQ(parsed->find(SectionType::Description)->payload, "Shelf 4");
    // Serializing the parsed file gives the same bytes again, so sections the reader does not know
    // survive a read and a write.
    EXPECT_EQ(parsed->serialize(), bytes);

    VolumeIdentity id;
    // Fields that a later version appends to the section are passed over.
    ASSERT_TRUE(VolumeSection::decode(parsed->find(SectionType::Volume)->payload + "more", id));
    EXPECT_EQ(id, sampleIdentity());
    const std::string payload = VolumeSection::encode(sampleIdentity());
    // Without its last byte the payload is refused rather than read with missing fields.
    EXPECT_FALSE(VolumeSection::decode(payload.substr(0, payload.size() - 1), id));

    // The cases are an unknown time, a negative time and a size above 32 bits.
    const std::vector<FileDetail> details{{0, FileDetail::kUnknownTime}, {5'000'000'000, -1}, {1, 42}};
    const std::string detailBytes = FileDetailsSection::encode(details);
    // Eight bytes of section header plus 16 per detail: 8 + 48 = 56.
    EXPECT_EQ(detailBytes.size(), 8u + 16u * 3);
    EXPECT_EQ(FileDetailsSection::decode(detailBytes), details);
    // The count comes from the first 8 bytes and the section's whole size: 56 gives 3, while 55 is
    // not 8 plus a multiple of 16 and gives nullopt.
    EXPECT_EQ(FileDetailsSection::count(detailBytes.substr(0, 8), detailBytes.size()), 3u);
    EXPECT_EQ(FileDetailsSection::count(detailBytes.substr(0, 8), detailBytes.size() - 1), std::nullopt);
}

TEST(VolumeDataFile, DamagedFilesAreRefusedWithoutReadingPastTheirEnd) {
    VolumeDataFile file;
    file.put(SectionType::Description, "text");
    file.put(SectionType::FileDetails, FileDetailsSection::encode({{1, 2}}));
    const std::string bytes = file.serialize();
    // The first section ends after the file header, its own section header and the 4 payload bytes
    // of "text".
    const std::size_t firstSectionEnd = VolumeDataFile::kHeaderSize + VolumeDataFile::kSectionHeaderSize + 4;
    // Every proper prefix is tried and the full length is not. The only prefixes that parse are
    // the bare header and the file that ends right after "text".
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const auto parsed = VolumeDataFile::parse(bytes.substr(0, cut));
        // Only a file that ends between two sections is whole.
        EXPECT_EQ(parsed.has_value(), cut == VolumeDataFile::kHeaderSize || cut == firstSectionEnd);
    }
    std::string wrongMagic = bytes;
    wrongMagic[0] = 'q';
    EXPECT_FALSE(VolumeDataFile::parse(wrongMagic));
    std::string tooLong = bytes;
    tooLong[VolumeDataFile::kHeaderSize + 4] = char(0xFF);  // the first section's length
    // The length now claims more bytes than remain, so parsing fails instead of reading past the
    // end.
    EXPECT_FALSE(VolumeDataFile::parse(tooLong));
}

// A tree cataloged into a catalog folder with a mount table of the test's making.
class VolumeDataFixture : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    // Members initialize in declaration order, so m_dir must stay above the paths built from it.
    std::string m_root = m_dir.path().toStdString();
    std::string m_src = m_root + "/src";
    // The trailing slash is needed because file paths are made by appending names such as
    // "Disk.qvx".
    std::string m_catalogs = m_root + "/Catalogs/";
    FakeMountTable m_mounts;

    // Answers every question with yes, so cataloging never waits for input.
    class Yes final : public ScanObserver {
    public:
        bool ask(Question, std::string_view) override { return true; }
    };

    void SetUp() override {
        // Folders come first because writeFile's stream does not create them.
        fs::create_directories(m_src + "/b/deeper");
        fs::create_directories(m_src + "/a");
        writeFile("top.txt", 1025, 1'000'000'000, 123'456'789);
        writeFile("a/empty", 0, 1'100'000'000, 1);
        writeFile("b/one", 1, 1'200'000'000, 999'999'999);
        writeFile("b/deeper/big", 0, 1'300'000'000, 0);
        // 5 GB without the blocks: a size no KB count of a catalog file keeps.
        ASSERT_EQ(::truncate((m_src + "/b/deeper/big").c_str(), 5'000'000'123), 0);
        // Truncating changes the modification time, so the time is set again afterwards.
        setTime("b/deeper/big", 1'300'000'000, 0);
        writeFile("b/deeper/old", 3, -86400LL * 365 * 20, 500);  // 1950: before any catalog file's date

        // The mount entry and the expected mount point use the resolved path, so that they match
        // the path cataloging reads.
        const std::string canonical = fs::canonical(m_src).string();
        // The source folder is itself listed as a mount, so the identity expected later comes from
        // the STICK entry and not from the root entry.
        m_mounts.entries = {{"/", "/dev/vdz", "ext4", "ROOT"}, {canonical, "/dev/sdz1", "vfat", "STICK"}};
        m_mounts.devices["/dev/sdz1"] = {"ABCD-EF01", "", true, false};
        // These are the capacity and free bytes that the cataloging test expects in the identity.
        m_mounts.spaces[canonical] = {8'000'000'000, 3'000'000'000};
    }

    void writeFile(const std::string& relative, std::size_t bytes, std::int64_t seconds, long nanoseconds) {
        // The temporary stream closes at the end of this statement, before setTime runs, so no
        // later write can change the time.
        std::ofstream(m_src + "/" + relative, std::ios::binary) << std::string(bytes, 'x');
        setTime(relative, seconds, nanoseconds);
    }
    void setTime(const std::string& relative, std::int64_t seconds, long nanoseconds) {
        // Both access and modification times get the same value; flag 0 follows symbolic links.
        const timespec times[2] = {{time_t(seconds), nanoseconds}, {time_t(seconds), nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (m_src + "/" + relative).c_str(), times, 0), 0);
    }

    // ASSERT inside a void helper only leaves the helper, so the calling test goes on after a
    // failure here.
    void catalog(Catalog& catalog, const std::string& name) {
        Yes yes;
        VolumeCataloger cataloger(catalog, yes);
        CatalogRequest request{m_src, name, "label", m_catalogs};
        request.mounts = &m_mounts;
        ASSERT_EQ(cataloger.run(request).outcome, CatalogOutcome::Cataloged);
    }

    // The only volume of a fresh load of the catalog folder.
    CatalogNode* load(Catalog& catalog) {
        std::vector<std::string> errors;
        LoadObserver observer;
        observer.error = [&errors](const std::string& e) { errors.push_back(e); };
        ReloadCatalogFolder(m_catalogs, catalog, observer);
        EXPECT_TRUE(errors.empty());
        // The result is null unless the load finds exactly one volume.
        return catalog.volumeCount() == 1 ? catalog.root().child(0) : nullptr;
    }

    // Every file of the volume with the size and time the file system gives it, against the details found
    // by its ordinal; "path size ns" lines in tree order.
    static void expectDetailsMatchFiles(const CatalogNode& node, const std::string& folder,
                                        const std::vector<FileDetail>& details) {
        // Each file's details are found at the folder's first ordinal plus the file's index. For
        // example, a folder whose first ordinal is 3 uses details 3 and 4 for its two files.
        for (std::size_t i = 0; i < node.data().Files.size(); ++i) {
            const std::string path = folder + "/" + std::string(node.data().Files[i].Name());
            SCOPED_TRACE(path);
            struct stat st {};
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            const std::size_t ordinal = node.firstFileOrdinal() + i;
            ASSERT_LT(ordinal, details.size());
            EXPECT_EQ(details[ordinal].size, std::uint64_t(st.st_size));
            // Modification times are compared in nanoseconds since the epoch, taken from stat.
            EXPECT_EQ(details[ordinal].modifiedNs,
                      std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec);
        }
        // Child folders are checked recursively; each child's text is its folder name on disk.
        for (const auto& child : node.children())
            expectDetailsMatchFiles(*child, folder + "/" + child->text(), details);
    }
};

TEST_F(VolumeDataFixture, CatalogingWritesWhatLoadingFinds) {
    // The before and after times bracket the cataloging time, which is checked against them below.
    const auto before = std::chrono::system_clock::now();
    Catalog cataloged;
    catalog(cataloged, "Disk");
    const auto after = std::chrono::system_clock::now();
    ASSERT_TRUE(fs::exists(m_catalogs + "Disk.qvx"));

    Catalog loaded;
    CatalogNode* volume = load(loaded);
    ASSERT_NE(volume, nullptr);
    const VolumeData& data = *volume->volumeData();
    EXPECT_TRUE(data.bound);
    EXPECT_EQ(data.label, std::optional<std::string>("label"));
    // The source path is kept with a trailing slash.
    EXPECT_EQ(data.sourcePath, std::optional<std::string>(m_src + "/"));
    ASSERT_TRUE(data.identity);
    VolumeIdentity expected;
    expected.uuid = "ABCD-EF01";
    expected.fsLabel = "STICK";
    expected.fsType = "vfat";
    expected.kind = VolumeKind::Removable;
    expected.capacity = 8'000'000'000;
    expected.freeBytes = 3'000'000'000;
    expected.mountPoint = fs::canonical(m_src).string();
    // The cataloging time is copied over because it cannot be known in advance; it is checked
    // against the bracket below.
    expected.catalogedAtNs = data.identity->catalogedAtNs;
    EXPECT_EQ(*data.identity, expected);
    ASSERT_TRUE(data.identity->catalogedAtNs);
    const auto ns = [](auto t) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    };
    EXPECT_GE(*data.identity->catalogedAtNs, ns(before));
    EXPECT_LE(*data.identity->catalogedAtNs, ns(after));
    // Five files: top.txt, a/empty, b/one, b/deeper/big and b/deeper/old.
    EXPECT_EQ(data.fileDetailCount, std::optional<std::uint64_t>(5));
    // The data cataloging keeps in memory equals the data that loading finds.
    EXPECT_EQ(*cataloged.root().child(0)->volumeData(), data);

    // The tree has been sorted since: each folder still finds its files' details by its first ordinal.
    const auto details = readFileDetails(m_catalogs + "Disk.qvx", *volume);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->size(), 5u);
    expectDetailsMatchFiles(*volume, m_src, *details);
}

TEST_F(VolumeDataFixture, ACatalogFileChangedByAnotherProgramLoadsWithoutItsStaleData) {
    enum class Change { None, ByteFlipped, ByteAdded, DataCut, DataNotAFile };
    const struct {
        const char* what;
        Change change;
        bool bound;
    } cases[] = {
        {"untouched", Change::None, true},
        {"a byte of the catalog file changed", Change::ByteFlipped, false},
        {"a byte added to the catalog file", Change::ByteAdded, false},
        {"the data file cut short", Change::DataCut, false},
        {"a folder in place of the data file", Change::DataNotAFile, false},
    };
    // Each case removes the catalog folder and catalogs again, so no change carries into the next
    // case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_catalogs);
        Catalog cataloged;
        catalog(cataloged, "Disk");
        ASSERT_TRUE(saveDescription(m_catalogs + "Disk.qvx", m_catalogs + "Disk.qvl",
                                    *cataloged.root().child(0), "Shelf 3"));
        const std::string qvl = m_catalogs + "Disk.qvl";
        const std::string qvx = m_catalogs + "Disk.qvx";
        if (c.change == Change::ByteFlipped) {
            std::fstream f(qvl, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(3);
            f.put('Z');  // inside the source path: the same length, other bytes
        }
        if (c.change == Change::ByteAdded) std::ofstream(qvl, std::ios::app | std::ios::binary) << '\x07';
        if (c.change == Change::DataCut) fs::resize_file(qvx, fs::file_size(qvx) - 1);
        if (c.change == Change::DataNotAFile) {
            fs::remove(qvx);
            fs::create_directory(qvx);
        }
        Catalog loaded;
        CatalogNode* volume = load(loaded);
        ASSERT_NE(volume, nullptr);
        // Once unbound, the identity, description and file details all go together.
        EXPECT_EQ(volume->volumeData()->bound, c.bound);
        EXPECT_EQ(volume->volumeData()->identity.has_value(), c.bound);
        EXPECT_EQ(volume->volumeData()->description, c.bound ? "Shelf 3" : "");
        EXPECT_EQ(readFileDetails(qvx, *volume).has_value(), c.bound);
        EXPECT_EQ(countSubtree(*volume).files, 5);  // the catalog file itself loads as ever
        // The label still loads when the data is unbound, so it does not depend on the data file.
        EXPECT_EQ(volume->volumeData()->label, std::optional<std::string>("label"));
    }
}

TEST_F(VolumeDataFixture, ADescriptionEditKeepsEverythingElse) {
    Catalog cataloged;
    catalog(cataloged, "Disk");
    const std::string qvl = m_catalogs + "Disk.qvl";
    const std::string qvx = m_catalogs + "Disk.qvx";
    // What a later version might have added.
    auto later = VolumeDataFile::read(qvx);
    ASSERT_TRUE(later);
    // The payload holds a zero byte, so the length 4 is given explicitly; without it the string
    // would end at that zero.
    later->sections.insert(later->sections.begin(), {77, 4, std::string("\0new", 4)});
    later->version = 3;
    ASSERT_TRUE(later->write(qvx));

    Catalog loaded;
    CatalogNode* volume = load(loaded);
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(saveDescription(qvx, qvl, *volume, "Blue box, shelf 3"));
    EXPECT_EQ(volume->volumeData()->description, "Blue box, shelf 3");
    auto edited = VolumeDataFile::read(qvx);
    ASSERT_TRUE(edited);
    // Editing keeps the version the file already had rather than writing its own.
    EXPECT_EQ(edited->version, 3);
    later->put(SectionType::Description, "Blue box, shelf 3");
    // The edited file must equal the later file with only its Description replaced, byte for byte
    // and with the unknown section still first.
    EXPECT_EQ(edited->serialize(), later->serialize());

    // An empty description is no description.
    ASSERT_TRUE(saveDescription(qvx, qvl, *volume, ""));
    EXPECT_EQ(VolumeDataFile::read(qvx)->find(SectionType::Description), nullptr);
    // The other three sections remain.
    EXPECT_EQ(VolumeDataFile::read(qvx)->sections.size(), 3u);
}

TEST_F(VolumeDataFixture, ADescriptionForACatalogFileWithoutDataMakesItsDataFile) {
    // A catalog file of another program: its second file record has a date that is not valid (0), so it is
    // left out when the file is read.
    const auto u16 = [](std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    const auto u32 = [&u16](std::uint32_t v) {
        return u16(std::uint16_t(v & 0xFFFF)) + u16(std::uint16_t(v >> 16));
    };
    const auto text = [&u16](std::string_view t) { return u16(std::uint16_t(t.size())) + std::string(t); };
    const std::uint32_t date = (23u << 25) | (5u << 21) | (17u << 16) | (14u << 11) | (3u << 5) | 4u;
    fs::create_directories(m_catalogs);
    std::ofstream(m_catalogs + "Plain.qvl", std::ios::binary)
        << text("/src/") + text("L") + u32(date) + "\x04" + text("x") + u32(1) + u32(date) + "\x04" +
               text("dropped") + u32(1) + u32(0);

    Catalog loaded;
    CatalogNode* volume = load(loaded);
    ASSERT_NE(volume, nullptr);
    // With no data file beside it, the catalog file loads unbound.
    EXPECT_FALSE(volume->volumeData()->bound);
    ASSERT_TRUE(saveDescription(m_catalogs + "Plain.qvx", m_catalogs + "Plain.qvl", *volume, "notes"));
    const auto made = VolumeDataFile::read(m_catalogs + "Plain.qvx");
    ASSERT_TRUE(made);
    // The new data file is bound to the catalog file's current bytes.
    EXPECT_EQ(made->binding, CatalogBinding::ofFile(m_catalogs + "Plain.qvl"));
    // The data file holds only the description, because no identity or details exist for this
    // catalog file.
    ASSERT_EQ(made->sections.size(), 1u);
    EXPECT_EQ(made->find(SectionType::Description)->payload, "notes");

    // Bound to the bytes, yet a record of them was left out: file ordinals would be off, so the data goes.
    Catalog again;
    volume = load(again);
    ASSERT_NE(volume, nullptr);
    // Only one file loads, because the record with the zero date is left out.
    EXPECT_EQ(countSubtree(*volume).files, 1);
    EXPECT_FALSE(volume->volumeData()->bound);
    EXPECT_EQ(volume->volumeData()->description, "");

    // Without a catalog file there is nothing to bind to.
    EXPECT_EQ(saveDescription(m_catalogs + "None.qvx", m_catalogs + "None.qvl", *volume, "x").message,
              "Cannot open file " + m_catalogs + "None.qvl");
    // A failed save leaves no data file behind.
    EXPECT_FALSE(fs::exists(m_catalogs + "None.qvx"));
}

}  // namespace
