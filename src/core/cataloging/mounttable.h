#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

struct MountEntry {
    std::string mountPoint;      // "/"-separated, without a trailing "/" except for "/" itself
    std::string device;          // "/dev/sr0"
    std::string fileSystemType;  // "iso9660"
    std::string label;           // the file system's volume label, in the active code page; may be empty
};

// What the system knows of the block device of a mount. Empty texts and false are unknown.
struct DeviceFacts {
    std::string uuid;        // the file system's UUID
    std::string label;       // the file system's label as the device holds it, UTF-8
    bool removable = false;  // the system marks the disk removable
    bool usb = false;        // the disk hangs on a USB bus
};

// The size of a file system and the room left on it for the user, in bytes.
struct SpaceFacts {
    std::uint64_t capacity = 0;
    std::uint64_t available = 0;
};

// True for a mount of an optical drive: a /dev/sr* device, or an iso9660 or udf file system (images and
// drives known under other device names).
bool isOpticalMount(const MountEntry& entry);

// The mounted file systems and what is known of their devices and space. The drive services and cataloging
// read them through this interface so that tests can present drives that the machine has not got.
class MountTable {
public:
    virtual ~MountTable() = default;
    virtual std::vector<MountEntry> mounts() const = 0;
    // Facts of the mount's device; none unless a table knows them.
    virtual DeviceFacts deviceFacts(const MountEntry& mount) const {
        (void)mount;
        return {};
    }
    // The file system that holds path; nothing when unknown.
    virtual std::optional<SpaceFacts> space(const std::string& path) const {
        (void)path;
        return std::nullopt;
    }
};

// The system's mount table, as Qt reads it; device facts from udev's /dev/disk/by-uuid, libblkid and sysfs,
// space from statvfs.
class SystemMountTable final : public MountTable {
public:
    std::vector<MountEntry> mounts() const override;
    // The UUID from /dev/disk/by-uuid when udev made it, else from probing the device when it is readable;
    // removable and USB from the disk's entry in /sys/class/block.
    DeviceFacts deviceFacts(const MountEntry& mount) const override;
    std::optional<SpaceFacts> space(const std::string& path) const override;
};

}  // namespace quillon
