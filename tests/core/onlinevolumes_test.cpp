/*
 * Tests OnlineVolumes::locate against a fake mount table. A volume is found by UUID, else by label
 * together with capacity, else by its old source path. Other tests map catalog paths to file
 * system paths, check that MountTableWatcher stays idle without a mount table, and, on loop disks,
 * follow a cataloged volume through unmounts and mounts at new points using the system's real
 * mount table and the watcher's mountsChanged signal.
 */
#include "core/online/onlinevolumes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>

#include "core/catalog/catalogloader.h"
#include "core/catalog/nodepath.h"
#include "core/cataloging/volumecataloger.h"
#include "core/online/mounttablewatcher.h"
#include "support/fakemounttable.h"
#include "support/loopdisk.h"

using namespace quillon;
using quillon::test::FakeMountTable;
using quillon::test::LoopDisk;
namespace fs = std::filesystem;

namespace {

VolumeData dataOf(std::string source, std::optional<VolumeIdentity> identity) {
    VolumeData data;
    data.sourcePath = std::move(source);
    data.identity = std::move(identity);
    return data;
}

// mountPoint defaults to the old place, "/media/old", and pathInMount is the source folder's path
// inside that mount, so a found disk yields its new mount point joined with pathInMount.
VolumeIdentity identity(std::string uuid, std::string label, std::optional<std::uint64_t> capacity,
                        std::string pathInMount, std::string mountPoint = "/media/old") {
    VolumeIdentity id;
    id.uuid = std::move(uuid);
    id.fsLabel = std::move(label);
    id.capacity = capacity;
    id.pathInMount = std::move(pathInMount);
    id.mountPoint = std::move(mountPoint);
    return id;
}

TEST(OnlineVolumes, FindsADiskByUuidElseLabelAndCapacityElseItsSourcePath) {
    QTemporaryDir dir;
    // canonical resolves symlinks in the temporary path, so the expected strings have the same
    // form as the mount points in the table; /share is left uncreated.
    const std::string root = fs::canonical(dir.path().toStdString()).string();
    for (const char* folder : {"/stick/Music", "/disk", "/other", "/plain", "/usb"})
        fs::create_directories(root + folder);

    FakeMountTable table;
    table.entries = {
        {root + "/stick", "/dev/sdb1", "vfat", ""},
        {root + "/disk", "/dev/sdc1", "ext4", "BACKUP"},
        {root + "/other", "/dev/sdd1", "ext4", "BACKUP"},
        {root + "/share", "nas:/x", "nfs4", ""},
        // Mounted on top of another file system: the later mount hides the one below.
        {root + "/usb", "/dev/sde1", "vfat", ""},
        {root + "/usb", "/dev/sdf1", "vfat", ""},
    };
    // The UUIDs are keyed by device; sde1's UUID belongs to a device hidden under sdf1's later
    // mount on the same folder.
    table.devices["/dev/sdb1"] = {"ABCD-1234", "STICK", true, true};
    table.devices["/dev/sde1"] = {"HIDD-0001", "", true, true};
    // The first value is what an identity's capacity is matched against: BACKUP with capacity 2000
    // picks /other, and 3000 matches neither.
    table.spaces[root + "/disk"] = {1000, 10};
    table.spaces[root + "/other"] = {2000, 10};

    struct Case {
        const char* what;
        VolumeData data;
        std::optional<std::string> where;
    };
    // An identity with a UUID never falls back to the old source path: an unmounted UUID gives
    // nullopt even though root/plain exists, and so does a mounted UUID whose folder is gone. Only
    // identities without a UUID or label, or no identity at all, use the path.
    const Case cases[] = {
        {"by UUID at another mount point", dataOf("/media/old/Music/", identity("ABCD-1234", "", 1, "Music")),
         root + "/stick/Music"},
        {"by UUID, the mount point itself", dataOf("/x/", identity("ABCD-1234", "", {}, "")),
         root + "/stick"},
        {"by UUID, the source folder gone from the disk",
         dataOf("/x/Gone/", identity("ABCD-1234", "", {}, "Gone")), std::nullopt},
        {"a UUID that is not mounted, though the old source path exists",
         dataOf(root + "/plain/", identity("FFFF-0000", "", {}, "")), std::nullopt},
        {"a UUID under a later mount", dataOf("/x/", identity("HIDD-0001", "", {}, "")), std::nullopt},
        {"label and capacity, without UUID", dataOf("/x/", identity("", "BACKUP", 2000, "")),
         root + "/other"},
        {"the label from the device", dataOf("/x/", identity("", "STICK", {}, "")), std::nullopt},
        {"label with another capacity", dataOf("/x/", identity("", "BACKUP", 3000, "")), std::nullopt},
        {"neither: the source path exists", dataOf(root + "/plain/", identity("", "", {}, "")),
         root + "/plain"},
        {"no volume data at all", dataOf(root + "/plain/", std::nullopt), root + "/plain"},
        {"no volume data, the folder gone", dataOf(root + "/gone/", std::nullopt), std::nullopt},
        {"the root folder", dataOf("/", std::nullopt), "/"},
    };
    // locate consults only the table it was built with, so each case depends on nothing but the
    // entries above.
    const OnlineVolumes online(table);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(online.locate(c.data), c.where);
    }
}

