#include "core/catalog/volumefiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/catalog/catalogloader.h"
#include "core/catalog/volumename.h"
#include "core/catalog/writertemporaries.h"
#include "core/text/codepage.h"
#include "core/volumedata/volumedatafiles.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

// A case-insensitive file system maps two spellings to one file.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return a == b || fs::equivalent(a, b, error);
}

bool exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

}  // namespace

std::string deleteVolumeQuestion(std::string_view volumeName) {
    std::string text = "Do you really want to delete the catalog folder of ";
    text += volumeName;
    text += '?';
    return text;
}

VolumeFiles::VolumeFiles(CatalogChanges& changes, std::string catalogFolder)
    : m_changes(changes), m_folder(std::move(catalogFolder)) {}

std::string VolumeFiles::catalogFile(std::string_view volumeName) const {
    // The name encodes to one file name, but a volume may have been loaded from another one that decodes to
    // the same name ("X.QVL", or escapes that older versions wrote differently).
    const EncodedName encoded = EncodeVolumeName(volumeName);
    std::string found;
    for (const std::string& file : listCatalogFiles(m_folder)) {
        if (DecodeVolumeName(file) != volumeName) continue;
        if (!encoded.refused && file == encoded.fileName + ".qvl") return file;
        if (found.empty()) found = file;
    }
    return found;
}

std::string VolumeFiles::volumeDataPath(std::string_view volumeName) const {
    const std::string file = catalogFile(volumeName);
    return file.empty() ? std::string() : m_folder + volumeDataFileName(file);
}

SameNameVolume VolumeFiles::ConfirmVolumeName(std::string_view name, QuestionAsker& asker) const {
    SameNameVolume result;
    const CodePage& cp = activeCodePage();
    for (const auto& volume : m_changes.catalog().root().children()) {
        if (!cp.equalsNoCase(volume->text(), name)) continue;
        if (!asker.ask(Question::ReplaceVolume, kReplaceVolumeQuestion)) {
            result.proceed = false;
            return result;
        }
        result.older = volume.get();
        result.olderFile = catalogFile(volume->text());
        return result;
    }
    return result;
}

void VolumeFiles::removeReplaced(const SameNameVolume& replaced, const std::string& keepPath) {
    std::vector<std::string> replacedFiles = replaced.laterFiles;
    if (!replaced.olderFile.empty()) replacedFiles.push_back(replaced.olderFile);
    for (const std::string& file : replacedFiles) {
        // A file already gone is no reason to keep the volume. "X.QVL" and "X.qvl" share "X.qvx": the data
        // file of the one kept stays.
        if (keepPath.empty() || !sameFile(m_folder + file, keepPath))
            deleteFile(file, keepPath.empty() ? std::string() : volumeDataFileName(keepPath));
    }
    if (replaced.older) m_changes.removeVolume(replaced.older);
}

std::vector<std::string> VolumeFiles::laterSameNameFiles(std::string_view name,
                                                         const SameNameVolume& replaced,
                                                         std::string_view skipFile) const {
    const CodePage& cp = activeCodePage();
    std::vector<std::string> later;
    for (std::string& file : listCatalogFiles(m_folder)) {
        if (file == skipFile || file == replaced.olderFile || !cp.equalsNoCase(DecodeVolumeName(file), name))
            continue;
        if (std::find(replaced.laterFiles.begin(), replaced.laterFiles.end(), file) !=
            replaced.laterFiles.end())
            continue;
        later.push_back(std::move(file));
    }
    return later;
}

RenameResult VolumeFiles::renameVolume(CatalogNode* volume, std::string_view newName, QuestionAsker& asker) {
    // An empty name has no file name: its file would be the hidden bare extension.
    if (newName.empty()) {
        asker.error(kNameNotApplicableMessage);
        return {RenameOutcome::Failed, std::string(kNameNotApplicableMessage), false};
    }
    SameNameVolume replaced = ConfirmVolumeName(newName, asker);
    if (!replaced.proceed) return {RenameOutcome::Declined, {}, false};
    // Confirming the volume's own name finds the volume itself: nothing of it is to be removed.
    if (replaced.older == volume) replaced = {};

    const EncodedName encoded = EncodeVolumeName(newName);
    if (encoded.refused) {
        asker.error(encoded.message);
        return {RenameOutcome::Refused, encoded.message, false};
    }
    CatalogFolderLock lock(m_folder);
    if (lock.acquire(m_lockWait) == CatalogFolderLock::State::Busy) {
        asker.error(lock.busyMessage());
        return {RenameOutcome::Failed, lock.busyMessage(), false};
    }
    removeStaleTemporaries(m_folder);
    const std::string ownFile = catalogFile(volume->text());
    const std::string newFile = encoded.fileName + ".qvl";
    const std::string from = m_folder + ownFile;
    const std::string to = m_folder + newFile;
    // A volume of the new name in any letter case that another program wrote since the folder was loaded is
    // kept, as a file of the new name is.
    bool allowed = !ownFile.empty() && exists(from) && laterSameNameFiles(newName, replaced, ownFile).empty();
    // The target may be the file itself (a new letter case) or the file of the volume being replaced; any
    // other file of that name is kept, as the rename of older versions refused to overwrite.
    if (allowed && exists(to) && !sameFile(from, to))
        allowed = !replaced.olderFile.empty() && sameFile(to, m_folder + replaced.olderFile);
    if (!allowed || !renameFile(ownFile, newFile)) {
        asker.error(kNameNotApplicableMessage);
        return {RenameOutcome::Failed, std::string(kNameNotApplicableMessage), false};
    }
    if (replaced.older) removeReplaced(replaced, to);
    lock.release();
    if (volume->text() != newName) m_changes.renameVolume(volume, std::string(newName));
    return {RenameOutcome::Renamed, {}, replaced.older != nullptr};
}

