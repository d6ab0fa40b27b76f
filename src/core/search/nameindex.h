#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/catalog.h"
#include "core/lists/searchrow.h"
#include "core/search/containedtext.h"
#include "core/search/masks.h"
#include "core/text/codepage.h"

namespace quillon {

// Every file and folder name below the volumes of a catalog, upper-cased as the contained-text test folds
// them, in one contiguous arena: a name's folded bytes and a 0 byte after each. A search for a contained text
// is then one pass over the arena's bytes, split over the processor's cores, comparing the first and last
// byte of the needle sixteen positions at a time. Names of ASCII bytes only are decided there; names with
// other bytes (or a 0 byte of their own) are confirmed by the contained-text test on the name itself, so the
// answers are exactly those of the search criteria.
//
// The names follow the walk order of a search run (a folder's files, then each sub-folder's own row and what
// lies inside it), and they are cut into segments of at most kSegmentNames names of one node: a hit's
// position leads to its segment by a binary search and to its name by counting 0 bytes within the segment.
// Memory: the names' bytes plus one byte each, and one segment record per kSegmentNames names at most.
//
// The index refers to the catalog's nodes and records: it must be rebuilt (or dropped) before volumes are
// added, removed or reloaded. Searching is const and may run on any thread while the catalog stays as it is.
class NameIndex final {
public:
    static constexpr std::uint32_t kSegmentNames = 64;

    // Null when stop was set before the index was complete. The code page must outlive the index.
    static std::unique_ptr<NameIndex> build(const Catalog& catalog,
                                            const CodePage& codePage = activeCodePage(),
                                            const std::atomic<bool>* stop = nullptr);

    std::size_t nameCount() const { return m_nameCount; }
    // The bytes the index holds.
    std::size_t memoryBytes() const;

    // Whether the text can be searched here as a contained text: not empty and no 0 byte in it.
    static bool canFind(std::string_view text);

    // Appends the rows of the names that contain the text (as ContainedText decides), in walk order. False
    // when stop was set before the pass ended; out then holds some of the hits. threads 0: one per core.
    bool findText(std::string_view text, std::vector<SearchRow>& out, const std::atomic<bool>* stop = nullptr,
                  unsigned threads = 0) const;
    // The same for the names that fit the mask, tested on the names themselves by the mask code.
    bool findMask(const TMask& mask, std::vector<SearchRow>& out, const std::atomic<bool>* stop = nullptr,
                  unsigned threads = 0) const;

    // The quick search's test: a text holding "*" or "?" is a mask, any other text a contained text; an
    // empty text finds nothing. Throws EMaskException for an invalid mask.
    bool find(std::string_view pattern, std::vector<SearchRow>& out, const std::atomic<bool>* stop = nullptr,
              unsigned threads = 0) const;

private:
    struct Segment {
        std::uint64_t start = 0;  // arena offset of the segment's first name
        const CatalogNode* node = nullptr;
        // The record of the segment's first file name: a hit's row refers to it without reading the node.
        const TFileData* files = nullptr;
        std::uint16_t count = 0;  // names in the segment
        bool folderRow = false;   // the first name is the node's own (a folder's row)
    };

    NameIndex() = default;
    void addNode(const CatalogNode& node, bool folderRow);
    void appendName(std::string_view name);
    SearchRow rowOf(const Segment& segment, std::size_t nameInSegment) const;
    std::string_view originalName(const Segment& segment, std::size_t nameInSegment) const;
    std::string foldNeedle(std::string_view text) const;

    // The segment ranges that the threads take, of about equal arena bytes.
    std::vector<std::size_t> split(unsigned threads) const;
    void scanText(std::size_t firstSegment, std::size_t endSegment, std::string_view folded,
                  const ContainedText& exact, std::vector<SearchRow>& out, const std::atomic<bool>* stop,
                  bool& stopped) const;
    // Tests every name of the segments on the name itself.
    template <typename Test>
    void scanNames(std::size_t firstSegment, std::size_t endSegment, const Test& test,
                   std::vector<SearchRow>& out, const std::atomic<bool>* stop, bool& stopped) const;
    template <typename Scan>
    bool runParallel(unsigned threads, std::vector<SearchRow>& out, Scan scan) const;

    const CodePage* m_codePage = nullptr;
    bool m_singleByte = false;
    std::array<unsigned char, 256> m_fold{};
    std::string m_arena;
    std::vector<Segment> m_segments;
    std::size_t m_nameCount = 0;
};

}  // namespace quillon
