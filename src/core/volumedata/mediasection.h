#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/media/mediadetail.h"

namespace quillon {

// The media section of a volume data file: a count, then for each file that has any media detail, in
// increasing file ordinal, the ordinal, the length of its fields and the fields (docs/catalog-files.md).
class MediaSection final {
public:
    static std::string encode(const std::vector<MediaEntry>& entries);
    // Nothing when the payload is damaged: an entry runs past the end, or the ordinals do not increase.
    // Fields appended by a later version are skipped; an entry shorter than the fields known leaves the rest
    // unknown.
    static std::optional<std::vector<MediaEntry>> decode(std::string_view payload);
};

}  // namespace quillon
