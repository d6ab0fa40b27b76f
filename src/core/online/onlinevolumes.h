#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/catalog/catalog.h"
#include "core/cataloging/mounttable.h"
#include "core/volumedata/volumedata.h"

namespace quillon {

// Which cataloged volumes are on hand now, as one look at the mount table tells. A volume whose volume data
// knows its file system's UUID is online when a mounted file system has that UUID; one without a UUID but
// with a label and a capacity, when a mounted file system has both. Either way its source folder must exist
// below that mount, wherever the file system is mounted today (/media/me/DISK one day, /run/media/me/DISK
// the next). A volume known by neither, a plain folder or an older catalog, is online when its source path
// exists.
//
// Device facts are asked for once per mount and only when a volume needs them: probing a device costs more
// than the rest of the look.
class OnlineVolumes final {
public:
    // mounts must outlive this object; its entries are read now.
    explicit OnlineVolumes(const MountTable& mounts);
    ~OnlineVolumes();
    OnlineVolumes(const OnlineVolumes&) = delete;
    OnlineVolumes& operator=(const OnlineVolumes&) = delete;

    // The folder where the volume's source is now ("/" separated, no trailing "/" but for "/" itself);
    // nothing when it is not online.
    std::optional<std::string> locate(const VolumeData& data) const;

private:
    struct Mount;
    const DeviceFacts& facts(const Mount& mount) const;

    const MountTable& m_mounts;
    std::vector<Mount> m_entries;
};

// The file-system path of a folder or file of a volume whose source is now at onlineFolder: the names from
// the volume down joined by "/", then the file's name when file is given. For a file or folder inside an
// archive, the archive's path.
std::string fileSystemPath(const std::string& onlineFolder, const CatalogNode& node,
                           const TFileData* file = nullptr);

// "Volume is not online: NAME"
std::string notOnlineText(std::string_view volumeName);
// What to do about an offline volume: "Insert the disk of volume NAME (label LABEL)." The label is the file
// system's when known, else the one of the catalog file's header; without either the part in brackets goes.
std::string insertVolumeText(const CatalogNode& volume);

}  // namespace quillon
