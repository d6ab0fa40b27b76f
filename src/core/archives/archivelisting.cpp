#include "core/archives/archivelisting.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <memory>
#include <unordered_map>

#include "core/text/codepage.h"

namespace quillon {

namespace {

constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// The formats and filters are named one by one rather than "all": mtree and warc would take plain text files
// for archives, and filters that libarchive runs as external programs (lrzip, grzip, lzop) are left out.
ArchivePtr newReader() {
    ArchivePtr a(archive_read_new());
    if (!a) return a;
    for (auto* support : {archive_read_support_filter_gzip, archive_read_support_filter_bzip2,
                          archive_read_support_filter_xz, archive_read_support_filter_lzma,
                          archive_read_support_filter_lzip, archive_read_support_filter_zstd,
                          archive_read_support_filter_lz4, archive_read_support_filter_compress}) {
        support(a.get());
    }
    for (auto* support :
         {archive_read_support_format_7zip, archive_read_support_format_cab, archive_read_support_format_cpio,
          archive_read_support_format_iso9660, archive_read_support_format_lha,
          archive_read_support_format_rar, archive_read_support_format_rar5, archive_read_support_format_tar,
          archive_read_support_format_xar, archive_read_support_format_zip}) {
        support(a.get());
    }
    return a;
}

// A file descriptor read through libarchive's callbacks, which look at the stop flag before every block.
struct FileSource {
    int fd;
    const std::atomic<bool>* stop;
    std::unique_ptr<char[]> block;
    off_t size = 0;  // of a regular file, which is skipped through by seeking
};

la_ssize_t readBlock(archive* a, void* data, const void** buffer) {
    auto* source = static_cast<FileSource*>(data);
    if (source->stop && source->stop->load(std::memory_order_relaxed)) {
        archive_set_error(a, ECANCELED, "Stopped");
        return -1;
    }
    ssize_t n = 0;
    do {
        n = ::read(source->fd, source->block.get(), kBlockSize);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        archive_set_error(a, errno, "Read error");
        return -1;
    }
    *buffer = source->block.get();
    return n;
}

la_int64_t seekTo(archive*, void* data, la_int64_t offset, int whence) {
    const off_t at = ::lseek(static_cast<FileSource*>(data)->fd, off_t(offset), whence);
    return at < 0 ? ARCHIVE_FATAL : la_int64_t(at);
}

// Never past the end: a skip cut short there makes the reader see a truncated archive.
la_int64_t skipOver(archive*, void* data, la_int64_t request) {
    const auto* source = static_cast<FileSource*>(data);
    const off_t from = ::lseek(source->fd, 0, SEEK_CUR);
    if (from < 0 || request <= 0 || from >= source->size) return 0;
    const off_t to = ::lseek(source->fd, std::min(off_t(request), source->size - from), SEEK_CUR);
    return to < 0 ? 0 : la_int64_t(to - from);
}

// Builds the member tree from the members' paths, one header at a time.
class TreeBuilder final {
public:
    TreeBuilder(ArchiveListing& listing, const ArchiveLimits& limits)
        : m_listing(listing), m_limits(limits) {}

    // False once the listing is full.
    bool add(std::string_view path, bool folder, std::uint64_t size, std::int64_t mtimeNs) {
        if (m_listing.entries.size() >= m_limits.maxEntries) return full();
        if (path.size() > m_limits.maxPathBytes) {
            m_listing.capped = true;
            return true;
        }
        m_parts.clear();
        std::size_t start = 0;
        while (start <= path.size()) {
            std::size_t end = path.find('/', start);
            if (end == std::string_view::npos) end = path.size();
            const std::string_view part = path.substr(start, end - start);
            // "." and empty steps name nothing; ".." cannot climb out of the archive and is dropped.
            if (!part.empty() && part != "." && part != "..") m_parts.push_back(part);
            start = end + 1;
        }
        if (m_parts.empty()) return true;
        if (m_parts.size() > m_limits.maxDepth) {
            m_listing.capped = true;
            return true;
        }
        std::uint32_t parent = ArchiveEntry::kRoot;
        m_key.clear();
        for (std::size_t i = 0; i + 1 < m_parts.size(); ++i) {
            parent = folderAt(parent, m_parts[i], INT64_MIN);
            if (parent == ArchiveEntry::kRoot) return full();
        }
        if (folder) {
            const std::uint32_t at = folderAt(parent, m_parts.back(), mtimeNs);
            if (at == ArchiveEntry::kRoot) return full();
            m_listing.entries[at].mtimeNs = mtimeNs;
            return true;
        }
        if (m_listing.entries.size() >= m_limits.maxEntries) return full();
        m_listing.entries.push_back({parent, false, std::string(m_parts.back()), size, mtimeNs});
        return true;
    }

private:
    bool full() {
        m_listing.capped = true;
        return false;
    }

