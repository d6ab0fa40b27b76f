#include "core/cataloging/volumecataloger.h"

#include <algorithm>
#include <chrono>

#include "core/archives/archivenodes.h"
#include "core/catalog/catalogfile.h"
#include "core/catalog/catalogloader.h"
#include "core/catalog/volumefiles.h"
#include "core/catalog/volumename.h"
#include "core/catalog/writertemporaries.h"
#include "core/cataloging/contenthasher.h"
#include "core/cataloging/mediascan.h"
#include "core/cataloging/volumeidentifier.h"
#include "core/text/codepage.h"
#include "core/volumedata/archivesection.h"
#include "core/volumedata/volumedatafiles.h"

namespace quillon {

bool IsAlreadyCataloged(const std::string& catalogFolder, std::string_view key, std::string_view skipFile) {
    std::vector<std::string> skipFiles;
    if (!skipFile.empty()) skipFiles.emplace_back(skipFile);
    return IsAlreadyCataloged(catalogFolder, key, skipFiles);
}

bool IsAlreadyCataloged(const std::string& catalogFolder, std::string_view key,
                        const std::vector<std::string>& skipFiles) {
    for (const std::string& file : listCatalogFiles(catalogFolder)) {
        if (std::find(skipFiles.begin(), skipFiles.end(), file) != skipFiles.end()) continue;
        if (ReadHeaderStrings(catalogFolder + file) == key) return true;
    }
    return false;
}

VolumeCataloger::VolumeCataloger(Catalog& catalog, ScanObserver& observer, MediaReader readMedia)
    : m_catalog(catalog), m_observer(observer), m_readMedia(std::move(readMedia)) {}

CatalogResult VolumeCataloger::run(const CatalogRequest& request) {
    // Progress callbacks may run the window's event loop; a second OK press then must not nest a second scan.
    if (m_running) return {CatalogOutcome::Busy, {}, nullptr, 0, 0, 0, 0};
    m_running = true;
    m_cancel.store(false, std::memory_order_relaxed);
    CatalogResult result = catalogVolume(request);
    m_running = false;
    return result;
}

VolumeIdentity VolumeCataloger::identifySource(const CatalogRequest& request, const std::string& root) {
    const SystemMountTable system;
    const MountTable& mounts = request.mounts ? *request.mounts : system;
    VolumeIdentity identity = VolumeIdentifier(mounts).identify(root.empty() ? std::string("/") : root);
    identity.catalogedAtNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    return identity;
}

CatalogResult VolumeCataloger::catalogVolume(const CatalogRequest& request) {
    CatalogResult result;
    const EncodedName encoded = EncodeVolumeName(request.volumeName);
    if (encoded.refused) {
        m_observer.error(encoded.message);
        return {CatalogOutcome::Refused, encoded.message, nullptr, 0, 0, 0, 0};
    }
    // The tree is updated as a whole around the changes below, so they go straight to the catalog.
    CatalogChanges changes(m_catalog);
    VolumeFiles files(changes, request.catalogFolder);
    SameNameVolume replaced = files.ConfirmVolumeName(request.volumeName, m_observer);
    if (!replaced.proceed) return result;

    std::string source = request.sourcePath;
    if (source.empty() || source.back() != '/') source += '/';
    const std::string key = source + request.label;
    // Older versions had deleted the replaced volume's file by now, so it is not asked about.
    bool again = IsAlreadyCataloged(request.catalogFolder, key, replaced.olderFile);
    if (again && !m_observer.ask(Question::AlreadyCataloged, kAlreadyCatalogedQuestion)) return result;
    std::string root = source;
    while (!root.empty() && root.back() == '/') root.pop_back();

    // Before the walk: the free space as the user saw it when choosing to catalog.
    VolumeIdentity identity = identifySource(request, root);

    m_observer.beginTreeUpdate();
    // At the precision of the catalog file, so the volume in memory and the one loaded later agree.
    const DateTime now = dosToDateTime(dateTimeToDos(currentDateTime()));
    CatalogNode* volume =
        m_catalog.addVolume(request.volumeName, NewFolderData(now), std::make_unique<TextStore>());
    m_observer.phase(kPhaseScanning);
    VolumeScanner scanner(m_readMedia, m_observer, m_cancel);
    bool complete = scanner.ScanFolder(root, *volume);
    result.folders = scanner.folderCount();
    result.files = scanner.fileCount();
    // The tags of media files, read once the tree is whole: folder by folder in the order of the records,
    // whose ordinals the details give.
    std::vector<FileDetail> details;
    std::vector<MediaEntry> media;
    if (complete) {
        details = scanner.takeFileDetails(*volume);
        numberFileRecords(*volume);
    }
    if (complete && m_readDetail) {
        complete = readVolumeMedia(root, *volume, m_readDetail, m_cancel, media);
    }
    result.foldedFolders = scanner.foldedFolderCount();
    result.unreadableFolders = scanner.unreadableFolderCount();
    if (!complete) {
        m_catalog.remove(volume);
        m_observer.endTreeUpdate();
        result.outcome = CatalogOutcome::Cancelled;
        return result;
    }
    m_observer.endTreeUpdate();

    ExtraSections extra;
    if (request.checksums) {
        m_observer.phase(kPhaseReadingContents);
        const std::optional<std::vector<ContentChecksum>> checksums =
            checksumTree(*volume, root, m_cancel, m_observer);
        if (!checksums) {
            m_observer.beginTreeUpdate();
            m_catalog.remove(volume);
            m_observer.endTreeUpdate();
            result.outcome = CatalogOutcome::Cancelled;
            return result;
        }
        extra.emplace_back(SectionType::Checksums, ChecksumSection::encode(*checksums));
    }
    std::vector<ArchiveContents> archives;
    if (request.archives) {
        m_observer.phase(kPhaseListingArchives);
        const auto seen = [&](std::string_view folder, std::string_view name) {
            m_observer.progress({folder, name, result.folders, result.files, 0});
        };
        if (!listVolumeArchives(root, *volume, m_cancel, archives, {}, seen)) {
            m_observer.beginTreeUpdate();
            m_catalog.remove(volume);
            m_observer.endTreeUpdate();
            result.outcome = CatalogOutcome::Cancelled;
            return result;
        }
        result.unreadableArchives = unreadableArchiveCount(archives);
        extra.emplace_back(SectionType::Archives, ArchiveSection::encode(archives));
    }

    const auto dropVolume = [&](CatalogOutcome outcome, const std::string& message) {
        m_observer.beginTreeUpdate();
        m_catalog.remove(volume);
        m_observer.endTreeUpdate();
        if (!message.empty()) m_observer.error(message);
        result.outcome = outcome;
        result.message = message;
        return result;
    };

    m_observer.phase(kPhaseSaving);
    const std::string path = request.catalogFolder + encoded.fileName + ".qvl";
    CatalogWriter writer;
    Status written = writer.CreateCatalogFile(path);
    if (written) {
        writer.WriteVolumeHeader(request.label, source, volume->data().Date);
        writer.WriteVolumeTree(*volume);
        written = writer.finishRecords();
    }
    if (!written) return dropVolume(CatalogOutcome::Failed, written.message);

    // Another program may have written to the folder since the checks above: they are made again on the
    // folder as it is now, and the file goes into place before any other writer may look.
    CatalogFolderLock lock(request.catalogFolder);
    for (;;) {
        if (lock.acquire(request.lockWait) == CatalogFolderLock::State::Busy)
            return dropVolume(CatalogOutcome::Failed, lock.busyMessage());
        const std::vector<std::string> later = files.laterSameNameFiles(request.volumeName, replaced);
        if (!later.empty()) {
            // No writer waits for the folder while the user answers; it is looked at again afterwards.
            lock.release();
            if (!m_observer.ask(Question::ReplaceVolume, kReplaceVolumeQuestion))
                return dropVolume(CatalogOutcome::Declined, {});
            replaced.laterFiles.insert(replaced.laterFiles.end(), later.begin(), later.end());
            continue;
        }
        std::vector<std::string> replacedFiles = replaced.laterFiles;
        replacedFiles.push_back(replaced.olderFile);
        if (!again && IsAlreadyCataloged(request.catalogFolder, key, replacedFiles)) {
            lock.release();
            if (!m_observer.ask(Question::AlreadyCataloged, kAlreadyCatalogedQuestion))
                return dropVolume(CatalogOutcome::Declined, {});
            again = true;
            continue;
        }
        break;
    }
    removeStaleTemporaries(request.catalogFolder);
    written = writer.CloseCatalogFile();
    if (!written) return dropVolume(CatalogOutcome::Failed, written.message);

    // Before the sort: the details follow the order of the records just written. A data file that cannot be
    // written leaves the volume a plain catalog, as every catalog was before there were data files.
    VolumeData& data = *volume->volumeData();
    data.label = request.label;
    data.sourcePath = source;
    (void)writeVolumeData(request.catalogFolder + volumeDataFileName(encoded.fileName + ".qvl"), path,
                          *volume, identity, details, std::move(media), extra);

    m_observer.phase(kPhaseSorting);
    m_observer.beginTreeUpdate();
    // The members are shown only when the file that keeps them was written.
    if (data.archives) attachArchives(*volume, archives);
    files.removeReplaced(replaced, path);
    lock.release();
    m_catalog.sort();
    m_observer.endTreeUpdate();
    m_observer.phase(kPhaseEnding);
    result.outcome = CatalogOutcome::Cataloged;
    result.volume = volume;
    return result;
}

}  // namespace quillon
