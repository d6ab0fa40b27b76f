/*
 * Rescans an online volume and replaces its catalog entry and data file when something differs;
 * when asked only to verify, it reports differences and damaged content and writes nothing. run
 * refuses re-entry, and update does the work: it locates the volume and gathers what the old tree
 * knew per file (media tags, media details, checksums, archive listings), each keyed by relative
 * path together with its exact size and time. It then scans into a fresh volume node and reuses a
 * kept item only when the new exact size and time equal the old. Every early exit removes the
 * fresh node; on success the file is completed under the folder lock once no other writer changed
 * it, and the fresh node replaces the old.
 */
#include "core/online/volumeupdater.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <unordered_map>

#include "core/archives/archivenodes.h"
#include "core/catalog/catalogchanges.h"
#include "core/catalog/catalogfile.h"
#include "core/catalog/volumefiles.h"
#include "core/catalog/writertemporaries.h"
#include "core/cataloging/contenthasher.h"
#include "core/cataloging/mediascan.h"
#include "core/cataloging/volumeidentifier.h"
#include "core/media/mediareader.h"
#include "core/online/onlinevolumes.h"
#include "core/volumedata/archivesection.h"
#include "core/volumedata/mediadetails.h"
#include "core/volumedata/volumedatafiles.h"

namespace quillon {

namespace {

struct KeptMedia {
    FileDetail detail;
    const TMediaInfo* media = nullptr;
};

// Calls visit(path, node, index, ordinal) for every file of the old tree whose exact size and time are known,
// path being the file's path below the source ("A/b.mp3"), for the caller to keep what the file had. A folder
// kept at the deepest level under a joined name ("A\\B") keeps its backslashes unless slashJoined is set:
// each caller matches the paths its reader gives.
template <class Visit>
void forKnownFiles(const CatalogNode& node, std::string& path, const std::vector<FileDetail>& details,
                   bool slashJoined, const Visit& visit) {
    // path is cut back to this length after each file and child, so the caller's string is left as
    // it was passed.
    const std::size_t length = path.size();
    const auto& files = node.data().Files;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::size_t ordinal = node.firstFileOrdinal() + i;
        // Files without a known exact time are skipped, so nothing is kept for them and they are
        // read again.
        if (ordinal >= details.size() || details[ordinal].modifiedNs == FileDetail::kUnknownTime) continue;
        path.append(files[i].Name());
        visit(path, node, i, ordinal);
        path.resize(length);
    }
    for (const auto& child : node.children()) {
        path.append(child->text());
        // Only the child's own name is converted: "A\\B" gives "A/B/" with slashJoined and "A\\B/"
        // without.
        if (slashJoined) std::replace(path.begin() + std::ptrdiff_t(length), path.end(), '\\', '/');
        path.append("/");
        forKnownFiles(*child, path, details, slashJoined, visit);
        path.resize(length);
    }
}

std::int64_t nowNs() {
    // Wall-clock time in nanoseconds since the epoch, stored as the moment of cataloging.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

VolumeUpdater::VolumeUpdater(Catalog& catalog, ScanObserver& observer, MediaReader readMedia)
    : m_catalog(catalog), m_observer(observer), m_readMedia(std::move(readMedia)) {}

UpdateResult VolumeUpdater::run(const UpdateRequest& request) {
    UpdateResult busy;
    busy.outcome = UpdateOutcome::Busy;
    // A call made while another run is in progress returns Busy at once and changes no state.
    if (m_running) return busy;
    m_running = true;
    // Cleared at the start so that a cancel aimed at an earlier run does not stop this one.
    m_cancel.store(false, std::memory_order_relaxed);
    UpdateResult result = update(request);
    m_running = false;
    return result;
}

UpdateResult VolumeUpdater::update(const UpdateRequest& request) {
    UpdateResult result;
    CatalogNode* old = request.volume;
    result.volume = old;
    // A copy, since the old node is removed at the end while its data is still read for the header
    // and the identity.
    const VolumeData oldData = *old->volumeData();
    const std::string name = old->text();
    // The observer hears only non-empty messages; each call returns a copy of result with outcome
    // and message set.
    const auto fail = [&](UpdateOutcome outcome, std::string message) {
        if (!message.empty()) m_observer.error(message);
        result.outcome = outcome;
        result.message = std::move(message);
        return result;
    };

    const SystemMountTable system;
    // A request may supply its own mount table; otherwise the system's is read.
    const MountTable& mounts = request.mounts ? *request.mounts : system;
    const std::optional<std::string> where = OnlineVolumes(mounts).locate(oldData);
    if (!where) return fail(UpdateOutcome::Offline, notOnlineText(name));

    CatalogChanges changes(m_catalog);
    const VolumeFiles files(changes, request.catalogFolder);
    const std::string fileName = files.catalogFile(name);
    if (fileName.empty()) return fail(UpdateOutcome::Failed, std::string(kCatalogFileMissingMessage));
    // catalogFolder is joined without adding a separator, so it must end with one.
    const std::string path = request.catalogFolder + fileName;
    const std::string dataPath = request.catalogFolder + volumeDataFileName(fileName);

    // Media info is kept only by the exact size and time: without them every tag is read again.
    const std::optional<std::vector<FileDetail>> oldDetails = readFileDetails(dataPath, *old);
    std::unordered_map<std::string, KeptMedia> kept;
    if (oldDetails) {
        std::string walk;
        // Keys keep the tree's backslashes, as the media reader's relative paths are compared
        // against them.
        forKnownFiles(
            *old, walk, *oldDetails, false,
            [&](const std::string& path, const CatalogNode& node, std::size_t i, std::size_t ordinal) {
                if (const TMediaInfo* info = node.data().Files[i].MediaInfo)
                    kept.emplace(path, KeptMedia{(*oldDetails)[ordinal], info});
            });
    }
    const std::optional<std::vector<ContentChecksum>> oldChecksums = readChecksums(dataPath, *old);
    // Checksums are computed when asked for, or when the old volume had them, so they are not lost
    // by an update.
    const bool withChecksums = request.checksums || oldChecksums.has_value();
    std::unordered_map<std::string, std::pair<FileDetail, ContentChecksum>> keptChecksums;
    if (oldDetails && oldChecksums) {
        std::string walk;
        // Keys use "/" throughout, matching the relative paths the checksum pass gives.
        forKnownFiles(*old, walk, *oldDetails, true,
                      [&](const std::string& path, const CatalogNode&, std::size_t, std::size_t ordinal) {
                          if (ordinal < oldChecksums->size() && (*oldChecksums)[ordinal].known())
                              keptChecksums.emplace(
                                  path, std::pair((*oldDetails)[ordinal], (*oldChecksums)[ordinal]));
                      });
    }
    // Empty for a volume at "/", so that root plus "/" plus a relative path never starts with
    // "//".
    const std::string root = *where == "/" ? std::string() : *where;
    // Called by every thread of the scan.
    std::atomic<int> mediaKept{0};
    std::atomic<int> mediaRead{0};
    const MediaReader reader = [&](const MediaFile& file) -> MediaText {
        // Example: root "/media/me/DISK" and file "/media/me/DISK/A/b.mp3" give the key "A/b.mp3";
        // the size check ensures at least one character after "root/".
        if (file.path.size() > root.size() + 1) {
            const auto found = kept.find(file.path.substr(root.size() + 1));
            // Tags are reused only when the new exact size and time equal those recorded with
            // them.
            if (found != kept.end() && found->second.detail == FileDetail{file.size, file.modifiedNs}) {
                mediaKept.fetch_add(1, std::memory_order_relaxed);
                return {std::string(found->second.media->Artist), std::string(found->second.media->Title)};
            }
        }
        mediaRead.fetch_add(1, std::memory_order_relaxed);
        // Without an injected reader the default one is used; every call that reaches here is
        // counted as read.
        return m_readMedia ? m_readMedia(file) : defaultMediaReader()(file);
    };

    VolumeIdentity identity;
    // A known identity is carried over, so a volume first matched by UUID keeps being matched by
    // it; otherwise it is identified where it is mounted now. Free space and the cataloging time
    // are refreshed either way.
    if (oldData.identity) {
        identity = *oldData.identity;
    } else {
        identity = VolumeIdentifier(mounts).identify(root.empty() ? std::string("/") : root);
    }
    if (const auto space = mounts.space(root.empty() ? std::string("/") : root))
        identity.freeBytes = space->available;
    identity.catalogedAtNs = nowNs();

    m_observer.beginTreeUpdate();
    // Rounded through the DOS date format, so the fresh root folder and the header hold the same
    // value at that format's precision.
    const DateTime now = dosToDateTime(dateTimeToDos(currentDateTime()));
    // The fresh node sits in the catalog beside the old one until the end; dropFresh removes it
    // and closes the tree update begun above, and every exit before success calls it.
    CatalogNode* fresh = m_catalog.addVolume(name, NewFolderData(now), std::make_unique<TextStore>());
    const auto dropFresh = [&] {
        m_catalog.remove(fresh);
        m_observer.endTreeUpdate();
    };
    m_observer.phase(kPhaseScanning);
    VolumeScanner scanner(reader, m_observer, m_cancel);
    // false means the scan was cancelled; the media counts are still reported.
    const bool scanned = scanner.ScanFolder(root, *fresh);
    result.mediaKept = mediaKept.load();
    result.mediaRead = mediaRead.load();
    if (!scanned) {
        dropFresh();
        result.outcome = UpdateOutcome::Cancelled;
        return result;
    }
    const std::vector<FileDetail> details = scanner.takeFileDetails(*fresh);
    result.comparison = compareVolumes(*old, oldDetails ? &*oldDetails : nullptr, *fresh,
                                       details.empty() && scanner.fileCount() > 0 ? nullptr : &details);
    // Verification never writes: the fresh tree is always dropped and the outcome is Unchanged,
    // with differences left in the comparison and damaged lists.
    if (request.verifyOnly) {
        result.hadChecksums = oldChecksums.has_value();
        if (oldChecksums) {
            // Only the files unchanged in size and time are read: their content should hash as it did.
            m_observer.phase(kPhaseReadingContents);
            std::map<std::size_t, std::pair<std::string, ContentChecksum>> expected;  // by ordinal
            const auto sums = checksumTree(
                *fresh, root, m_cancel, m_observer,
                [&](std::string_view relative, std::size_t ordinal) -> std::optional<ContentChecksum> {
                    const auto found = keptChecksums.find(std::string(relative));
                    if (found == keptChecksums.end() || ordinal >= details.size() ||
                        !(found->second.first == details[ordinal]))
                        return ContentChecksum{};  // not to be read
                    expected.emplace(ordinal, std::pair(std::string(relative), found->second.second));
                    return std::nullopt;
                });
            if (!sums) {
                dropFresh();
                result.outcome = UpdateOutcome::Cancelled;
                return result;
            }
            for (const auto& [ordinal, file] : expected) {
                // A file is damaged when its new checksum differs from the one kept for it.
                if (ordinal < sums->size() && !((*sums)[ordinal] == file.second)) {
                    std::string path = file.first;
                    // Converted to the backslash form of the change list, then sorted so the
                    // report is in path order.
                    std::replace(path.begin(), path.end(), '/', '\\');
                    result.damaged.push_back(std::move(path));
                }
            }
            std::sort(result.damaged.begin(), result.damaged.end());
        }
        dropFresh();
        result.outcome = UpdateOutcome::Unchanged;
        return result;
    }

    // Checksums asked for where there were none are a change of their own.
    if (result.comparison.changes.empty() && !result.comparison.otherDifferences &&
        (!withChecksums || oldChecksums)) {
        dropFresh();
        result.outcome = UpdateOutcome::Unchanged;
        return result;
    }

    // The media details of the new tree, as cataloging reads them, but for the files unchanged in size and
    // time, which keep theirs. The old details are read from the old tree, which stays until the end.
    std::vector<MediaEntry> media;
    numberFileRecords(*fresh);
    std::unordered_map<std::string, std::pair<FileDetail, const MediaDetail*>> keptDetails;
    if (oldDetails && !oldData.media.empty()) {
        // By the path readVolumeMedia gives; null for a media file that had no details.
        std::string walk;
        forKnownFiles(
            *old, walk, *oldDetails, false,
            [&](const std::string& path, const CatalogNode& node, std::size_t i, std::size_t ordinal) {
                const TFileData& file = node.data().Files[i];
                // Only files of a media family are kept; a null detail is still a hit, which keeps
                // "no details" without reading the file again.
                if (mediaFamilyOf(file.Name()) != MediaFamily::None)
                    keptDetails.emplace(path, std::pair((*oldDetails)[ordinal], mediaDetailOf(node, file)));
            });
    }
    std::atomic<int> detailsRead{0};
    // Wraps the injected reader only to count calls; without one an empty reader is passed on as
    // it is.
    const MediaDetailReader readDetail =
        m_readDetail ? MediaDetailReader([&](int folderFd, std::string_view fileName) {
            detailsRead.fetch_add(1, std::memory_order_relaxed);
            return m_readDetail(folderFd, fileName);
        })
                     : MediaDetailReader();
    // Returns true when the file's old detail, possibly none, stands, so the pass does not read
    // it; each hit is counted.
    const KnownMediaDetail known = [&](std::uint64_t ordinal, std::string_view relative,
                                       std::optional<MediaDetail>& kept) {
        const auto found = keptDetails.find(std::string(relative));
        if (found == keptDetails.end() || ordinal >= details.size() ||
            !(found->second.first == details[ordinal]))
            return false;
        if (found->second.second) kept = *found->second.second;
        ++result.detailsKept;
        return true;
    };
    const bool detailsComplete = readVolumeMedia(root, *fresh, readDetail, m_cancel, media, known);
    result.detailsRead = detailsRead.load();
    if (!detailsComplete) {
        dropFresh();
        result.outcome = UpdateOutcome::Cancelled;
        return result;
    }

    ExtraSections extra;
    if (withChecksums) {
        m_observer.phase(kPhaseReadingContents);
        const auto checksums = checksumTree(
            *fresh, root, m_cancel, m_observer,
            [&](std::string_view relative, std::size_t ordinal) -> std::optional<ContentChecksum> {
                const auto found = keptChecksums.find(std::string(relative));
                if (found == keptChecksums.end() || ordinal >= details.size() ||
                    !(found->second.first == details[ordinal]))
                    return std::nullopt;
                ++result.checksumsKept;
                return found->second.second;
            });
        if (!checksums) {
            dropFresh();
            result.outcome = UpdateOutcome::Cancelled;
            return result;
        }
        // Stored as an extra section of the volume data file written after the catalog.
        extra.emplace_back(SectionType::Checksums, ChecksumSection::encode(*checksums));
    }
    // A volume cataloged with its archives' members keeps them: the archives are listed again.
    std::vector<ArchiveContents> archives;
    if (oldData.archives) {
        m_observer.phase(kPhaseListingArchives);
        const auto seen = [&](std::string_view folder, std::string_view name) {
            // Progress during listing reuses the scanner's final folder and file counts.
            m_observer.progress({folder, name, scanner.folderCount(), scanner.fileCount(), 0});
        };
        // Archives unchanged in size and time keep their complete listings; the others are listed again.
        std::unordered_map<std::string, std::pair<FileDetail, ArchiveListing>> keptListings;
        if (oldDetails) {
            if (std::optional<std::vector<ArchiveContents>> listings = readArchiveListings(dataPath, *old)) {
                std::string walk;
                forKnownFiles(
                    *old, walk, *oldDetails, false,
                    [&](const std::string& path, const CatalogNode&, std::size_t, std::size_t ordinal) {
                        // The binary search requires the stored listings to be sorted by ordinal.
                        const auto at = std::lower_bound(
                            listings->begin(), listings->end(), std::uint64_t(ordinal),
                            [](const ArchiveContents& c, std::uint64_t o) { return c.ordinal < o; });
                        // Incomplete or capped listings are never kept, so those archives are
                        // listed again.
                        if (at != listings->end() && at->ordinal == ordinal && !at->listing.incomplete &&
                            !at->listing.capped)
                            keptListings.emplace(path,
                                                 std::pair((*oldDetails)[ordinal], std::move(at->listing)));
                    });
            }
        }
        const auto kept = [&](std::string_view folder, std::string_view name,
                              std::uint64_t ordinal) -> std::optional<ArchiveListing> {
            // Example: root "/m/D", folder "/m/D/A" and name "x.zip" give "A/x.zip"; folder "/m/D"
            // itself gives "x.zip".
            std::string relative(folder.size() > root.size() ? folder.substr(root.size() + 1)
                                                             : std::string_view());
            if (!relative.empty()) relative += '/';
            relative.append(name);
            const auto found = keptListings.find(relative);
            if (found == keptListings.end() || ordinal >= details.size() ||
                !(found->second.first == details[ordinal]))
                return std::nullopt;
            ++result.archivesKept;
            return std::move(found->second.second);
        };
        if (!listVolumeArchives(root, *fresh, m_cancel, archives, {}, seen, kept)) {
            dropFresh();
            result.outcome = UpdateOutcome::Cancelled;
            return result;
        }
        // Counted over all listings, kept ones included.
        result.unreadableArchives = unreadableArchiveCount(archives);
        extra.emplace_back(SectionType::Archives, ArchiveSection::encode(archives));
    }

    m_observer.phase(kPhaseSaving);
    const std::string label = oldData.label.value_or(std::string());
    // Without a stored source path, the folder where the volume was found is used, with a trailing
    // "/".
    const std::string source = oldData.sourcePath.value_or(*where + "/");
    CatalogWriter writer;
    // Records are written before the lock is taken; only CloseCatalogFile, after the lock and the
    // check below, finishes the file, and discard drops it on the failing paths.
    Status written = writer.CreateCatalogFile(path);
    if (written) {
        writer.WriteVolumeHeader(label, source, now);
        writer.WriteVolumeTree(*fresh);
        written = writer.finishRecords();
    }
    if (!written) {
        dropFresh();
        return fail(UpdateOutcome::Failed, written.message);
    }
    CatalogFolderLock lock(request.catalogFolder);
    // Waits at most request.lockWait for another holder of the catalog folder's lock.
    if (lock.acquire(request.lockWait) == CatalogFolderLock::State::Busy) {
        writer.discard();
        dropFresh();
        return fail(UpdateOutcome::Failed, lock.busyMessage());
    }
    // Another program may have rewritten the file since it was loaded: its work is not overwritten.
    const std::optional<CatalogBinding> current = CatalogBinding::ofFile(path);
    // Fails when the file is gone, or when the old data was bound and the file's binding no longer
    // equals the one recorded at load.
    if (!current || (oldData.bound && *current != oldData.binding)) {
        writer.discard();
        dropFresh();
        return fail(UpdateOutcome::Failed,
                    std::string(current ? kCatalogChangedMessage : kCatalogFileMissingMessage));
    }
    // Done while the lock is held, before the new file is closed.
    removeStaleTemporaries(request.catalogFolder);
    written = writer.CloseCatalogFile();
    if (!written) {
        dropFresh();
        return fail(UpdateOutcome::Failed, written.message);
    }
    VolumeData& data = *fresh->volumeData();
    data.label = label;
    data.sourcePath = source;
    data.description = oldData.description;
    (void)writeVolumeData(dataPath, path, *fresh, identity, details, std::move(media), extra);
    // The listed archives are attached to the fresh tree only when its volume data keeps archives.
    if (data.archives) attachArchives(*fresh, archives);
    // Released before the in-memory swap, which touches only the loaded catalog.
    lock.release();

    m_observer.phase(kPhaseSorting);
    // The old node goes only now; every kept map that pointed into it is no longer used.
    m_catalog.remove(old);
    m_catalog.sort();
    m_observer.endTreeUpdate();
    m_observer.phase(kPhaseEnding);
    result.outcome = UpdateOutcome::Updated;
    // On every other exit result.volume still points to the old node.
    result.volume = fresh;
    return result;
}

// The wording of a verification report: a removed entry is "missing" and an added one "new".
const char* differenceName(VolumeChange::Kind kind) {
    switch (kind) {
        case VolumeChange::Kind::Removed:
            return "missing";
        case VolumeChange::Kind::Added:
            return "new";
        case VolumeChange::Kind::Changed:
            break;
    }
    return "changed";
}

std::string verificationText(const UpdateResult& result) {
    std::string out;
    for (const VolumeChange& change : result.comparison.changes)
        out += std::string(differenceName(change.kind)) + "\t" + change.path + "\n";
    for (const std::string& path : result.damaged) out += "damaged\t" + path + "\n";
    // Missing comes first here, unlike the update summary, which starts with added.
    out += std::to_string(result.comparison.count(VolumeChange::Kind::Removed)) + " missing, " +
           std::to_string(result.comparison.count(VolumeChange::Kind::Added)) + " new, " +
           std::to_string(result.comparison.count(VolumeChange::Kind::Changed)) + " changed, " +
           std::to_string(result.damaged.size()) + " damaged\n";
    // Without stored checksums no content was read, so no file can be reported damaged.
    if (!result.hadChecksums) out += "No checksums were recorded: names, sizes and dates were compared.\n";
    return out;
}

}  // namespace quillon
