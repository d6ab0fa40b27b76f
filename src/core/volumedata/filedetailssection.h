#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/volumedata/filedetail.h"

namespace quillon {

// The file details section of a volume data file: a count, then per file record of the catalog file, in
// record order, its size in bytes and its modification time in nanoseconds (16 bytes each).
class FileDetailsSection final {
public:
    // The count and the first entries fit in this many bytes: what the loader reads.
    static constexpr std::size_t kCountBytes = 8;
    static constexpr std::size_t kEntryBytes = 16;

    static std::string encode(const std::vector<FileDetail>& details);
    // The count from the payload's first bytes; nothing when the whole payload (of payloadLength bytes)
    // cannot hold that many entries.
    static std::optional<std::uint64_t> count(std::string_view payloadHead, std::uint64_t payloadLength);
    static std::optional<std::vector<FileDetail>> decode(std::string_view payload);
};

}  // namespace quillon
