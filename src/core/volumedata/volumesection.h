#pragma once

#include <string>
#include <string_view>

#include "core/volumedata/volumeidentity.h"

namespace quillon {

// The volume section of a volume data file: the identity that cataloging found. A later version may append
// fields to the payload; they are skipped here.
class VolumeSection final {
public:
    static std::string encode(const VolumeIdentity& identity);
    // False when the payload is shorter than its fields.
    static bool decode(std::string_view payload, VolumeIdentity& identity);
};

}  // namespace quillon
