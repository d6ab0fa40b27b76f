/*
 * Checks that VolumeIdentifier turns a source path into a VolumeIdentity: the mount the path lies
 * under, the path within that mount, the file system's type, label and UUID, its space, and a
 * kind. The first test drives it with a FakeMountTable whose entries, device details and space
 * figures are set by hand. The second mounts a real ext4 image on a loop device and reads the
 * system's table through SystemMountTable, skipping wherever that setup cannot be done.
 */
#include "core/cataloging/volumeidentifier.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/fakemounttable.h"
#include "support/loopdisk.h"

using namespace quillon;
using quillon::test::FakeMountTable;

namespace {

TEST(VolumeIdentifier, TellsEveryKindFromTheMountTable) {
    FakeMountTable table;
    // Each entry gives the mount point, the source, the file system type and the label; the last
    // two entries share /data.
    table.entries = {
        {"/", "/dev/nvme0n1p2", "ext4", "system"},
        {"/media/cdrom", "/dev/sr0", "iso9660", "MUSIC_01"},
        {"/mnt/image", "/dev/loop3", "udf", "IMAGE"},
        {"/media/stick", "/dev/sdb1", "vfat", "STICK"},
        {"/media/usbdisk", "/dev/sdc1", "exfat", ""},
        {"/media/stick2", "/dev/sdd1", "ext4", "OTHER"},
        {"/net/nas", "nas:/export", "nfs4", ""},
        {"/net/share", "//server/share", "cifs", ""},
        {"/home/me/remote", "me@host:", "fuse.sshfs", ""},
        {"/data", "/dev/sda1", "xfs", ""},
        {"/data", "/dev/sde1", "btrfs", "ON TOP"},
    };
    table.devices["/dev/nvme0n1p2"] = {"1111-system", "", false, false};
    // sdb1 and sdc1 each set a different one of the two flags, and both come out Removable in the
    // cases below.
    table.devices["/dev/sdb1"] = {"ABCD-1234", "", true, false};
    table.devices["/dev/sdc1"] = {"5678-EF00", "FROM-DEVICE", false, true};
    table.devices["/dev/sde1"] = {"e3f1c2d4-uuid", "", false, false};
    // Space is known only for /data, so every other mount has no capacity and no free bytes.
    table.spaces["/data"] = {1'000'000'000'000, 250'000'000'000};

    struct Case {
        const char* source;
        VolumeKind kind;
        std::string mountPoint;
        std::string pathInMount;
        std::string fsType;
        std::string fsLabel;
        std::string uuid;
    };
    // Optical follows the file system type, as /dev/loop3 with udf shows. A path below the mount
    // point turns only a Fixed mount into Folder, as /home/me/Photos on / shows, while below an
    // optical, removable or network mount the kind stays the same.
    const Case cases[] = {
        {"/media/cdrom", VolumeKind::Optical, "/media/cdrom", "", "iso9660", "MUSIC_01", ""},
        {"/media/cdrom/Photos/2003", VolumeKind::Optical, "/media/cdrom", "Photos/2003", "iso9660",
         "MUSIC_01", ""},
        {"/mnt/image", VolumeKind::Optical, "/mnt/image", "", "udf", "IMAGE", ""},
        {"/media/stick", VolumeKind::Removable, "/media/stick", "", "vfat", "STICK", "ABCD-1234"},
        // The label that the device holds when the mount table has none.
        {"/media/usbdisk/Music", VolumeKind::Removable, "/media/usbdisk", "Music", "exfat", "FROM-DEVICE",
         "5678-EF00"},
        // A mount point that only starts like another is not below it.
        {"/media/stick2", VolumeKind::Fixed, "/media/stick2", "", "ext4", "OTHER", ""},
        {"/net/nas/backup", VolumeKind::Network, "/net/nas", "backup", "nfs4", "", ""},
        {"/net/share", VolumeKind::Network, "/net/share", "", "cifs", "", ""},
        {"/home/me/remote/docs", VolumeKind::Network, "/home/me/remote", "docs", "fuse.sshfs", "", ""},
        // The later of two mounts on one point is the one seen.
        {"/data", VolumeKind::Fixed, "/data", "", "btrfs", "ON TOP", "e3f1c2d4-uuid"},
        {"/data/", VolumeKind::Fixed, "/data", "", "btrfs", "ON TOP", "e3f1c2d4-uuid"},
        {"/home/me/Photos", VolumeKind::Folder, "/", "home/me/Photos", "ext4", "system", "1111-system"},
        {"/", VolumeKind::Fixed, "/", "", "ext4", "system", "1111-system"},
    };
    // One identifier serves every case, since identify is const.
    const VolumeIdentifier identifier(table);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const VolumeIdentity id = identifier.identify(c.source);
        EXPECT_EQ(id.kind, c.kind);
        EXPECT_EQ(id.mountPoint, c.mountPoint);
        EXPECT_EQ(id.pathInMount, c.pathInMount);
        EXPECT_EQ(id.fsType, c.fsType);
        EXPECT_EQ(id.fsLabel, c.fsLabel);
        EXPECT_EQ(id.uuid, c.uuid);
        EXPECT_EQ(id.catalogedAtNs, std::nullopt);  // the cataloger's to set
    }

    EXPECT_EQ(identifier.identify("/data").capacity, std::optional<std::uint64_t>(1'000'000'000'000));
    EXPECT_EQ(identifier.identify("/data").freeBytes, std::optional<std::uint64_t>(250'000'000'000));
    EXPECT_EQ(identifier.identify("/media/stick").capacity, std::nullopt);

    // Nothing known at all: nothing fails, everything stays unknown.
    const VolumeIdentity nothing = VolumeIdentifier(FakeMountTable{}).identify("/home/me");
    EXPECT_EQ(nothing, VolumeIdentity{});
    // The default kind of an empty identity has an empty name.
    EXPECT_EQ(volumeKindName(nothing.kind), "");
}

// A real ext4 file system made in a file and mounted through a loop device: what the system's mount table
// learns of it. Needs root and a loop device; skipped elsewhere.
class LoopFileSystem : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    std::string m_image = m_dir.path().toStdString() + "/fs.img";
    std::string m_mountPoint = m_dir.path().toStdString() + "/mnt";
    std::string m_device;
    bool m_mounted = false;

    // Runs a shell command and returns its output without trailing newlines, or an empty string
    // when the command exits non-zero; stderr is discarded.
    static std::string run(const std::string& command) {
        std::string out;
        if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
            if (::pclose(pipe) != 0) return {};
        }
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    void SetUp() override {
        // Each step that the machine cannot do skips the test rather than failing it.
        if (::geteuid() != 0) GTEST_SKIP() << "needs root for a loop device";
        // Makes a 16 MiB image file with an ext4 file system in it, carrying the fixed UUID and
        // label that the test expects back.
        if (std::system(("truncate -s 16M '" + m_image + "' && mkfs.ext4 -q -F -U " + kUuid + " -L " +
                         kLabel + " '" + m_image + "' >/dev/null 2>&1")
                            .c_str()) != 0) {
            GTEST_SKIP() << "mkfs.ext4 is not available";
        }
        // Attaches the image to the first free loop device and keeps the device name that losetup
        // prints.
        m_device = run("losetup -f --show '" + m_image + "'");
        if (m_device.empty()) GTEST_SKIP() << "no loop device";
        ASSERT_EQ(std::system(("mkdir -p '" + m_mountPoint + "'").c_str()), 0);
        if (::mount(m_device.c_str(), m_mountPoint.c_str(), "ext4", 0, nullptr) != 0)
            GTEST_SKIP() << "the loop device cannot be mounted here";
        // Set only after a mount succeeded, so TearDown unmounts only what was mounted.
        m_mounted = true;
        ASSERT_EQ(std::system(("mkdir -p '" + m_mountPoint + "/Music'").c_str()), 0);
    }

    void TearDown() override {
        if (m_mounted) ::umount(m_mountPoint.c_str());
        // Detaches the loop device whenever one was attached, even if the mount failed.
        if (!m_device.empty()) (void)std::system(("losetup -d " + m_device).c_str());
    }

    // Initialized at construction, before SetUp uses it in the mkfs command.
    const std::string kUuid = quillon::test::freshUuid();
    static constexpr const char* kLabel = "QUILLONTEST";
};

TEST_F(LoopFileSystem, UuidLabelTypeAndCapacity) {
    const SystemMountTable table;
    const VolumeIdentity root = VolumeIdentifier(table).identify(m_mountPoint);
    EXPECT_EQ(root.uuid, kUuid);
    EXPECT_EQ(root.fsLabel, kLabel);
    EXPECT_EQ(root.fsType, "ext4");
    EXPECT_EQ(root.mountPoint, m_mountPoint);
    EXPECT_EQ(root.pathInMount, "");
    EXPECT_EQ(root.kind, VolumeKind::Fixed);  // a loop device is no removable disk
    struct statvfs st {};
    ASSERT_EQ(::statvfs(m_mountPoint.c_str(), &st), 0);
    ASSERT_TRUE(root.capacity.has_value());
    // The capacity must equal the block count times the fragment size that statvfs reports.
    EXPECT_EQ(*root.capacity, std::uint64_t(st.f_blocks) * st.f_frsize);
    // More than half of the 16 MiB image and at most all of it.
    EXPECT_GT(*root.capacity, 8u << 20);
    EXPECT_LE(*root.capacity, 16u << 20);
    ASSERT_TRUE(root.freeBytes.has_value());
    EXPECT_LE(*root.freeBytes, *root.capacity);

    const VolumeIdentity folder = VolumeIdentifier(table).identify(m_mountPoint + "/Music");
    EXPECT_EQ(folder.kind, VolumeKind::Folder);
    EXPECT_EQ(folder.pathInMount, "Music");
    EXPECT_EQ(folder.uuid, kUuid);
}

}  // namespace
