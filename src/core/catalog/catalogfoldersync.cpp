/*
 * The folder's catalog files are tracked by name with a stat signature and the id of the volume
 * each was read into. accept() records this after a reload. differs() compares a fresh snapshot
 * against it and keeps that snapshot for the next apply(). apply() sorts names into gone, appeared
 * and changed, then renames, removes, loads or replaces volumes through CatalogChanges, updating
 * m_known as it settles each name. text() turns the counts into one sentence.
 */
#include "core/catalog/catalogfoldersync.h"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/catalog/catalogloader.h"
#include "core/catalog/volumename.h"

namespace quillon {

namespace {

// countText(2, "added") gives "2 volumes added"; the singular is used only for exactly 1.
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
    // The suffix comes once, after all parts: added 1 and removed 2 give "1 volume added, 2
    // volumes removed by another program".
    if (!out.empty()) out += " by another program";
    return out;
}

std::map<std::string, CatalogFolderSync::Signature> CatalogFolderSync::snapshot() const {
    std::map<std::string, Signature> files;
    for (std::string& name : listCatalogFiles(m_folder)) {
        struct stat st {};
        // A name that vanished between listing and stat, or is not a regular file, is left out and
        // so counts as gone.
        if (::stat((m_folder + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Seconds and nanoseconds are folded into one count, so a rewrite within the same second
        // still shows; device and inode change when another file takes the name.
        files.emplace(std::move(name),
                      Signature{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
                                std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec});
    }
    return files;
}

void CatalogFolderSync::accept(const Catalog& catalog) {
    m_looked.reset();
    std::unordered_map<std::string, std::uint64_t> volumes;  // name -> id
    // Volume names are matched exactly against decoded file names; with duplicate names emplace
    // keeps the first, and a file no volume matches gets id 0.
    for (const auto& volume : catalog.root().children()) volumes.emplace(volume->text(), volume->id());
    m_known.clear();
    for (auto& [name, signature] : snapshot()) {
        const auto volume = volumes.find(DecodeVolumeName(name));
        m_known.emplace(name, Known{signature, volume == volumes.end() ? 0 : volume->second});
    }
}

bool CatalogFolderSync::differs() {
    m_looked = snapshot();
    const std::map<std::string, Signature>& now = *m_looked;
    // With equal sizes the walk below can pair the entries one by one, since both maps are ordered
    // by name.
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
    // differs()'s look serves one apply() only; after the reset a later apply() takes its own
    // snapshot.
    std::map<std::string, Signature> now = m_looked ? std::move(*m_looked) : snapshot();
    m_looked.reset();

    // The names that came, went or changed, by a walk of both in name order: the files that stayed as they
    // were cost a comparison each.
    std::vector<std::string> gone, appeared, changed;
    auto known = m_known.begin();
    auto seen = now.begin();
    while (known != m_known.end() || seen != now.end()) {
        // A merge of two name-ordered maps: known {a, b} and now {b, c} give a gone, b compared,
        // and c appeared.
        if (seen == now.end() || (known != m_known.end() && known->first < seen->first)) {
            gone.push_back((known++)->first);
        } else if (known == m_known.end() || seen->first < known->first) {
            appeared.push_back((seen++)->first);
        } else {
            if (!(known->second.signature == seen->second)) changed.push_back(seen->first);
            ++known;
            ++seen;
        }
    }
    // With nothing found, m_known is left as it was.
    if (gone.empty() && appeared.empty() && changed.empty()) return result;

    // Looks in the root's current children, so it sees renames and additions made earlier in this
    // same apply().
    const auto volumeOf = [&catalog](const std::string& fileName) -> CatalogNode* {
        const std::string name = DecodeVolumeName(fileName);
        for (const auto& volume : catalog.root().children()) {
            if (volume->text() == name) return volume.get();
        }
        return nullptr;
    };
    const auto load = [&](const std::string& name) -> CatalogNode* {
        Catalog loaded;
        const ReadOutcome outcome = LoadCatalogFile(m_folder, name, loaded);
        if (!outcome.status) result.errors.push_back(outcome.status.message);
        // A read error is recorded, yet a volume that did come out is still added; null when none
        // did.
        return outcome.volume ? changes.addVolume(loaded) : nullptr;
    };
    const auto remember = [&](const std::string& name, const CatalogNode* volume) {
        // Stores the current signature with id 0 when nothing was loaded, so a file that failed is
        // tried again only once it changes.
        m_known[name] = Known{now[name], volume ? volume->id() : 0};
    };

    // A file that went while one of the same identity came under a new name is the volume renamed.
    for (const std::string& name : gone) {
        // Copied before the erase, which drops the gone name for good.
        const Known was = m_known[name];
        m_known.erase(name);
        CatalogNode* node = volumeOf(name);
        // Gone from memory too, or a volume this program made since: its own delete or rename.
        if (!node || node->id() != was.volumeId) continue;
        const auto renamedTo = std::find_if(
            appeared.begin(), appeared.end(),
            [&](const std::string& newName) { return now[newName] == was.signature && !volumeOf(newName); });
        if (renamedTo != appeared.end()) {
            changes.renameVolume(node, DecodeVolumeName(*renamedTo));
            remember(*renamedTo, node);
            // Taken out so the loop below does not load the renamed file again as a new volume.
            appeared.erase(renamedTo);
            ++result.renamed;
        } else {
            changes.removeVolume(node);
            ++result.removed;
        }
    }
    for (const std::string& name : appeared) {
        CatalogNode* volume = volumeOf(name);
        // A volume of the name in memory already is this program's own new one.
        if (!volume && (volume = load(name))) ++result.added;
        remember(name, volume);
    }
    for (const std::string& name : changed) {
        CatalogNode* volume = volumeOf(name);
        // Read again only when it is still the volume read from the file: else this program replaced it.
        if (volume && volume->id() == m_known[name].volumeId) {
            changes.removeVolume(volume);
            volume = load(name);
            ++result.replaced;
        } else if (!volume && (volume = load(name))) {
            ++result.added;
        }
        // After a failed reload the volume is null and id 0 is stored.
        remember(name, volume);
    }
    return result;
}

}  // namespace quillon
