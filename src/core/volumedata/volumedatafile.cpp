#include "core/volumedata/volumedatafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/catalog/catalogfile.h"
#include "core/catalog/writertemporaries.h"
#include "core/volumedata/bytecursor.h"
#include "core/volumedata/bytewriter.h"

namespace quillon {

namespace {

// The permissions a file created by open() would get; read once, as umask() can only be read by setting it.
mode_t processUmask() {
    static const mode_t mask = [] {
        const mode_t current = ::umask(022);
        ::umask(current);
        return current;
    }();
    return mask;
}

// Reads the layout through readAt(offset, count, out), which yields exactly count bytes or fails; shared by
// the reader of bytes in memory and the reader of a file, which leaves most of a large section on disk.
template <class ReadAt>
std::optional<VolumeDataFile> parseLayout(std::uint64_t size, ReadAt readAt,
                                          std::initializer_list<SectionType> partial,
                                          std::size_t partialBytes) {
    std::string head;
    if (size < VolumeDataFile::kHeaderSize || !readAt(0, VolumeDataFile::kHeaderSize, head))
        return std::nullopt;
    ByteCursor in(head);
    std::string_view magic;
    VolumeDataFile file;
    if (!in.bytes(4, magic) || magic != VolumeDataFile::kMagic || !in.u16(file.version) ||
        !in.u64(file.binding.size) || !in.u64(file.binding.hash)) {
        return std::nullopt;
    }
    std::uint64_t pos = VolumeDataFile::kHeaderSize;
    while (pos < size) {
        std::string sectionHead;
        if (size - pos < VolumeDataFile::kSectionHeaderSize ||
            !readAt(pos, VolumeDataFile::kSectionHeaderSize, sectionHead)) {
            return std::nullopt;
        }
        ByteCursor sh(sectionHead);
        VolumeDataFile::Section section;
        sh.u32(section.type);
        sh.u64(section.length);
        pos += VolumeDataFile::kSectionHeaderSize;
        if (section.length > size - pos) return std::nullopt;
        const bool part =
            std::find(partial.begin(), partial.end(), SectionType(section.type)) != partial.end();
        const std::uint64_t wanted =
            part ? std::min<std::uint64_t>(section.length, partialBytes) : section.length;
        if (wanted > 0 && !readAt(pos, std::size_t(wanted), section.payload)) return std::nullopt;
        pos += section.length;
        file.sections.push_back(std::move(section));
    }
    return file;
}

}  // namespace

const VolumeDataFile::Section* VolumeDataFile::find(SectionType type) const {
    for (const Section& section : sections)
        if (section.type == std::uint32_t(type)) return &section;
    return nullptr;
}

void VolumeDataFile::put(SectionType type, std::string payload) {
    for (Section& section : sections) {
        if (section.type == std::uint32_t(type)) {
            section.length = payload.size();
            section.payload = std::move(payload);
            return;
        }
    }
    const std::uint64_t length = payload.size();
    sections.push_back({std::uint32_t(type), length, std::move(payload)});
}

void VolumeDataFile::remove(SectionType type) {
    std::erase_if(sections, [type](const Section& s) { return s.type == std::uint32_t(type); });
}

std::optional<VolumeDataFile> VolumeDataFile::parse(std::string_view bytes) {
    return parseLayout(
        bytes.size(),
        [bytes](std::uint64_t offset, std::size_t count, std::string& out) {
            out.assign(bytes.substr(std::size_t(offset), count));
            return true;
        },
        {}, 0);
}

std::string VolumeDataFile::serialize() const {
    ByteWriter out;
    std::size_t total = kHeaderSize;
    for (const Section& section : sections) total += kSectionHeaderSize + section.payload.size();
    out.reserve(total);
    out.raw(kMagic).u16(version).u64(binding.size).u64(binding.hash);
    for (const Section& section : sections)
        out.u32(section.type).u64(section.payload.size()).raw(section.payload);
    return out.take();
}

std::optional<VolumeDataFile> VolumeDataFile::read(const std::string& path,
                                                   std::initializer_list<SectionType> partial,
                                                   std::size_t partialBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<VolumeDataFile> file;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        file = parseLayout(
            std::uint64_t(st.st_size),
            [fd](std::uint64_t offset, std::size_t count, std::string& out) {
                out.resize(count);
                std::size_t got = 0;
                while (got < count) {
                    const ssize_t n = ::pread(fd, out.data() + got, count - got, off_t(offset + got));
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) return false;  // shorter than it was: changed while read
                    got += std::size_t(n);
                }
                return true;
            },
            partial, partialBytes);
    }
    ::close(fd);
    return file;
}

Status VolumeDataFile::write(const std::string& path) const {
    const auto failed = [&path] { return Status::failure(withPath(kCannotWriteFile, path)); };
    for (const Section& section : sections)
        if (!section.complete()) return failed();
    const std::string bytes = serialize();
    // A temporary file beside the target, named as every writer of a catalog folder names its temporaries,
    // renamed over it once whole. Unlike the catalog file it is not synced to disk first: a data file lost to
    // a crash costs nothing that its binding would not catch, and the sync would cost cataloging as much as
    // the rest of the data file's writing together.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return failed();
    markTemporaryInUse(fd);
    (void)::fchmod(fd, 0666 & ~processUmask());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    const bool written = ::close(fd) == 0 && done == bytes.size();
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return failed();
    }
    return Status::success();
}

}  // namespace quillon
