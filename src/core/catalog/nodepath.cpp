/*
 * Converts between catalog nodes and backslash path strings. GetNodePath and innerPath walk
 * parents upward and emit names from the volume down. resolveNodePath splits a string on "\" and
 * descends from the root one shown child per component. resolveItemPath first tries the last
 * component as a file of the resolved folder, then falls back to a node.
 */
#include "core/catalog/nodepath.h"

#include <vector>

#include "core/text/codepage.h"

namespace quillon {

std::string innerPath(const CatalogNode& node) {
    std::vector<const CatalogNode*> chain;
    // The root and the volume (levels 0 and 1) are left out: Disk1 > A > B gives the chain [B, A],
    // reversed into "A\B\".
    for (const CatalogNode* n = &node; n && n->level() >= 2; n = n->parent()) chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        path += (*it)->text();
        path += '\\';
    }
    return path;
}

std::string GetNodePath(const CatalogNode& node) {
    if (node.level() == 0) return node.text();
    const CatalogNode* volume = node.volume();
    return volume->text() + ":\\" + innerPath(node);
}

CatalogNode* resolveNodePath(Catalog& catalog, std::string_view path) {
    std::string t(path);
    // Every component, the last included, now ends in "\", so the find below never returns npos:
    // "Disk1:\A" becomes "Disk1:\A\".
    if (t.empty() || t.back() != '\\') t += '\\';
    // Only the exact root text matches the root, letter case included.
    if (t == std::string(Catalog::kRootText) + "\\") return &catalog.root();
    const CodePage& cp = activeCodePage();
    CatalogNode* current = &catalog.root();
    std::size_t start = 0;
    while (start < t.size()) {
        const std::size_t end = t.find('\\', start);
        std::string_view component(t.data() + start, end - start);
        if (current->level() == 0 && !component.empty()) {
            // The last character, normally the ":" after a volume name, whole even when it takes several
            // bytes.
            std::size_t last = 0;
            // For "Disk1:" the last character starts at 5, so the component becomes "Disk1";
            // stepping by charLength keeps a multibyte last character whole.
            for (std::size_t i = 0; i < component.size(); i += cp.charLength(component, i)) last = i;
            component = component.substr(0, last);
        }
        CatalogNode* match = nullptr;
        for (std::size_t i = 0; i < current->shownChildCount(); ++i) {
            CatalogNode* child = current->shownChild(i);
            // The first match in shown order wins, so a later child differing only in case is
            // never reached.
            if (cp.equalsNoCase(child->text(), component)) {
                match = child;
                break;
            }
        }
        if (!match) return nullptr;
        current = match;
        start = end + 1;
    }
    return current;
}

CatalogItem resolveItemPath(Catalog& catalog, std::string_view path) {
    const std::size_t slash = path.rfind('\\');
    // A path ending in "\" or holding no "\" skips the file lookup; level 1 lets a volume's own
    // files match.
    if (slash != std::string_view::npos && slash + 1 < path.size()) {
        CatalogNode* folder = resolveNodePath(catalog, path.substr(0, slash + 1));
        const std::string_view name = path.substr(slash + 1);
        if (folder && folder->level() >= 1) {
            const CodePage& cp = activeCodePage();
            for (const TFileData& file : folder->data().Files)
                if (cp.equalsNoCase(file.Name(), name)) return {folder, &file};
        }
    }
    // No file matched, so the whole path is resolved as a folder, volume or root.
    return {resolveNodePath(catalog, path), nullptr};
}

}  // namespace quillon
