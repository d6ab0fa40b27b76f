#pragma once

#include <QObject>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/catalog/catalog.h"

namespace quillon {

class MountTable;
class MountTableWatcher;

// Which loaded volumes are online and where, kept up to date while the program runs: looked at again when
// the kernel reports a mount or an unmount, and when the window changes the volumes (recheck). The window's
// tree marks the online volumes and the status bar counts them.
class OnlineStatus final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OnlineStatus)

public:
    explicit OnlineStatus(Catalog& catalog, QObject* parent = nullptr);
    ~OnlineStatus() override;

    // The mount table to look in (not owned); null for the system's.
    void setMountTable(const MountTable* mounts) { m_mounts = mounts; }

    // Looks at every volume again; changed() when the answer differs.
    void recheck();

    // The folder where the volume's source is now; nothing when it is offline (or unknown to the last look).
    std::optional<std::string> folderOf(const CatalogNode& volume) const;
    bool isOnline(const CatalogNode& volume) const { return m_online.count(volume.id()) > 0; }
    int onlineCount() const { return int(m_online.size()); }

signals:
    void changed();

private:
    Catalog& m_catalog;
    const MountTable* m_mounts = nullptr;
    MountTableWatcher* m_watcher;
    std::map<std::uint64_t, std::string> m_online;  // volume id: folder
};

}  // namespace quillon
