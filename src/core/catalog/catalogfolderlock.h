#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

inline constexpr std::string_view kCatalogFolderBusyMessage =
    "Another program is writing to the catalog folder %s. Please try again when it has finished.";

// Who holds a catalog folder's lock, as the holder wrote it into the lock file.
struct CatalogFolderHolder {
    std::string program;
    long pid = 0;
    std::string host;

    std::string text() const;                            // "quillon-cli, process 1234 on nas"
    static CatalogFolderHolder parse(std::string_view);  // empty fields for what is not there
    static CatalogFolderHolder thisProcess();
    std::string serialize() const;
};

// True when record locks on a mount with these file system type and options are seen by every machine that
// mounts it: not so on NFS mounted with "nolock" or "local_lock=posix|all", nor on CIFS mounted with "nobrl".
bool recordLocksAreShared(std::string_view fsType, std::string_view options);

// Writers of one catalog folder take turns: cataloging, renaming, deleting and describing volumes, from the
// window or the command line, in this program or another, on this machine or another that shares the folder,
// hold this lock for the moment they check the folder and change it. Readers never take it.
//
// The lock is a record lock on a file inside the folder, a dot file so that no listing of catalog files sees
// it; the file stays when the lock is released, so two writers never race to make it, and its holder writes
// its program, process and host into it so that a writer kept waiting can say who holds the folder. Record
// locks end with their holder, also a killed one, and NFS and SMB carry them to every machine. Where they are
// not carried (a mount that keeps locks to itself) or not kept at all, the lock is a file made exclusively
// beside it instead; one left by a killed holder is taken over once its process is gone (same host) or it has
// not changed for two minutes (another host). Within one program two locks of the same folder exclude each
// other.
class CatalogFolderLock final {
public:
    static constexpr std::string_view kLockFileName = ".quillon.lock";
    static constexpr std::string_view kHolderFileName = ".quillon.lock.holder";
    // How long a writer waits for another to finish before it gives up: longer than the moment a writer holds
    // the lock for, short enough for a user at the window.
    static constexpr std::chrono::milliseconds kWriterWait{5000};
    // A lock file of another host that has not changed for this long is a killed holder's.
    static constexpr std::chrono::seconds kStaleHolderAge{120};

    enum class State : std::uint8_t {
        Held,        // this lock holds the folder until release() or its end
        Busy,        // another writer held the folder for the whole wait: busyMessage() says so
        Unlockable,  // no lock file can be made there (a folder we may not write, or one that is missing):
                     // no other writer can be kept out, and what the writer does next succeeds or fails on
                     // its own
    };
    enum class Method : std::uint8_t {
        Automatic,      // record locks where the folder's mount shares them, else the holder file
        HolderFileOnly  // the holder file always, as on a mount that keeps no shared locks
    };

    // The folder path is joined to the file name by plain concatenation, so it carries its trailing "/".
    explicit CatalogFolderLock(std::string catalogFolder, Method method = Method::Automatic);
    ~CatalogFolderLock();
    CatalogFolderLock(const CatalogFolderLock&) = delete;
    CatalogFolderLock& operator=(const CatalogFolderLock&) = delete;

    State acquire(std::chrono::milliseconds wait = kWriterWait);
    void release();
    bool held() const { return m_fd >= 0 || m_holderFile; }

    // "Another program is writing to the catalog folder ...", and who it is when the holder said so.
    std::string busyMessage() const;

private:
    enum class Try : std::uint8_t { Held, Busy, NotKept };
    Try tryRecordLock(int fd);
    Try tryHolderFile();

    std::string m_folder;
    Method m_method;
    int m_fd = -1;
    bool m_holderFile = false;
    CatalogFolderHolder m_busyWith;  // who held the folder when acquire() last gave up
};

}  // namespace quillon
