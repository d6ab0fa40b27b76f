#include "gui/mainwindow/folderwatch.h"

namespace quillon {

FolderWatch::FolderWatch(QObject* parent) : QObject(parent) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    m_check.setInterval(kCheckMs);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
    connect(&m_settle, &QTimer::timeout, this, &FolderWatch::check);
    connect(&m_check, &QTimer::timeout, this, &FolderWatch::check);
}

void FolderWatch::watch(const QString& folder, std::function<bool()> differs) {
    if (!m_watcher.directories().isEmpty()) m_watcher.removePaths(m_watcher.directories());
    m_differs = std::move(differs);
    // A folder that cannot be watched (missing, or too many watches) is still looked at every few seconds.
    if (!folder.isEmpty()) m_watcher.addPath(folder);
    m_check.start();
}

void FolderWatch::check() {
    if (m_differs && m_differs()) emit changed();
}

}  // namespace quillon
