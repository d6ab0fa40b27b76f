// The rename and delete commands: a volume's catalog file renamed or deleted as the window's Rename and
// Delete do it; and the describe command, the description of the Volume Properties dialog.
#include <iostream>
#include <set>

#include "cli/clicontext.h"
#include "core/catalog/volumefiles.h"

namespace quillon::cli {

namespace {

// Answers Yes to the questions that the command or its flags agree to, No to any other, and keeps the first
// question answered No to print it; messages go to stderr as they come.
class FlagAnswers final : public QuestionAsker {
public:
    explicit FlagAnswers(std::set<Question> yes) : m_yes(std::move(yes)) {}

    const std::string& declinedQuestion() const { return m_declined; }

    bool ask(Question question, std::string_view text) override {
        const bool yes = m_yes.count(question) > 0;
        if (!yes && m_declined.empty()) m_declined = text;
        return yes;
    }
    void error(std::string_view message) override { std::cerr << message << '\n'; }

private:
    std::set<Question> m_yes;
    std::string m_declined;
};

// The volume of exactly that name; the first of them when names repeat.
CatalogNode* volumeNamed(Catalog& catalog, const std::string& name) {
    for (const auto& volume : catalog.root().children())
        if (volume->text() == name) return volume.get();
    return nullptr;
}

}  // namespace

int runRename(CliContext& context) {
    const bool replace = context.takeFlag("--replace");
    if (!context.checkNoUnknownOptions() || context.args().size() != 2)
        return context.fail(kUsage, "usage: quillon-cli rename OLD NEW [--replace]");
    const std::string& oldName = context.args()[0];
    Catalog& catalog = context.loadCatalogs();
    CatalogNode* volume = volumeNamed(catalog, oldName);
    if (!volume) return context.fail(kError, "Volume not found: " + oldName);

    CatalogChanges changes(catalog);
    VolumeFiles files(changes, context.catalogFolder());
    FlagAnswers answers(replace ? std::set{Question::ReplaceVolume} : std::set<Question>{});
    switch (files.renameVolume(volume, context.args()[1], answers).outcome) {
        case RenameOutcome::Renamed:
            return kSuccess;
        case RenameOutcome::Declined:
            return context.fail(kRefused, answers.declinedQuestion());
        case RenameOutcome::Refused:  // the message has been printed
            return kRefused;
        case RenameOutcome::Failed:
            return kError;
    }
    return kError;
}

int runDelete(CliContext& context) {
    const bool force = context.takeFlag("--force");
    if (!context.checkNoUnknownOptions() || context.args().size() != 1)
        return context.fail(kUsage, "usage: quillon-cli delete NAME [--force]");
    const std::string& name = context.args()[0];
    Catalog& catalog = context.loadCatalogs();
    CatalogNode* volume = volumeNamed(catalog, name);
    if (!volume) return context.fail(kError, "Volume not found: " + name);

    CatalogChanges changes(catalog);
    VolumeFiles files(changes, context.catalogFolder());
    // Naming the volume on the command line is the answer to the first question.
    std::set<Question> yes{Question::DeleteVolume};
    if (force) yes.insert(Question::DeleteMissingVolume);
    FlagAnswers answers(std::move(yes));
    switch (files.deleteVolume(volume, answers).outcome) {
        case DeleteOutcome::Deleted:
        case DeleteOutcome::NodeDeleted:
            return kSuccess;
        case DeleteOutcome::Declined:
        case DeleteOutcome::Kept:
            return context.fail(kRefused, answers.declinedQuestion());
        case DeleteOutcome::Failed:  // the message has been printed
            return kError;
    }
    return kError;
}

int runDescribe(CliContext& context) {
    if (!context.checkNoUnknownOptions() || context.args().empty() || context.args().size() > 2)
        return context.fail(kUsage, "usage: quillon-cli describe NAME [TEXT]");
    const std::string& name = context.args()[0];
    Catalog& catalog = context.loadCatalogs();
    CatalogNode* volume = volumeNamed(catalog, name);
    if (!volume) return context.fail(kError, "Volume not found: " + name);
    if (context.args().size() == 1) {
        const std::string& description = volume->volumeData()->description;
        if (!description.empty()) std::cout << description << '\n' << std::flush;
        return kSuccess;
    }
    CatalogChanges changes(catalog);
    VolumeFiles files(changes, context.catalogFolder());
    const Status written = files.describeVolume(volume, context.args()[1]);
    return written ? kSuccess : context.fail(kError, written.message);
}

}  // namespace quillon::cli
