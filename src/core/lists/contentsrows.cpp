/*
 * Builds the contents view's unsorted rows for one catalog node, a row per child node followed by
 * a row per file, with archive and member marks, and joins a file's media info into one text.
 */
#include "core/lists/contentsrows.h"

namespace quillon {

std::vector<ContentsRow> contentsRows(const Catalog& catalog, const CatalogNode& node) {
    std::vector<ContentsRow> rows;
    if (catalog.volumeCount() == 0) return rows;
    // File rows exist only below the root (level 0), so the root reserves and gets child rows
    // alone.
    rows.reserve(node.childCount() + (node.level() > 0 ? node.data().Files.size() : 0));
    for (const auto& child : node.children()) rows.push_back({child.get(), nullptr, child->image()});
    if (node.level() > 0) {
        for (const TFileData& file : node.data().Files) rows.push_back({nullptr, &file, kFileImage});
        if (node.insideArchive())
            for (ContentsRow& row : rows) row.member = true;
        if (!node.archives().empty()) {
            // An archive's file index counts among the node's files, which come after the child
            // rows, hence the offset by childCount().
            const std::size_t first = node.childCount();
            for (const auto& archive : node.archives())
                rows[first + archive->archiveFileIndex()].archive = archive.get();
        }
    }
    return rows;
}

std::string mediaText(const TFileData& file) {
    if (!file.MediaInfo) return {};
    std::string text(file.MediaInfo->Artist);
    text += file.MediaInfo->Title;
    return text;
}

}  // namespace quillon
