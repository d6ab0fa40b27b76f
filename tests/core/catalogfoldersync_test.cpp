/*
 * Tests CatalogFolderSync, which compares the catalog folder on disk with the state last accepted
 * from it and applies the difference to the catalog through CatalogChanges. The fixture writes
 * three catalogs, loads them and calls accept to set the baseline; each test then changes files,
 * checks differs, calls apply and reads back the volume list and the result text.
 */
#include "core/catalog/catalogfoldersync.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "core/catalog/catalogloader.h"
#include "core/catalog/volumefiles.h"

using namespace quillon;
namespace fs = std::filesystem;

namespace {

// Answers yes to every question and drops every error, so VolumeFiles operations run with no one
// to ask.
class NoQuestions final : public QuestionAsker {
public:
    bool ask(Question, std::string_view) override { return true; }
    void error(std::string_view) override {}
};

// A catalog folder loaded into memory, then changed by another program.
class CatalogFolderSyncTest : public ::testing::Test {
protected:
    // Members are built in declaration order: m_folder reads m_dir, m_changes binds to m_catalog
    // and m_sync takes m_folder, so each must stay declared after what it uses.
    QTemporaryDir m_dir;
    std::string m_folder = m_dir.path().toStdString() + "/";
    Catalog m_catalog;
    CatalogChanges m_changes{m_catalog};
    CatalogFolderSync m_sync{m_folder};

    // A catalog file whose volume holds one folder of the given name.
    void write(const std::string& fileName, const std::string& folder) {
        Catalog other;
        CatalogNode* volume = other.addVolume("x", NewFolderData(37000), std::make_unique<TextStore>());
        volume->addFolder(folder, NewFolderData(37000));
        const std::string temp = m_folder + "new.tmp";
        ASSERT_TRUE(writeVolumeFile(temp, *volume, "label", "/src/"));
        fs::rename(temp, m_folder + fileName);  // whole at once, as every writer puts catalog files in place
    }

    std::string volumes() const {
        std::string out;
        for (const auto& volume : m_catalog.root().children()) {
            // Each volume adds its name and, if it has one, its first folder, as in "Beta/two ".
            out += volume->text() + (volume->childCount() ? "/" + volume->child(0)->text() : "") + " ";
            // The address difference gives the volume's index in children(), so any sync that
            // inserts, removes or reorders volumes must keep every row() equal to its position.
            EXPECT_EQ(volume->row(), int(&volume - &m_catalog.root().children()[0]));
        }
        return out;
    }

    void SetUp() override {
        for (const char* name : {"Alpha", "Beta", "Gamma"}) write(std::string(name) + ".qvl", "one");
        ReloadCatalogFolder(m_folder, m_catalog);
        // accept records the loaded state as the baseline that differs and apply compare against.
        m_sync.accept(m_catalog);
    }
};

TEST_F(CatalogFolderSyncTest, AnotherProgramsChangesVolumeByVolume) {
    const CatalogNode* alpha = m_catalog.root().child(0);
    const CatalogNode* gamma = m_catalog.root().child(2);
    struct Step {
        const char* what;
        std::function<void()> change;
        std::string volumes;
        std::string text;
    };
    const Step steps[] = {
        {"nothing", [] {}, "Alpha/one Beta/one Gamma/one ", ""},
        {"a new catalog at its sorted place", [&] { write("Anna.qvl", "new"); },
         "Alpha/one Anna/new Beta/one Gamma/one ", "1 volume added by another program"},
        {"a replaced catalog is read again", [&] { write("Beta.qvl", "two"); },
         "Alpha/one Anna/new Beta/two Gamma/one ", "1 volume replaced by another program"},
        {"renamed and removed",
         [&] {
             // A file moved to a new name with unchanged content is counted as one rename, not as
             // a removal and an addition.
             fs::rename(m_folder + "Anna.qvl", m_folder + "Zoe.qvl");
             fs::remove(m_folder + "Beta.qvl");
         },
         "Alpha/one Gamma/one Zoe/new ", "1 volume renamed, 1 volume removed by another program"},
        {"a file that holds no volume is passed over, as a whole load does",
         [&] {
             // Bad.qvl holds no volume and is passed over without an entry in result.errors.
             std::ofstream(m_folder + "Bad.qvl") << "no catalog";
             write("Bob.qvl", "b");
             write("Carl.qvl", "c");
         },
         "Alpha/one Bob/b Carl/c Gamma/one Zoe/new ", "2 volumes added by another program"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Every step except the first changes the folder, so differs is true exactly for those.
        EXPECT_EQ(m_sync.differs(), &step != &steps[0]);
        const FolderSyncResult result = m_sync.apply(m_changes);
        EXPECT_EQ(volumes(), step.volumes);
        EXPECT_EQ(result.text(), step.text);
        EXPECT_TRUE(result.errors.empty());
        // After apply the baseline matches the folder again.
        EXPECT_FALSE(m_sync.differs());
    }
    // Volumes whose files did not change kept their nodes all along.
    EXPECT_EQ(m_catalog.root().child(0), alpha);
    EXPECT_EQ(m_catalog.root().child(3), gamma);
}

TEST_F(CatalogFolderSyncTest, ThisProgramsOwnChangesAreNotAnnounced) {
    VolumeFiles files(m_changes, m_folder);
    NoQuestions yes;
    // Renaming Alpha to Omega moves it to its sorted place, so child(0) is then Beta, and that is
    // the volume deleted next, as the final list shows.
    ASSERT_EQ(files.renameVolume(m_catalog.root().child(0), "Omega", yes).outcome, RenameOutcome::Renamed);
    ASSERT_EQ(files.deleteVolume(m_catalog.root().child(0), yes).outcome, DeleteOutcome::Deleted);
    // A volume this program replaced itself is another node under the old name.
    m_changes.removeVolume(m_catalog.root().child(0));
    write("Gamma.qvl", "mine");
    Catalog loaded;
    ASSERT_NE(LoadCatalogFile(m_folder, "Gamma.qvl", loaded).volume, nullptr);
    m_changes.addVolume(loaded);

    // The folder no longer matches the baseline, yet apply finds no change to report because each
    // difference came through m_changes.
    EXPECT_TRUE(m_sync.differs());
    EXPECT_FALSE(m_sync.apply(m_changes).changed());
    EXPECT_EQ(volumes(), "Gamma/mine Omega/one ");
}

}  // namespace
