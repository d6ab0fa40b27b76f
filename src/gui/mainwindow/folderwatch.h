#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace quillon {

// Tells the window when its catalog folder may have been changed by another program: at once where the
// system reports changes to the folder (inotify, on local file systems), and by a light look at its entries
// every few seconds where it does not (network file systems). differs() decides whether it really changed.
class FolderWatch final : public QObject {
    Q_OBJECT

public:
    static constexpr int kSettleMs = 200;  // a writer's temporary file and its rename come as one change
    static constexpr int kCheckMs = 3000;  // the look where no change is reported

    explicit FolderWatch(QObject* parent = nullptr);

    void watch(const QString& folder, std::function<bool()> differs);

signals:
    void changed();

private:
    void check();

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QTimer m_check;
    std::function<bool()> m_differs;
};

}  // namespace quillon
