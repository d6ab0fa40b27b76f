#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/lists/rowsort.h"
#include "core/lists/searchrow.h"
#include "core/search/nameindex.h"
#include "core/text/codepage.h"

namespace quillon {

// The search as the user types: every catalog's names that contain the text (folded as the contained-text
// mode of the search criteria folds), or that fit it when it holds "*" or "?", sorted as the lists are.
//
// Typing adds letters, and a name that contains the longer text contains the shorter one: when the new text
// contains the text of the last complete run (both of ASCII characters, or any text in a single-byte code
// page) under the same sort order, the new results are the last ones that still contain it, already in order.
// Narrowing pays while the last results are a small share of all names (an eighth at most).
// Every other text takes a pass over the name index and a sort.
//
// One run at a time; a run may go on any thread while the catalog stays as it is.
class QuickSearch final {
public:
    // The code page must outlive the object.
    explicit QuickSearch(const CodePage& codePage = activeCodePage()) : m_codePage(&codePage) {}

    // The index of the catalog as it is now; null when there is none. Forgets the last results.
    void setIndex(std::shared_ptr<const NameIndex> index);
    const std::shared_ptr<const NameIndex>& index() const { return m_index; }

    // The results of the text in rows, sorted; an empty text has none. False when stop was set before the end
    // (rows then hold some of them, in no particular order). Throws EMaskException for an invalid mask.
    bool run(std::string_view text, const SortState& sort, std::vector<SearchRow>& rows,
             const std::atomic<bool>* stop = nullptr);

    // Whether the last run refined the results before it instead of passing over the index.
    bool refined() const { return m_refined; }

private:
    bool refines(std::string_view text, const SortState& sort) const;

    const CodePage* m_codePage;
    std::shared_ptr<const NameIndex> m_index;
    // The last complete run.
    bool m_haveLast = false;
    std::string m_lastText;
    SortState m_lastSort;
    std::vector<SearchRow> m_last;
    bool m_refined = false;
};

}  // namespace quillon
