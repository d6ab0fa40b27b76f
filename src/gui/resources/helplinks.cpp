#include "gui/resources/helplinks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <initializer_list>

#include "gui/messages/messageboxes.h"

namespace quillon {

bool openWithDesktop(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

namespace {

// The desktop's opener starts a helper program and reports success even for a missing file, so the file is
// checked here: it must exist and be readable.
bool isReadableFile(const QFileInfo& info) {
    if (!info.isFile()) return false;
    QFile file(info.absoluteFilePath());
    return file.open(QIODevice::ReadOnly);
}

}  // namespace

QString installedHelpFile() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(QUILLON_HELP_FROM_BINDIR));
}

bool openHelpContents(MessageBoxes& boxes, QWidget* parent, const UrlOpener& opener, const QString& helpFile,
                      const QString& installedFile) {
    bool opened = false;
    for (const QString& candidate : {helpFile, installedFile}) {
        const QFileInfo info(candidate);
        if (!candidate.isEmpty() && isReadableFile(info)) {
            opened = opener(QUrl::fromLocalFile(info.absoluteFilePath()));
            break;
        }
    }
    if (!opened) boxes.error(parent, kHelpMissingText);
    return opened;
}

void openHomepage(const UrlOpener& opener) {
    opener(QUrl(kHomepageUrl));
}

QUrl mailLinkUrl(const QString& address) {
    // "&?body=" is kept as it stands: mail programs take the empty body either way, and the link has always
    // read so.
    return QUrl(QStringLiteral("mailto:") + address + QStringLiteral("?subject=Quillon&?body="));
}

}  // namespace quillon
