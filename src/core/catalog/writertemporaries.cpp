/*
 * Recognises the named temporary files that catalog writers leave beside their targets, and lets a
 * writer mark its own with a lock held while its descriptor stays open. removeStaleTemporaries
 * deletes one only when that lock can be taken, or locks are unsupported, and the file has gone
 * unmodified for at least a minute.
 */
#include "core/catalog/writertemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include "core/text/codepage.h"

namespace quillon {

namespace {

constexpr std::size_t kRandomPartLength = 6;
constexpr time_t kStaleAfterSeconds = 60;

bool isAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool isWriterTemporaryName(std::string_view name) {
    // "<name>.qv?" + "." + six letters or digits
    constexpr std::size_t kTail = 4 + 1 + kRandomPartLength;
    // With kRandomPartLength 6 the tail is 11 characters. "Music.qvl.Ab12Cd" gives ".qvl.Ab12Cd",
    // checked as ".QV" in any case, a letter or digit, a dot, then six letters or digits.
    if (name.size() < kTail) return false;
    const std::string_view tail = name.substr(name.size() - kTail);
    if (CodePage::upperAscii(tail.substr(0, 3)) != ".QV" || !isAlphanumeric(tail[3]) || tail[4] != '.')
        return false;
    for (const char c : tail.substr(5)) {
        if (!isAlphanumeric(c)) return false;
    }
    return true;
}

void markTemporaryInUse(int fd) {
    // Zero-filled l_start and l_len cover the whole file. The lock belongs to this open file
    // description and is released when fd is closed.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    (void)::fcntl(fd, F_OFD_SETLK, &whole);  // a file system without locks leaves only the age to go by
}

int removeStaleTemporaries(const std::string& catalogFolder) {
    const std::string folder = catalogFolder.empty() ? std::string(".") : catalogFolder;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return 0;
    int removed = 0;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!isWriterTemporaryName(entry->d_name)) continue;
        // O_RDWR is needed to take a write lock. O_NOFOLLOW makes a link fail to open, and
        // O_NONBLOCK keeps a pipe of a matching name from blocking. A name that cannot be opened
        // is left in place.
        const int fd =
            ::openat(::dirfd(dir.get()), entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        // A writer's mark keeps the lock from being taken; where the file system keeps no locks, only the age
        // tells.
        const bool marked = ::fcntl(fd, F_OFD_SETLK, &whole) != 0 && (errno == EAGAIN || errno == EACCES);
        if (!marked && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime >= kStaleAfterSeconds &&
            ::unlinkat(::dirfd(dir.get()), entry->d_name, 0) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    return removed;
}

}  // namespace quillon
