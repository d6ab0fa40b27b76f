#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/archives/archivelisting.h"
#include "core/catalog/catalog.h"
#include "core/catalog/catalogfile.h"
#include "core/catalog/status.h"
#include "core/media/mediadetail.h"
#include "core/volumedata/catalogbinding.h"
#include "core/volumedata/checksumsection.h"
#include "core/volumedata/filedetail.h"
#include "core/volumedata/volumedatafile.h"
#include "core/volumedata/volumeidentity.h"

namespace quillon {

// The volume data file that goes with a catalog file of the catalog folder: its name with the extension
// ".qvx" in place of its own ("AC~47DC.qvl" and "AC~47DC.qvx").
std::string volumeDataFileName(std::string_view catalogFileName);

// Numbers the file records of a volume in the order its catalog file holds them (the order in which the
// tree was read or written, before any sort): each node's first file ordinal. Returns the number of files.
std::uint64_t numberFileRecords(CatalogNode& volume);

// The volume data file at dataPath as loading needs it (the per-file details counted, not read); nothing when
// there is none or it cannot be read.
std::optional<VolumeDataFile> readVolumeDataForLoad(const std::string& dataPath);

// Takes the header texts of the catalog file the volume was just read from, then the data of its volume data
// file when that is bound to the bytes read (readBinding) and every file record of them was read. Any other
// file, a missing one included, leaves the volume a plain catalog; nothing is reported. Call before the tree
// is sorted.
void loadVolumeData(CatalogNode& volume, const ReadOutcome& read, const std::optional<VolumeDataFile>& file,
                    const CatalogBinding& readBinding);

// Sections of a volume data file besides identity, description and file details, by type.
using ExtraSections = std::vector<std::pair<SectionType, std::string>>;

// Writes the volume data file of a volume whose catalog file has just been written at catalogPath: its
// identity, the details of its files in record order (ignored unless there is one per file record), the
// media details of those that have any (by increasing ordinal), which the volume takes as well, and the extra
// sections given. On failure no file of that name is left behind and the volume stays a plain catalog.
Status writeVolumeData(const std::string& dataPath, const std::string& catalogPath, CatalogNode& volume,
                       const VolumeIdentity& identity, const std::vector<FileDetail>& details,
                       std::vector<MediaEntry> media = {}, const ExtraSections& extra = {});

// Sets the volume's description and rewrites its volume data file with it, keeping every other section as it
// was, those of later versions included. A data file that is missing or no longer bound to the catalog file
// at catalogPath is made anew, bound to that file, with the description alone.
Status saveDescription(const std::string& dataPath, const std::string& catalogPath, CatalogNode& volume,
                       std::string_view description);

// The exact size and time of every file record of the volume, in record order (index = file ordinal), read
// from its volume data file; nothing when the file no longer matches the volume as loaded.
std::optional<std::vector<FileDetail>> readFileDetails(const std::string& dataPath,
                                                       const CatalogNode& volume);

// The content checksum of every file record of the volume, in record order, from its volume data file;
// nothing when it has none or no longer matches the volume as loaded.
std::optional<std::vector<ContentChecksum>> readChecksums(const std::string& dataPath,
                                                          const CatalogNode& volume);

// The member lists of the volume's archives, by file ordinal, from its volume data file; nothing when it has
// none or no longer matches the volume as loaded.
std::optional<std::vector<ArchiveContents>> readArchiveListings(const std::string& dataPath,
                                                                const CatalogNode& volume);

}  // namespace quillon
