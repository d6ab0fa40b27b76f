#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/catalog.h"
#include "core/cataloging/id3tag.h"
#include "core/cataloging/scanobserver.h"
#include "core/volumedata/filedetail.h"

namespace quillon {

// An MP3 file met by the scan. Readers open it by its name in the folder open as folderFd: its full path
// may be longer than the system takes. path (folder path + "/" + name) is for readers that want one.
// size and modifiedNs are what the scan found (modifiedNs FileDetail::kUnknownTime when unknown): an update
// keeps the media info of a file whose size and time have not changed.
struct MediaFile {
    int folderFd = -1;
    std::string_view name;
    const std::string& path;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = FileDetail::kUnknownTime;
};

// Reads the media info of an MP3 file; tests and benchmarks give their own. A scan calls it from several
// threads at once.
using MediaReader = std::function<MediaText(const MediaFile& file)>;

// ReadMediaInfo: the ID3v2 tag, else the ID3v1 trailer, else the file name.
MediaReader defaultMediaReader();

// A file record: the name, the size in KB and the date; for a ".mp3" name (any letter case) the media info
// that the reader gives for the file name in the folder folderPath, open as folderFd.
TFileData NewFileData(TextStore& store, std::string_view name, std::string_view folderPath, int folderFd,
                      DateTime date, std::int64_t byteSize, const MediaReader& readMedia,
                      std::int64_t modifiedNs = FileDetail::kUnknownTime);

// The deepest level of the catalog tree that a catalog file holds (its depth byte); the volume is level 1.
inline constexpr int kDeepestLevel = 255;

// "3 folders deeper than 254 levels were kept at level 254, each named by its path from there (A\B\C)."
std::string foldedFoldersText(int count);
// "2 folders could not be read: what they hold is missing from the catalog."
std::string unreadableFoldersText(int count);

// Walks a folder tree into catalog nodes. Entries come in the file system's listing order, hidden ones
// included; a symbolic link is recorded as the entry it is (a file record with the link's own size and date)
// and never followed, so links cannot make the walk loop.
//
// A folder that we may not list is recorded empty, as one that vanished since its parent was listed. Any
// other failure to read a folder (no descriptors left, an I/O error) records what was read of it and is
// counted, so the caller can tell the user that the catalog misses something.
//
// Catalog files hold folders down to level 255. A folder deeper down is kept at that level, beside its
// ancestor there, named by the path from that ancestor ("A\B\C"), so it is found under its true path.
//
// The walk holds open at most a few descriptors, however deep the tree: below a small depth, a folder's
// descriptor is closed while its sub-folders are walked and opened again from the sub-folder (".."), which
// also needs no path (deep paths outgrow the longest path the system takes).
class VolumeScanner final {
public:
    // observer and cancel must outlive the scanner; cancel is read once per entry.
    VolumeScanner(MediaReader readMedia, ScanObserver& observer, const std::atomic<bool>& cancel);
    ~VolumeScanner();
    VolumeScanner(const VolumeScanner&) = delete;
    VolumeScanner& operator=(const VolumeScanner&) = delete;

    // How many threads walk the tree: by default as many as the machine has cores, at most 4. With more than
    // one, sub-folders near the top are handed to the others as whole sub-trees; the tree, its order and the
    // details come out exactly as one thread makes them. The observer hears only from the calling thread.
    void setThreads(unsigned count) { m_threads = count == 0 ? 1 : count; }

    // Records the contents of the folder at path below node, recursively. path has no trailing "/" (the file
    // system's root is the empty path). Returns false when the scan was cancelled; the entries recorded
    // before stay in the tree for the caller to drop.
    bool ScanFolder(const std::string& path, CatalogNode& node);

    int folderCount() const { return m_folders; }
    int fileCount() const { return m_files; }
    // Folders deeper than level 255, kept at that level under joined names.
    int foldedFolderCount() const { return m_folded; }
    // Folders that could not be read for another reason than the right to list them.
    int unreadableFolderCount() const { return m_unreadable; }

    // The exact size and modification time of every file recorded below volume, in the order in which the
    // catalog file holds the records (each node's files, then its sub-folders, as WriteVolumeTree writes
    // them), and every node's first file ordinal set to match. Call after a complete scan and before the tree
    // is sorted. Empty when they do not cover every file of the tree.
    std::vector<FileDetail> takeFileDetails(CatalogNode& volume);

private:
    struct Listing;
    struct Walker;
    class Shared;
    // dirFd may be closed and replaced by another descriptor of the same folder on the way; the caller
    // closes what it holds at the end (-1 when the folder could not be opened again).
    bool scanDirectory(Walker& walker, int& dirFd, std::string& path, CatalogNode& node, std::size_t depth);
    static bool readListing(int dirFd, Listing& listing);
    bool runTask(Walker& walker, CatalogNode& node, std::string path, std::uint64_t device,
                 std::uint64_t inode, std::size_t depth);
    void gather(Walker& walker);

    MediaReader m_readMedia;
    ScanObserver& m_observer;
    const std::atomic<bool>& m_cancel;
    unsigned m_threads;
    // Set while a scan runs over several threads.
    Shared* m_shared = nullptr;
    // The details of every file, gathered folder by folder; each node's first file ordinal holds where its
    // files' details start until takeFileDetails puts them in order.
    std::vector<FileDetail> m_details;
    bool m_detailsComplete = true;
    int m_folders = 0;
    int m_files = 0;
    int m_folded = 0;
    int m_unreadable = 0;
};

}  // namespace quillon
