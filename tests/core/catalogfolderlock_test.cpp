/*
 * Tests the catalog folder's writer lock, its sweep of writer temporaries and the mount check
 * behind the choice of lock method. CatalogFolderLock objects on one folder are acquired and
 * released in turn, with a forked child and planted holder files acting as other writers;
 * busyMessage is read only after a Busy result. The temporary-file tests make partial files with
 * chosen ages, then check that the loader counts only real catalogs and that
 * removeStaleTemporaries deletes just the old unmarked ones.
 */
#include "core/catalog/catalogfolderlock.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>

#include "core/catalog/catalogloader.h"
#include "core/catalog/status.h"
#include "core/catalog/writertemporaries.h"

using namespace quillon;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

namespace {

// The buffer starts zeroed and gethostname gets one byte less than its size, so the last byte
// stays zero and the result always ends even if a long name is cut.
std::string hostName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// Sets both access and modification time to that many seconds ago, so a planted holder file looks
// that old; a failed utimensat records a fatal failure and returns from this helper only.
void setAge(const std::string& path, int seconds) {
    const timespec times[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(CatalogFolderLock, OneWriterAtATimeAndTheLockFileIsNoCatalog) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    CatalogFolderLock first(folder);
    CatalogFolderLock second(folder);
    // A zero wait is enough for a free folder.
    ASSERT_EQ(first.acquire(0ms), CatalogFolderLock::State::Held);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(second.acquire(200ms), CatalogFolderLock::State::Busy);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);  // it waited before giving up
    EXPECT_FALSE(second.held());
    // Both locks live in this test process, so the message names this program, this process id and
    // this host; it also names the folder with its trailing slash.
    EXPECT_EQ(second.busyMessage(), "Another program is writing to the catalog folder " + folder +
                                        ". Please try again when it has finished. It is held by core_tests, "
                                        "process " +
                                        std::to_string(::getpid()) + " on " + hostName() + ".");
    // After the release, the object that was just refused takes the lock with no wait, so a Busy
    // result leaves it usable for another try.
    first.release();
    EXPECT_EQ(second.acquire(0ms), CatalogFolderLock::State::Held);
    // The lock file is in the folder, yet listCatalogFiles returns nothing for it.
    EXPECT_THAT(listCatalogFiles(folder), IsEmpty());

    // Where no lock file can be made, nothing can be kept out, and the writer goes on.
    EXPECT_EQ(CatalogFolderLock(folder + "missing/").acquire(0ms), CatalogFolderLock::State::Unlockable);
}

// On a mount that keeps no shared record locks the holder file keeps writers apart; one left by a killed
// holder is taken over once its process is gone or, from another host, once it is old.
TEST(CatalogFolderLock, TheHolderFileWhereRecordLocksAreNotShared) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const std::string holderFile = folder + std::string(CatalogFolderLock::kHolderFileName);
    const auto lock = [&] { return CatalogFolderLock(folder, CatalogFolderLock::Method::HolderFileOnly); };
    const auto plant = [&](const std::string& text, int age) {
        std::ofstream(holderFile) << text;
        setAge(holderFile, age);
    };
    // The child takes the holder-file lock and leaves through _exit without a release, so the file
    // stays behind naming a process that is then reaped and gone.
    const pid_t gone = ::fork();
    if (gone == 0) {
        CatalogFolderLock killed(folder, CatalogFolderLock::Method::HolderFileOnly);
        ::_exit(killed.acquire(0ms) == CatalogFolderLock::State::Held ? 0 : 1);  // never released
    }
    int status = 0;
    // Exit status 0 means the child really held the lock before it ended.
    ASSERT_EQ(::waitpid(gone, &status, 0), gone);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(holderFile)));

    struct Case {
        const char* what;
        std::string holder;  // empty: the killed child's file is there
        int age;
        CatalogFolderLock::State state;
        std::string heldBy;
    };
    // A holder file holds three lines, program, process id and host, and age is in seconds. Only
    // the first case uses the child's file, because every pass removes the file at its end. The
    // same-host live case names this process's parent, which is alive while the test runs, so it
    // stays Busy at any age. The last case's text is not three lines; at age 0 it is Busy and its
    // text goes into the message as it stands.
    const Case cases[] = {
        {"a killed holder of this host", "", 0, CatalogFolderLock::State::Held, ""},
        {"a live holder of another host", "quillon-cli\n77\nnas\n", 10, CatalogFolderLock::State::Busy,
         " It is held by quillon-cli, process 77 on nas."},
        {"an old one of another host", "quillon-cli\n77\nnas\n", 600, CatalogFolderLock::State::Held, ""},
        {"a live holder of this host", "quillon\n" + std::to_string(::getppid()) + "\n" + hostName() + "\n",
         0, CatalogFolderLock::State::Busy,
         " It is held by quillon, process " + std::to_string(::getppid()) + " on " + hostName() + "."},
        {"an unreadable one, fresh", "\x01", 0, CatalogFolderLock::State::Busy, " It is held by \x01."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.holder.empty()) plant(c.holder, c.age);
        CatalogFolderLock taker = lock();
        EXPECT_EQ(taker.acquire(50ms), c.state);
        if (c.state == CatalogFolderLock::State::Busy) {
            // The message is the shared busy text with the folder put in, followed by the holder
            // sentence built from the file.
            EXPECT_EQ(taker.busyMessage(), withPath(kCatalogFolderBusyMessage, folder) + c.heldBy);
            // A writer that takes the folder by record lock respects the holder file too.
            EXPECT_EQ(CatalogFolderLock(folder).acquire(0ms), CatalogFolderLock::State::Busy);
        } else {
            // Once taken over, the file names the taker, a live process on this host, so a second
            // holder-file lock is refused.
            EXPECT_EQ(CatalogFolderLock(folder, CatalogFolderLock::Method::HolderFileOnly).acquire(0ms),
                      CatalogFolderLock::State::Busy);
            taker.release();
            // Release deletes the holder file.
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(holderFile)));
        }
        // Removing the file after each case makes the next case start from its own planted file
        // only.
        std::remove(holderFile.c_str());
    }
    // Neither the holder file nor any lock file is counted as a catalog.
    EXPECT_THAT(listCatalogFiles(folder), IsEmpty());
}

