/*
 * Keeps a map from volume id to the folder where that catalog volume is mounted, rebuilt on each
 * mount-table change. Only the root's children are checked, and changed is emitted only when the
 * map differs. folderOf answers from the map, which stays empty until recheck runs.
 */
#include "gui/online/onlinestatus.h"

#include "core/cataloging/mounttable.h"
#include "core/online/mounttablewatcher.h"
#include "core/online/onlinevolumes.h"

namespace quillon {

OnlineStatus::OnlineStatus(Catalog& catalog, QObject* parent)
    : QObject(parent), m_catalog(catalog), m_watcher(new MountTableWatcher(this)) {
    connect(m_watcher, &MountTableWatcher::mountsChanged, this, &OnlineStatus::recheck);
}

OnlineStatus::~OnlineStatus() = default;

void OnlineStatus::recheck() {
    const SystemMountTable system;
    // m_mounts, when set, is used in place of the system's mount table.
    const OnlineVolumes volumes(m_mounts ? *m_mounts : system);
    std::map<std::uint64_t, std::string> online;
    for (const auto& volume : m_catalog.root().children()) {
        if (std::optional<std::string> folder = volumes.locate(*volume->volumeData()))
            online.emplace(volume->id(), std::move(*folder));
    }
    // Unchanged result means no signal, so mount changes that touch no catalog volume leave
    // listeners alone.
    if (online == m_online) return;
    m_online = std::move(online);
    emit changed();
}

std::optional<std::string> OnlineStatus::folderOf(const CatalogNode& volume) const {
    const auto found = m_online.find(volume.id());
    if (found == m_online.end()) return std::nullopt;
    return found->second;
}

}  // namespace quillon
