#include "core/catalog/volumefiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <deque>
#include <filesystem>

#include "core/catalog/catalogfile.h"
#include "core/catalog/catalogloader.h"

using namespace quillon;
using ::testing::ElementsAreArray;

namespace {

namespace fs = std::filesystem;

const std::string kReplace = "replace: There is a volume with the same name. Update it?";
const std::string kTildeDigit = "error: fName cannot contain \"~\" character followed by number.";
const std::string kNotApplicable =
    "error: The name you have entered is not applicable. Please choose another one!";
const std::string kDeleteBeta = "delete: Do you really want to delete the catalog folder of beta?";
const std::string kMissing = "error: Catalog file is missing.";
const std::string kDeleteAnyway = "missing: Do you want to delete the node anyway?";

// Answers from a list, No once it runs out, and keeps the questions and messages in the order they came.
class ScriptedAsker final : public QuestionAsker {
public:
    explicit ScriptedAsker(std::deque<bool> answers) : m_answers(std::move(answers)) {}

    std::vector<std::string> log;

    bool ask(Question question, std::string_view text) override {
        log.push_back(tag(question) + ": " + std::string(text));
        if (m_answers.empty()) return false;
        const bool yes = m_answers.front();
        m_answers.pop_front();
        return yes;
    }
    void error(std::string_view message) override { log.push_back("error: " + std::string(message)); }

private:
    static std::string tag(Question question) {
        switch (question) {
            case Question::ReplaceVolume:
                return "replace";
            case Question::AlreadyCataloged:
                return "again";
            case Question::DeleteVolume:
                return "delete";
            case Question::DeleteMissingVolume:
                return "missing";
        }
        return {};
    }

    std::deque<bool> m_answers;
};

// A catalog folder with the volumes beta, Gamma and Music, each file labelled with its volume's name so
// that a file's contents tell whose they are.
class VolumeFilesTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    std::string m_folder = m_dir.path().toStdString() + "/";
    Catalog m_catalog;
    CatalogChanges m_changes{m_catalog};
    VolumeFiles m_files{m_changes, m_folder};

    // The three volumes afresh, in memory and on disk.
    void reset() {
        for (const std::string& file : listCatalogFiles(m_folder)) fs::remove(m_folder + file);
        Catalog written;
        for (const char* name : {"beta", "Gamma", "Music"}) {
            const CatalogNode* volume =
                written.addVolume(name, NewFolderData(37000), std::make_unique<TextStore>());
            ASSERT_TRUE(writeVolumeFile(m_folder + name + ".qvl", *volume, name, "/src/"));
        }
        ReloadCatalogFolder(m_folder, m_catalog);
    }

    CatalogNode* volume(const std::string& name) {
        for (const auto& v : m_catalog.root().children())
            if (v->text() == name) return v.get();
        return nullptr;
    }

    std::vector<std::string> volumes() const {
        std::vector<std::string> names;
        for (const auto& v : m_catalog.root().children()) names.push_back(v->text());
        std::sort(names.begin(), names.end());
        return names;
    }

    // "file=label" for every catalog file of the folder.
    std::vector<std::string> files() const {
        std::vector<std::string> found;
        for (const std::string& file : listCatalogFiles(m_folder)) {
            const std::string header = ReadHeaderStrings(m_folder + file);
            found.push_back(file + "=" + header.substr(header.rfind('/') + 1));
        }
        std::sort(found.begin(), found.end());
        return found;
    }
};

const std::vector<std::string> kAllVolumes{"Gamma", "Music", "beta"};
const std::vector<std::string> kAllFiles{"Gamma.qvl=Gamma", "Music.qvl=Music", "beta.qvl=beta"};

