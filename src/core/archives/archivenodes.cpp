/*
 * Lists the archives among a scanned volume's file records and hangs their members below the
 * catalog tree. listVolumeArchives walks the folders depth first and opens each folder once when
 * it holds an archive name. It lists each such file, or takes a kept listing, into an
 * ArchiveContents keyed by the file's ordinal in the volume. attachArchives later maps each
 * ordinal back to the folder whose record range holds it and builds the member nodes through
 * buildMembers, so the nodes' first file ordinals must be set before either runs.
 */
#include "core/archives/archivenodes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "core/text/datetime.h"

namespace quillon {

namespace {

// Member times as the scan gives files theirs; a member without one gets the fallback.
DateTime memberDate(LocalTimeConverter& times, std::int64_t ns, DateTime unknown) {
    // A known time is divided into whole seconds before conversion; INT64_MIN marks a member
    // without a time, which takes the archive's own date.
    return ns == INT64_MIN ? unknown : times.convert(floorDiv(ns, 1'000'000'000));
}

ArchiveListing listAt(int folderFd, std::string_view name, const ArchiveLimits& limits) {
    const std::string file(name);
    // Not through a link, and no waiting on a pipe that bears an archive's name.
    const int fd = ::openat(folderFd, file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {{}, true, false};
    struct stat st {};
    ArchiveListing listing;
    // A folder, device or pipe bearing an archive's name never reaches libarchive; it counts as
    // incomplete, and the descriptor is closed either way.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        listing.incomplete = true;
    else
        listing = listArchive(fd, limits);
    ::close(fd);
    return listing;
}

void buildMembers(CatalogNode& archive, const ArchiveListing& listing, TextStore& store,
                  LocalTimeConverter& times) {
    const DateTime fallback = archive.data().Date;
    // Indexed like the entries: the node made for each folder entry, null for files and for
    // skipped folders. Since a folder precedes its contents, a member's parent slot is filled
    // before the member is reached.
    std::vector<CatalogNode*> folders(listing.entries.size(), nullptr);
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const ArchiveEntry& entry = listing.entries[i];
        CatalogNode* parent = entry.parent == ArchiveEntry::kRoot ? &archive : folders[entry.parent];
        // A member whose parent entry was no folder, or was itself dropped, is dropped with
        // everything below it.
        if (!parent) continue;
        const DateTime date = memberDate(times, entry.mtimeNs, fallback);
        if (entry.folder) {
            folders[i] = parent->addFolder(entry.name, NewFolderData(date));
        } else {
            // Clamped to INT64_MAX so the signed cast of a huge claimed size stays positive;
            // sizeToKB then caps it at 2^31 - 1 KB.
            parent->data().Files.push_back(makeFileData(
                store, entry.name, std::int64_t(std::min<std::uint64_t>(entry.size, INT64_MAX)), date));
        }
    }
}

}  // namespace

bool listVolumeArchives(const std::string& root, const CatalogNode& volume, const std::atomic<bool>& cancel,
                        std::vector<ArchiveContents>& archives, const ArchiveLimits& limits,
                        const ArchiveSeen& seen, const ArchiveKept& kept) {
    archives.clear();
    ArchiveLimits bounded = limits;
    // The listing reads this flag, so a cancel ends a read in progress instead of waiting for the
    // archive's end.
    bounded.stop = &cancel;
    struct Pending {
        const CatalogNode* node;
        std::string path;
    };
    std::vector<Pending> stack{{&volume, root}};
    while (!stack.empty()) {
        Pending at = std::move(stack.back());
        stack.pop_back();
        const std::vector<TFileData>& records = at.node->data().Files;
        const bool any = std::any_of(records.begin(), records.end(),
                                     [](const TFileData& f) { return isArchiveName(f.Name()); });
        const int fd =
            any ? ::open(at.path.empty() ? "/" : at.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        for (std::size_t i = 0; any && i < records.size(); ++i) {
            const std::string_view name = records[i].Name();
            if (!isArchiveName(name)) continue;
            if (cancel.load(std::memory_order_relaxed)) {
                if (fd >= 0) ::close(fd);
                return false;
            }
            if (seen) seen(at.path, name);
            ArchiveContents contents;
            // The record's place in the whole volume: record 2 of a folder whose first ordinal is
            // 40 is ordinal 42.
            contents.ordinal = at.node->firstFileOrdinal() + i;
            if (std::optional<ArchiveListing> known =
                    kept ? kept(at.path, name, contents.ordinal) : std::nullopt)
                contents.listing = std::move(*known);
            else
                contents.listing = fd >= 0 ? listAt(fd, name, bounded) : ArchiveListing{{}, true, false};
            archives.push_back(std::move(contents));
        }
        if (fd >= 0) ::close(fd);
        const auto& children = at.node->children();
        // Pushed in reverse so the children are popped, and their archives listed, in their own
        // order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({it->get(), at.path + '/' + (*it)->text()});
    }
    // The walk follows the children's order, which need not follow the ordinals, so the result is
    // sorted to make them increase.
    std::sort(archives.begin(), archives.end(),
              [](const ArchiveContents& a, const ArchiveContents& b) { return a.ordinal < b.ordinal; });
    // A stop during the last listing leaves it cut short.
    return !cancel.load(std::memory_order_relaxed);
}

int unreadableArchiveCount(const std::vector<ArchiveContents>& archives) {
    return int(std::count_if(archives.begin(), archives.end(), [](const ArchiveContents& a) {
        return a.listing.incomplete || a.listing.capped;
    }));
}

std::string unreadableArchivesText(int count) {
    return std::to_string(count) +
           (count == 1 ? " archive could not be read" : " archives could not be read");
}

void attachArchives(CatalogNode& volume, const std::vector<ArchiveContents>& archives) {
    TextStore* store = volume.store();
    if (!store || archives.empty()) return;
    LocalTimeConverter times;
    // The folders that hold files, by their first ordinal: the tree may be sorted already.
    std::vector<CatalogNode*> holders;
    std::vector<CatalogNode*> stack{&volume};
    while (!stack.empty()) {
        CatalogNode* node = stack.back();
        stack.pop_back();
        if (!node->data().Files.empty()) holders.push_back(node);
        for (const auto& child : node->children()) stack.push_back(child.get());
    }
    std::sort(holders.begin(), holders.end(), [](const CatalogNode* a, const CatalogNode* b) {
        return a->firstFileOrdinal() < b->firstFileOrdinal();
    });
    for (const ArchiveContents& archive : archives) {
        auto at =
            std::upper_bound(holders.begin(), holders.end(), archive.ordinal,
                             [](std::uint64_t o, const CatalogNode* n) { return o < n->firstFileOrdinal(); });
        if (at == holders.begin()) continue;
        CatalogNode* node = *--at;
        const std::uint64_t index = archive.ordinal - node->firstFileOrdinal();
        // An ordinal past the holder's records belongs to no file, and a file that already has an
        // archive node gets no second one.
        if (index >= node->data().Files.size() || node->archiveOf(node->data().Files[index])) continue;
        buildMembers(*node->addArchive(std::uint32_t(index)), archive.listing, *store, times);
    }
}

}  // namespace quillon
