/*
 * Compares two catalog trees of one volume and lists the files and folders added, removed or
 * changed, in path order. Each folder's files and sub-folders become Items sorted by pathLess.
 * Comparer merges the sorted lists of both sides: it recurses into folders present on both sides
 * and lists the whole subtree of a folder present on one side only. One path string is extended on
 * the way down and cut back on the way up. Differences the list cannot show only set a flag, and
 * the text functions format the result.
 */
#include "core/online/volumechanges.h"

#include <algorithm>

namespace quillon {

namespace {

// One entry of a folder: a file, or a sub-folder whose key is its name and "\\", so that sorting the keys
// of each folder gives path order without building whole paths. The name is a view into the tree.
struct Item {
    std::string_view name;
    const TFileData* file = nullptr;  // null for a folder
    const CatalogNode* node = nullptr;
    const FileDetail* detail = nullptr;

    // A folder's key has one extra byte, its separator: folder "A" has key "A\\", size 2, and file
    // "A" has key "A", size 1.
    std::size_t keySize() const { return name.size() + (file ? 0 : 1); }
    char keyAt(std::size_t i) const { return i < name.size() ? name[i] : '\\'; }
    std::string key() const { return file ? std::string(name) : std::string(name) + '\\'; }
};

// Byte order of the keys with the separator before every other byte, so that a folder's entries follow it
// directly ("A\x" before "A b" and "A.txt").
bool pathLess(const Item& a, const Item& b) {
    const std::size_t aSize = a.keySize();
    const std::size_t bSize = b.keySize();
    const std::size_t n = std::min(aSize, bSize);
    for (std::size_t i = 0; i < n; ++i) {
        const char x = a.keyAt(i);
        const char y = b.keyAt(i);
        if (x == y) continue;
        // The separator maps to 0 and every other byte to its value plus one, so it sorts before
        // any byte. Example: "A\\" against "A b" differ at index 1, where 0 < 33, so folder A and
        // its entries come first.
        const auto key = [](char c) { return c == '\\' ? 0 : int(static_cast<unsigned char>(c)) + 1; };
        return key(x) < key(y);
    }
    // With one key a prefix of the other, the shorter comes first: file "A" sorts before folder
    // "A\\".
    return aSize < bSize;
}

std::vector<Item> itemsOf(const CatalogNode* node, const std::vector<FileDetail>* details) {
    std::vector<Item> items;
    if (!node) return items;
    const auto& files = node->data().Files;
    items.reserve(files.size() + node->childCount());
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A file's detail is found by its ordinal across the whole volume; a missing list or an
        // ordinal past its end gives no detail.
        const std::size_t ordinal = node->firstFileOrdinal() + i;
        const FileDetail* detail = details && ordinal < details->size() ? &(*details)[ordinal] : nullptr;
        items.push_back({files[i].Name(), &files[i], node, detail});
    }
    for (const auto& child : node->children())
        items.push_back({child->text(), nullptr, child.get(), nullptr});
    // Both sides must be sorted by the same order for the merge in folders() to pair entries of
    // equal key.
    std::sort(items.begin(), items.end(), pathLess);
    return items;
}

bool fileChanged(const Item& a, const Item& b) {
    // Exact size and time are used only when both sides know them; otherwise the coarser size in
    // KB and the catalog date decide.
    if (a.detail && b.detail && a.detail->modifiedNs != FileDetail::kUnknownTime &&
        b.detail->modifiedNs != FileDetail::kUnknownTime)
        return a.detail->size != b.detail->size || a.detail->modifiedNs != b.detail->modifiedNs;
    return a.file->SizeKB != b.file->SizeKB || a.file->Date != b.file->Date;
}

bool mediaDiffers(const TFileData& a, const TFileData& b) {
    // A file with media info against one without differs; two without do not.
    if (!a.MediaInfo || !b.MediaInfo) return (a.MediaInfo == nullptr) != (b.MediaInfo == nullptr);
    return a.MediaInfo->Artist != b.MediaInfo->Artist || a.MediaInfo->Title != b.MediaInfo->Title;
}

class Comparer final {
public:
    Comparer(const std::vector<FileDetail>* beforeDetails, const std::vector<FileDetail>* afterDetails,
             VolumeComparison& result)
        : m_beforeDetails(beforeDetails), m_afterDetails(afterDetails), m_result(result) {}