TEST(OnlineVolumes, FileSystemPathsOfCatalogPaths) {
    Catalog catalog;
    CatalogNode* volume = catalog.addVolume("Disk1", NewFolderData(0), std::make_unique<TextStore>());
    CatalogNode* a = volume->addFolder("A", NewFolderData(0));
    CatalogNode* b = a->addFolder("b c", NewFolderData(0));
    b->data().Files.push_back(makeFileData(*volume->store(), "song.mp3", 10, 0, "x", " - y"));
    volume->data().Files.push_back(makeFileData(*volume->store(), "top", 1, 0));

    struct Case {
        const char* path;
        std::string where;  // empty: not found
    };
    const Case cases[] = {
        {"Disk1:\\A\\b c\\song.mp3", "/media/d/A/b c/song.mp3"},
        {"disk1:\\a\\B C\\SONG.MP3", "/media/d/A/b c/song.mp3"},
        {"Disk1:\\A\\b c\\", "/media/d/A/b c"},
        {"Disk1:\\A\\b c", "/media/d/A/b c"},
        {"Disk1:\\top", "/media/d/top"},
        {"Disk1:\\", "/media/d"},
        {"Disk1:", "/media/d"},
        {"Disk1:\\A\\nope.txt", ""},
        {"Disk1:\\top\\", ""},
        {"Disk2:\\A", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CatalogItem item = resolveItemPath(catalog, c.path);
        // Only resolved items get a path; item.file selects a file row inside its folder node.
        EXPECT_EQ(item.node ? fileSystemPath("/media/d", *item.node, item.file) : std::string(), c.where);
    }
    EXPECT_EQ(fileSystemPath("/", *a), "/A");
    EXPECT_EQ(notOnlineText("Disk1"), "Volume is not online: Disk1");

    // At the deepest level, a folder kept beside its ancestor is named by the path from it; a folder whose
    // own name holds a backslash is not.
    CatalogNode* deep = a;
    std::string expected = "/A";
    while (deep->level() < kDeepestLevel - 1) {
        deep = deep->addFolder("d", NewFolderData(0));
        expected += "/d";
    }
    // The plain e folder gives e\\f\\g an "e" beside it at the deepest level, while x\\y has no
    // "x" beside it, so only the first is read as a path.
    deep->addFolder("e", NewFolderData(0));
    const CatalogNode* folded = deep->addFolder("e\\f\\g", NewFolderData(0));
    const CatalogNode* own = deep->addFolder("x\\y", NewFolderData(0));
    EXPECT_EQ(fileSystemPath("/", *folded), expected + "/e/f/g");
    EXPECT_EQ(fileSystemPath("/", *own), expected + "/x\\y");
}

TEST(MountTableWatcher, StaysSilentWithoutAMountTable) {
    // A mount table path that does not exist leaves the watcher idle.
    const MountTableWatcher missing(nullptr, QStringLiteral("/nonexistent/mountinfo"));
    EXPECT_FALSE(missing.isWatching());
    const MountTableWatcher kernel;
    // The default watcher watches exactly when the kernel's /proc/self/mountinfo exists.
    EXPECT_EQ(kernel.isWatching(), fs::exists("/proc/self/mountinfo"));
}

// A disk cataloged at one mount point, then unmounted, mounted elsewhere and again: the system's mount table
// as the program sees it, with the watcher telling each change.
class OnlineLoopDisk : public ::testing::Test {
protected:
    class Yes final : public ScanObserver {
    public:
        // Answers yes to every question, so cataloging never waits for a user.
        bool ask(Question, std::string_view) override { return true; }
    };

    QTemporaryDir m_dir;
    // Members are initialized in declaration order, so m_dir exists before canonical is called on
    // its path.
    std::string m_root = fs::canonical(m_dir.path().toStdString()).string();

    // The volume data of the one volume of a fresh load of the catalog folder.
    VolumeData loadOnly(const std::string& catalogs) {
        Catalog catalog;
        LoadObserver observer;
        ReloadCatalogFolder(catalogs, catalog, observer);
        EXPECT_EQ(catalog.volumeCount(), 1u);
        // On a wrong volume count an empty VolumeData comes back, so the caller can keep checking
        // after the failed EXPECT.
        return catalog.volumeCount() == 1 ? *catalog.root().child(0)->volumeData() : VolumeData{};
    }

    void followTheDisk(const std::string& fsType, const std::string& uuid) {
        LoopDisk disk(m_root + "/disk.img", fsType, uuid, "QTEST");
        // Loop disks need system support; without it, or without the file system type in the
        // kernel, the test is skipped instead of failed.
        if (!disk.available()) GTEST_SKIP() << disk.whyNot();
        const std::string first = m_root + "/media/me/QTEST";
        const std::string second = m_root + "/run/media/me/QTEST";
        if (!disk.mount(first)) GTEST_SKIP() << "this kernel does not mount " << fsType << " here";
        fs::create_directories(first + "/Music/Rock");

        Catalog catalog;
        Yes yes;
        VolumeCataloger cataloger(catalog, yes);
        const std::string catalogs = m_root + "/Catalogs/";
        ASSERT_EQ(cataloger.run({first + "/Music", "Disk", "Music", catalogs}).outcome,
                  CatalogOutcome::Cataloged);
        const VolumeData data = loadOnly(catalogs);
        ASSERT_TRUE(data.identity);
        EXPECT_EQ(data.identity->uuid, uuid);

        MountTableWatcher watcher;
        ASSERT_TRUE(watcher.isWatching());
        int changes = 0;
        // The watcher is the context object, and the lambda runs only while events are processed,
        // which waitForChange does.
        QObject::connect(&watcher, &MountTableWatcher::mountsChanged, &watcher, [&changes] { ++changes; });
        // Each call builds a new OnlineVolumes over SystemMountTable, so it sees the mounts as
        // they are at that moment.
        const auto where = [&data] { return OnlineVolumes(SystemMountTable()).locate(data); };
        // Within the second that the window promises.
        const auto waitForChange = [&changes] {
            QElapsedTimer timer;
            timer.start();
            while (changes == 0 && timer.elapsed() < 1000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QThread::msleep(5);
            }
            const bool seen = changes > 0;
            changes = 0;
            return seen;
        };

        EXPECT_EQ(where(), first + "/Music");
        disk.unmount();
        EXPECT_TRUE(waitForChange());
        EXPECT_EQ(where(), std::nullopt);
        ASSERT_TRUE(disk.mount(second));
        EXPECT_TRUE(waitForChange());
        EXPECT_EQ(where(), second + "/Music");
        disk.unmount();
        // No wait comes between this unmount and the next mount, so the wait below accepts the
        // signal of either change.
        ASSERT_TRUE(disk.mount(first));
        EXPECT_TRUE(waitForChange());
        EXPECT_EQ(where(), first + "/Music");
    }
};

TEST_F(OnlineLoopDisk, AnExt4DiskIsOnlineWhereverItIsMounted) {
    followTheDisk("ext4", quillon::test::freshUuid());
}

TEST_F(OnlineLoopDisk, AFatStickIsOnlineWhereverItIsMounted) {
    followTheDisk("vfat", quillon::test::freshVfatId());
}

}  // namespace
