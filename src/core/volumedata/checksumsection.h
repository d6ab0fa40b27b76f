#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// The XXH3-128 hash of a file's content; all zero for a file whose content could not be read.
struct ContentChecksum {
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    bool known() const { return low || high; }
    bool operator==(const ContentChecksum&) const = default;
    bool operator<(const ContentChecksum& other) const {
        return high != other.high ? high < other.high : low < other.low;
    }
    std::string hex() const;  // 32 hexadecimal digits, high half first, as xxhsum -H2 prints it
};

// The content checksum of every file record of a volume, in the catalog file's record order: a count, then
// 16 bytes per file (the low and the high half, little-endian).
class ChecksumSection final {
public:
    static constexpr std::size_t kCountBytes = 8;
    static constexpr std::size_t kEntryBytes = 16;

    static std::string encode(const std::vector<ContentChecksum>& checksums);
    // Nothing when the payload cannot hold the count it gives.
    static std::optional<std::vector<ContentChecksum>> decode(std::string_view payload);
};

}  // namespace quillon
