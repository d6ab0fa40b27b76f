#include "core/volumedata/catalogbinding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>

namespace quillon {

struct CatalogBinding::Hasher::State {
    XXH3_state_t* xxh = XXH3_createState();
    ~State() { XXH3_freeState(xxh); }
};

CatalogBinding::Hasher::Hasher() : m_state(std::make_unique<State>()) {
    XXH3_64bits_reset(m_state->xxh);
}

CatalogBinding::Hasher::~Hasher() = default;

void CatalogBinding::Hasher::add(std::string_view bytes) {
    XXH3_64bits_update(m_state->xxh, bytes.data(), bytes.size());
    m_size += bytes.size();
}

CatalogBinding CatalogBinding::Hasher::binding() const {
    return {m_size, XXH3_64bits_digest(m_state->xxh)};
}

CatalogBinding CatalogBinding::of(std::string_view catalogBytes) {
    return {catalogBytes.size(), XXH3_64bits(catalogBytes.data(), catalogBytes.size())};
}

std::optional<CatalogBinding> CatalogBinding::ofFile(const std::string& path) {
    // Read in parts: a catalog file costs no more memory to bind than to load. Only a regular file is read,
    // and it is opened without waiting for a writer, as the loader opens catalog files.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    Hasher hasher;
    char block[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        hasher.add(std::string_view(block, std::size_t(got)));
    }
    ::close(fd);
    return hasher.binding();
}

}  // namespace quillon
