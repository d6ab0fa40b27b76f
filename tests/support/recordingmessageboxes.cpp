/*
 * Logs each message box in the order it is shown and answers questions from the queued answers,
 * front first. The look callback sees each box after it is logged and before ask returns.
 */
#include "support/recordingmessageboxes.h"

namespace quillon {

QStringList RecordingMessageBoxes::texts() const {
    QStringList result;
    result.reserve(m_shown.size());
    for (const ShownMessage& message : m_shown) result.append(message.text);
    return result;
}

// Drops the queued answers and resets the unanswered count along with the log; the look callback
// stays set.
void RecordingMessageBoxes::clear() {
    m_shown.clear();
    m_answers.clear();
    m_unanswered = 0;
}

bool RecordingMessageBoxes::ask(QWidget* /*parent*/, MessageKind kind, const QString& text) {
    m_shown.append({kind, messageTitle(kind), text, MessageButtons::YesNo});
    if (m_whenShown) m_whenShown(m_shown.last());
    // With no answer queued, the question is counted and gets false.
    if (m_answers.empty()) {
        ++m_unanswered;
        return false;
    }
    const bool answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void RecordingMessageBoxes::tell(QWidget* /*parent*/, MessageKind kind, const QString& text) {
    m_shown.append({kind, messageTitle(kind), text, MessageButtons::Ok});
    if (m_whenShown) m_whenShown(m_shown.last());
}

}  // namespace quillon
