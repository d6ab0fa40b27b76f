/*
 * Computes XXH3-128 checksums of file content, and through checksumTree of every file of a
 * catalogued volume. ContentHasher reuses one hash state and one 1 MiB buffer for all files, and
 * drops the result when a read fails or cancel is set. checksumTree walks the catalog nodes with
 * an explicit stack and asks known first, hashing only the remaining files. It reports progress
 * before each read and after every block; the per-block reports come through the hasher's
 * callback, which shares the walk's counters.
 */
#include "core/cataloging/contenthasher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <cerrno>

#include "core/catalog/catalog.h"
#include "core/cataloging/scanobserver.h"

namespace quillon {

struct ContentHasher::State {
    XXH3_state_t* xxh = XXH3_createState();
    std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    ~State() { XXH3_freeState(xxh); }
};

ContentHasher::ContentHasher(const std::atomic<bool>& cancel, std::function<void(std::uint64_t)> bytesRead)
    : m_state(std::make_unique<State>()), m_cancel(cancel), m_bytesRead(std::move(bytesRead)) {}

ContentHasher::~ContentHasher() = default;

std::optional<ContentChecksum> ContentHasher::hashFile(const std::string& path) {
    // O_NONBLOCK: a named pipe or a device never makes the run wait; only regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<ContentChecksum> result;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        XXH3_128bits_reset(m_state->xxh);
        bool whole = true;
        for (;;) {
            // Cancel is looked at before every read, so a large file stops within one block and
            // leaves whole false.
            if (m_cancel.load(std::memory_order_relaxed)) {
                whole = false;
                break;
            }
            const ssize_t got = ::read(fd, m_state->block.get(), kBlockSize);
            // A read interrupted by a signal is retried. Any other error marks the file unread,
            // and a return of 0 marks its end.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) whole = false;
            if (got <= 0) break;
            XXH3_128bits_update(m_state->xxh, m_state->block.get(), std::size_t(got));
            if (m_bytesRead) m_bytesRead(std::uint64_t(got));
        }
        if (whole) {
            const XXH128_hash_t hash = XXH3_128bits_digest(m_state->xxh);
            // All zero means "not read"; the one content that would hash to it is taken as unread too.
            result = ContentChecksum{hash.low64, hash.high64};
            if (!result->known()) result.reset();
        }
    }
    ::close(fd);
    return result;
}

std::optional<std::vector<ContentChecksum>> checksumTree(const CatalogNode& volume, const std::string& root,
                                                         const std::atomic<bool>& cancel,
                                                         ScanObserver& observer, const KnownChecksum& known) {
    std::vector<ContentChecksum> checksums;
    std::uint64_t bytes = 0;
    std::string folder;
    std::string_view entry;
    int files = 0;
    ContentHasher hasher(cancel, [&](std::uint64_t read) {
        bytes += read;
        observer.progress({folder, entry, 0, files, bytes});
    });
    // Each node with its path below the root.
    std::vector<std::pair<const CatalogNode*, std::string>> stack{{&volume, std::string()}};
    while (!stack.empty()) {
        auto [node, relative] = std::move(stack.back());
        stack.pop_back();
        folder = root + relative;
        for (std::size_t i = 0; i < node->data().Files.size(); ++i) {
            entry = node->data().Files[i].Name();
            ++files;
            std::string path = relative;
            path += '/';
            path += entry;
            std::optional<ContentChecksum> sum;
            // The path is built as "/dir/file", and the leading "/" is dropped for known. So a
            // top-level file "a.txt" is asked for as "a.txt" with ordinal firstFileOrdinal() + i.
            if (known) sum = known(std::string_view(path).substr(1), node->firstFileOrdinal() + i);
            if (!sum) {
                observer.progress({folder, entry, 0, files, bytes});
                sum = hasher.hashFile(root + path);
                // hashFile also gives nothing for an unreadable file, so only the flag tells a
                // cancel apart. A file whose checksum was known never reaches this check.
                if (cancel.load(std::memory_order_relaxed)) return std::nullopt;
            }
            checksums.push_back(sum.value_or(ContentChecksum{}));
        }
        const auto& children = node->children();
        // Pushing the children in reverse pops the first child first. This gives the node's files,
        // then each sub-folder in full, in order.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            // A folder kept at the deepest level is named by its path from there, with "\" between names.
            std::string name = (*it)->text();
            std::replace(name.begin(), name.end(), '\\', '/');
            std::string childPath = relative;
            childPath += '/';
            childPath += name;
            stack.emplace_back(it->get(), std::move(childPath));
        }
    }
    return checksums;
}

}  // namespace quillon
