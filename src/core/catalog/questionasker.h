#pragma once

#include <string_view>

namespace quillon {

// The questions that the engine's operations ask before they go on; the GUI answers them with a message box,
// the CLI with its flags.
enum class Question {
    ReplaceVolume,        // "There is a volume with the same name. Update it?"
    AlreadyCataloged,     // "This folder has already been cataloged." ...
    DeleteVolume,         // "Do you really want to delete the catalog folder of " + name + "?"
    DeleteMissingVolume,  // "Do you want to delete the node anyway?", after "Catalog file is missing."
};

inline constexpr std::string_view kReplaceVolumeQuestion = "There is a volume with the same name. Update it?";

// How an operation reaches the user while it runs: its questions, and the messages that they read before the
// operation goes on or ends (a refused name, a file that cannot be deleted). The messages come in order with
// the questions, so a message that explains the next question is read first.
class QuestionAsker {
public:
    QuestionAsker() = default;
    virtual ~QuestionAsker() = default;
    QuestionAsker(const QuestionAsker&) = delete;
    QuestionAsker& operator=(const QuestionAsker&) = delete;

    // True for Yes.
    virtual bool ask(Question question, std::string_view text) = 0;
    virtual void error(std::string_view message) { (void)message; }
};

}  // namespace quillon
