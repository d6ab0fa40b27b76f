#pragma once

#include <vector>

#include "core/catalog/catalog.h"
#include "core/media/mediadetail.h"

namespace quillon {

// Gives the volume the media details of its files (by increasing file ordinal; the nodes' first file
// ordinals set). An audio file other than an MP3 whose tags name an artist or a title gets media info in
// memory, "artist - title" as an MP3 file has it: catalog files keep media texts for ".mp3" names only, so
// its catalog file stays as it is.
void attachMediaDetails(CatalogNode& volume, std::vector<MediaEntry> entries);

// The media detail of a file of node (a volume or folder); null when there is none.
const MediaDetail* mediaDetailOf(const CatalogNode& node, const TFileData& file);

}  // namespace quillon
