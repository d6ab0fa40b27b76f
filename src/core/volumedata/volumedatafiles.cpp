/*
 * Ties a volume in memory to its volume data file on disk. Loading numbers the file records, then
 * checks the file's binding and details count against the catalog just read. Only when both match
 * does it mark the volume bound and attach the identity, description, media and archive trees.
 * Writing builds a new file from the cataloged data and records the same state. Details, checksums
 * and archive listings are read from disk again when asked for, and only while the file carries
 * the binding recorded at load or write.
 */
#include "core/volumedata/volumedatafiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/archives/archivenodes.h"
#include "core/catalog/catalogfile.h"
#include "core/volumedata/archivesection.h"
#include "core/volumedata/catalogbinding.h"
#include "core/volumedata/filedetailssection.h"
#include "core/volumedata/mediadetails.h"
#include "core/volumedata/mediasection.h"
#include "core/volumedata/volumedatafile.h"
#include "core/volumedata/volumesection.h"

namespace quillon {

std::string volumeDataFileName(std::string_view catalogFileName) {
    // Drops the last four characters and appends the data file's extension: "Music.abc" gives
    // "Music.qvx", and a name of four characters or fewer gives just ".qvx".
    std::string name(
        catalogFileName.substr(0, catalogFileName.size() - std::min<std::size_t>(4, catalogFileName.size())));
    name += ".qvx";
    return name;
}

std::uint64_t numberFileRecords(CatalogNode& volume) {
    std::uint64_t next = 0;
    std::vector<CatalogNode*> stack{&volume};
    while (!stack.empty()) {
        CatalogNode* node = stack.back();
        stack.pop_back();
        // This is a preorder walk. A node's files come before its children's, and the children,
        // pushed in reverse, are visited in their own order. A volume with 3 files and childless
        // children A and B of 2 and 1 files gets 0, 3 and 5; the walk returns 6.
        node->setFirstFileOrdinal(std::uint32_t(next));
        next += node->data().Files.size();
        const auto& children = node->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
    }
    return next;
}

// The media section's entries for the volume's files, when it is whole and fits the files.
void attachMedia(CatalogNode& volume, const VolumeDataFile& file, std::uint64_t files) {
    const VolumeDataFile::Section* section = file.find(SectionType::Media);
    if (!section || !section->complete()) return;
    std::optional<std::vector<MediaEntry>> entries = MediaSection::decode(section->payload);
    // Entries increase in ordinal, so checking the last one shows that every entry names an
    // existing file.
    if (!entries || (!entries->empty() && entries->back().ordinal >= files)) return;
    attachMediaDetails(volume, std::move(*entries));
}

namespace {

// The member trees of the volume's archives, when the section is whole and fits the files.
void attachArchiveSection(CatalogNode& volume, const VolumeDataFile& file, std::uint64_t files) {
    const VolumeDataFile::Section* section = file.find(SectionType::Archives);
    if (!section || !section->complete()) return;
    std::optional<std::vector<ArchiveContents>> archives = ArchiveSection::decode(section->payload);
    if (!archives || (!archives->empty() && archives->back().ordinal >= files)) return;
    // Set only once the section has decoded and fits the files.
    volume.volumeData()->archives = true;
    attachArchives(volume, *archives);
}

}  // namespace

// Only the count at the head of the FileDetails section is read; every other section is read
// whole.
std::optional<VolumeDataFile> readVolumeDataForLoad(const std::string& dataPath) {
    // The per-file details are read when they are needed; their count is all loading takes.
    return VolumeDataFile::read(dataPath, {SectionType::FileDetails}, FileDetailsSection::kCountBytes);
}

void loadVolumeData(CatalogNode& volume, const ReadOutcome& read, const std::optional<VolumeDataFile>& file,
                    const CatalogBinding& readBinding) {
    VolumeData& data = *volume.volumeData();
    // The header texts are kept even when the data file is missing or does not match.
    data.sourcePath = read.sourcePath;
    data.label = read.label;
    // Data addressed by file ordinal would land on the wrong files once a record was left out.
    if (!file || file->binding != readBinding || read.droppedFiles != 0) return;
    // Ordinals are set before any section is matched to files, and the record count they give is
    // what the details count must equal.
    const std::uint64_t files = numberFileRecords(volume);
    std::optional<std::uint64_t> detailCount;
    if (const VolumeDataFile::Section* details = file->find(SectionType::FileDetails)) {
        detailCount = FileDetailsSection::count(details->payload, details->length);
        // A details count that is unreadable or differs leaves the whole data file unused: nothing
        // below is attached and the volume stays unbound.
        if (!detailCount || *detailCount != files) return;
    }
    if (const VolumeDataFile::Section* section = file->find(SectionType::Volume)) {
        VolumeIdentity identity;
        // The identity is kept only when the section decodes; a damaged volume section does not
        // unbind the rest.
        if (VolumeSection::decode(section->payload, identity)) data.identity = std::move(identity);
    }
    if (const VolumeDataFile::Section* section = file->find(SectionType::Description))
        data.description = section->payload;
    data.bound = true;
    data.binding = readBinding;
    data.fileDetailCount = detailCount;
    attachMedia(volume, *file, files);
    attachArchiveSection(volume, *file, files);
}

Status writeVolumeData(const std::string& dataPath, const std::string& catalogPath, CatalogNode& volume,
                       const VolumeIdentity& identity, const std::vector<FileDetail>& details,
                       std::vector<MediaEntry> media, const ExtraSections& extra) {
    VolumeData& data = *volume.volumeData();
    // Reset first so that a failed write leaves the volume unbound, with no stale identity,
    // details count or archives flag.
    data.bound = false;
    data.archives = false;
    data.identity.reset();
    data.fileDetailCount.reset();
    const std::uint64_t files = numberFileRecords(volume);
    // Details that do not cover every record are left out rather than written against the wrong
    // ordinals.
    const bool detailed = details.size() == files;
    // The binding is taken from the file as it lies on disk, not from what was meant to be written.
    const std::optional<CatalogBinding> binding = CatalogBinding::ofFile(catalogPath);
    // This failure is returned when the catalog file's binding cannot be taken and nothing is
    // written.
    Status status = Status::failure(withPath(kCannotOpenFile, catalogPath));
    const bool withMedia = !media.empty() && media.back().ordinal < files;
    if (binding) {
        VolumeDataFile file;
        file.binding = *binding;
        file.put(SectionType::Volume, VolumeSection::encode(identity));
        if (!data.description.empty()) file.put(SectionType::Description, data.description);
        if (detailed) file.put(SectionType::FileDetails, FileDetailsSection::encode(details));
        if (withMedia) file.put(SectionType::Media, MediaSection::encode(media));
        // Extra sections come last, and put replaces a section whose type was already added, so an
        // extra payload of the same type wins.
        for (const auto& [type, payload] : extra) file.put(type, payload);
        status = file.write(dataPath);
    }
    if (!status) {
        // An older file of that name describes another catalog file: it must not outlive this one's writing.
        std::error_code error;
        // The error_code overload reports a problem instead of throwing, so a missing or
        // unremovable file does not hide the write's failure.
        std::filesystem::remove(dataPath, error);
        return status;
    }
    data.bound = true;
    data.binding = *binding;
    data.identity = identity;
    data.archives = std::any_of(extra.begin(), extra.end(),
                                [](const auto& section) { return section.first == SectionType::Archives; });
    if (detailed) data.fileDetailCount = files;
    if (withMedia) attachMediaDetails(volume, std::move(media));
    return status;
}

Status saveDescription(const std::string& dataPath, const std::string& catalogPath, CatalogNode& volume,
                       std::string_view description) {
    const std::optional<CatalogBinding> current = CatalogBinding::ofFile(catalogPath);
    if (!current) return Status::failure(withPath(kCannotOpenFile, catalogPath));
    // Read whole, with no partial sections, so the file can be written back.
    std::optional<VolumeDataFile> file = VolumeDataFile::read(dataPath);
    if (!file || file->binding != *current) {
        // A missing, damaged or foreign file is replaced by one holding only the description,
        // bound to the catalog file as it is now.
        file = VolumeDataFile{};
        file->binding = *current;
    }
    if (description.empty())
        file->remove(SectionType::Description);
    else
        file->put(SectionType::Description, std::string(description));
    if (Status written = file->write(dataPath); !written) return written;
    volume.volumeData()->description = description;
    return Status::success();
}

std::optional<std::vector<FileDetail>> readFileDetails(const std::string& dataPath,
                                                       const CatalogNode& volume) {
    const VolumeData& data = *volume.volumeData();
    // There are no details to read when the volume is unbound or was loaded without a details
    // section.
    if (!data.bound || !data.fileDetailCount) return std::nullopt;
    const std::optional<VolumeDataFile> file = VolumeDataFile::read(dataPath);
    // A binding other than the recorded one means the data file on disk no longer matches the one
    // the volume was bound to.
    if (!file || file->binding != data.binding) return std::nullopt;
    const VolumeDataFile::Section* section = file->find(SectionType::FileDetails);
    if (!section) return std::nullopt;
    std::optional<std::vector<FileDetail>> details = FileDetailsSection::decode(section->payload);
    if (!details || details->size() != *data.fileDetailCount) return std::nullopt;
    return details;
}

std::optional<std::vector<ContentChecksum>> readChecksums(const std::string& dataPath,
                                                          const CatalogNode& volume) {
    const VolumeData& data = *volume.volumeData();
    if (!data.bound) return std::nullopt;
    const std::optional<VolumeDataFile> file = VolumeDataFile::read(dataPath);
    if (!file || file->binding != data.binding) return std::nullopt;
    const VolumeDataFile::Section* section = file->find(SectionType::Checksums);
    if (!section) return std::nullopt;
    std::optional<std::vector<ContentChecksum>> checksums = ChecksumSection::decode(section->payload);
    // There must be one checksum for each file in the volume's subtree; any other number is
    // refused.
    if (!checksums || checksums->size() != std::size_t(countSubtree(volume).files)) return std::nullopt;
    return checksums;
}

std::optional<std::vector<ArchiveContents>> readArchiveListings(const std::string& dataPath,
                                                                const CatalogNode& volume) {
    const VolumeData& data = *volume.volumeData();
    if (!data.bound) return std::nullopt;
    const std::optional<VolumeDataFile> file = VolumeDataFile::read(dataPath);
    if (!file || file->binding != data.binding) return std::nullopt;
    const VolumeDataFile::Section* section = file->find(SectionType::Archives);
    if (!section || !section->complete()) return std::nullopt;
    std::optional<std::vector<ArchiveContents>> archives = ArchiveSection::decode(section->payload);
    // As in loading, the last entry's ordinal must fall below the volume's file count.
    if (!archives ||
        (!archives->empty() && archives->back().ordinal >= std::uint64_t(countSubtree(volume).files)))
        return std::nullopt;
    return archives;
}

}  // namespace quillon
