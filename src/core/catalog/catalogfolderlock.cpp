#include "core/catalog/catalogfolderlock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "core/catalog/status.h"

namespace quillon {

namespace {

// Locks of an open file description: unlike a process's record locks they exclude each other within one
// program too, and they end with the descriptor, also when the program is killed.
bool lockWhole(int fd, int& error) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return true;
    error = errno;
    return false;
}

}  // namespace

CatalogFolderLock::CatalogFolderLock(std::string catalogFolder) : m_folder(std::move(catalogFolder)) {}

CatalogFolderLock::~CatalogFolderLock() {
    release();
}

CatalogFolderLock::State CatalogFolderLock::acquire(std::chrono::milliseconds wait) {
    if (held()) return State::Held;
    const std::string path = m_folder + std::string(kLockFileName);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
    if (fd < 0) return State::Unlockable;
    // Polled rather than waited for in the kernel: a wait there has no time limit.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int error = 0;
        if (lockWhole(fd, error)) {
            m_fd = fd;
            return State::Held;
        }
        // A file system that keeps no locks cannot keep writers apart either.
        if (error != EAGAIN && error != EACCES && error != EINTR) {
            ::close(fd);
            return State::Unlockable;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return State::Busy;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

void CatalogFolderLock::release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

std::string CatalogFolderLock::busyMessage() const {
    return withPath(kCatalogFolderBusyMessage, m_folder);
}

}  // namespace quillon
