/*
 * Attaches decoded media entries to a volume's files and finds one file's entry again. Entries are
 * matched to files by ordinal: a node's files take ordinals counting up from its first file
 * ordinal, and entriesOf finds the run of sorted entries that falls in a node's range. Tagged
 * files not named ".mp3" also get media info texts in the volume's text store.
 */
#include "core/volumedata/mediadetails.h"

#include <QString>
#include <algorithm>

#include "core/text/codepage.h"

namespace quillon {

namespace {

// Tags hold Unicode, kept as UTF-8; the texts of file records are in the active code page, as catalog files
// hold them.
std::string inCodePage(const std::string& utf8) {
    // Pure ASCII text is the same in any code page, so it is returned without conversion.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return utf8;
    return activeCodePage().fromUnicode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

// The entries of the files from ordinal first, count of them.
template <class Entries>
auto entriesOf(Entries& entries, std::uint64_t first, std::size_t count) {
    // The binary search needs the entries sorted by ordinal; the scan stops at the first ordinal
    // past the range, so first 10 with count 3 keeps ordinals 10 to 12.
    const auto from = std::lower_bound(entries.begin(), entries.end(), first,
                                       [](const MediaEntry& e, std::uint64_t o) { return e.ordinal < o; });
    auto to = from;
    while (to != entries.end() && to->ordinal < first + count) ++to;
    return std::pair{from, to};
}

}  // namespace

void attachMediaDetails(CatalogNode& volume, std::vector<MediaEntry> entries) {
    VolumeData* data = volume.volumeData();
    TextStore* store = volume.store();
    if (!data || !store) return;
    data->media = std::move(entries);
    std::vector<CatalogNode*> stack{&volume};
    while (!stack.empty()) {
        CatalogNode* node = stack.back();
        stack.pop_back();
        std::vector<TFileData>& files = node->data().Files;
        const auto [from, to] = entriesOf(data->media, node->firstFileOrdinal(), files.size());
        for (auto it = from; it != to; ++it) {
            // The entry lies in this node's range, so its distance from the first ordinal indexes
            // its file.
            TFileData& file = files[std::size_t(it->ordinal - node->firstFileOrdinal())];
            if (!it->detail.tagged() || hasMp3Extension(file.Name())) continue;
            file.MediaInfo = store->addMedia(store->add(inCodePage(it->detail.artist)),
                                             store->add(" - " + inCodePage(it->detail.title)));
        }
        for (const auto& child : node->children()) stack.push_back(child.get());
    }
}

const MediaDetail* mediaDetailOf(const CatalogNode& node, const TFileData& file) {
    const VolumeData* data = node.volumeData();
    const std::vector<TFileData>& files = node.data().Files;
    // Archive members have no file ordinals.
    if (node.insideArchive()) return nullptr;
    if (!data || data->media.empty() || files.empty() || &file < files.data() ||
        &file >= files.data() + files.size()) {
        return nullptr;
    }
    // The file's position in the node's vector gives its ordinal: the third file of a node whose
    // first ordinal is 40 has ordinal 42.
    const std::uint64_t ordinal = node.firstFileOrdinal() + std::uint64_t(&file - files.data());
    const auto [from, to] = entriesOf(data->media, ordinal, 1);
    return from == to ? nullptr : &from->detail;
}

}  // namespace quillon
