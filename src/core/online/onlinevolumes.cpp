/*
 * Finds where a cataloged volume's source folder is now by matching what its volume data knows
 * against the mounts visible at construction, and builds file-system paths for catalog nodes below
 * that folder. The constructor copies the mount entries once and drops those hidden by a later
 * mount on the same point. locate then walks the rest, probing device facts and free space only
 * when a volume needs them and caching both in mutable fields of each Mount, so one object can
 * serve many lookups. The two text functions build the messages shown for an offline volume.
 */
#include "core/online/onlinevolumes.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/cataloging/volumeidentifier.h"
#include "core/cataloging/volumescanner.h"
#include "core/text/codepage.h"

namespace quillon {

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder; any failing stat, such as
// a missing path or a denied search, gives false.
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A lone "/" is kept: "/media/x//" becomes "/media/x", while "/" stays "/".
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Example: mount point "/media/me/DISK/" and "Photos" give "/media/me/DISK/Photos"; mount point
// "/" gives "/Photos" with no doubled slash; an empty pathInMount gives the mount point itself.
std::string joinBelow(const std::string& mountPoint, const std::string& pathInMount) {
    if (pathInMount.empty()) return withoutTrailingSlashes(mountPoint);
    std::string path = withoutTrailingSlashes(mountPoint);
    if (path != "/") path += '/';
    path += pathInMount;
    return withoutTrailingSlashes(std::move(path));
}

}  // namespace

struct OnlineVolumes::Mount {
    MountEntry entry;
    // Filled on first use by facts().
    mutable std::optional<DeviceFacts> facts;
    // Doubly optional so that "not asked yet" (outer empty) differs from "asked, but the space is
    // unknown" (inner empty).
    mutable std::optional<std::optional<SpaceFacts>> space;
};

OnlineVolumes::OnlineVolumes(const MountTable& mounts) : m_mounts(mounts) {
    std::vector<MountEntry> entries = mounts.mounts();
    // A later mount on the same point hides the earlier ones: only the last is looked at.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Trailing slashes are ignored when comparing, so "/mnt/a/" and "/mnt/a" are one point;
        // the kept entries stay in mount table order.
        bool hidden = false;
        for (std::size_t j = i + 1; j < entries.size() && !hidden; ++j)
            hidden = withoutTrailingSlashes(entries[j].mountPoint) ==
                     withoutTrailingSlashes(entries[i].mountPoint);
        if (!hidden) m_entries.push_back({std::move(entries[i]), std::nullopt, std::nullopt});
    }
}

OnlineVolumes::~OnlineVolumes() = default;

const DeviceFacts& OnlineVolumes::facts(const Mount& mount) const {
    // Filled once per mount, even with empty facts for a network file system, so a later call
    // never probes it.
    if (!mount.facts) {
        // Network shares have no device to probe, and asking could hang on a share that went away.
        mount.facts = isNetworkFileSystem(mount.entry.fileSystemType) ? DeviceFacts{}
                                                                      : m_mounts.deviceFacts(mount.entry);
    }
    return *mount.facts;
}

std::optional<std::string> OnlineVolumes::locate(const VolumeData& data) const {
    const VolumeIdentity* id = data.identity ? &*data.identity : nullptr;
    const bool byUuid = id && !id->uuid.empty();
    // A label alone is not enough: a capacity must be known too, and a UUID, when present, always
    // wins over the label.
    const bool byLabel = id && !byUuid && !id->fsLabel.empty() && id->capacity;
    if (byUuid || byLabel) {
        const CodePage& cp = activeCodePage();
        // The first mount that matches and has the folder below it wins; a match without that
        // folder lets the search go on.
        for (const Mount& mount : m_entries) {
            if (isNetworkFileSystem(mount.entry.fileSystemType)) continue;
            if (byUuid) {
                if (facts(mount).uuid != id->uuid) continue;
            } else {
                // The mount table's label is decoded through the active code page; failing that,
                // the label probed from the device is tried.
                const bool labelled = cp.toUnicode(mount.entry.label).toStdString() == id->fsLabel ||
                                      facts(mount).label == id->fsLabel;
                if (!labelled) continue;
                // Free space is asked for only after the label matched, and the answer is cached
                // even when empty.
                if (!mount.space) mount.space = m_mounts.space(mount.entry.mountPoint);
                // An unknown space, or a capacity that differs by even one byte, rules the mount
                // out.
                if (!*mount.space || (*mount.space)->capacity != *id->capacity) continue;
            }
            std::string folder = joinBelow(mount.entry.mountPoint, id->pathInMount);
            if (isFolder(folder)) return folder;
        }
        return std::nullopt;
    }
    // Only reached when the volume has no usable identity: its stored source path must still be a
    // folder.
    if (!data.sourcePath || data.sourcePath->empty()) return std::nullopt;
    std::string folder = withoutTrailingSlashes(*data.sourcePath);
    if (!isFolder(folder)) return std::nullopt;
    return folder;
}

namespace {

// A folder deeper than a catalog holds is kept at the deepest level beside its ancestor there, named by the
// path from that ancestor ("A\\B\\C"): its first step is the name of a sibling. Any other name is the
// folder's own, backslashes and all.
bool isFoldedPath(const CatalogNode& node) {
    // Example: at the deepest level, "A\\B\\C" is folded when a sibling is named "A"; with no such
    // sibling it stays one name containing backslashes.
    if (node.level() < kDeepestLevel || !node.parent()) return false;
    const std::string_view text = node.text();
    const auto step = text.find('\\');
    if (step == std::string_view::npos) return false;
    const std::string_view first = text.substr(0, step);
    for (const auto& sibling : node.parent()->children()) {
        if (sibling.get() != &node && sibling->text() == first) return true;
    }
    return false;
}

}  // namespace

std::string fileSystemPath(const std::string& onlineFolder, const CatalogNode& node, const TFileData* file) {
    // An archive's members have no path of their own: they are found in the archive.
    const CatalogNode* start = &node;
    // For an archive member, the path ends with the archive's file instead of the member, starting
    // from the folder that holds the archive.
    if (node.insideArchive()) {
        const CatalogNode* archive = &node;
        while (!archive->isArchive()) archive = archive->parent();
        start = archive->parent();
        file = archive->archiveFile();
    }
    std::vector<const CatalogNode*> chain;
    // Only nodes at level 2 and deeper are collected; the walk stops at the first ancestor below
    // that, and onlineFolder stands in its place.
    for (const CatalogNode* n = start; n && n->level() >= 2; n = n->parent()) chain.push_back(n);
    std::string path = onlineFolder;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (path.empty() || path.back() != '/') path += '/';
        const std::size_t from = path.size();
        path += (*it)->text();
        // Only the name just appended is converted, so "A\\B" becomes "A/B" in the path while
        // backslashes earlier in onlineFolder stay as they are.
        if (isFoldedPath(**it)) std::replace(path.begin() + std::ptrdiff_t(from), path.end(), '\\', '/');
    }
    if (file) {
        if (path.empty() || path.back() != '/') path += '/';
        path += file->Name();
    }
    return path;
}

std::string notOnlineText(std::string_view volumeName) {
    return "Volume is not online: " + std::string(volumeName);
}

std::string insertVolumeText(const CatalogNode& volume) {
    // The node must carry volume data; it is dereferenced without a check.
    const VolumeData& data = *volume.volumeData();
    std::string label = data.identity ? data.identity->fsLabel : std::string();
    if (label.empty() && data.label) label = *data.label;
    std::string text = "Insert the disk of volume " + volume.text();
    if (!label.empty()) text += " (label " + label + ")";
    return text + ".";
}

}  // namespace quillon