    // The entries of two folders of the same path; either may be null (a folder added or removed).
    void folders(const CatalogNode* before, const CatalogNode* after, std::string& path) {
        const std::vector<Item> old = itemsOf(before, m_beforeDetails);
        const std::vector<Item> now = itemsOf(after, m_afterDetails);
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < old.size() || j < now.size()) {
            // One merge step: the smaller key is on one side only, while equal keys are the same
            // entry on both sides. Example: old "a.txt" and new "b.txt" give a.txt removed, then
            // b.txt added.
            if (j == now.size() || (i < old.size() && pathLess(old[i], now[j]))) {
                one(VolumeChange::Kind::Removed, old[i++], path);
            } else if (i == old.size() || pathLess(now[j], old[i])) {
                one(VolumeChange::Kind::Added, now[j++], path);
            } else {
                both(old[i++], now[j++], path);
            }
        }
    }

private:
    void add(VolumeChange::Kind kind, const Item& item, const std::string& path) {
        // Example: path "A\\" with file "b.txt" records "A\\b.txt", while folder "C" records
        // "A\\C\\".
        m_result.changes.push_back({kind, item.file == nullptr, path + item.key()});
    }

    // An entry on one side only, with everything below it.
    void one(VolumeChange::Kind kind, const Item& item, std::string& path) {
        add(kind, item, path);
        if (item.file) return;
        // The path is extended for the subtree and cut back afterwards, so callers see their
        // prefix unchanged.
        const std::size_t length = path.size();
        path += item.key();
        if (kind == VolumeChange::Kind::Removed)
            folders(item.node, nullptr, path);
        else
            folders(nullptr, item.node, path);
        path.resize(length);
    }

    void both(const Item& a, const Item& b, std::string& path) {
        // A file that became a folder of the same name (or the reverse) is one removed and one added.
        if ((a.file == nullptr) != (b.file == nullptr)) {
            one(VolumeChange::Kind::Removed, a, path);
            one(VolumeChange::Kind::Added, b, path);
        } else if (a.file) {
            // A change is recorded under the new entry; when the exact figures agree but the KB
            // size, the date or the media tags differ, only the flag is set.
            if (fileChanged(a, b))
                add(VolumeChange::Kind::Changed, b, path);
            else if (a.file->SizeKB != b.file->SizeKB || a.file->Date != b.file->Date ||
                     mediaDiffers(*a.file, *b.file))
                m_result.otherDifferences = true;
        } else {
            // A folder's own date only sets the flag; its contents are still compared in full.
            if (a.node->data().Date != b.node->data().Date) m_result.otherDifferences = true;
            const std::size_t length = path.size();
            path += a.key();
            folders(a.node, b.node, path);
            path.resize(length);
        }
    }

    const std::vector<FileDetail>* m_beforeDetails;
    const std::vector<FileDetail>* m_afterDetails;
    VolumeComparison& m_result;
};

}  // namespace

int VolumeComparison::count(VolumeChange::Kind kind) const {
    return int(std::count_if(changes.begin(), changes.end(),
                             [kind](const VolumeChange& c) { return c.kind == kind; }));
}

VolumeComparison compareVolumes(const CatalogNode& before, const std::vector<FileDetail>* beforeDetails,
                                const CatalogNode& after, const std::vector<FileDetail>* afterDetails) {
    VolumeComparison result;
    // Without the old exact sizes and times, the comparison is taken to hide differences.
    result.otherDifferences = !beforeDetails;
    std::string path;
    // The volume roots are compared with an empty path, so every listed path is relative to the
    // volume and has no leading separator.
    Comparer(beforeDetails, afterDetails, result).folders(&before, &after, path);
    return result;
}

std::string changeLine(const VolumeChange& change) {
    // "+" for added, "-" for removed and "~" for any other kind.
    const char* mark = change.kind == VolumeChange::Kind::Added
                           ? "+"
                           : (change.kind == VolumeChange::Kind::Removed ? "-" : "~");
    return std::string(mark) + '\t' + change.path;
}

std::string changeSummaryText(const VolumeComparison& comparison) {
    return std::to_string(comparison.count(VolumeChange::Kind::Added)) + " added, " +
           std::to_string(comparison.count(VolumeChange::Kind::Removed)) + " removed, " +
           std::to_string(comparison.count(VolumeChange::Kind::Changed)) + " changed";
}

std::string changeListText(const VolumeComparison& comparison) {
    std::string text;
    for (const VolumeChange& change : comparison.changes) text += changeLine(change) + '\n';
    // The summary line is always written, even when the list is empty ("0 added, 0 removed, 0
    // changed").
    text += changeSummaryText(comparison) + '\n';
    return text;
}

}  // namespace quillon
