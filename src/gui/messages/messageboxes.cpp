/*
 * Gives each message kind its fixed box title, which WidgetMessageBoxes uses for every box.
 */
#include "gui/messages/messageboxes.h"

namespace quillon {

QString messageTitle(MessageKind kind) {
    switch (kind) {
        case MessageKind::Question:
            return QStringLiteral("Confirm");
        case MessageKind::Warning:
            return QStringLiteral("Warning");
        case MessageKind::Error:
            return QStringLiteral("Error");
        case MessageKind::Information:
            return QStringLiteral("Information");
        case MessageKind::StandardError:
            return QStringLiteral("Quillon");
    }
    // Reached only by a value outside the enum; it gives an empty title.
    return {};
}

}  // namespace quillon
