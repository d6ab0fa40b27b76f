#pragma once

#include <string_view>

#include "core/catalog/questionasker.h"

class QWidget;

namespace quillon {

class MessageBoxes;

// Answers the engine's questions with message boxes over the parent: "Warning" for replacing a volume of the
// same name, which loses data, "Confirm" for the others; its messages are error boxes.
class MessageBoxAsker final : public QuestionAsker {
public:
    MessageBoxAsker(MessageBoxes& boxes, QWidget* parent) : m_boxes(boxes), m_parent(parent) {}

    bool ask(Question question, std::string_view text) override;
    void error(std::string_view message) override;

private:
    MessageBoxes& m_boxes;
    QWidget* m_parent;
};

}  // namespace quillon
