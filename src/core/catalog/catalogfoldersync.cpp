#include "core/catalog/catalogfoldersync.h"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>

#include "core/catalog/catalogloader.h"
#include "core/catalog/volumename.h"

namespace quillon {

namespace {

std::string countText(int count, const char* what) {
    return std::to_string(count) + (count == 1 ? " volume " : " volumes ") + what;
}

}  // namespace

std::string FolderSyncResult::text() const {
    std::string out;
    const auto add = [&out](int count, const char* what) {
        if (!count) return;
        if (!out.empty()) out += ", ";
        out += countText(count, what);
    };
    add(added, "added");
    add(replaced, "replaced");
    add(renamed, "renamed");
    add(removed, "removed");
    if (!out.empty()) out += " by another program";
    return out;
}

std::map<std::string, CatalogFolderSync::Signature> CatalogFolderSync::snapshot() const {
    std::map<std::string, Signature> files;
    for (std::string& name : listCatalogFiles(m_folder)) {
        struct stat st {};
        if (::stat((m_folder + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files.emplace(std::move(name),
                      Signature{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
                                std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec});
    }
    return files;
}

void CatalogFolderSync::accept(const Catalog& catalog) {
    std::unordered_map<std::string, std::uint64_t> volumes;  // name -> id
    for (const auto& volume : catalog.root().children()) volumes.emplace(volume->text(), volume->id());
    m_known.clear();
    for (auto& [name, signature] : snapshot()) {
        const auto volume = volumes.find(DecodeVolumeName(name));
        m_known.emplace(name, Known{signature, volume == volumes.end() ? 0 : volume->second});
    }
}

bool CatalogFolderSync::differs() const {
    const std::map<std::string, Signature> now = snapshot();
    if (now.size() != m_known.size()) return true;
    auto known = m_known.begin();
    for (const auto& [name, signature] : now) {
        if (name != known->first || !(signature == known->second.signature)) return true;
        ++known;
    }
    return false;
}

FolderSyncResult CatalogFolderSync::apply(CatalogChanges& changes) {
    FolderSyncResult result;
    Catalog& catalog = changes.catalog();
    const std::map<std::string, Signature> now = snapshot();

    std::unordered_map<std::string, CatalogNode*> volumes;  // by name
    for (const auto& volume : catalog.root().children()) volumes.emplace(volume->text(), volume.get());
    const auto volumeOf = [&volumes](const std::string& fileName) {
        const auto it = volumes.find(DecodeVolumeName(fileName));
        return it == volumes.end() ? nullptr : it->second;
    };

    // Files that are gone: a file of the same identity under a new name is the volume renamed.
    std::map<std::string, Signature> appeared;
    for (const auto& [name, signature] : now) {
        if (!m_known.contains(name) && !volumeOf(name)) appeared.emplace(name, signature);
    }
    for (const auto& entry : m_known) {
        const std::string& name = entry.first;
        const Known& known = entry.second;
        if (now.contains(name)) continue;
        CatalogNode* node = volumeOf(name);
        // Gone from memory too, or a volume this program made since: its own delete or rename.
        if (!node || node->id() != known.volumeId) continue;
        volumes.erase(node->text());
        const auto renamedTo = std::find_if(appeared.begin(), appeared.end(),
                                            [&](const auto& file) { return file.second == known.signature; });
        if (renamedTo != appeared.end()) {
            std::string newName = DecodeVolumeName(renamedTo->first);
            changes.renameVolume(node, newName);
            volumes.emplace(std::move(newName), node);
            appeared.erase(renamedTo);
            ++result.renamed;
        } else {
            changes.removeVolume(node);
            ++result.removed;
        }
    }

    const auto load = [&](const std::string& name) -> CatalogNode* {
        Catalog loaded;
        const ReadOutcome outcome = LoadCatalogFile(m_folder, name, loaded);
        if (!outcome.status) result.errors.push_back(outcome.status.message);
        if (!outcome.volume) return nullptr;
        CatalogNode* volume = changes.addVolume(loaded);
        volumes.emplace(volume->text(), volume);
        return volume;
    };
    std::map<std::string, Known> seen;
    for (const auto& [name, signature] : now) {
        CatalogNode* volume = volumeOf(name);
        const auto known = m_known.find(name);
        if (!volume) {
            volume = load(name);
            if (volume) ++result.added;
        } else if (known != m_known.end() && known->second.volumeId == volume->id() &&
                   !(known->second.signature == signature)) {
            volumes.erase(volume->text());
            changes.removeVolume(volume);
            volume = load(name);
            ++result.replaced;
        }
        seen.emplace(name, Known{signature, volume ? volume->id() : 0});
    }
    m_known = std::move(seen);
    return result;
}

}  // namespace quillon
