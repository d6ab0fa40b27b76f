#pragma once

#include <cstdint>
#include <limits>

namespace quillon {

// What a catalog file rounds away from one file: its size in bytes and its modification time in nanoseconds
// since 1970-01-01 UTC. Kept in volume data files in the catalog file's record order.
struct FileDetail {
    static constexpr std::int64_t kUnknownTime = std::numeric_limits<std::int64_t>::min();

    std::uint64_t size = 0;
    std::int64_t modifiedNs = kUnknownTime;

    bool operator==(const FileDetail&) const = default;
};

}  // namespace quillon