DeleteResult VolumeFiles::deleteVolume(CatalogNode* volume, QuestionAsker& asker) {
    if (!asker.ask(Question::DeleteVolume, deleteVolumeQuestion(volume->text())))
        return {DeleteOutcome::Declined, {}};
    CatalogFolderLock lock(m_folder);
    if (lock.acquire(m_lockWait) == CatalogFolderLock::State::Busy) {
        asker.error(lock.busyMessage());
        return {DeleteOutcome::Failed, lock.busyMessage()};
    }
    removeStaleTemporaries(m_folder);
    const std::string file = catalogFile(volume->text());
    const bool deleted = !file.empty() && deleteFile(file);
    lock.release();
    DeleteResult result;
    if (!deleted) {
        asker.error(kCatalogFileMissingMessage);
        result.message = kCatalogFileMissingMessage;
        if (!asker.ask(Question::DeleteMissingVolume, kDeleteMissingVolumeQuestion)) {
            result.outcome = DeleteOutcome::Kept;
            return result;
        }
        result.outcome = DeleteOutcome::NodeDeleted;
        // With its catalog file gone by hand, a data file left of it would only lie about.
        const EncodedName encoded = EncodeVolumeName(volume->text());
        if (file.empty() && !encoded.refused) {
            std::error_code error;
            fs::remove(m_folder + volumeDataFileName(encoded.fileName + ".qvl"), error);
        }
    }
    m_changes.removeVolume(volume);
    return result;
}

Status VolumeFiles::describeVolume(CatalogNode* volume, std::string_view description) {
    // Under the folder's lock: a writer renaming or replacing the catalog file meanwhile would leave the
    // description bound to a file that is gone.
    CatalogFolderLock lock(m_folder);
    if (lock.acquire(m_lockWait) == CatalogFolderLock::State::Busy)
        return Status::failure(lock.busyMessage());
    const std::string file = catalogFile(volume->text());
    if (file.empty()) return Status::failure(std::string(kCatalogFileMissingMessage));
    return saveDescription(m_folder + volumeDataFileName(file), m_folder + file, *volume, description);
}

bool VolumeFiles::renameFile(const std::string& from, const std::string& to) const {
    const std::string dataFrom = m_folder + volumeDataFileName(from);
    const std::string dataTo = m_folder + volumeDataFileName(to);
    const bool targetExisted = exists(m_folder + to) && !sameFile(m_folder + from, m_folder + to);
    std::error_code error;
    fs::rename(m_folder + from, m_folder + to, error);
    if (error) return false;
    if (!exists(dataFrom)) {
        // What lies under the new data file's name describes another catalog file, the replaced one's.
        if (!sameFile(dataFrom, dataTo)) fs::remove(dataTo, error);
        return true;
    }
    fs::rename(dataFrom, dataTo, error);
    if (!error) return true;
    // The data file cannot follow: the catalog file goes back, unless it took the place of a replaced file
    // that cannot come back; then it goes on without its data rather than keep data under another name.
    if (!targetExisted) {
        fs::rename(m_folder + to, m_folder + from, error);
        if (!error) return false;
    }
    fs::remove(dataFrom, error);
    return true;
}

bool VolumeFiles::deleteFile(const std::string& file, const std::string& keepData) const {
    std::error_code error;
    if (!fs::remove(m_folder + file, error)) return false;
    const std::string data = m_folder + volumeDataFileName(file);
    if (keepData.empty() || !sameFile(data, keepData)) fs::remove(data, error);  // often there is none
    return true;
}

}  // namespace quillon
