#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/catalog/catalogchanges.h"
#include "core/catalog/catalogfile.h"

namespace quillon {

// What another program or machine changed in the catalog folder since it was last looked at.
struct FolderSyncResult {
    int added = 0;
    int replaced = 0;
    int renamed = 0;
    int removed = 0;
    std::vector<std::string> errors;  // "Cannot open file ..." for a catalog file that could not be read

    bool changed() const { return added || replaced || renamed || removed; }
    // "1 volume added by another program", the changes joined by ", "; empty when nothing changed.
    std::string text() const;
};

// Keeps the volumes in memory up to date with a catalog folder that other programs write to as well, volume
// by volume instead of reloading them all: a new catalog file becomes a volume at its sorted place, a
// replaced one is read again, a renamed one (the same file under another name) is renamed, and the volume of
// a file that is gone is removed. Volumes whose files did not change keep their nodes.
//
// The files are told apart by their identity, size and modification time as they were when last looked at,
// together with the volume each one was read into: a volume that this program made or replaced itself since
// (another node) is taken as it is, so its own changes need not be announced.
class CatalogFolderSync final {
public:
    explicit CatalogFolderSync(std::string catalogFolder) : m_folder(std::move(catalogFolder)) {}

    const std::string& folder() const { return m_folder; }

    // Takes the folder as it is now as the state the volumes of catalog match: after a reload.
    void accept(const Catalog& catalog);

    // Brings the volumes of changes' catalog up to date with the folder.
    FolderSyncResult apply(CatalogChanges& changes);

    // True when the folder's catalog files differ from what was last accepted or applied: a cheap check of
    // the folder's entries. The look it took serves the apply() that follows it.
    bool differs();

private:
    struct Signature {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const Signature&) const = default;
    };
    struct Known {
        Signature signature;
        std::uint64_t volumeId = 0;  // the node it was read into, 0 for none
    };
    std::map<std::string, Signature> snapshot() const;

    std::string m_folder;
    std::map<std::string, Known> m_known;                      // catalog file name -> as last seen
    std::optional<std::map<std::string, Signature>> m_looked;  // differs()'s look, for the next apply()
};

}  // namespace quillon