TEST(CatalogFolderLock, MountsThatKeepRecordLocksToThemselves) {
    const struct {
        const char* type;
        const char* options;
        bool shared;
    } cases[] = {
        {"ext4", "rw,relatime", true},
        {"nfs4", "rw,relatime,vers=4.2,local_lock=none,addr=10.0.0.2", true},
        {"nfs", "rw,vers=3,nolock,addr=10.0.0.2", false},
        {"nfs", "rw,vers=3,local_lock=all", false},
        {"nfs4", "rw,local_lock=posix", false},
        {"cifs", "rw,vers=3.1.1,nobrl", false},
        {"cifs", "rw,vers=3.1.1,nobrlx", true},
        {"smb3", "rw", true},
    };
    // The cases show nolock, and local_lock set to all or posix, on NFS, and nobrl on CIFS,
    // marking locks as kept locally, while local_lock=none and an option that only begins with
    // nobrl do not.
    for (const auto& c : cases) EXPECT_EQ(recordLocksAreShared(c.type, c.options), c.shared) << c.options;
}

TEST(WriterTemporaries, NamesOfTemporaryFiles) {
    // A temporary name is a stem, possibly empty, then .qvl or .qvx in either case, then a dot and
    // exactly six letters or digits; five or seven characters, a hyphen, another extension, no dot
    // before qvl, or the lock file's name all fail.
    for (const char* name : {"Music.qvl.Ab12Cd", "AC~47DC.QVL.zzzzzz", "x.qvx.000000", ".qvl.abcdef"})
        EXPECT_TRUE(isWriterTemporaryName(name)) << name;
    for (const char* name : {"Music.qvl", "Music.qvl.Ab12C", "Music.qvl.Ab12Cde", "Music.txt.Ab12Cd",
                             "Music.qvl.Ab-2Cd", ".quillon.lock", "qvl.Ab12Cd"})
        EXPECT_FALSE(isWriterTemporaryName(name)) << name;
}

TEST(WriterTemporaries, OnlyStaleUnmarkedOnesAreRemovedAndTheLoaderNeverSeesThem) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    // Writes a partial file and backdates both of its times by whole minutes.
    const auto make = [&](const std::string& name, int minutesOld) {
        std::ofstream(folder + name) << "partial";
        const timespec times[2] = {{::time(nullptr) - 60 * minutesOld, 0},
                                   {::time(nullptr) - 60 * minutesOld, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (folder + name).c_str(), times, 0), 0);
    };
    make("Killed.qvl.Ab12Cd", 5);
    make("Killed.qvx.Ef34Gh", 5);
    make("Writing.qvl.Ij56Kl", 0);  // a writer of an older version, still writing
    make("Marked.qvl.Mn78Op", 5);   // a writer paused for long
    make("Keep.qvl.txt", 5);
    make("Keep.qvl", 5);
    // The mark goes on an open descriptor that stays open through the sweep and is closed only
    // afterwards, so the file counts as in use while removeStaleTemporaries runs.
    const int marked = ::open((folder + "Marked.qvl.Mn78Op").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(marked, 0);
    markTemporaryInUse(marked);

    Catalog catalog;
    // Only one file counts as a catalog; the loader passes over every temporary and the .txt name.
    EXPECT_EQ(ReloadCatalogFolder(folder, catalog).catalogFiles, 1);
    // Two are removed, the five-minute-old Killed files; the fresh one, the marked one and the two
    // names that are not temporaries stay.
    EXPECT_EQ(removeStaleTemporaries(folder), 2);
    ::close(marked);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("Keep.qvl"), QStringLiteral("Keep.qvl.txt"),
                                 QStringLiteral("Marked.qvl.Mn78Op"), QStringLiteral("Writing.qvl.Ij56Kl")}));
}

}  // namespace
