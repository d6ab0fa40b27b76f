#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/archives/archivelisting.h"

namespace quillon {

// The archives section of a volume data file: for each archive whose members were listed, by increasing file
// ordinal, its member tree (docs/catalog-files.md).
class ArchiveSection final {
public:
    static std::string encode(const std::vector<ArchiveContents>& archives);
    // Nothing when the payload is damaged: an archive runs past the end, the ordinals do not increase, or an
    // entry's parent is not a folder entry before it. Fields appended by a later version are skipped.
    static std::optional<std::vector<ArchiveContents>> decode(std::string_view payload);
};

}  // namespace quillon
