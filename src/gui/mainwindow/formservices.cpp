#include "gui/mainwindow/formservices.h"

#include <QApplication>
#include <QFileDialog>
#include <QProcess>

namespace quillon {

void FormServices::fillDefaults(MessageBoxes* ownBoxes) {
    if (!boxes) boxes = ownBoxes;
    if (!openUrl) openUrl = openWithDesktop;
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
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
            return dialog.selectedFiles().constFirst();
        };
    if (!quitSoon)
        quitSoon = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
}

}  // namespace quillon
