#include <QDir>

#include "app/freedmemory.h"
#include "core/settings/programfolder.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/messages/errorboxapplication.h"

int main(int argc, char* argv[]) {
    quillon::keepFreedMemoryForReuse();
    // The application object titles the program "Quillon" and shows an escaped error in the standard box.
    quillon::ErrorBoxApplication app(argc, argv);

    // The program works in its folder: the settings file, the default catalog folder, the help and the
    // converter are all found relative to the current directory from here on.
    const quillon::ProgramFolder folder = quillon::ProgramFolder::locate();
    if (!folder.isStartFolder() && (!folder.make() || !QDir::setCurrent(folder.path()))) {
        app.messageBoxes().error(nullptr, QStringLiteral("Cannot create folder %1").arg(folder.path()));
        return 1;
    }

    quillon::FormServices services;
    services.boxes = &app.messageBoxes();
    quillon::TQuillonForm window(services);
    // A first start ends at once: the window has queued the quit and is never shown.
    if (!window.endedAtStart()) window.show();
    return quillon::ErrorBoxApplication::exec();
}
