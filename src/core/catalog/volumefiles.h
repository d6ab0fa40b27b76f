#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/catalog.h"
#include "core/catalog/catalogchanges.h"
#include "core/catalog/catalogfolderlock.h"
#include "core/catalog/questionasker.h"
#include "core/catalog/status.h"

namespace quillon {

inline constexpr std::string_view kNameNotApplicableMessage =
    "The name you have entered is not applicable. Please choose another one!";
inline constexpr std::string_view kCatalogFileMissingMessage = "Catalog file is missing.";
inline constexpr std::string_view kDeleteMissingVolumeQuestion = "Do you want to delete the node anyway?";

// "Do you really want to delete the catalog folder of " + name + "?"
std::string deleteVolumeQuestion(std::string_view volumeName);

// A volume that a new or renamed one is to replace, found by ConfirmVolumeName.
struct SameNameVolume {
    bool proceed = true;           // false when the question was answered No
    CatalogNode* older = nullptr;  // the volume to replace, if any
    std::string olderFile;         // its catalog file name in the catalog folder; empty when none is found
    // Files of the same name that another program wrote to the folder after it was loaded, found when the
    // folder was checked again under its lock and replaced on a second Yes.
    std::vector<std::string> laterFiles;
};

enum class RenameOutcome {
    Renamed,   // the file and the volume have the new name
    Declined,  // the question about a volume of the same name was answered No
    Refused,   // the name cannot become a file name (message set)
    Failed,    // the file system refused the rename, or another program kept writing to the folder (message
               // set)
};

struct RenameResult {
    RenameOutcome outcome = RenameOutcome::Renamed;
    std::string message;
    bool replacedOther = false;  // another volume of the same name was removed
};

enum class DeleteOutcome {
    Deleted,      // the file and the volume are gone
    NodeDeleted,  // the file could not be deleted (message set); the volume went all the same, as answered
    Declined,     // the first question was answered No: nothing changed
    Kept,         // the file could not be deleted (message set) and the volume was kept, as answered
    Failed,       // another program kept writing to the catalog folder (message set): nothing changed
};

struct DeleteResult {
    DeleteOutcome outcome = DeleteOutcome::Deleted;
    std::string message;
};

// The catalog files of the volumes of one catalog folder, as the volumes are renamed, replaced and deleted.
// Every rename and deletion of a volume's catalog file goes through here, so files that belong with it follow
// it in one place: its volume data file (".qvx") is renamed and deleted with it. Questions and messages reach
// the user through the asker as they arise, in order; the result repeats the message of its outcome. Changes
// to the volumes in memory go through the catalog changes, and only once the files are done.
//
// Another program may write to the same folder: renaming and deleting hold the folder's lock while they
// look at the files and change them, never while a question waits for its answer. Under it, a rename also
// refuses a name that a file of the folder has in any letter case, unless it is the file of the volume
// itself or of the volume being replaced.
class VolumeFiles final {
public:
    // The folder path is joined to file names by plain concatenation, so it carries its trailing "/".
    VolumeFiles(CatalogChanges& changes, std::string catalogFolder);

    // The name of the catalog file that a loaded volume came from: a file of the folder whose name decodes to
    // the volume's name exactly, the one that the name encodes to first. Empty when there is none.
    std::string catalogFile(std::string_view volumeName) const;
    // The path of the volume data file that goes with the volume's catalog file; empty when there is no
    // catalog file.
    std::string volumeDataPath(std::string_view volumeName) const;

    // Looks among the volumes for one whose name equals name without regard to letter case and, when there
    // is one, asks whether to replace it. Nothing is removed here: see removeReplaced.
    SameNameVolume ConfirmVolumeName(std::string_view name, QuestionAsker& asker) const;
    // Removes a replaced volume: its catalog file and the later files of its name, unless keepPath names the
    // same file, and its node. The caller holds the folder's lock.
    void removeReplaced(const SameNameVolume& replaced, const std::string& keepPath = {});

    // The files of the folder, as it is now, of volumes whose names equal name without regard to letter case,
    // less those that replaced already names (and less skipFile): volumes written since the folder was loaded
    // that a volume of that name would now replace. Meant to be called under the folder's lock.
    std::vector<std::string> laterSameNameFiles(std::string_view name, const SameNameVolume& replaced,
                                                std::string_view skipFile = {}) const;

    // How long renaming and deleting wait for another writer of the folder.
    void setLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }

    // Gives the volume's catalog file the file name of newName and the volume that name. Another volume of
    // the same name is replaced on Yes; unlike older versions, it is removed only once the rename has
    // succeeded, so a failed rename keeps everything. Confirming the volume's own name (in another letter
    // case) never removes the volume itself.
    RenameResult renameVolume(CatalogNode* volume, std::string_view newName, QuestionAsker& asker);
    // Deletes the volume's catalog file and the volume, after asking. A file that cannot be deleted, for any
    // reason, is reported as missing; the volume then goes only on a second Yes.
    DeleteResult deleteVolume(CatalogNode* volume, QuestionAsker& asker);
    // Gives the volume the description and writes it to its volume data file (made when there is none).
    // "Catalog file is missing." without a catalog file, "Cannot write file ..." when it cannot be written.
    Status describeVolume(CatalogNode* volume, std::string_view description);

private:
    // The one place where a catalog file is renamed or deleted; both take file names within the folder, and
    // the volume data file goes with the catalog file. A rename that fails leaves both as they were; the data
    // file is deleted only with its catalog file, unless it is the same file as keepData.
    bool renameFile(const std::string& from, const std::string& to) const;
    bool deleteFile(const std::string& file, const std::string& keepData = {}) const;

    CatalogChanges& m_changes;
    std::string m_folder;
    std::chrono::milliseconds m_lockWait = CatalogFolderLock::kWriterWait;
};

}  // namespace quillon
