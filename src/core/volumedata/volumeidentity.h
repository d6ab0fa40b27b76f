#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// What kind of place a volume was cataloged from. The values are stored in volume data files: never renumber.
enum class VolumeKind : std::uint8_t {
    Unknown = 0,
    Optical = 1,    // a disc in an optical drive, or an ISO 9660 or UDF file system
    Removable = 2,  // a device the system marks removable, or one on a USB bus
    Fixed = 3,      // a local disk's file system, cataloged from its mount point
    Network = 4,    // NFS, SMB, SSHFS, 9P and their kin
    Folder = 5,     // a folder inside a local disk's file system, below its mount point
};

// The kind's name in quillon-cli's JSON ("optical" ... "folder"); empty for Unknown.
std::string_view volumeKindName(VolumeKind kind);

// Which disk a volume was and how full it was, as cataloging found it. Texts are UTF-8 except the two paths,
// which are the file system's bytes; an empty text and an empty number are unknown.
struct VolumeIdentity {
    std::string uuid;     // the file system's UUID as blkid spells it
    std::string fsLabel;  // the file system's own label
    std::string fsType;   // "ext4", "iso9660", "nfs4" ...
    VolumeKind kind = VolumeKind::Unknown;
    std::optional<std::uint64_t> capacity;   // bytes
    std::optional<std::uint64_t> freeBytes;  // bytes available to the user who cataloged
    std::string mountPoint;                  // "/media/usb"
    std::string pathInMount;  // the source below the mount point, "Music/Rock"; empty for the mount itself
    std::optional<std::int64_t> catalogedAtNs;  // nanoseconds since 1970-01-01 UTC

    bool operator==(const VolumeIdentity&) const = default;
};

}  // namespace quillon
