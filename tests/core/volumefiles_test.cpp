/*
 * Checks renaming and deleting a volume through VolumeFiles against a real temporary catalog
 * folder. Each case of a table first rebuilds the folder with reset. Reset writes three catalog
 * files, loads them into m_catalog, writes a data file for each loaded volume and then applies one
 * ByHand change on disk. A ScriptedAsker supplies the answers and records every question and
 * error. The checks compare that log, the sorted volume names in memory and the sorted file
 * contents on disk, and because reset reloads m_catalog, the volume to act on is looked up by name
 * again in every case.
 */
#include "core/catalog/volumefiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>

#include "core/catalog/catalogfile.h"
#include "core/catalog/catalogfolderlock.h"
#include "core/catalog/catalogloader.h"
#include "core/volumedata/volumedatafile.h"
#include "core/volumedata/volumedatafiles.h"

using namespace quillon;

namespace {

namespace fs = std::filesystem;

const std::string kReplace = "replace: There is a volume with the same name. Update it?\n";
const std::string kTildeDigit = "error: fName cannot contain \"~\" character followed by number.\n";
const std::string kNotApplicable =
    "error: The name you have entered is not applicable. Please choose another one!\n";
const std::string kDeleteBeta = "delete: Do you really want to delete the catalog folder of beta?\n";
const std::string kMissing = "error: Catalog file is missing.\n";
const std::string kDeleteAnyway = "missing: Do you want to delete the node anyway?\n";

// Answers from a script ("y" and "n" in turn, No once it runs out) and keeps the questions and messages in
// the order they came, one line each.
class ScriptedAsker final : public QuestionAsker {
public:
    // Keeps only a view of the answers, so the string must outlive the asker; the tests pass
    // string literals from their case tables.
    explicit ScriptedAsker(std::string_view answers) : m_answers(answers) {}

    std::string log;

    // Logs the question before answering, so a case's log shows each question even when the answer
    // is No, as in the Declined cases.
    bool ask(Question question, std::string_view text) override {
        log += tag(question) + ": " + std::string(text) + "\n";
        const bool yes = m_next < m_answers.size() && m_answers[m_next] == 'y';
        ++m_next;
        return yes;
    }
    // Errors take no answer from the script, which is why the Delete case "yy" spends its second y
    // on the question that follows "Catalog file is missing.".
    void error(std::string_view message) override { log += "error: " + std::string(message) + "\n"; }

private:
    // The tag that starts each log line, matching the prefixes of kReplace, kDeleteBeta and
    // kDeleteAnyway; a value outside the four cases gets an empty tag.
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

    std::string_view m_answers;
    std::size_t m_next = 0;
};

// What is done to the catalog folder by hand, or by another program, after it was loaded.
enum class ByHand {
    Nothing,
    BetaFileRemoved,
    BetaDataRemoved,
    DeltaFileAdded,
    DeltaDataBlocked,
    GammaWrittenAgain,
    EpsilonWritten,
    // m_otherWriter takes the folder lock, so VolumeFiles finds the folder busy.
    LockHeld
};

// A catalog folder with the volumes beta, Gamma and Music, each catalog file labelled with its volume's name
// and each volume data file describing it by that name, so that a file's contents tell whose they are.
class VolumeFilesTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    // Ends with a slash because the tests append file names straight to it, e.g. m_folder +
    // "beta.qvl".
    std::string m_folder = m_dir.path().toStdString() + "/";
    Catalog m_catalog;
    CatalogChanges m_changes{m_catalog};
    // Declared after m_catalog and m_changes, which it is built from; members are initialized in
    // declaration order.
    VolumeFiles m_files{m_changes, m_folder};

    // Caps the wait for the folder lock at 100 ms, so the LockHeld cases, where m_otherWriter
    // holds it, end after that short wait.
    void SetUp() override { m_files.setLockWait(std::chrono::milliseconds(100)); }