    // The folder entry of that name below parent, made when there is none yet; kRoot when the listing is
    // full. m_key holds the path of parent and gets the folder's.
    std::uint32_t folderAt(std::uint32_t parent, std::string_view name, std::int64_t mtimeNs) {
        if (!m_key.empty()) m_key += '/';
        m_key += name;
        const auto found = m_folders.find(m_key);
        if (found != m_folders.end()) return found->second;
        if (m_listing.entries.size() >= m_limits.maxEntries) return ArchiveEntry::kRoot;
        const auto at = std::uint32_t(m_listing.entries.size());
        m_listing.entries.push_back({parent, true, std::string(name), 0, mtimeNs});
        m_folders.emplace(m_key, at);
        return at;
    }

    ArchiveListing& m_listing;
    const ArchiveLimits& m_limits;
    std::vector<std::string_view> m_parts;
    std::string m_key;
    std::unordered_map<std::string, std::uint32_t> m_folders;
};

std::int64_t mtimeOf(archive_entry* entry) {
    if (!archive_entry_mtime_is_set(entry)) return INT64_MIN;
    const auto seconds = std::int64_t(archive_entry_mtime(entry));
    const auto nanoseconds = std::int64_t(archive_entry_mtime_nsec(entry));
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1'000'000'000 - 1;
    if (seconds > kLimit || seconds < -kLimit) return INT64_MIN;
    return seconds * 1'000'000'000 + nanoseconds;
}

ArchiveListing readHeaders(archive* a, const ArchiveLimits& limits) {
    ArchiveListing listing;
    TreeBuilder tree(listing, limits);
    // Every header counts against the cap, those that add nothing included, so a listing always ends.
    std::size_t headers = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(a, &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            listing.incomplete = true;
            break;
        }
        if (++headers > limits.maxEntries) {
            listing.capped = true;
            break;
        }
        const char* path = archive_entry_pathname_utf8(entry);
        if (!path) path = archive_entry_pathname(entry);
        if (!path) continue;
        const bool folder = archive_entry_filetype(entry) == AE_IFDIR;
        const la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        if (!tree.add(path, folder, folder || size < 0 ? 0 : std::uint64_t(size), mtimeOf(entry))) break;
    }
    return listing;
}

}  // namespace

bool isArchiveName(std::string_view name) {
    static constexpr auto kEndings = std::to_array<std::string_view>(
        {".ZIP",     ".JAR",    ".7Z",      ".RAR",      ".TAR",    ".TGZ",      ".TBZ",
         ".TBZ2",    ".TXZ",    ".TZST",    ".TLZ",      ".TAZ",    ".TAR.GZ",   ".TAR.BZ",
         ".TAR.BZ2", ".TAR.XZ", ".TAR.ZST", ".TAR.ZSTD", ".TAR.LZ", ".TAR.LZMA", ".TAR.LZ4",
         ".TAR.Z",   ".ISO",    ".CAB",     ".CPIO",     ".XAR",    ".LHA",      ".LZH"});
    if (name.size() > 16) name = name.substr(name.size() - 16);
    const std::string upper = CodePage::upperAscii(name);
    const std::string_view tail(upper);
    for (const std::string_view ending : kEndings) {
        if (tail.size() > ending.size() && tail.substr(tail.size() - ending.size()) == ending) return true;
    }
    return false;
}

ArchiveListing listArchive(int fd, const ArchiveLimits& limits) {
    ArchivePtr a = newReader();
    if (!a) return {{}, true, false};
    FileSource source{fd, limits.stop, std::make_unique_for_overwrite<char[]>(kBlockSize)};
    struct stat st {};
    archive_read_set_callback_data(a.get(), &source);
    archive_read_set_read_callback(a.get(), readBlock);
    // Seeking lets zip and 7z go to their directories and skip members without reading them.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        source.size = st.st_size;
        archive_read_set_seek_callback(a.get(), seekTo);
        archive_read_set_skip_callback(a.get(), skipOver);
    }
    if (archive_read_open1(a.get()) != ARCHIVE_OK) return {{}, true, false};
    return readHeaders(a.get(), limits);
}

ArchiveListing listArchiveBytes(std::string_view bytes, const ArchiveLimits& limits) {
    ArchivePtr a = newReader();
    if (!a || archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
        return {{}, true, false};
    return readHeaders(a.get(), limits);
}

}  // namespace quillon
