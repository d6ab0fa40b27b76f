#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// One entry of an archive's member tree: a folder or a file, below the folder entry parent (kRoot: the
// archive itself). A folder always comes before the entries inside it.
struct ArchiveEntry {
    static constexpr std::uint32_t kRoot = 0xFFFFFFFF;
    std::uint32_t parent = kRoot;
    bool folder = false;
    std::string name;  // one path component, UTF-8 as the archive spells it
    std::uint64_t size = 0;
    std::int64_t mtimeNs = INT64_MIN;  // nanoseconds since 1970-01-01 UTC; INT64_MIN: unknown

    bool operator==(const ArchiveEntry&) const = default;
};

// What the headers of one archive said. A listing that stops early (damage, truncation, an encrypted header,
// a format the library cannot read) keeps what was read before and is incomplete; one that reached a cap is
// capped and keeps what was read up to it.
struct ArchiveListing {
    std::vector<ArchiveEntry> entries;
    bool incomplete = false;
    bool capped = false;

    bool operator==(const ArchiveListing&) const = default;
};

// The listing of the archive that is file record ordinal of its volume's catalog file.
struct ArchiveContents {
    std::uint64_t ordinal = 0;
    ArchiveListing listing;

    bool operator==(const ArchiveContents&) const = default;
};

// Bounds of one listing: an archive that claims millions of members or nests paths thousands deep costs what
// the bounds allow, no more.
struct ArchiveLimits {
    std::size_t maxEntries = 1'000'000;
    std::size_t maxDepth = 128;
    std::size_t maxPathBytes = 4096;
    // When set (from anywhere), a listing from a file descriptor ends at its next read, incomplete: the
    // Cancel of a cataloging run does not wait for a large compressed archive to be read through.
    const std::atomic<bool>* stop = nullptr;
};

// True when the name's extension marks a file whose member list is read: .zip .jar .7z .rar .tar .tgz .tbz
// .tbz2 .txz .tzst .tlz .taz, .tar followed by a compression's extension (.gz .bz2 .xz .zst .lz .lzma .lz4
// .Z), .iso, .cab, .cpio, .xar, .lha and .lzh, in any letter case.
bool isArchiveName(std::string_view name);

// Reads the member headers of the archive open as fd (from its current position) through libarchive, never
// the members' data; archives inside are members like any other file. Folders come from the members' paths
// as well as from the archive's own folder entries. A file that no reader recognises is an empty, incomplete
// listing.
ArchiveListing listArchive(int fd, const ArchiveLimits& limits = {});
// The same for bytes in memory (the fuzz target's way in).
ArchiveListing listArchiveBytes(std::string_view bytes, const ArchiveLimits& limits = {});

}  // namespace quillon
