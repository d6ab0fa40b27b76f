#pragma once

#include <string_view>

#include "core/cataloging/mounttable.h"
#include "core/volumedata/volumeidentity.h"

namespace quillon {

// Tells which disk a folder lies on, for the volume data of a new catalog: the mount that holds it, its
// device's UUID and label, the file system's type, capacity and free space, and the kind of place. It reads
// only the mount table, so what the table does not know stays unknown and nothing fails.
class VolumeIdentifier final {
public:
    // mounts must outlive the identifier.
    explicit VolumeIdentifier(const MountTable& mounts) : m_mounts(mounts) {}

    // sourcePath is absolute and "/"-separated; the cataloging time is left to the caller.
    VolumeIdentity identify(std::string_view sourcePath) const;

private:
    const MountTable& m_mounts;
};

// True for the file system types of network shares: NFS, SMB, SSHFS, 9P, AFS and their kin.
bool isNetworkFileSystem(std::string_view type);

}  // namespace quillon
