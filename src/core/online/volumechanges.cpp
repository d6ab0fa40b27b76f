#include "core/online/volumechanges.h"

#include <algorithm>

namespace quillon {

namespace {

struct Entry {
    std::string path;
    const TFileData* file = nullptr;  // null for a folder
    const CatalogNode* node = nullptr;
    const FileDetail* detail = nullptr;
};

// Every folder and file below the volume with its inner path.
void collect(const CatalogNode& node, std::string& path, const std::vector<FileDetail>* details,
             std::vector<Entry>& out) {
    const std::size_t length = path.size();
    const auto& files = node.data().Files;
    for (std::size_t i = 0; i < files.size(); ++i) {
        path.append(files[i].Name());
        const std::size_t ordinal = node.firstFileOrdinal() + i;
        const FileDetail* detail = details && ordinal < details->size() ? &(*details)[ordinal] : nullptr;
        out.push_back({path, &files[i], &node, detail});
        path.resize(length);
    }
    for (const auto& child : node.children()) {
        path.append(child->text()).append("\\");
        out.push_back({path, nullptr, child.get(), nullptr});
        collect(*child, path, details, out);
        path.resize(length);
    }
}

// Byte order with the separator before every other byte, so that a folder's entries follow it directly
// ("A\x" before "A b" and "A.txt").
bool pathLess(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        const auto key = [](char c) { return c == '\\' ? 0 : int(static_cast<unsigned char>(c)) + 1; };
        return key(a[i]) < key(b[i]);
    }
    return a.size() < b.size();
}

std::vector<Entry> entriesOf(const CatalogNode& volume, const std::vector<FileDetail>* details) {
    std::vector<Entry> entries;
    std::string path;
    collect(volume, path, details, entries);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return pathLess(a.path, b.path); });
    return entries;
}

bool fileChanged(const Entry& a, const Entry& b) {
    if (a.detail && b.detail && a.detail->modifiedNs != FileDetail::kUnknownTime &&
        b.detail->modifiedNs != FileDetail::kUnknownTime)
        return a.detail->size != b.detail->size || a.detail->modifiedNs != b.detail->modifiedNs;
    return a.file->SizeKB != b.file->SizeKB || a.file->Date != b.file->Date;
}

bool mediaDiffers(const TFileData& a, const TFileData& b) {
    if (!a.MediaInfo || !b.MediaInfo) return (a.MediaInfo == nullptr) != (b.MediaInfo == nullptr);
    return a.MediaInfo->Artist != b.MediaInfo->Artist || a.MediaInfo->Title != b.MediaInfo->Title;
}

}  // namespace

int VolumeComparison::count(VolumeChange::Kind kind) const {
    return int(std::count_if(changes.begin(), changes.end(),
                             [kind](const VolumeChange& c) { return c.kind == kind; }));
}

VolumeComparison compareVolumes(const CatalogNode& before, const std::vector<FileDetail>* beforeDetails,
                                const CatalogNode& after, const std::vector<FileDetail>* afterDetails) {
    VolumeComparison result;
    result.otherDifferences = !beforeDetails;
    const std::vector<Entry> old = entriesOf(before, beforeDetails);
    const std::vector<Entry> now = entriesOf(after, afterDetails);
    // A file that became a folder of the same name (or the reverse) is one removed and one added.
    const auto add = [&result](VolumeChange::Kind kind, const Entry& e) {
        result.changes.push_back({kind, e.file == nullptr, e.path});
    };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < old.size() || j < now.size()) {
        if (j == now.size() || (i < old.size() && pathLess(old[i].path, now[j].path))) {
            add(VolumeChange::Kind::Removed, old[i++]);
        } else if (i == old.size() || pathLess(now[j].path, old[i].path)) {
            add(VolumeChange::Kind::Added, now[j++]);
        } else {
            const Entry& a = old[i++];
            const Entry& b = now[j++];
            if ((a.file == nullptr) != (b.file == nullptr)) {
                add(VolumeChange::Kind::Removed, a);
                add(VolumeChange::Kind::Added, b);
            } else if (a.file) {
                if (fileChanged(a, b))
                    add(VolumeChange::Kind::Changed, b);
                else if (a.file->SizeKB != b.file->SizeKB || a.file->Date != b.file->Date ||
                         mediaDiffers(*a.file, *b.file))
                    result.otherDifferences = true;
            } else if (a.node->data().Date != b.node->data().Date) {
                result.otherDifferences = true;
            }
        }
    }
    return result;
}

std::string changeLine(const VolumeChange& change) {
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
    text += changeSummaryText(comparison) + '\n';
    return text;
}

}  // namespace quillon
