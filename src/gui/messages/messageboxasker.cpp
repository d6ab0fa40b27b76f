/*
 * Turns the engine's byte strings into text through the active code page and shows them over
 * m_parent; only ReplaceVolume gets the warning question.
 */
#include "gui/messages/messageboxasker.h"

#include "core/text/codepage.h"
#include "gui/messages/messageboxes.h"

namespace quillon {

bool MessageBoxAsker::ask(Question question, std::string_view text) {
    const QString shown = activeCodePage().toUnicode(text);
    if (question == Question::ReplaceVolume) return m_boxes.warningQuestion(m_parent, shown);
    return m_boxes.question(m_parent, shown);
}

void MessageBoxAsker::error(std::string_view message) {
    m_boxes.error(m_parent, activeCodePage().toUnicode(message));
}

}  // namespace quillon