    // The three volumes afresh, in memory and on disk, and then what is done by hand.
    void reset(ByHand byHand) {
        // Empties the folder, lock file included, so no case sees files left by the one before.
        for (const auto& entry : fs::directory_iterator(m_folder)) fs::remove_all(entry.path());
        // The volumes are written from a separate catalog and then read back, so m_catalog holds
        // them exactly as loaded from disk.
        Catalog written;
        for (const char* name : {"beta", "Gamma", "Music"}) {
            const CatalogNode* volume =
                written.addVolume(name, NewFolderData(37000), std::make_unique<TextStore>());
            // The volume's name is also what its catalog file carries, so files() can tell each
            // file's owner after a rename.
            ASSERT_TRUE(writeVolumeFile(m_folder + name + ".qvl", *volume, name, "/src/"));
        }
        ReloadCatalogFolder(m_folder, m_catalog);
        for (const auto& volume : m_catalog.root().children()) {
            const std::string& name = volume->text();
            // Each data file is described by the loaded volume's name, so after a rename onto
            // Gamma, "Gamma.qvx=beta" shows the file was beta's.
            ASSERT_TRUE(saveDescription(m_folder + name + ".qvx", m_folder + name + ".qvl", *volume, name));
        }
        if (byHand == ByHand::BetaFileRemoved) fs::remove(m_folder + "beta.qvl");
        if (byHand == ByHand::BetaDataRemoved) fs::remove(m_folder + "beta.qvx");
        // A copy of Music's file under the name delta, never loaded into m_catalog, so files()
        // lists it as "delta.qvl=Music".
        if (byHand == ByHand::DeltaFileAdded) fs::copy_file(m_folder + "Music.qvl", m_folder + "delta.qvl");
        // Volumes that another program cataloged since the folder was loaded.
        if (byHand == ByHand::GammaWrittenAgain)
            fs::copy_file(m_folder + "Music.qvl", m_folder + "GAMMA.qvl");
        // Like GammaWrittenAgain, this differs only in letter case from the name that its rename
        // case uses, "Epsilon".
        if (byHand == ByHand::EpsilonWritten) fs::copy_file(m_folder + "Music.qvl", m_folder + "EPSILON.qvl");
        // Drops a lock left by the previous case before this case may take it again.
        m_otherWriter.release();
        if (byHand == ByHand::LockHeld) {
            ASSERT_EQ(m_otherWriter.acquire(), CatalogFolderLock::State::Held);
        }
        // A folder where the data file of the name delta would go: a data file cannot be renamed onto it.
        if (byHand == ByHand::DeltaDataBlocked) fs::create_directories(m_folder + "delta.qvx/inside");
    }

    // Another writer of the folder, in this program.
    CatalogFolderLock m_otherWriter{m_folder};

    // Found by name in the current tree; nullptr when no volume is called beta.
    CatalogNode* beta() {
        for (const auto& v : m_catalog.root().children())
            if (v->text() == "beta") return v.get();
        return nullptr;
    }

    // The volumes' names in byte order, each followed by a blank.
    std::string volumes() const {
        std::vector<std::string> names;
        for (const auto& v : m_catalog.root().children()) names.push_back(v->text());
        // Byte order puts upper case first, so the full set reads "Gamma Music beta ".
        return joined(names);
    }

    // "file=label" for every catalog file of the folder and "file=description" for every volume data file,
    // in byte order.
    std::string files() const {
        std::vector<std::string> found;
        for (const std::string& file : listCatalogFiles(m_folder)) {
            const std::string header = ReadHeaderStrings(m_folder + file);
            // Keeps what follows the last '/' of the header strings; with no '/' at all, rfind
            // gives npos and npos + 1 wraps to 0, keeping the whole header.
            found.push_back(file + "=" + header.substr(header.rfind('/') + 1));
        }
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            // Only regular files count, so the delta.qvx folder made for DeltaDataBlocked is not
            // listed.
            if (entry.path().extension() != ".qvx" || !entry.is_regular_file()) continue;
            const auto data = VolumeDataFile::read(entry.path().string());
            const VolumeDataFile::Section* description =
                data ? data->find(SectionType::Description) : nullptr;
            found.push_back(entry.path().filename().string() + "=" +
                            (description ? description->payload : std::string("?")));
        }
        return joined(found);
    }

    // Takes the list by value, so sorting leaves the caller's list alone; each entry is followed
    // by a blank, the last one included.
    static std::string joined(std::vector<std::string> texts) {
        std::sort(texts.begin(), texts.end());
        std::string all;
        for (const std::string& text : texts) all += text + " ";
        return all;
    }
};

