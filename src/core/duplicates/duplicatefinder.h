#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/catalog/catalog.h"
#include "core/volumedata/checksumsection.h"
#include "core/volumedata/filedetail.h"

namespace quillon {

// One file of a catalog: its folder (or volume) node and its index in that node's files.
struct FileRef {
    const CatalogNode* folder = nullptr;
    std::size_t index = 0;

    const TFileData& file() const { return folder->data().Files[index]; }
};

// Files that hold the same content: the same checksum, or, where a volume has no checksums, the same name
// and size ("probable").
struct DuplicateGroup {
    std::uint64_t size = 0;  // in bytes; from kilobytes where a volume's exact sizes are not known
    bool probable = false;
    std::vector<FileRef> copies;  // in catalog order

    // The room the copies beyond the first take.
    std::uint64_t waste() const { return size * (copies.size() - 1); }
};

// What the volume data file of a volume tells about its files' contents, in record order; either may be
// missing.
struct VolumeContents {
    std::optional<std::vector<ContentChecksum>> checksums;
    std::optional<std::vector<FileDetail>> details;
};

enum class DuplicateKey : std::uint8_t {
    Checksum,  // the checksum where a volume has them, name and size elsewhere
    NameSize,  // name and size everywhere
};

struct DuplicateOptions {
    DuplicateKey key = DuplicateKey::Checksum;
    std::uint64_t minimumSize = 1;            // in bytes: empty files are all alike and are left out
    const std::atomic<bool>* stop = nullptr;  // looked at before each volume: true ends the search, empty
};

// Every group of two or more copies over all volumes, the most room wasted first (then the largest file,
// then catalog order). contentsOf gives each volume's contents; it is asked once per volume.
std::vector<DuplicateGroup> findDuplicates(
    const Catalog& catalog, const std::function<VolumeContents(const CatalogNode&)>& contentsOf,
    const DuplicateOptions& options = {});

// A copy as a path string ("Disk1:\\A\\b.txt").
std::string copyPath(const FileRef& copy);

// The groups as quillon-cli prints them and the window saves them: a line "SIZE bytes, N copies, WASTE bytes
// wasted" (", probable" for a group by name and size), then a tab-indented path string per copy.
std::string duplicatesText(const std::vector<DuplicateGroup>& groups);

}  // namespace quillon
