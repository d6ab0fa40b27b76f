#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/media/mediadetail.h"
#include "core/volumedata/catalogbinding.h"
#include "core/volumedata/volumeidentity.h"

namespace quillon {

// What is known of a volume beyond its tree: the two texts of its catalog file's header, and what its volume
// data file holds. Every volume node owns one. The volume data is taken only from a file bound to the catalog
// file as it was loaded (or written); otherwise `bound` is false and the volume is a plain catalog.
//
// The per-file details (exact sizes and times) stay in the file and are read when needed
// (readFileDetails): a million files would cost 16 MB held in memory for the few operations that use them.
struct VolumeData {
    // The catalog file's header; nothing for a volume not read from or written to a file.
    std::optional<std::string> label;
    std::optional<std::string> sourcePath;

    bool bound = false;                      // a volume data file matches the catalog file
    CatalogBinding binding;                  // of the catalog file as loaded or written; valid when bound
    std::optional<VolumeIdentity> identity;  // absent when the file holds no volume section
    std::string description;                 // UTF-8
    // The number of file records that the file's details cover; absent without a details section.
    std::optional<std::uint64_t> fileDetailCount;
    // What the tags of its media files say, by increasing file ordinal; only files that have any.
    std::vector<MediaEntry> media;
    // The volume was cataloged with the members of its archives (the file holds an archives section); an
    // update lists them again.
    bool archives = false;

    bool operator==(const VolumeData&) const = default;
};

}  // namespace quillon