// The catalog file and the volume data file of a name, both telling whose they are.
std::string pair(const std::string& name, const std::string& whose) {
    // E.g. pair("BETA", "beta") gives "BETA.qvl=beta BETA.qvx=beta ", meaning beta's two files now
    // carry the name BETA.
    return name + ".qvl=" + whose + " " + name + ".qvx=" + whose + " ";
}

const std::string kAllVolumes = "Gamma Music beta ";
const std::string kAllFiles = pair("Gamma", "Gamma") + pair("Music", "Music") + pair("beta", "beta");
const std::string kFilesWithoutBeta = pair("Gamma", "Gamma") + pair("Music", "Music");

// m_otherWriter lives in this process, so the message names this process as the holder.
std::string busyError(const std::string& folder) {
    return "error: Another program is writing to the catalog folder " + folder +
           ". Please try again when it has finished. It is held by " +
           CatalogFolderHolder::thisProcess().text() + ".\n";
}

TEST_F(VolumeFilesTest, Rename) {
    struct Case {
        const char* what;
        const char* newName;
        const char* answers;
        ByHand byHand;
        RenameOutcome outcome;
        std::string log;
        std::string volumes;
        std::string files;
    };
    // Each case gives the new name, the script of answers and the change made by hand, then the
    // expected outcome, log, volumes and files.
    const Case cases[] = {
        {"own name in another case, Yes", "BETA", "y", ByHand::Nothing, RenameOutcome::Renamed, kReplace,
         "BETA Gamma Music ", pair("BETA", "beta") + pair("Gamma", "Gamma") + pair("Music", "Music")},
        {"own name in another case, No", "BETA", "n", ByHand::Nothing, RenameOutcome::Declined, kReplace,
         kAllVolumes, kAllFiles},
        {"another volume in another case, Yes", "GAMMA", "y", ByHand::Nothing, RenameOutcome::Renamed,
         kReplace, "GAMMA Music ", pair("GAMMA", "beta") + pair("Music", "Music")},
        {"another volume, No", "GAMMA", "n", ByHand::Nothing, RenameOutcome::Declined, kReplace, kAllVolumes,
         kAllFiles},
        {"another volume's own file name, Yes", "Gamma", "y", ByHand::Nothing, RenameOutcome::Renamed,
         kReplace, "Gamma Music ", pair("Gamma", "beta") + pair("Music", "Music")},
        {"without a data file onto another volume's file, Yes", "Gamma", "y", ByHand::BetaDataRemoved,
         RenameOutcome::Renamed, kReplace, "Gamma Music ", "Gamma.qvl=beta " + pair("Music", "Music")},
        {"tilde and digit", "Disk~1", "", ByHand::Nothing, RenameOutcome::Refused, kTildeDigit, kAllVolumes,
         kAllFiles},
        {"escaped characters", "Music:Rock", "", ByHand::Nothing, RenameOutcome::Renamed, "",
         "Gamma Music Music:Rock ",
         pair("Gamma", "Gamma") + pair("Music", "Music") + pair("Music~58Rock", "beta")},
        {"an empty name", "", "", ByHand::Nothing, RenameOutcome::Failed, kNotApplicable, kAllVolumes,
         kAllFiles},
        {"own file missing", "delta", "", ByHand::BetaFileRemoved, RenameOutcome::Failed, kNotApplicable,
         kAllVolumes, kFilesWithoutBeta + "beta.qvx=beta "},
        {"a failed rename keeps the volume it would replace", "GAMMA", "y", ByHand::BetaFileRemoved,
         RenameOutcome::Failed, kReplace + kNotApplicable, kAllVolumes, kFilesWithoutBeta + "beta.qvx=beta "},
        {"a file of the new name that is no volume's is kept", "delta", "", ByHand::DeltaFileAdded,
         RenameOutcome::Failed, kNotApplicable, kAllVolumes, kAllFiles + "delta.qvl=Music "},
        {"a volume of the name written since, in another letter case", "gamma", "y",
         ByHand::GammaWrittenAgain, RenameOutcome::Failed, kReplace + kNotApplicable, kAllVolumes,
         "GAMMA.qvl=Music " + kAllFiles},
        {"a volume written since only on the disk", "Epsilon", "", ByHand::EpsilonWritten,
         RenameOutcome::Failed, kNotApplicable, kAllVolumes, "EPSILON.qvl=Music " + kAllFiles},
        {"another writer keeps the folder", "delta", "", ByHand::LockHeld, RenameOutcome::Failed,
         busyError(m_folder), kAllVolumes, kAllFiles},
        {"a data file that cannot follow undoes the rename", "delta", "", ByHand::DeltaDataBlocked,
         RenameOutcome::Failed, kNotApplicable, kAllVolumes, kAllFiles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset(c.byHand);
        ScriptedAsker asker(c.answers);
        // beta() is looked up after reset, since reset reloads m_catalog.
        const RenameResult result = m_files.renameVolume(beta(), c.newName, asker);

        EXPECT_EQ(result.outcome, c.outcome);
        // A case expects another volume replaced exactly when fewer names remain: "GAMMA Music "
        // is shorter than kAllVolumes, "BETA Gamma Music " has the same length and "Gamma Music
        // Music:Rock " is longer.
        EXPECT_EQ(result.replacedOther, c.volumes.size() < kAllVolumes.size());
        EXPECT_EQ(asker.log, c.log);
        EXPECT_EQ(volumes(), c.volumes);
        EXPECT_EQ(files(), c.files);
    }
}

TEST_F(VolumeFilesTest, Delete) {
    struct Case {
        const char* what;
        const char* answers;
        ByHand byHand;
        DeleteOutcome outcome;
        std::string log;
        std::string volumes;
        std::string files;
    };
    // The "file missing" cases take two answers, the first for the delete question and the second
    // for deleting the node anyway after the error; with "yn" the node stays and beta.qvx is left
    // on disk.
    const Case cases[] = {
        {"Yes", "y", ByHand::Nothing, DeleteOutcome::Deleted, kDeleteBeta, "Gamma Music ", kFilesWithoutBeta},
        {"No", "n", ByHand::Nothing, DeleteOutcome::Declined, kDeleteBeta, kAllVolumes, kAllFiles},
        {"file missing, Yes", "yy", ByHand::BetaFileRemoved, DeleteOutcome::NodeDeleted,
         kDeleteBeta + kMissing + kDeleteAnyway, "Gamma Music ", kFilesWithoutBeta},
        {"file missing, No", "yn", ByHand::BetaFileRemoved, DeleteOutcome::Kept,
         kDeleteBeta + kMissing + kDeleteAnyway, kAllVolumes, kFilesWithoutBeta + "beta.qvx=beta "},
        {"another writer keeps the folder", "y", ByHand::LockHeld, DeleteOutcome::Failed,
         kDeleteBeta + busyError(m_folder), kAllVolumes, kAllFiles},
        {"without a data file", "y", ByHand::BetaDataRemoved, DeleteOutcome::Deleted, kDeleteBeta,
         "Gamma Music ", kFilesWithoutBeta},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset(c.byHand);
        ScriptedAsker asker(c.answers);
        EXPECT_EQ(m_files.deleteVolume(beta(), asker).outcome, c.outcome);
        EXPECT_EQ(asker.log, c.log);
        EXPECT_EQ(volumes(), c.volumes);
        EXPECT_EQ(files(), c.files);
    }
}

}  // namespace
