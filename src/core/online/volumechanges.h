#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/catalog.h"
#include "core/volumedata/filedetail.h"

namespace quillon {

// One difference between a volume as cataloged and as it is now.
struct VolumeChange {
    enum class Kind { Added, Removed, Changed };
    Kind kind = Kind::Added;
    bool folder = false;
    // The inner path below the volume, names joined by "\"; a folder's ends with "\" ("A\B\", "A\b.txt").
    std::string path;

    bool operator==(const VolumeChange&) const = default;
};

// What differs between two trees of one volume.
struct VolumeComparison {
    // Files and folders added and removed, and files whose size or date changed, in path order (a folder's
    // entries right after it).
    std::vector<VolumeChange> changes;
    // Something the list does not show differs too: a folder's date, a file's media info, or the old
    // volume lacked the exact sizes and times. The catalog is written again all the same.
    bool otherDifferences = false;

    int count(VolumeChange::Kind kind) const;
};

// Compares the volume as it was (before, with the exact sizes and times of its files by file ordinal when
// known) with a new scan of it (after, likewise). A file changed when its exact size or time differs where
// both are known, else when its size in KB or its date does. A folder is never listed as changed: its date
// follows every file added or removed in it, which the list shows already.
VolumeComparison compareVolumes(const CatalogNode& before, const std::vector<FileDetail>* beforeDetails,
                                const CatalogNode& after, const std::vector<FileDetail>* afterDetails);

// "+\tA\b.txt", "-\tA\", "~\tA\c.mp3": one line of the list, without its line break.
std::string changeLine(const VolumeChange& change);
// "<a> added, <r> removed, <c> changed"
std::string changeSummaryText(const VolumeComparison& comparison);
// Every line of the list, then the summary, each ending with a line break: what is printed and saved.
std::string changeListText(const VolumeComparison& comparison);

}  // namespace quillon
