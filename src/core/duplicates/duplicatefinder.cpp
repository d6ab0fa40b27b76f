/*
 * Finds files that occur more than once across a catalog's volumes. findDuplicates walks each
 * volume's tree (each node's files, then its sub-folders in order) and keys every file either by
 * checksum or by exact size and name. It sorts each list so equal keys sit together, and turns
 * each run of two or more into a group. copyPath and duplicatesText render the groups as text.
 */
#include "core/duplicates/duplicatefinder.h"

#include <algorithm>
#include <string_view>
#include <tuple>

#include "core/catalog/nodepath.h"

namespace quillon {

namespace {

// A file with what it is compared by; order is its place in the catalog, so groups list copies in that order.
struct Keyed {
    ContentChecksum checksum;  // known only where compared by checksum
    std::uint64_t size = 0;
    std::string_view name;
    // Counts only files that pass the minimum size, so it is a rank in the walk; within one key,
    // ties sort by it.
    std::uint32_t order = 0;
    FileRef ref;
};

}  // namespace

std::vector<DuplicateGroup> findDuplicates(
    const Catalog& catalog, const std::function<VolumeContents(const CatalogNode&)>& contentsOf,
    const DuplicateOptions& options) {
    std::vector<Keyed> byChecksum;
    std::vector<Keyed> byNameSize;
    std::uint32_t order = 0;
    for (const auto& volume : catalog.root().children()) {
        // Read once per volume; a stopped search returns no groups at all, not those found so far.
        if (options.stop && options.stop->load(std::memory_order_relaxed)) return {};
        const VolumeContents contents = contentsOf(*volume);
        // Chosen per volume: a volume without checksums falls back to name and size, so one
        // catalog can fill both lists.
        const bool checksummed = options.key == DuplicateKey::Checksum && contents.checksums.has_value();
        std::vector<const CatalogNode*> stack{volume.get()};
        while (!stack.empty()) {
            const CatalogNode* node = stack.back();
            stack.pop_back();
            const auto& files = node->data().Files;
            for (std::size_t i = 0; i < files.size(); ++i) {
                // Indexes the volume's details and checksums by the node's first file ordinal plus
                // the file's place in the node.
                const std::size_t ordinal = node->firstFileOrdinal() + i;
                Keyed keyed;
                // The exact byte size where details cover this ordinal, else the record's KB size
                // times 1024 with negatives taken as 0, e.g. SizeKB 3 gives 3072.
                keyed.size = contents.details && ordinal < contents.details->size()
                                 ? (*contents.details)[ordinal].size
                                 : std::uint64_t(std::max<std::int32_t>(files[i].SizeKB, 0)) * 1024;
                if (keyed.size < options.minimumSize) continue;
                keyed.name = files[i].Name();
                keyed.order = order++;
                keyed.ref = {node, i};
                if (checksummed) {
                    // On a checksummed volume, a file with an unknown or missing checksum is left
                    // out, not compared by name and size.
                    if (ordinal >= contents.checksums->size() || !(*contents.checksums)[ordinal].known())
                        continue;
                    keyed.checksum = (*contents.checksums)[ordinal];
                    byChecksum.push_back(keyed);
                } else {
                    byNameSize.push_back(keyed);
                }
            }
            const auto& children = node->children();
            // Pushed in reverse so the children pop in their own order.
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
        }
    }

    std::vector<DuplicateGroup> groups;
    const auto collect = [&groups](std::vector<Keyed>& entries, auto key, bool probable) {
        std::sort(entries.begin(), entries.end(), [&key](const Keyed& a, const Keyed& b) {
            return std::tuple(key(a), a.order) < std::tuple(key(b), b.order);
        });
        for (std::size_t from = 0; from < entries.size();) {
            std::size_t to = from + 1;
            while (to < entries.size() && key(entries[to]) == key(entries[from])) ++to;
            if (to - from > 1) {
                // The group's size is its first copy's; name and size groups share one size by
                // their key.
                DuplicateGroup group{entries[from].size, probable, {}};
                for (std::size_t i = from; i < to; ++i) group.copies.push_back(entries[i].ref);
                groups.push_back(std::move(group));
            }
            from = to;
        }
    };
    // Files of one XXH3-128 checksum are taken to be of one size: two contents of different sizes that hash
    // alike are not to be expected in any collection.
    collect(
        byChecksum, [](const Keyed& k) { return k.checksum; }, false);
    collect(
        byNameSize, [](const Keyed& k) { return std::tuple(k.size, k.name); }, true);

    // Most waste first, then the larger file; the stable sort keeps checksum groups ahead of
    // probable ones on full ties.
    std::stable_sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
        if (a.waste() != b.waste()) return a.waste() > b.waste();
        return a.size > b.size;
    });
    return groups;
}

std::string copyPath(const FileRef& copy) {
    // The file name is appended straight after the node's path; no separator is added here.
    std::string path = GetNodePath(*copy.folder);
    path += copy.file().Name();
    return path;
}

std::string duplicatesText(const std::vector<DuplicateGroup>& groups) {
    std::string out;
    for (const DuplicateGroup& group : groups) {
        out += std::to_string(group.size) + " bytes, " + std::to_string(group.copies.size()) + " copies, " +
               std::to_string(group.waste()) + " bytes wasted" + (group.probable ? ", probable\n" : "\n");
        for (const FileRef& copy : group.copies) out += "\t" + copyPath(copy) + "\n";
    }
    return out;
}

}  // namespace quillon
