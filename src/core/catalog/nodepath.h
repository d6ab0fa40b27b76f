#pragma once

#include <string>
#include <string_view>

#include "core/catalog/catalog.h"

namespace quillon {

inline constexpr std::string_view kPathNotFound = "Path not found!";

// "My Catalogs" for the root, "Disk1:\" for a volume, "Disk1:\A\B\" for a folder. Catalog path strings use
// "\" and ":\" on every system, as the path box and the search results show them.
std::string GetNodePath(const CatalogNode& node);

// The inner path of a folder below its volume, each name followed by "\" ("A\B\"); empty for a volume.
std::string innerPath(const CatalogNode& node);

// Resolves a path string as the path box does: "My Catalogs" (exact letter case) is the root; otherwise the
// first component less its last character names a volume and each further component a folder or a listed
// archive ("Disk1:\Backups\photos.zip\2019\"), compared without regard to case, first match in displayed
// order (folders before archives). Null when nothing matches.
CatalogNode* resolveNodePath(Catalog& catalog, std::string_view path);

// A folder or a file of the catalog; file is null for a folder (or a volume, or the root).
struct CatalogItem {
    CatalogNode* node = nullptr;  // the folder, or the file's folder; null when nothing matches
    const TFileData* file = nullptr;
};

// Resolves a path string that may end in a file's name ("Disk1:\A\b.txt"), compared as resolveNodePath
// compares names; a path ending in "\" names a folder only. A file is preferred to a folder of the same
// name.
CatalogItem resolveItemPath(Catalog& catalog, std::string_view path);

}  // namespace quillon
