#include "core/settings/programfolder.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <utility>

#include "core/settings/settings.h"

namespace quillon {

ProgramFolder::ProgramFolder(QString path, bool isStartFolder)
    : m_path(std::move(path)), m_isStartFolder(isStartFolder) {}

ProgramFolder ProgramFolder::locate(const QString& startFolder) {
    const QDir start(startFolder);
    const bool portable = QFileInfo(start.filePath(kDefaultSettingsPath)).isFile() ||
                          QFileInfo(start.filePath(QStringLiteral("Catalogs"))).isDir();
    if (portable) return {start.absolutePath(), true};
    return {perUserFolder(), false};
}

QString ProgramFolder::perUserFolder() {
    // Qt reads XDG_DATA_HOME and falls back to ~/.local/share when it is unset or empty; a relative one is to
    // be ignored as well, and Qt 6.4 takes it as it stands, which would put the folder wherever we started.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/quillon");
}

bool ProgramFolder::make() const {
    return QDir().mkpath(m_path);
}

QString ProgramFolder::resolve(const QString& relativePath) const {
    if (m_isStartFolder || QDir::isAbsolutePath(relativePath)) return relativePath;
    QString rest = relativePath;
    while (rest.startsWith(QStringLiteral("./"))) rest.remove(0, 2);
    return m_path + u'/' + rest;
}

}  // namespace quillon
