#include "core/catalog/catalogfolderlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/catalog/status.h"

namespace quillon {

namespace {

constexpr std::size_t kHolderTextLimit = 512;

// Locks of an open file description: unlike a process's record locks they exclude each other within one
// program too, and they end with the descriptor, also when the program is killed.
bool setLock(int fd, short type, int& error) {
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return true;
    error = errno;
    return false;
}

std::string readSome(int fd) {
    std::array<char, kHolderTextLimit> buffer{};
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), 0);
    return got > 0 ? std::string(buffer.data(), std::size_t(got)) : std::string();
}

bool hasOption(std::string_view options, std::string_view wanted) {
    while (!options.empty()) {
        const std::size_t comma = options.find(',');
        if (options.substr(0, comma) == wanted) return true;
        if (comma == std::string_view::npos) break;
        options.remove_prefix(comma + 1);
    }
    return false;
}

// "\040" and the like in a mount point of /proc/self/mountinfo.
std::string unescapeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits(field.substr(i + 1, 3));
            char* end = nullptr;
            const long value = std::strtol(digits.c_str(), &end, 8);
            if (end == digits.c_str() + 3) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// Whether the mount that holds folder shares record locks with other machines; true when it cannot be told.
bool folderSharesRecordLocks(const std::string& folder) {
    char resolved[PATH_MAX];
    if (!::realpath(folder.empty() ? "." : folder.c_str(), resolved)) return true;
    const std::string path(resolved);
    std::ifstream mountinfo("/proc/self/mountinfo");
    std::string line;
    std::size_t bestLength = 0;
    bool shared = true;
    while (std::getline(mountinfo, line)) {
        // id parent dev root mountpoint options [optional fields] - type source superoptions
        std::istringstream fields(line);
        std::string id, parent, dev, root, mountPoint, options, word;
        if (!(fields >> id >> parent >> dev >> root >> mountPoint >> options)) continue;
        while (fields >> word && word != "-") {
        }
        std::string type, source, superOptions;
        if (!(fields >> type >> source >> superOptions)) continue;
        mountPoint = unescapeMountField(mountPoint);
        const bool holds = mountPoint == "/" || path == mountPoint ||
                           (path.starts_with(mountPoint) && path[mountPoint.size()] == '/');
        if (!holds || mountPoint.size() < bestLength) continue;
        bestLength = mountPoint.size();
        options += ',';
        options += superOptions;
        shared = recordLocksAreShared(type, options);
    }
    return shared;
}

std::string hostName() {
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0) return {};
    return name.data();
}

// A holder file left by a holder that is gone: its process has ended on this host, or it has not changed
// for longer than any writer holds a folder.
bool isStaleHolder(const CatalogFolderHolder& holder, const struct stat& st) {
    if (!holder.host.empty() && holder.host == hostName() && holder.pid > 0 &&
        ::kill(pid_t(holder.pid), 0) != 0 && errno == ESRCH) {
        return true;
    }
    return ::time(nullptr) - st.st_mtime >= CatalogFolderLock::kStaleHolderAge.count();
}

}  // namespace

std::string CatalogFolderHolder::text() const {
    std::string out = program.empty() ? std::string("a program") : program;
    if (pid > 0) out += ", process " + std::to_string(pid);
    if (!host.empty()) out += " on " + host;
    return out;
}

CatalogFolderHolder CatalogFolderHolder::parse(std::string_view text) {
    CatalogFolderHolder holder;
    std::istringstream lines{std::string(text.substr(0, kHolderTextLimit))};
    std::string pid;
    std::getline(lines, holder.program);
    std::getline(lines, pid);
    std::getline(lines, holder.host);
    char* end = nullptr;
    const long value = std::strtol(pid.c_str(), &end, 10);
    holder.pid = end != pid.c_str() && *end == '\0' && value > 0 ? value : 0;
    return holder;
}

CatalogFolderHolder CatalogFolderHolder::thisProcess() {
    return {program_invocation_short_name, long(::getpid()), hostName()};
}

std::string CatalogFolderHolder::serialize() const {
    return program + "\n" + std::to_string(pid) + "\n" + host + "\n";
}

bool recordLocksAreShared(std::string_view fsType, std::string_view options) {
    if (fsType == "nfs" || fsType == "nfs4") {
        return !hasOption(options, "nolock") && !hasOption(options, "local_lock=posix") &&
               !hasOption(options, "local_lock=all");
    }
    if (fsType == "cifs" || fsType == "smb3") return !hasOption(options, "nobrl");
    return true;
}