TEST_F(VolumeFilesTest, Rename) {
    struct Case {
        const char* what;
        std::string newName;
        std::deque<bool> answers;
        bool ownFileGone = false;
        bool strayFile = false;  // a file of the new name appears that is no volume's
        RenameOutcome outcome;
        std::vector<std::string> log;
        std::vector<std::string> volumes;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"own name in another case, Yes",
         "BETA",
         {true},
         false,
         false,
         RenameOutcome::Renamed,
         {kReplace},
         {"BETA", "Gamma", "Music"},
         {"BETA.qvl=beta", "Gamma.qvl=Gamma", "Music.qvl=Music"}},
        {"own name in another case, No",
         "BETA",
         {false},
         false,
         false,
         RenameOutcome::Declined,
         {kReplace},
         kAllVolumes,
         kAllFiles},
        {"another volume in another case, Yes",
         "GAMMA",
         {true},
         false,
         false,
         RenameOutcome::Renamed,
         {kReplace},
         {"GAMMA", "Music"},
         {"GAMMA.qvl=beta", "Music.qvl=Music"}},
        {"another volume, No",
         "GAMMA",
         {false},
         false,
         false,
         RenameOutcome::Declined,
         {kReplace},
         kAllVolumes,
         kAllFiles},
        {"another volume's own file name, Yes",
         "Gamma",
         {true},
         false,
         false,
         RenameOutcome::Renamed,
         {kReplace},
         {"Gamma", "Music"},
         {"Gamma.qvl=beta", "Music.qvl=Music"}},
        {"tilde and digit",
         "Disk~1",
         {},
         false,
         false,
         RenameOutcome::Refused,
         {kTildeDigit},
         kAllVolumes,
         kAllFiles},
        {"escaped characters",
         "Music:Rock",
         {},
         false,
         false,
         RenameOutcome::Renamed,
         {},
         {"Gamma", "Music", "Music:Rock"},
         {"Gamma.qvl=Gamma", "Music.qvl=Music", "Music~58Rock.qvl=beta"}},
        {"own file missing",
         "delta",
         {},
         true,
         false,
         RenameOutcome::Failed,
         {kNotApplicable},
         kAllVolumes,
         {"Gamma.qvl=Gamma", "Music.qvl=Music"}},
        {"a failed rename keeps the volume it would replace",
         "GAMMA",
         {true},
         true,
         false,
         RenameOutcome::Failed,
         {kReplace, kNotApplicable},
         kAllVolumes,
         {"Gamma.qvl=Gamma", "Music.qvl=Music"}},
        {"a file of the new name is kept",
         "delta",
         {},
         false,
         true,
         RenameOutcome::Failed,
         {kNotApplicable},
         kAllVolumes,
         {"Gamma.qvl=Gamma", "Music.qvl=Music", "beta.qvl=beta", "delta.qvl=Music"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        if (c.ownFileGone) fs::remove(m_folder + "beta.qvl");
        if (c.strayFile) fs::copy_file(m_folder + "Music.qvl", m_folder + "delta.qvl");
        ScriptedAsker asker(c.answers);
        const RenameResult result = m_files.renameVolume(volume("beta"), c.newName, asker);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.replacedOther, c.volumes.size() < kAllVolumes.size());
        EXPECT_THAT(asker.log, ElementsAreArray(c.log));
        EXPECT_THAT(volumes(), ElementsAreArray(c.volumes));
        EXPECT_THAT(files(), ElementsAreArray(c.files));
    }
}

TEST_F(VolumeFilesTest, Delete) {
    struct Case {
        const char* what;
        std::deque<bool> answers;
        bool fileGone = false;
        DeleteOutcome outcome;
        std::vector<std::string> log;
        std::vector<std::string> volumes;
        std::vector<std::string> files;
    };
    const std::vector<std::string> withoutBeta{"Gamma.qvl=Gamma", "Music.qvl=Music"};
    const Case cases[] = {
        {"Yes", {true}, false, DeleteOutcome::Deleted, {kDeleteBeta}, {"Gamma", "Music"}, withoutBeta},
        {"No", {false}, false, DeleteOutcome::Declined, {kDeleteBeta}, kAllVolumes, kAllFiles},
        {"file missing, Yes",
         {true, true},
         true,
         DeleteOutcome::NodeDeleted,
         {kDeleteBeta, kMissing, kDeleteAnyway},
         {"Gamma", "Music"},
         withoutBeta},
        {"file missing, No",
         {true, false},
         true,
         DeleteOutcome::Kept,
         {kDeleteBeta, kMissing, kDeleteAnyway},
         kAllVolumes,
         withoutBeta},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        if (c.fileGone) fs::remove(m_folder + "beta.qvl");
        ScriptedAsker asker(c.answers);
        EXPECT_EQ(m_files.deleteVolume(volume("beta"), asker).outcome, c.outcome);
        EXPECT_THAT(asker.log, ElementsAreArray(c.log));
        EXPECT_THAT(volumes(), ElementsAreArray(c.volumes));
        EXPECT_THAT(files(), ElementsAreArray(c.files));
    }
}

}  // namespace
