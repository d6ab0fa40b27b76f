#include "core/catalog/catalogfolderlock.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>

#include "core/catalog/catalogloader.h"
#include "core/catalog/writertemporaries.h"

using namespace quillon;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

namespace {

TEST(CatalogFolderLock, OneWriterAtATimeAndTheLockFileIsNoCatalog) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    CatalogFolderLock first(folder);
    CatalogFolderLock second(folder);
    ASSERT_EQ(first.acquire(0ms), CatalogFolderLock::State::Held);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(second.acquire(200ms), CatalogFolderLock::State::Busy);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);  // it waited before giving up
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.busyMessage(), "Another program is writing to the catalog folder " + folder +
                                        ". Please try again when it has finished.");
    first.release();
    EXPECT_EQ(second.acquire(0ms), CatalogFolderLock::State::Held);
    EXPECT_THAT(listCatalogFiles(folder), IsEmpty());

    // Where no lock file can be made, nothing can be kept out, and the writer goes on.
    EXPECT_EQ(CatalogFolderLock(folder + "missing/").acquire(0ms), CatalogFolderLock::State::Unlockable);
}

TEST(WriterTemporaries, NamesOfTemporaryFiles) {
    for (const char* name : {"Music.qvl.Ab12Cd", "AC~47DC.QVL.zzzzzz", "x.qvx.000000", ".qvl.abcdef"})
        EXPECT_TRUE(isWriterTemporaryName(name)) << name;
    for (const char* name : {"Music.qvl", "Music.qvl.Ab12C", "Music.qvl.Ab12Cde", "Music.txt.Ab12Cd",
                             "Music.qvl.Ab-2Cd", ".quillon.lock", "qvl.Ab12Cd"})
        EXPECT_FALSE(isWriterTemporaryName(name)) << name;
}

TEST(WriterTemporaries, OnlyStaleUnmarkedOnesAreRemovedAndTheLoaderNeverSeesThem) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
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
    const int marked = ::open((folder + "Marked.qvl.Mn78Op").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(marked, 0);
    markTemporaryInUse(marked);

    Catalog catalog;
    EXPECT_EQ(ReloadCatalogFolder(folder, catalog).catalogFiles, 1);
    EXPECT_EQ(removeStaleTemporaries(folder), 2);
    ::close(marked);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("Keep.qvl"), QStringLiteral("Keep.qvl.txt"),
                                 QStringLiteral("Marked.qvl.Mn78Op"), QStringLiteral("Writing.qvl.Ij56Kl")}));
}

}  // namespace
