#include "core/cataloging/volumescanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "core/text/codepage.h"

namespace quillon {

namespace {

// What one getdents call reads at most; a folder's listing grows by such parts.
constexpr std::size_t kListingPart = std::size_t{32} * 1024;
// Folders down to this depth keep their descriptor open while their sub-folders are walked; deeper ones
// close it and open it again afterwards, so a walk holds at most this many and a few more.
constexpr std::size_t kOpenDepth = 16;
// Sub-folders down to this depth below the scanned folder may be handed to another thread as a whole
// sub-tree, while fewer than kQueueTarget wait for one: enough to keep every thread busy, few enough that
// handing them over costs nothing next to walking them. A sub-tree handed over is opened by its path, so it
// must be short enough for the system to take.
constexpr std::size_t kSplitDepth = 8;
constexpr std::size_t kQueueTarget = 4;
constexpr std::size_t kSplitPathLength = 2048;
constexpr unsigned kMostThreads = 4;

// The smallest date a catalog file holds, for an entry whose time stamp cannot be read.
DateTime unknownDate() {
    return dosToDateTime((1u << 21) | (1u << 16));
}

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Failures to open or list a folder that mean no more than the folder's own state: we may not list it, or it
// went away (or became something else) since its parent was listed. Such a folder is recorded empty.
bool isFolderState(int error) {
    return error == EACCES || error == EPERM || error == ENOENT || error == ENOTDIR || error == ELOOP;
}

std::string countText(int count, std::string_view one, std::string_view many) {
    return std::to_string(count) + std::string(count == 1 ? one : many);
}

// Nanoseconds since 1970; unknown for the few times beyond the 292 years either side that 64 bits hold.
std::int64_t nanoseconds(const timespec& time) {
    std::int64_t ns = 0;
    if (__builtin_mul_overflow(std::int64_t(time.tv_sec), std::int64_t{1'000'000'000}, &ns) ||
        __builtin_add_overflow(ns, std::int64_t(time.tv_nsec), &ns)) {
        return FileDetail::kUnknownTime;
    }
    return ns;
}

}  // namespace

std::string foldedFoldersText(int count) {
    return countText(count, " folder deeper than 254 levels was kept at level 254",
                     " folders deeper than 254 levels were kept at level 254") +
           ", each named by its path from there (A\\B\\C).";
}

std::string unreadableFoldersText(int count) {
    return countText(count, " folder could not be read", " folders could not be read") +
           ": what they hold is missing from the catalog.";
}

// The entries of one folder: getdents records, read whole before any is recorded.
struct VolumeScanner::Listing {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;
};

// What one thread of a scan keeps: its listings and the details it gathered, in its own order.
struct VolumeScanner::Walker {
    explicit Walker(TextStore& volumeStore, bool calling) : store(&volumeStore), reports(calling) {
        if (!calling) {
            ownStore = std::make_unique<TextStore>();
            store = ownStore.get();
        }
    }

    TextStore* store;
    // Another thread's texts, kept by the volume's store once the scan ends.
    std::unique_ptr<TextStore> ownStore;
    // Only the calling thread tells the observer.
    bool reports;
    // One listing per depth, kept for the whole scan: a folder's whole listing stays in it while its
    // sub-folders are walked, and no folder allocates its own.
    std::vector<std::unique_ptr<Listing>> listings;
    // The details of each folder's files, gathered per depth while its listing runs.
    std::deque<std::vector<FileDetail>> pendingDetails;  // a deque: deeper levels added keep these in place
    LocalTimeConverter times;
    // Every folder's details, appended when its listing ends; the folder's first file ordinal says where
    // they start in here.
    std::vector<FileDetail> details;
    std::vector<CatalogNode*> filled;
    bool detailsComplete = true;
    // The depth below the scanned folder of the sub-tree being walked.
    std::size_t taskDepth = 0;
    // Read by the calling thread for its progress.
    std::atomic<int> folders{0};
    std::atomic<int> files{0};
    int folded = 0;
    int unreadable = 0;

    void countFolder() {
        folders.store(folders.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    void countFile() { files.store(files.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
};

// The sub-trees waiting for a thread, while a scan runs over several.
class VolumeScanner::Shared {
public:
    struct Task {
        CatalogNode* node = nullptr;
        std::string path;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::size_t depth = 0;
    };

    bool wantsTask() const { return queued.load(std::memory_order_relaxed) < kQueueTarget; }

    void push(Task task) {
        {
            const std::lock_guard lock(mutex);
            queue.push_back(std::move(task));
            queued.store(queue.size(), std::memory_order_relaxed);
            ++pending;
        }
        wake.notify_one();
    }

    // The next sub-tree to walk; none once every sub-tree is walked or the scan stops. The calling thread
    // waits with a timeout and returns with keepWaiting set so that it can report progress meanwhile.
    std::optional<Task> next(bool timed, bool& keepWaiting) {
        std::unique_lock lock(mutex);
        const auto ready = [&] { return !queue.empty() || pending == 0 || stopped.load(); };
        keepWaiting = false;
        if (timed) {
            if (!wake.wait_for(lock, std::chrono::milliseconds(50), ready)) {
                keepWaiting = true;
                return std::nullopt;
            }
        } else {
            wake.wait(lock, ready);
        }
        if (stopped.load() || queue.empty()) return std::nullopt;
        Task task = std::move(queue.front());
        queue.pop_front();
        queued.store(queue.size(), std::memory_order_relaxed);
        return task;
    }

    void done() {
        bool last = false;
        {
            const std::lock_guard lock(mutex);
            last = --pending == 0;
        }
        if (last) wake.notify_all();
    }

    void stop(const std::exception_ptr& error = nullptr) {
        {
            const std::lock_guard lock(mutex);
            if (error && !failure) failure = error;
            stopped.store(true);
        }
        wake.notify_all();
    }

    std::atomic<bool> stopped{false};
    std::exception_ptr failure;
    std::vector<const Walker*> walkers;

private:
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> queue;
    std::atomic<std::size_t> queued{0};
    std::size_t pending = 1;  // sub-trees queued or being walked, the scanned folder's own walk included
};

MediaReader defaultMediaReader() {
    return [](const MediaFile& file) { return ReadMediaInfoAt(file.folderFd, file.name); };
}

TFileData NewFileData(TextStore& store, std::string_view name, std::string_view folderPath, int folderFd,
                      DateTime date, std::int64_t byteSize, const MediaReader& readMedia,
                      std::int64_t modifiedNs) {
    if (!hasMp3Extension(name)) return makeFileData(store, name, byteSize, date);
    std::string path;
    path.reserve(folderPath.size() + 1 + name.size());
    path.append(folderPath).append("/").append(name);
    const MediaFile file{folderFd, name, path, std::uint64_t(byteSize), modifiedNs};
    const MediaText media = readMedia ? readMedia(file) : ReadMediaInfoAt(folderFd, name);
    return makeFileData(store, name, byteSize, date, media.Artist, media.Title);
}

std::string progressFolderText(std::string_view folder) {
    const CodePage& cp = activeCodePage();
    // Characters, not bytes: a multi-byte character is never cut.
    std::size_t chars = 0;
    std::size_t firstThreeEnd = 0;
    for (std::size_t pos = 0; pos < folder.size(); pos += cp.charLength(folder, pos)) {
        ++chars;
        if (chars == 3) firstThreeEnd = pos + cp.charLength(folder, pos);
    }
    if (chars < 35) return std::string(folder);
    const auto slash = folder.rfind('/');
    std::string text(folder.substr(0, firstThreeEnd));
    text += " ...";
    if (slash != std::string_view::npos) text.append(folder.substr(slash));
    return text;
}

VolumeScanner::VolumeScanner(MediaReader readMedia, ScanObserver& observer, const std::atomic<bool>& cancel)
    : m_readMedia(std::move(readMedia)),
      m_observer(observer),
      m_cancel(cancel),
      m_threads(std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads)) {}

VolumeScanner::~VolumeScanner() = default;

bool VolumeScanner::ScanFolder(const std::string& path, CatalogNode& node) {
    TextStore* store = node.store();
    if (!store) return true;  // the root holds no files
    int fd = ::open(path.empty() ? "/" : path.c_str(), kOpenFolderFlags);
    if (fd < 0) {
        if (!isFolderState(errno)) ++m_unreadable;
        return true;
    }
    Walker calling(*store, true);
    std::string walkPath = path;
    if (m_threads <= 1) {
        const bool complete = scanDirectory(calling, fd, walkPath, node, 0);
        if (fd >= 0) ::close(fd);
        gather(calling);
        return complete;
    }

    Shared shared;
    std::deque<Walker> others;
    shared.walkers.push_back(&calling);
    for (unsigned i = 1; i < m_threads; ++i) shared.walkers.push_back(&others.emplace_back(*store, false));
    m_shared = &shared;
    const auto walk = [&](Walker& walker, bool timed) {
        for (;;) {
            bool keepWaiting = false;
            std::optional<Shared::Task> task = shared.next(timed, keepWaiting);
            if (keepWaiting) {
                // Still waiting for the others: the window is told, so that it stays alive.
                int folders = 0;
                int files = 0;
                for (const Walker* each : shared.walkers) {
                    folders += each->folders.load(std::memory_order_relaxed);
                    files += each->files.load(std::memory_order_relaxed);
                }
                m_observer.progress(
                    {path.empty() ? std::string_view("/") : std::string_view(path), {}, folders, files});
                if (m_cancel.load(std::memory_order_relaxed)) shared.stop();
                continue;
            }
            if (!task) return;
            try {
                if (!runTask(walker, *task->node, std::move(task->path), task->device, task->inode,
                             task->depth))
                    shared.stop();
            } catch (...) {
                shared.stop(std::current_exception());
            }
            shared.done();
        }
    };
    std::vector<std::thread> threads;
    bool complete = true;
    try {
        for (Walker& walker : others) {
            try {
                threads.emplace_back([&walk, &walker] { walk(walker, false); });
            } catch (const std::system_error&) {
                break;  // no more threads to be had: the ones there are walk every sub-tree
            }
        }
        complete = scanDirectory(calling, fd, walkPath, node, 0);
        if (!complete) shared.stop();
    } catch (...) {
        shared.stop(std::current_exception());
    }
    if (fd >= 0) ::close(fd);
    shared.done();
    walk(calling, true);
    for (std::thread& thread : threads) thread.join();
    m_shared = nullptr;
    gather(calling);
    for (Walker& walker : others) {
        gather(walker);
        store->adoptStore(std::move(walker.ownStore));
    }
    if (shared.failure) std::rethrow_exception(shared.failure);
    return complete && !shared.stopped.load();
}

bool VolumeScanner::runTask(Walker& walker, CatalogNode& node, std::string path, std::uint64_t device,
                            std::uint64_t inode, std::size_t depth) {
    int fd = ::open(path.c_str(), kOpenFolderFlags | O_NOFOLLOW);
    if (fd < 0) {
        if (!isFolderState(errno)) ++walker.unreadable;
        return true;
    }
    // Another folder in its place since it was listed: as one that went away.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || std::uint64_t(st.st_dev) != device || std::uint64_t(st.st_ino) != inode) {
        ::close(fd);
        return true;
    }
    walker.taskDepth = depth;
    const bool complete = scanDirectory(walker, fd, path, node, 0);
    if (fd >= 0) ::close(fd);
    return complete;
}

void VolumeScanner::gather(Walker& walker) {
    const auto base = std::uint32_t(m_details.size());
    if (base > 0) {
        for (CatalogNode* node : walker.filled) node->setFirstFileOrdinal(node->firstFileOrdinal() + base);
    }
    m_details.insert(m_details.end(), walker.details.begin(), walker.details.end());
    m_detailsComplete = m_detailsComplete && walker.detailsComplete;
    m_folders += walker.folders.load();
    m_files += walker.files.load();
    m_folded += walker.folded;
    m_unreadable += walker.unreadable;
}

bool VolumeScanner::readListing(int dirFd, Listing& listing) {
    listing.size = 0;
    for (;;) {
        if (listing.capacity - listing.size < kListingPart) {
            const std::size_t capacity = std::max(2 * listing.capacity, kListingPart);
            auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
            if (listing.size) std::memcpy(bigger.get(), listing.bytes.get(), listing.size);
            listing.bytes = std::move(bigger);
            listing.capacity = capacity;
        }
        const ssize_t got =
            ::getdents64(dirFd, listing.bytes.get() + listing.size, listing.capacity - listing.size);
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) return true;
        // A listing that fails part way: what came so far is recorded.
        if (got < 0) return isFolderState(errno);
        listing.size += std::size_t(got);
    }
}

bool VolumeScanner::scanDirectory(Walker& walker, int& dirFd, std::string& path, CatalogNode& node,
                                  std::size_t depth) {
    if (walker.listings.size() <= depth) walker.listings.resize(depth + 1);
    if (!walker.listings[depth]) walker.listings[depth] = std::make_unique<Listing>();
    Listing& listing = *walker.listings[depth];
    if (!readListing(dirFd, listing)) ++walker.unreadable;
    LocalTimeConverter& times = walker.times;
    TextStore& store = *walker.store;
    if (walker.pendingDetails.size() <= depth) walker.pendingDetails.resize(depth + 1);
    std::vector<FileDetail>& details = walker.pendingDetails[depth];
    details.clear();
    // At the end of the listing this folder's details go to their place. A node whose file list holds files
    // that this listing did not add cannot be matched to them: no details then.
    const auto keepDetails = [&] {
        if (node.data().Files.size() != details.size()) walker.detailsComplete = false;
        node.setFirstFileOrdinal(std::uint32_t(walker.details.size()));
        walker.filled.push_back(&node);
        walker.details.insert(walker.details.end(), details.begin(), details.end());
    };
    const std::size_t below = walker.taskDepth + depth + 1;  // the sub-folders' depth below the scanned one
    const auto stopped = [&] {
        return m_cancel.load(std::memory_order_relaxed) ||
               (m_shared && m_shared->stopped.load(std::memory_order_relaxed));
    };

    for (std::size_t offset = 0; offset < listing.size;) {
        const auto* entry = reinterpret_cast<const dirent64*>(listing.bytes.get() + offset);
        offset += entry->d_reclen;
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;

        if (walker.reports) {
            int folders = walker.folders.load(std::memory_order_relaxed);
            int files = walker.files.load(std::memory_order_relaxed);
            if (m_shared) {
                for (const Walker* other : m_shared->walkers) {
                    if (other == &walker) continue;
                    folders += other->folders.load(std::memory_order_relaxed);
                    files += other->files.load(std::memory_order_relaxed);
                }
            }
            m_observer.progress(
                {path.empty() ? std::string_view("/") : std::string_view(path), name, folders, files});
        }
        if (stopped()) return false;

        struct stat st {};
        const bool stated = ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!stated && errno == ENOENT) continue;  // gone since the listing
        const bool isFolder = stated ? S_ISDIR(st.st_mode) : entry->d_type == DT_DIR;
        const DateTime date = stated ? times.convert(std::int64_t(st.st_mtim.tv_sec)) : unknownDate();

        if (!isFolder) {
            walker.countFile();
            const FileDetail detail =
                stated ? FileDetail{std::uint64_t(st.st_size), nanoseconds(st.st_mtim)} : FileDetail{};
            node.data().Files.push_back(NewFileData(store, name, path, dirFd, date, std::int64_t(detail.size),
                                                    m_readMedia, detail.modifiedNs));
            details.push_back(detail);
            continue;
        }

        CatalogNode* child;
        const bool folded = node.level() >= kDeepestLevel;
        if (!folded) {
            child = node.addFolder(std::string(name), NewFolderData(date));
        } else {
            // Kept beside its ancestor at the deepest level, named by the path from there.
            std::string joined = node.text();
            joined += '\\';
            joined.append(name);
            child = node.parent()->addFolder(std::move(joined), NewFolderData(date));
            ++walker.folded;
        }
        walker.countFolder();
        const std::size_t pathLength = path.size();
        path += '/';
        path.append(name);
        // A sub-tree for another thread: its folders are never folded into a folder outside it.
        if (m_shared && stated && below <= kSplitDepth && child->level() <= kDeepestLevel - 2 &&
            path.size() < kSplitPathLength && m_shared->wantsTask()) {
            m_shared->push({child, path, std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), below});
            path.resize(pathLength);
            continue;
        }
        // O_NOFOLLOW: an entry swapped for a link since it was examined is not followed either.
        int subFd = ::openat(dirFd, entry->d_name, kOpenFolderFlags | O_NOFOLLOW);
        bool goOn = true;
        if (subFd < 0) {
            if (!isFolderState(errno)) ++walker.unreadable;
        } else if (depth + 1 < kOpenDepth) {
            goOn = scanDirectory(walker, subFd, path, *child, depth + 1);
            if (subFd >= 0) ::close(subFd);
        } else {
            // This folder's descriptor is given up while the sub-folder is walked and taken again from there:
            // the listing is in memory already, and ".." needs no path.
            struct stat here {};
            const bool known = ::fstat(dirFd, &here) == 0;
            ::close(dirFd);
            dirFd = -1;
            goOn = scanDirectory(walker, subFd, path, *child, depth + 1);
            if (subFd >= 0) {
                dirFd = ::openat(subFd, "..", kOpenFolderFlags);
                ::close(subFd);
            }
            struct stat again {};
            if (dirFd >= 0 && (!known || ::fstat(dirFd, &again) != 0 || again.st_dev != here.st_dev ||
                               again.st_ino != here.st_ino)) {
                ::close(dirFd);
                dirFd = -1;
            }
        }
        path.resize(pathLength);
        if (!goOn) return false;
        if (dirFd < 0) {
            // Moved away while its sub-folder was walked: the rest of it cannot be read.
            ++walker.unreadable;
            keepDetails();
            return true;
        }
    }
    keepDetails();
    return true;
}

std::vector<FileDetail> VolumeScanner::takeFileDetails(CatalogNode& volume) {
    std::vector<FileDetail> gathered = std::move(m_details);
    m_details.clear();
    const bool complete = m_detailsComplete;
    m_detailsComplete = true;
    if (!complete) return {};
    std::vector<FileDetail> ordered;
    ordered.reserve(gathered.size());
    std::vector<CatalogNode*> stack{&volume};
    while (!stack.empty()) {
        CatalogNode* node = stack.back();
        stack.pop_back();
        const std::size_t count = node->data().Files.size();
        const std::size_t from = node->firstFileOrdinal();
        if (count > 0 && (from > gathered.size() || gathered.size() - from < count)) return {};
        node->setFirstFileOrdinal(std::uint32_t(ordered.size()));
        ordered.insert(ordered.end(), gathered.begin() + std::ptrdiff_t(from),
                       gathered.begin() + std::ptrdiff_t(from + count));
        const auto& children = node->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
    }
    if (ordered.size() != gathered.size()) return {};
    return ordered;
}

}  // namespace quillon