CatalogFolderLock::CatalogFolderLock(std::string catalogFolder, Method method)
    : m_folder(std::move(catalogFolder)), m_method(method) {}

CatalogFolderLock::~CatalogFolderLock() {
    release();
}

CatalogFolderLock::Try CatalogFolderLock::tryRecordLock(int fd) {
    int error = 0;
    if (!setLock(fd, F_WRLCK, error)) {
        if (error != EAGAIN && error != EACCES && error != EINTR) return Try::NotKept;
        m_busyWith = CatalogFolderHolder::parse(readSome(fd));
        return Try::Busy;
    }
    // A writer on a mount that keeps its locks to itself says so with a holder file: it is respected too.
    const std::string holderPath = m_folder + std::string(kHolderFileName);
    const int holderFd = ::open(holderPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (holderFd >= 0) {
        struct stat st {};
        const CatalogFolderHolder holder = CatalogFolderHolder::parse(readSome(holderFd));
        const bool live = ::fstat(holderFd, &st) == 0 && S_ISREG(st.st_mode) && !isStaleHolder(holder, st);
        ::close(holderFd);
        if (live) {
            (void)setLock(fd, F_UNLCK, error);
            m_busyWith = holder;
            return Try::Busy;
        }
    }
    const std::string me = CatalogFolderHolder::thisProcess().serialize();
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, me.data(), me.size(), 0);
    return Try::Held;
}

CatalogFolderLock::Try CatalogFolderLock::tryHolderFile() {
    const std::string path = m_folder + std::string(kHolderFileName);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            const std::string me = CatalogFolderHolder::thisProcess().serialize();
            (void)!::write(fd, me.data(), me.size());
            ::close(fd);
            m_holderFile = true;
            return Try::Held;
        }
        if (errno != EEXIST) return Try::NotKept;
        const int existing = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (existing < 0) continue;  // gone meanwhile: try again
        struct stat st {};
        const bool examined = ::fstat(existing, &st) == 0;
        m_busyWith = CatalogFolderHolder::parse(readSome(existing));
        ::close(existing);
        if (!examined || !isStaleHolder(m_busyWith, st)) return Try::Busy;
        // Taken over from a killed holder: moved aside first, so that a writer that took it over just before
        // keeps its own; only the file examined here is removed.
        const std::string aside = path + ".stale." + std::to_string(::getpid());
        if (::rename(path.c_str(), aside.c_str()) != 0) continue;
        struct stat moved {};
        if (::lstat(aside.c_str(), &moved) == 0 && moved.st_ino == st.st_ino && moved.st_dev == st.st_dev) {
            ::unlink(aside.c_str());
        } else {
            (void)::link(aside.c_str(), path.c_str());
            ::unlink(aside.c_str());
            return Try::Busy;
        }
    }
    return Try::Busy;
}

CatalogFolderLock::State CatalogFolderLock::acquire(std::chrono::milliseconds wait) {
    if (held()) return State::Held;
    m_busyWith = {};
    const std::string path = m_folder + std::string(kLockFileName);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
    if (fd < 0) return State::Unlockable;
    bool records = m_method == Method::Automatic && folderSharesRecordLocks(m_folder);
    // Polled rather than waited for in the kernel: a wait there has no time limit.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        Try result = Try::NotKept;
        if (records) {
            result = tryRecordLock(fd);
            if (result == Try::Held) {
                m_fd = fd;
                return State::Held;
            }
            // A file system that keeps no record locks: the holder file keeps writers apart instead.
            if (result == Try::NotKept) records = false;
        }
        if (!records) {
            result = tryHolderFile();
            if (result == Try::Held) {
                ::close(fd);
                return State::Held;
            }
            if (result == Try::NotKept) {
                ::close(fd);
                return State::Unlockable;
            }
        }
        if (result == Try::Busy && std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return State::Busy;
        }
        if (result == Try::Busy) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

void CatalogFolderLock::release() {
    if (m_fd >= 0) {
        // The next holder writes itself in; an older version does not, and must not be named after this one.
        (void)::ftruncate(m_fd, 0);
        ::close(m_fd);
    }
    m_fd = -1;
    if (m_holderFile) ::unlink((m_folder + std::string(kHolderFileName)).c_str());
    m_holderFile = false;
}

std::string CatalogFolderLock::busyMessage() const {
    std::string message = withPath(kCatalogFolderBusyMessage, m_folder);
    if (!m_busyWith.program.empty() || !m_busyWith.host.empty())
        message += " It is held by " + m_busyWith.text() + ".";
    return message;
}

}  // namespace quillon
