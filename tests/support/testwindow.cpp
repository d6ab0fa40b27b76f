/*
 * Starts the main window on a fixture with all its outside requests routed to a recorder, and
 * lists the catalog's top-level volume names.
 */
#include "support/testwindow.h"

#include <QDir>

namespace quillon::test {

namespace {

// The window finds its settings file in the current directory.
FormServices startingIn(const CatalogFixture& fixture, WindowRecorder& recorder) {
    QDir::setCurrent(fixture.path());
    return recorder.services();
}

}  // namespace

// recorder is declared before form, so it is built first; startingIn changes the process's current
// directory before the form's constructor reads its settings.
TestWindow::TestWindow(const CatalogFixture& fixture) : form(startingIn(fixture, recorder)) {
    // Opening a CD door only logs the root it was given.
    form.setDriveServices(&recorder.mounts, [this](const std::string& root) {
        recorder.doors << QString::fromStdString(root);
    });
}

QStringList volumeNames(TQuillonForm& form) {
    QStringList names;
    for (const auto& volume : form.catalog().root().children())
        names << QString::fromStdString(volume->text());
    return names;
}

}  // namespace quillon::test
