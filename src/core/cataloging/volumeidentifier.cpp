#include "core/cataloging/volumeidentifier.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "core/text/codepage.h"

namespace quillon {

namespace {

std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

// The part of path below mountPoint ("Music/Rock"), empty for the mount point itself; nothing when path does
// not lie on it. Whole components only: /media/usb2 is not below /media/usb.
std::optional<std::string_view> below(std::string_view path, std::string_view mountPoint) {
    mountPoint = withoutTrailingSlashes(mountPoint);
    if (mountPoint == "/") mountPoint = {};
    if (!path.starts_with(mountPoint)) return std::nullopt;
    std::string_view rest = path.substr(mountPoint.size());
    if (!rest.empty() && rest.front() != '/') return std::nullopt;
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    return rest;
}

}  // namespace

bool isNetworkFileSystem(std::string_view type) {
    static constexpr std::array<std::string_view, 18> kTypes{
        "nfs",   "nfs4",  "cifs",       "smb3",        "smbfs",          "ncpfs",
        "9p",    "afs",   "ceph",       "coda",        "glusterfs",      "lustre",
        "davfs", "sshfs", "fuse.sshfs", "fuse.rclone", "fuse.glusterfs", "fuse.s3fs"};
    return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

VolumeIdentity VolumeIdentifier::identify(std::string_view sourcePath) const {
    VolumeIdentity identity;
    // Links in the path lead to the file system that really holds the folder; a path that cannot be resolved
    // is taken as it is.
    std::error_code error;
    std::string source = std::filesystem::weakly_canonical(std::filesystem::path(sourcePath), error).string();
    if (error || source.empty()) source = std::string(sourcePath);
    source = std::string(withoutTrailingSlashes(source));

    if (const auto space = m_mounts.space(source)) {
        identity.capacity = space->capacity;
        identity.freeBytes = space->available;
    }

    const std::vector<MountEntry> entries = m_mounts.mounts();
    const MountEntry* mount = nullptr;
    std::string_view pathInMount;
    for (const MountEntry& entry : entries) {
        const auto rest = below(source, entry.mountPoint);
        // The deepest mount point holds the folder; a later mount on the same point hides the earlier ones.
        if (rest && (!mount || withoutTrailingSlashes(entry.mountPoint).size() >=
                                   withoutTrailingSlashes(mount->mountPoint).size())) {
            mount = &entry;
            pathInMount = *rest;
        }
    }
    if (!mount) return identity;

    identity.mountPoint = std::string(withoutTrailingSlashes(mount->mountPoint));
    identity.pathInMount = std::string(pathInMount);
    identity.fsType = mount->fileSystemType;
    identity.fsLabel = activeCodePage().toUnicode(mount->label).toStdString();
    const bool network = isNetworkFileSystem(mount->fileSystemType);
    DeviceFacts facts;
    if (!network) facts = m_mounts.deviceFacts(*mount);
    identity.uuid = facts.uuid;
    if (identity.fsLabel.empty()) identity.fsLabel = facts.label;

    if (isOpticalMount(*mount))
        identity.kind = VolumeKind::Optical;
    else if (network)
        identity.kind = VolumeKind::Network;
    else if (facts.removable || facts.usb)
        identity.kind = VolumeKind::Removable;
    else
        identity.kind = pathInMount.empty() ? VolumeKind::Fixed : VolumeKind::Folder;
    return identity;
}

}  // namespace quillon
