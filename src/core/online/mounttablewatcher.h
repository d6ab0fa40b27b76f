#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace quillon {

// Tells when a file system is mounted or unmounted while the program runs. The kernel's mount table file
// (/proc/self/mountinfo) reports a change to poll() as an exceptional condition, so the watcher waits on it
// in the event loop and reads no file in a loop. Where the file cannot be opened it stays silent.
class MountTableWatcher final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MountTableWatcher)

public:
    // path is the mount table file; tests may name another.
    explicit MountTableWatcher(QObject* parent = nullptr,
                               const QString& path = QStringLiteral("/proc/self/mountinfo"));
    ~MountTableWatcher() override;

    bool isWatching() const { return m_fd >= 0; }

signals:
    void mountsChanged();

private:
    void onActivated();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace quillon
