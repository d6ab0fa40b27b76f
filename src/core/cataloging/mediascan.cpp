#include "core/cataloging/mediascan.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "core/media/mediareader.h"

namespace quillon {

namespace {

// A folder's files to be read, by their place in the folder's records.
struct FolderFiles {
    const CatalogNode* node;
    std::string path;
    std::vector<std::uint32_t> files;
};

// A run of one folder's files read with the folder opened once: a long folder is shared out in several, so
// both threads have work to the end.
struct Run {
    std::size_t folder;
    std::size_t from;
    std::size_t to;
};

constexpr std::size_t kRunFiles = 16;
// Fewer files are read on the calling thread alone: a thread costs more than it would save.
constexpr std::size_t kTwoThreadsFrom = 32;

}  // namespace

MediaDetailReader defaultMediaDetailReader() {
    return [](int folderFd, std::string_view name) { return readMediaDetailAt(folderFd, name); };
}

bool readVolumeMedia(const std::string& root, const CatalogNode& volume, const MediaDetailReader& read,
                     const std::atomic<bool>& cancel, std::vector<MediaEntry>& entries,
                     const KnownMediaDetail& known) {
    entries.clear();
    if (!read) return true;
    // The files to read, folder by folder in the order of their ordinals; the known ones are taken at once.
    std::vector<FolderFiles> folders;
    std::vector<Run> runs;
    std::size_t pending = 0;
    struct Pending {
        const CatalogNode* node;
        std::string path;
    };
    std::vector<Pending> stack{{&volume, root}};
    std::string relative;
    while (!stack.empty()) {
        Pending at = std::move(stack.back());
        stack.pop_back();
        const std::vector<TFileData>& records = at.node->data().Files;
        FolderFiles folder{at.node, at.path, {}};
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::string_view name = records[i].Name();
            if (mediaFamilyOf(name) == MediaFamily::None) continue;
            const std::uint64_t ordinal = at.node->firstFileOrdinal() + i;
            if (known) {
                relative.assign(at.path.size() > root.size() ? at.path.substr(root.size() + 1)
                                                             : std::string());
                if (!relative.empty()) relative += '/';
                relative += name;
                std::optional<MediaDetail> kept;
                if (known(ordinal, relative, kept)) {
                    if (kept && !kept->empty()) entries.push_back({ordinal, std::move(*kept)});
                    continue;
                }
            }
            folder.files.push_back(std::uint32_t(i));
        }
        if (!folder.files.empty()) {
            for (std::size_t from = 0; from < folder.files.size(); from += kRunFiles)
                runs.push_back({folders.size(), from, std::min(folder.files.size(), from + kRunFiles)});
            pending += folder.files.size();
            folders.push_back(std::move(folder));
        }
        const auto& children = at.node->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({it->get(), at.path + '/' + (*it)->text()});
    }

    // Each run's entries in a place of its own, so the threads share nothing but the next run's number.
    std::vector<std::vector<MediaEntry>> found(runs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    const auto work = [&] {
        for (std::size_t r = next.fetch_add(1); r < runs.size(); r = next.fetch_add(1)) {
            const Run& run = runs[r];
            const FolderFiles& folder = folders[run.folder];
            // A folder too deep for a path, or one kept under a joined name, is not opened: its files keep no
            // media details.
            const int fd =
                ::open(folder.path.empty() ? "/" : folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) continue;
            const std::vector<TFileData>& records = folder.node->data().Files;
            for (std::size_t f = run.from; f < run.to; ++f) {
                if (cancel.load(std::memory_order_relaxed) || stopped.load(std::memory_order_relaxed)) {
                    stopped.store(true, std::memory_order_relaxed);
                    break;
                }
                const std::uint32_t i = folder.files[f];
                std::optional<MediaDetail> detail;
                try {
                    detail = read(fd, records[i].Name());
                } catch (...) {
                    // The readers stop the libraries' exceptions; a reader given by a caller may not.
                }
                if (detail && !detail->empty())
                    found[r].push_back({folder.node->firstFileOrdinal() + i, std::move(*detail)});
            }
            ::close(fd);
        }
    };
    const bool twoThreads = pending >= kTwoThreadsFrom && std::thread::hardware_concurrency() > 1;
    std::thread helper;
    if (twoThreads) {
        try {
            helper = std::thread(work);
        } catch (...) {
            // No thread to be had: the calling thread reads them all.
        }
    }
    work();
    if (helper.joinable()) helper.join();
    if (stopped.load(std::memory_order_relaxed)) return false;

    for (std::vector<MediaEntry>& run : found) std::move(run.begin(), run.end(), std::back_inserter(entries));
    std::sort(entries.begin(), entries.end(),
              [](const MediaEntry& a, const MediaEntry& b) { return a.ordinal < b.ordinal; });
    return true;
}

}  // namespace quillon
