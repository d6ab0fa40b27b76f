#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/archives/archivelisting.h"
#include "core/catalog/catalog.h"

namespace quillon {

// The archives of a volume just scanned from the folder root (no trailing "/"), whose nodes' first file
// ordinals are set: every file whose name marks an archive is opened (never through a link, never when it is
// not a regular file) and its member headers listed, folder by folder. Listings come by increasing ordinal;
// an archive that cannot be opened is an empty, incomplete listing. Returns false when cancel was set on the
// way (it is read once per archive). seen, when given, hears of each archive before it is read: its folder's
// path and its name.
// kept, when given, may give an archive's listing in place of reading it (an update keeps the listings of
// archives unchanged in size and time).
using ArchiveSeen = std::function<void(std::string_view folder, std::string_view name)>;
using ArchiveKept = std::function<std::optional<ArchiveListing>(
    std::string_view folder, std::string_view name, std::uint64_t ordinal)>;
bool listVolumeArchives(const std::string& root, const CatalogNode& volume, const std::atomic<bool>& cancel,
                        std::vector<ArchiveContents>& archives, const ArchiveLimits& limits = {},
                        const ArchiveSeen& seen = {}, const ArchiveKept& kept = {});

// The number of listings that stopped before their end, at damage or at a bound.
int unreadableArchiveCount(const std::vector<ArchiveContents>& archives);
// "3 archives could not be read" (one: "1 archive could not be read").
std::string unreadableArchivesText(int count);

// Gives the volume's folders the nodes of their listed archives: each archive below the folder that holds
// its file record, its members as its files and folders (their texts in the volume's store). The nodes' first
// file ordinals must be set (numberFileRecords); archives whose ordinal is no file record are left out, as
// are archives the volume has already. The tree is sorted afterwards.
void attachArchives(CatalogNode& volume, const std::vector<ArchiveContents>& archives);

}  // namespace quillon
