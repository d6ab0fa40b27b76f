#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/status.h"
#include "core/volumedata/catalogbinding.h"

namespace quillon {

// The section types of volume data files. Stored in the files: never renumber; a new kind of data gets the
// next free number and its own reader and writer.
enum class SectionType : std::uint32_t {
    Volume = 1,       // VolumeSection: identity, capacity, free space, cataloging time
    Description = 2,  // the user's description, UTF-8
    FileDetails = 3,  // FileDetailsSection: exact size and time of every file record
    Checksums = 5,    // ChecksumSection: the XXH3-128 of every file record's content
    Media = 4,        // MediaSection: tags of audio files, EXIF data of photos, per file ordinal
    Archives = 6,     // ArchiveSection: the member trees of archives, per file ordinal
};

// A volume data file ("<encoded volume name>.qvx"), the companion of a catalog file: a magic, the format
// version, the binding to its catalog file, then sections of a type and a length. The container knows
// nothing of what sections mean: a reader skips those it does not know, and a rewrite keeps them as they
// were, so data written by a later version survives an edit made by this one. docs/catalog-files.md gives
// the layout.
class VolumeDataFile final {
public:
    static constexpr std::string_view kMagic{"QVX\x1A", 4};
    static constexpr std::uint16_t kVersion = 1;
    static constexpr std::size_t kHeaderSize = 4 + 2 + 8 + 8;
    static constexpr std::size_t kSectionHeaderSize = 4 + 8;

    struct Section {
        std::uint32_t type = 0;
        std::uint64_t length = 0;  // of the whole payload
        std::string payload;       // all of it, or its first bytes when read partly (see read)

        bool complete() const { return payload.size() == length; }
    };

    std::uint16_t version = kVersion;
    CatalogBinding binding;
    std::vector<Section> sections;  // in file order

    // The first section of that type, or null.
    const Section* find(SectionType type) const;
    // Replaces the payload of the first section of that type, or appends a section.
    void put(SectionType type, std::string payload);
    void remove(SectionType type);

    // The file from its bytes; nothing when the magic is wrong or a section runs past the end.
    static std::optional<VolumeDataFile> parse(std::string_view bytes);
    std::string serialize() const;

    // Reads the file at path; nothing when it is missing, unreadable or damaged. Of the sections whose type
    // is listed in partial only the first partialBytes bytes of the payload are read: the loader looks at a
    // large section's head without reading the rest.
    static std::optional<VolumeDataFile> read(const std::string& path,
                                              std::initializer_list<SectionType> partial = {},
                                              std::size_t partialBytes = 0);
    // Writes through a temporary file beside path renamed into place ("Cannot write file %s" on failure; the
    // old file, if any, stays as it was). A file read partly cannot be written.
    Status write(const std::string& path) const;
};

}  // namespace quillon
