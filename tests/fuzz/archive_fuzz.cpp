// Archives come from any disk being cataloged: libarchive's readers behind the listing never crash or hang on
// any bytes, the member tree they give is well formed and within its bounds, and it reads back the same from
// the volume data file's archives section.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/archives/archivelisting.h"
#include "core/volumedata/archivesection.h"

namespace {

void checkTree(const quillon::ArchiveListing& listing, const quillon::ArchiveLimits& limits) {
    using quillon::ArchiveEntry;
    const auto& entries = listing.entries;
    if (entries.size() > limits.maxEntries) std::abort();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ArchiveEntry& entry = entries[i];
        if (entry.name.empty() || entry.name.find('/') != std::string::npos || entry.name == "." ||
            entry.name == "..")
            std::abort();
        if (entry.parent != ArchiveEntry::kRoot && (entry.parent >= i || !entries[entry.parent].folder))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillon;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ArchiveLimits limits;
    limits.maxEntries = 2000;
    limits.maxDepth = 32;
    limits.maxPathBytes = 512;
    ArchiveContents contents;
    contents.listing = listArchiveBytes(bytes, limits);
    checkTree(contents.listing, limits);
    // The same bytes as a file: read, seek and skip through the descriptor's callbacks.
    const int fd = ::memfd_create("archive", MFD_CLOEXEC);
    if (fd >= 0) {
        if (::write(fd, data, size) == ssize_t(size) && ::lseek(fd, 0, SEEK_SET) == 0)
            checkTree(listArchive(fd, limits), limits);
        ::close(fd);
    }
    const auto decoded = ArchiveSection::decode(ArchiveSection::encode({contents}));
    if (!decoded || decoded->size() != 1 || !((*decoded)[0] == contents)) std::abort();
    // The section's reader on the same bytes: never past the payload.
    (void)ArchiveSection::decode(bytes);
    return 0;
}
