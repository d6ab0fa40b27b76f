// Catalog files come from any folder: reading one never reads past its bytes, gives the same volume whatever
// window it is read through, and what it gives can be sorted, listed and searched like any volume.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/catalog.h"
#include "core/catalog/catalogfile.h"
#include "core/lists/contentsrows.h"
#include "core/lists/searchrow.h"
#include "core/search/searchrun.h"
#include "core/text/localeformat.h"

using namespace quillon;

namespace {

// Flattens a volume's subtree into text: each node's level and text, then per file its name, size
// in KB, date and, where media info is present, artist and title run together, with children
// following depth first. Two reads of the same bytes give the same volume exactly when these texts
// are equal.
std::string treeText(const CatalogNode& node) {
    std::string text = std::to_string(node.level()) + ' ' + node.text() + '\n';
    for (const TFileData& f : node.data().Files) {
        text.append(f.Name()).append(" ").append(std::to_string(f.SizeKB)).append(" ");
        text.append(std::to_string(f.Date));
        if (f.MediaInfo) text.append(" ").append(f.MediaInfo->Artist).append(f.MediaInfo->Title);
        text += '\n';
    }
    for (const auto& child : node.children()) text += treeText(*child);
    return text;
}

// Four criteria that reach different search paths: "*" on its own, a name mask with artist and
// title filters, "e" with a date range from day 30000 to 45000, and a bracket-set mask with a 2 KB
// minimum size and a window of 300 months ending at day 45000.
std::vector<SearchCriteria> criteriaSets() {
    std::vector<SearchCriteria> sets;
    SearchCriteria all;
    all.pattern = "*";
    sets.push_back(all);
    SearchCriteria mp3;
    mp3.pattern = "*.mp3";
    mp3.mediaInfo = true;
    mp3.artist = "a";
    mp3.title = "e";
    sets.push_back(mp3);
    SearchCriteria contained;
    contained.pattern = "e";
    contained.dateOn = true;
    contained.dateKind = DateKind::Between;
    contained.firstDate = 30000;
    contained.secondDate = 45000;
    sets.push_back(contained);
    SearchCriteria sized;
    sized.pattern = "[a-m]*?[!x]";
    sized.sizeOn = true;
    sized.sizeSense = SizeSense::AtLeast;
    sized.sizeKB = 2;
    sized.dateOn = true;
    sized.dateKind = DateKind::LastMonths;
    sized.months = 300;
    sized.today = 45000;
    sets.push_back(sized);
    // Each set takes whatever name mode the engine would choose for its pattern, rather than a
    // fixed one.
    for (SearchCriteria& c : sets) c.useMask = SearchEngine::ChooseNameMode(c.pattern);
    return sets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Catalog catalog;
    CatalogNode* volume = readCatalogBytes(bytes, "Fuzz", catalog);
    Catalog again;
    // Reads the same bytes again through a window of 1 + size % 17 bytes, so a 20-byte input is
    // read 4 bytes at a time; a tree that differs from the first read means the reader depends on
    // where its buffer boundaries fall.
    CatalogNode* small = readCatalogBytes(bytes, "Fuzz", again, {}, 1 + size % 17);
    // Both reads must either succeed or fail together.
    if ((volume == nullptr) != (small == nullptr)) std::abort();
    if (!volume) return 0;
    if (treeText(*volume) != treeText(*small)) std::abort();

    // Sorting comes before the counts, the contents rows and the searches, so all of them run on
    // the sorted tree.
    catalog.sort();
    const SubtreeCounts counts = countSubtree(catalog.root());
    if (counts.folders < 0 || counts.files < 0) std::abort();
    (void)contentsRows(catalog, *volume);
    const LocaleFormat& format = activeLocaleFormat();
    // Static, so the criteria are built once and shared by every input.
    static const std::vector<SearchCriteria> sets = criteriaSets();
    for (const SearchCriteria& criteria : sets) {
        SearchEngine engine(criteria);
        std::size_t hits = 0;
        SearchHooks hooks;
        // Counts every row across all batches and formats each one, so the row texts are produced
        // for whatever the fuzzed catalog holds.
        hooks.hits = [&](const std::vector<SearchRow>& batch) {
            for (const SearchRow& row : batch) {
                ++hits;
                (void)searchRowTexts(row, format);
            }
        };
        SearchRun run(engine, std::move(hooks));
        const SearchOutcome outcome = run.run(catalog, SearchScope::allVolumes());
        // Each search over all volumes must finish, report as many hits as the hook received, and
        // find no more than the catalog's files and folders together.
        if (outcome.end != SearchEnd::Completed || outcome.hits != hits) std::abort();
        if (hits > std::size_t(counts.files + counts.folders)) std::abort();
    }
    return 0;
}
