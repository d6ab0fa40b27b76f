#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/catalog.h"

namespace quillon {

inline constexpr std::string_view kSubDirText = "[SUB-DIR]";
inline constexpr int kFileImage = 4;

// One row of the contents view: a child node (volume or folder) or a file of the shown node.
struct ContentsRow {
    const CatalogNode* node = nullptr;  // volume and folder rows
    const TFileData* file = nullptr;    // file rows
    int image = kFileImage;
    // A total that Space put in place of "[SUB-DIR]"; negative while the row shows "[SUB-DIR]".
    std::int64_t totalKB = -1;
    // The file row of an archive whose members were listed: the archive's node, which the row opens.
    const CatalogNode* archive = nullptr;
    // The row is an archive member (the shown node is an archive or a folder inside one).
    bool member = false;

    std::string_view name() const { return node ? std::string_view(node->text()) : file->Name(); }
    // The node a double-click opens: a folder's, a volume's or an archive's.
    const CatalogNode* opens() const { return node ? node : archive; }
    DateTime date() const { return node ? node->data().Date : file->Date; }
};

// How a row's icon tells archives and their members from plain files and folders.
enum class RowMark : std::uint8_t { Plain, Archive, Member };
inline RowMark rowMark(const ContentsRow& row) {
    return row.archive ? RowMark::Archive : (row.member ? RowMark::Member : RowMark::Plain);
}

// The rows the contents view shows for a node, unsorted: a row per child node, then a row per file (none for
// the root), an archive's row carrying its node. No rows at all while no volume is loaded.
std::vector<ContentsRow> contentsRows(const Catalog& catalog, const CatalogNode& node);

// The media text of a file: artist followed directly by title; empty without media info.
std::string mediaText(const TFileData& file);

}  // namespace quillon
