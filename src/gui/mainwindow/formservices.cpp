#include "gui/mainwindow/formservices.h"

#include <QApplication>
#include <QFileDialog>
#include <QProcess>

namespace quillon {

FormServices FormServices::withDefaults(MessageBoxes* ownBoxes) const {
    FormServices services = *this;
    if (!services.boxes) services.boxes = ownBoxes;
    if (!services.openUrl) services.openUrl = openWithDesktop;
    if (!services.startConverter)
        services.startConverter = [] { QProcess::startDetached(QStringLiteral("./conv.exe"), {}); };
    if (!services.chooseFolder)
        services.chooseFolder = [](QWidget* parent, const QString& title) {
            return QFileDialog::getExistingDirectory(parent, title);
        };
    if (!services.chooseSaveFile)
        services.chooseSaveFile = [](QWidget* parent, const QString& title, const QString& filter,
                                     const QString& defaultSuffix) {
            QFileDialog dialog(parent, title, {}, filter);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(defaultSuffix);
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
            return dialog.selectedFiles().constFirst();
        };
    if (!services.quitSoon)
        services.quitSoon = [] {
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        };
    return services;
}

}  // namespace quillon
