/*
 * Maps each volume kind to its lowercase JSON name; Unknown, and any value outside the enum, falls
 * through the switch to an empty view.
 */
#include "core/volumedata/volumeidentity.h"

namespace quillon {

std::string_view volumeKindName(VolumeKind kind) {
    switch (kind) {
        case VolumeKind::Optical:
            return "optical";
        case VolumeKind::Removable:
            return "removable";
        case VolumeKind::Fixed:
            return "fixed";
        case VolumeKind::Network:
            return "network";
        case VolumeKind::Folder:
            return "folder";
        case VolumeKind::Unknown:
            break;
    }
    return {};
}

}  // namespace quillon
