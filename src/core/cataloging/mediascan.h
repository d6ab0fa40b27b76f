#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/catalog.h"
#include "core/media/mediadetail.h"

namespace quillon {

// Reads the media detail of the file name in the folder open as folderFd (readMediaDetailAt); tests and
// benchmarks give their own.
using MediaDetailReader = std::function<std::optional<MediaDetail>(int folderFd, std::string_view name)>;
MediaDetailReader defaultMediaDetailReader();

// What is known of a file without reading it again: true when the detail of the file with that ordinal and
// that path below the root ("A/b.flac") is kept from before, in kept, which stays empty for a file that had
// none.
using KnownMediaDetail = std::function<bool(std::uint64_t ordinal, std::string_view relativePath,
                                            std::optional<MediaDetail>& kept)>;

// Reads the media details of the files of a volume just scanned from the folder root (no trailing "/"),
// whose nodes' first file ordinals are set: the files whose names call for a reader and whose detail is not
// known, in runs of a folder's files, each run with the folder opened once, on two threads where the machine
// has two cores (read is called from both at once). Files that give nothing are left out; the entries come
// by increasing ordinal. Returns false when cancel was set on the way (it is read once per file).
bool readVolumeMedia(const std::string& root, const CatalogNode& volume, const MediaDetailReader& read,
                     const std::atomic<bool>& cancel, std::vector<MediaEntry>& entries,
                     const KnownMediaDetail& known = {});

}  // namespace quillon
