#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

inline constexpr std::string_view kCatalogFolderBusyMessage =
    "Another program is writing to the catalog folder %s. Please try again when it has finished.";

// Writers of one catalog folder take turns: cataloging, renaming and deleting volumes, from the window or the
// command line, in this program or another, hold this lock for the moment they check the folder and change
// it. Readers never take it. The lock is a record lock on a file inside the folder, a dot file so that no
// listing of catalog files sees it; the file stays when the lock is released, so two writers never race to
// make it. Within one program two locks of the same folder exclude each other too.
class CatalogFolderLock final {
public:
    static constexpr std::string_view kLockFileName = ".quillon.lock";
    // How long a writer waits for another to finish before it gives up: longer than the moment a writer holds
    // the lock for, short enough for a user at the window.
    static constexpr std::chrono::milliseconds kWriterWait{5000};

    enum class State : std::uint8_t {
        Held,        // this lock holds the folder until release() or its end
        Busy,        // another writer held the folder for the whole wait: busyMessage() says so
        Unlockable,  // no lock file can be made there (a folder we may not write, or one that is missing):
                     // no other writer can be kept out, and what the writer does next succeeds or fails on
                     // its own
    };

    // The folder path is joined to the file name by plain concatenation, so it carries its trailing "/".
    explicit CatalogFolderLock(std::string catalogFolder);
    ~CatalogFolderLock();
    CatalogFolderLock(const CatalogFolderLock&) = delete;
    CatalogFolderLock& operator=(const CatalogFolderLock&) = delete;

    State acquire(std::chrono::milliseconds wait = kWriterWait);
    void release();
    bool held() const { return m_fd >= 0; }

    // "Another program is writing to the catalog folder ..."
    std::string busyMessage() const;

private:
    std::string m_folder;
    int m_fd = -1;
};

}  // namespace quillon
