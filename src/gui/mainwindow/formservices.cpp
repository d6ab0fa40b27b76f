/*
 * Fills each form service hook that is still empty with a default that uses the desktop, keeping
 * any hook set before the call. Showing a file in its folder asks the file manager over D-Bus to
 * select it, and opens the containing folder instead when that request fails.
 */
#include "gui/mainwindow/formservices.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>

namespace quillon {

namespace {

// Through the file manager's D-Bus interface (org.freedesktop.FileManager1), which selects the file; where
// no file manager answers it, the folder is opened without a selection.
void showWithFileManager(const QString& path, const UrlOpener& openUrl) {
    // The fallback opens the folder that contains path; it captures path and the opener by value
    // because it may run after this function has returned.
    const auto openFolder = [path, openUrl] { openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath())); };
    QDBusConnection bus = QDBusConnection::sessionBus();
    // With no session bus the folder is opened at once.
    if (!bus.isConnected()) {
        openFolder();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // The call is asynchronous with a 3000 ms timeout, so the window does not wait for it; a
    // timeout also counts as an error and opens the folder instead. The watcher is parented to the
    // application and deletes itself once finished.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp, [watcher, openFolder] {
        if (watcher->isError()) openFolder();
        watcher->deleteLater();
    });
}

}  // namespace

void FormServices::fillDefaults(MessageBoxes* ownBoxes) {
    // ownBoxes is used only when no message boxes were set.
    if (!boxes) boxes = ownBoxes;
    if (!openUrl) openUrl = openWithDesktop;
    if (!showInFolder)
        showInFolder = [opener = openUrl](const QString& path) { showWithFileManager(path, opener); };
    // The relative program path is resolved against the process's working directory.
    if (!startConverter) startConverter = [] { QProcess::startDetached(QStringLiteral("./conv.exe"), {}); };
    if (!chooseFolder)
        chooseFolder = [](QWidget* parent, const QString& title) {
            return QFileDialog::getExistingDirectory(parent, title);
        };
    if (!chooseSaveFile)
        chooseSaveFile = [](QWidget* parent, const QString& title, const QString& filter,
                            const QString& defaultSuffix) {
            QFileDialog dialog(parent, title, {}, filter);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(defaultSuffix);
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            // Cancel, or a dialog that returns no file, yields an empty string.
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
            return dialog.selectedFiles().constFirst();
        };
    if (!quitSoon)
        quitSoon = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
}

}  // namespace quillon
