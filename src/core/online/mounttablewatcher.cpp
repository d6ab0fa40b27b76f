#include "core/online/mounttablewatcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QSocketNotifier>

namespace quillon {

MountTableWatcher::MountTableWatcher(QObject* parent, const QString& path) : QObject(parent) {
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) return;
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MountTableWatcher::onActivated);
}

MountTableWatcher::~MountTableWatcher() {
    // The notifier leaves the event loop before the descriptor it watches is closed.
    if (m_notifier) m_notifier->setEnabled(false);
    if (m_fd >= 0) ::close(m_fd);
}

void MountTableWatcher::onActivated() {
    // Older kernels clear the condition only when the file is read again from its start.
    char buffer[4096];
    ::lseek(m_fd, 0, SEEK_SET);
    while (::read(m_fd, buffer, sizeof buffer) > 0) {
    }
    emit mountsChanged();
}

}  // namespace quillon
