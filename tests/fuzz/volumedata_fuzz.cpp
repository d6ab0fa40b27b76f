// Volume data files come from any catalog folder: the reader never fails on any bytes, what it accepts reads
// back the same after writing, and the sections it knows decode without reading past their payloads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/volumedata/checksumsection.h"
#include "core/volumedata/filedetailssection.h"
#include "core/volumedata/volumedatafile.h"
#include "core/volumedata/volumesection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillon;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = VolumeDataFile::parse(bytes);
    if (!file) return 0;
    // Sections are kept byte for byte: the file is its own serialization.
    if (file->serialize() != bytes) std::abort();
    for (const VolumeDataFile::Section& section : file->sections) {
        if (section.type == std::uint32_t(SectionType::Volume)) {
            VolumeIdentity identity;
            if (VolumeSection::decode(section.payload, identity)) {
                VolumeIdentity again;
                if (!VolumeSection::decode(VolumeSection::encode(identity), again) || !(again == identity))
                    std::abort();
            }
        } else if (section.type == std::uint32_t(SectionType::FileDetails)) {
            const auto details = FileDetailsSection::decode(section.payload);
            const auto count = FileDetailsSection::count(section.payload, section.length);
            if (details.has_value() != count.has_value() || (details && details->size() != *count))
                std::abort();
        } else if (section.type == std::uint32_t(SectionType::Checksums)) {
            // What decodes encodes back to the payload's counted part.
            if (const auto checksums = ChecksumSection::decode(section.payload);
                checksums &&
                ChecksumSection::encode(*checksums) !=
                    section.payload.substr(
                        0, ChecksumSection::kCountBytes + ChecksumSection::kEntryBytes * checksums->size()))
                std::abort();
        }
    }
    return 0;
}
