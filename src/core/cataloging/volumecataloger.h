#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/catalog.h"
#include "core/catalog/catalogfolderlock.h"
#include "core/cataloging/mediascan.h"
#include "core/cataloging/mounttable.h"
#include "core/cataloging/scanobserver.h"
#include "core/cataloging/volumescanner.h"
#include "core/volumedata/checksumsection.h"
#include "core/volumedata/volumeidentity.h"

namespace quillon {

struct CatalogRequest {
    std::string sourcePath;  // the chosen folder, "/"-separated; "/" for the file system's root
    std::string volumeName;  // as typed
    std::string label;       // the disc's label or the folder's display name (DriveServices::GetVolumeLabel)
    std::string catalogFolder;  // ends with "/"
    // How long the run waits for another writer of the catalog folder before it gives up.
    std::chrono::milliseconds lockWait = CatalogFolderLock::kWriterWait;
    // Where the identity of the source's disk is learned for its volume data file; the system's when null.
    const MountTable* mounts = nullptr;
    // Reads every file's content after the scan and keeps its checksum in the volume data file.
    bool checksums = false;
    // Lists the members of every archive met (by its name) into the volume data file.
    bool archives = false;
};

enum class CatalogOutcome {
    Cataloged,  // written, the tree sorted
    Refused,    // the name cannot become a file name (message set)
    Declined,   // a question was answered No
    Cancelled,  // nothing written, the new volume dropped
    Failed,     // the catalog file could not be created or written, or another program kept writing to the
                // catalog folder (message set); the new volume dropped
    Busy,       // a run was already going on
};

struct CatalogResult {
    CatalogOutcome outcome = CatalogOutcome::Declined;
    std::string message;
    CatalogNode* volume = nullptr;  // the new volume when cataloged
    int folders = 0;
    int files = 0;
    int foldedFolders = 0;  // deeper than the catalog holds: kept at its deepest level (foldedFoldersText)
    int unreadableFolders =
        0;  // could not be read: the catalog misses what they hold (unreadableFoldersText)
    int unreadableArchives = 0;  // listed only in part, or not at all (unreadableArchivesText)
};

// True when a catalog file of the folder (not its sub-folders), other than skipFile, holds the header
// strings key (source path with its trailing "/", then the label), compared exactly. A file that cannot be
// read does not match.
bool IsAlreadyCataloged(const std::string& catalogFolder, std::string_view key,
                        std::string_view skipFile = {});
bool IsAlreadyCataloged(const std::string& catalogFolder, std::string_view key,
                        const std::vector<std::string>& skipFiles);

// The cataloging of one volume, as the new catalog dialog's OK button runs it: check the name, ask the
// questions, walk the folder into a new volume of the catalog, write its catalog file, sort the tree. The
// window that drives it answers the questions and shows the progress through the observer.
//
// Unlike older versions, a replaced volume is removed only once the new catalog file has been written, so a
// cancel or a failed write keeps it. Beside the catalog file goes its volume data file: the identity of the
// source's disk and the exact size and time of every file. Another program may catalog into the same folder
// meanwhile: the new files are written beside their places first, then the folder's lock is taken, the
// same-name and already-cataloged checks are made again on the folder as it is then, and the files are
// renamed into place under the lock. The long scan runs without it.
class VolumeCataloger final {
public:
    VolumeCataloger(Catalog& catalog, ScanObserver& observer, MediaReader readMedia = defaultMediaReader());
    VolumeCataloger(const VolumeCataloger&) = delete;
    VolumeCataloger& operator=(const VolumeCataloger&) = delete;

    CatalogResult run(const CatalogRequest& request);
    // Reads the media details kept in the volume data file (the default reads tags and EXIF data; null reads
    // none).
    void setMediaDetailReader(MediaDetailReader read) { m_readDetail = std::move(read); }

    // The Cancel button: the scan stops at its next entry. Safe from another thread or from inside
    // progress().
    void cancel() { m_cancel.store(true, std::memory_order_relaxed); }
    bool isRunning() const { return m_running; }

private:
    CatalogResult catalogVolume(const CatalogRequest& request);
    static VolumeIdentity identifySource(const CatalogRequest& request, const std::string& root);

    Catalog& m_catalog;
    ScanObserver& m_observer;
    MediaReader m_readMedia;
    MediaDetailReader m_readDetail = defaultMediaDetailReader();
    std::atomic<bool> m_cancel{false};
    bool m_running = false;
};

}  // namespace quillon
