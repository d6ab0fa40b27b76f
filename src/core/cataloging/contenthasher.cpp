#include "core/cataloging/contenthasher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>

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
            if (m_cancel.load(std::memory_order_relaxed)) {
                whole = false;
                break;
            }
            const ssize_t got = ::read(fd, m_state->block.get(), kBlockSize);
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

}  // namespace quillon
