#pragma once

#include <QString>
#include <functional>

#include "gui/resources/helplinks.h"

class QWidget;

namespace quillon {

class MessageBoxes;

// What the window asks of the world outside: message boxes, the converter, links, the end of the program.
// Tests put recorders in their place; what is left empty gets the real thing.
struct FormServices {
    MessageBoxes* boxes = nullptr;         // not owned
    std::function<void()> startConverter;  // "./conv.exe", started and left alone
    std::function<void()> quitSoon;        // ends the event loop once it runs
    UrlOpener openUrl;                     // the help file and the homepage
    // Shows the file (or folder) selected in its folder, in the desktop's file manager.
    std::function<void(const QString& path)> showInFolder;
    // The folder chosen as the new catalog folder; empty when the user cancels.
    std::function<QString(QWidget* parent, const QString& title)> chooseFolder;
    // The file a report is saved to; empty when the user cancels. The dialog adds the default suffix to a
    // name without one and does not ask before replacing a file.
    std::function<QString(QWidget* parent, const QString& title, const QString& filter,
                          const QString& defaultSuffix)>
        chooseSaveFile;

    // Puts the real thing in every place left empty; ownBoxes are the message boxes to use then.
    void fillDefaults(MessageBoxes* ownBoxes);
};

}  // namespace quillon
