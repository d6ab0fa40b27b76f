/*
 * Provides the real machine's mount table: Qt's list of mounted volumes, with each label converted
 * to the active code page. deviceFacts resolves the device through links, takes its UUID from
 * udev's by-uuid links or a libblkid probe, and reads the removable and USB marks from sysfs.
 * space asks statvfs.
 */
#include "core/cataloging/mounttable.h"

#include <blkid/blkid.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QStorageInfo>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "core/text/codepage.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

// The UUID whose udev link leads to the device.
std::string uuidFromUdev(const fs::path& device) {
    // Any error while listing the folder, including its absence, ends the loop quietly, so the
    // result is then empty.
    std::error_code error;
    for (fs::directory_iterator it("/dev/disk/by-uuid", error), end; !error && it != end;
         it.increment(error)) {
        std::error_code linkError;
        // A link that cannot be resolved is skipped.
        if (fs::canonical(it->path(), linkError) == device && !linkError)
            return it->path().filename().string();
    }
    return {};
}

// The UUID and label from the file system's superblock; only a device this user may read is probed.
void probeDevice(const fs::path& device, DeviceFacts& facts) {
    if (::access(device.c_str(), R_OK) != 0) return;
    // The deleter frees the probe on every return below.
    std::unique_ptr<blkid_struct_probe, void (*)(blkid_probe)> probe(
        blkid_new_probe_from_filename(device.c_str()), blkid_free_probe);
    if (!probe) return;
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_UUID | BLKID_SUBLKS_LABEL);
    // A nonzero result means nothing was found, the result was ambiguous, or the probe failed; the
    // facts are then left as they were.
    if (blkid_do_safeprobe(probe.get()) != 0) return;
    const char* value = nullptr;
    std::size_t length = 0;
    // Only fields that are still empty are filled, so a UUID already found through udev is kept.
    if (facts.uuid.empty() && blkid_probe_lookup_value(probe.get(), "UUID", &value, &length) == 0 && value)
        facts.uuid = value;
    if (facts.label.empty() && blkid_probe_lookup_value(probe.get(), "LABEL", &value, &length) == 0 && value)
        facts.label = value;
}

// This is empty when the file cannot be opened or has no text.
std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

bool isOpticalMount(const MountEntry& entry) {
    return entry.device.starts_with("/dev/sr") || entry.fileSystemType == "iso9660" ||
           entry.fileSystemType == "udf";
}

std::vector<MountEntry> SystemMountTable::mounts() const {
    std::vector<MountEntry> entries;
    const CodePage& cp = activeCodePage();
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        MountEntry entry;
        entry.mountPoint = storage.rootPath().toStdString();
        entry.device = storage.device().toStdString();
        entry.fileSystemType = storage.fileSystemType().toStdString();
        entry.label = cp.fromUnicode(storage.name());
        entries.push_back(std::move(entry));
    }
    return entries;
}

DeviceFacts SystemMountTable::deviceFacts(const MountEntry& mount) const {
    DeviceFacts facts;
    // Mounts whose device is not under /dev (tmpfs, network shares) get no facts.
    if (!mount.device.starts_with("/dev/")) return facts;
    std::error_code error;
    // Through links: /dev/mapper/x and /dev/disk/by-id/... name the same device as /dev/dm-0 and /dev/sdb1.
    const fs::path device = fs::canonical(mount.device, error);
    if (error) return facts;
    facts.uuid = uuidFromUdev(device);
    if (facts.uuid.empty()) probeDevice(device, facts);

    // /sys/class/block/sdb1 leads to .../usb1/.../block/sdb/sdb1: a partition's disk is its parent.
    fs::path sys = fs::canonical(fs::path("/sys/class/block") / device.filename(), error);
    if (error) return facts;
    // The removable flag is kept on the disk, not the partition: sdb1 moves up to sdb.
    if (fs::exists(sys / "partition", error)) sys = sys.parent_path();
    facts.removable = firstLine(sys / "removable") == "1";
    facts.usb = sys.string().find("/usb") != std::string::npos;
    return facts;
}

std::optional<SpaceFacts> SystemMountTable::space(const std::string& path) const {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
    // The block counts are widened to 64 bits before they are multiplied by the fragment size;
    // f_bavail counts only the blocks open to unprivileged users.
    return SpaceFacts{std::uint64_t(st.f_blocks) * st.f_frsize, std::uint64_t(st.f_bavail) * st.f_frsize};
}

}  // namespace quillon
