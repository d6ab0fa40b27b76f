#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "core/catalog/catalog.h"
#include "core/catalog/catalogfolderlock.h"
#include "core/cataloging/mediascan.h"
#include "core/cataloging/mounttable.h"
#include "core/cataloging/scanobserver.h"
#include "core/cataloging/volumescanner.h"
#include "core/online/volumechanges.h"

namespace quillon {

inline constexpr std::string_view kCatalogChangedMessage =
    "The catalog file of the volume was changed by another program. Load the catalogs again first.";

struct UpdateRequest {
    CatalogNode* volume = nullptr;
    std::string catalogFolder;  // ends with "/"
    std::chrono::milliseconds lockWait = CatalogFolderLock::kWriterWait;
    // Where the volume's disk is looked for; the system's when null.
    const MountTable* mounts = nullptr;
    // Keeps content checksums also when the volume had none; a volume that had them keeps them anyway.
    bool checksums = false;
    // Compares only, writing nothing: the disk is read again and, where the volume has checksums, every file
    // unchanged in size and time is read and its checksum compared (result.damaged).
    bool verifyOnly = false;
};

enum class UpdateOutcome {
    Updated,    // written; the volume replaced by its new tree (result.volume)
    Unchanged,  // nothing differs: nothing written, the volume kept
    Offline,    // the volume's disk is not on hand (message set)
    Cancelled,  // nothing written, the volume kept
    Failed,  // the files could not be written, or another program changed them (message set); the volume kept
    Busy,    // a run was already going on
};

struct UpdateResult {
    UpdateOutcome outcome = UpdateOutcome::Failed;
    std::string message;
    VolumeComparison comparison;
    CatalogNode* volume = nullptr;  // the volume after the run: the new one when updated, else the old one
    int mediaRead = 0;              // MP3 files whose tags were read
    int mediaKept = 0;              // MP3 files whose media info was kept, unchanged in size and time
    int checksumsKept = 0;          // files whose checksum was kept, unchanged in size and time
    int detailsRead = 0;            // media files whose details were read (tags, EXIF data, streams)
    int detailsKept = 0;            // media files whose details were kept, unchanged in size and time
    int archivesKept = 0;           // archives whose listing was kept, unchanged in size and time
    int unreadableArchives = 0;     // of a volume cataloged with its archives' members, those listed in part
    // Verifying: the files unchanged in size and time whose content no longer has its checksum (inner paths,
    // names joined by "\"), in path order, and whether the volume had checksums to compare at all.
    std::vector<std::string> damaged;
    bool hadChecksums = false;
};

// Brings a cataloged volume up to date with its disk: scans its source again where the disk is now, keeps
// the media info of every MP3 file whose exact size and time are those of the volume data file (so its tags
// are not read again), compares the two trees and, when anything differs, writes the catalog file and the
// volume data file anew in the catalog folder, under its lock, each through a temporary file renamed into
// place. The name, header label and source, description and disk identity stay; the cataloging time is that
// of the update.
//
// Content checksums and the media details of the volume data file are kept the same way: a file unchanged in
// size and time keeps its checksum and its details, the others are read. A tag edited without changing the
// file's size or time is not seen: its old media info and details stay. A volume whose data file holds no
// media details at all may have been cataloged without reading them: all of its media files are read.
class VolumeUpdater final {
public:
    VolumeUpdater(Catalog& catalog, ScanObserver& observer, MediaReader readMedia = defaultMediaReader());
    VolumeUpdater(const VolumeUpdater&) = delete;
    VolumeUpdater& operator=(const VolumeUpdater&) = delete;

    UpdateResult run(const UpdateRequest& request);
    // Reads the media details of the files that are not kept; null reads none (tests give their own).
    void setMediaDetailReader(MediaDetailReader read) { m_readDetail = std::move(read); }

    // Stops the scan at its next entry; the old catalog stays. Safe from another thread or from progress().
    void cancel() { m_cancel.store(true, std::memory_order_relaxed); }
    bool isRunning() const { return m_running; }

private:
    UpdateResult update(const UpdateRequest& request);

    Catalog& m_catalog;
    ScanObserver& m_observer;
    MediaReader m_readMedia;
    MediaDetailReader m_readDetail = defaultMediaDetailReader();
    std::atomic<bool> m_cancel{false};
    bool m_running = false;
};

// A verification's difference as it is printed: "missing" (removed), "new" (added) or "changed".
const char* differenceName(VolumeChange::Kind kind);
// The verification as quillon-cli prints it and the window shows it: one line per difference ("missing",
// "new", "changed", "damaged", a tab, the inner path), "<m> missing, <n> new, <c> changed, <d> damaged", and
// a line saying so when there were no checksums to compare.
std::string verificationText(const UpdateResult& result);
// True when a verification found the disk as its catalog has it.
inline bool verifiedWhole(const UpdateResult& result) {
    return result.comparison.changes.empty() && result.damaged.empty();
}

}  // namespace quillon
