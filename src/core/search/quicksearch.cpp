#include "core/search/quicksearch.h"

#include <thread>

#include "core/search/containedtext.h"

namespace quillon {

namespace {

bool isMask(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Rows tested between two looks at the stop flag.
constexpr std::size_t kRowsPerStopCheck = 4096;
constexpr std::size_t kRefineShare = 8;
// Rows that make the narrowing worth a second thread.
constexpr std::size_t kRowsPerThread = 65536;

}  // namespace

void QuickSearch::setIndex(std::shared_ptr<const NameIndex> index) {
    m_index = std::move(index);
    m_haveLast = false;
    m_last.clear();
    m_last.shrink_to_fit();
}

bool QuickSearch::refines(std::string_view text, const SortState& sort) const {
    if (!m_haveLast || m_lastText.empty() || isMask(text) || isMask(m_lastText)) return false;
    // Testing a row reads its record and its name from wherever they are in memory, a pass reads the arena
    // in order: beyond an eighth of all names, the pass and a sort of what it finds take less time.
    if (m_last.size() > m_index->nameCount() / kRefineShare) return false;
    if (sort.column != m_lastSort.column || sort.direction != m_lastSort.direction) return false;
    if (!NameIndex::canFind(text) || !NameIndex::canFind(m_lastText)) return false;
    const bool singleByte = dynamic_cast<const TableCodePage*>(m_codePage) != nullptr;
    if (!singleByte && (!isAscii(text) || !isAscii(m_lastText))) return false;
    return containsText(text, m_lastText, *m_codePage);
}

bool QuickSearch::run(std::string_view text, const SortState& sort, std::vector<SearchRow>& rows,
                      const std::atomic<bool>* stop) {
    rows.clear();
    m_refined = false;
    if (text.empty() || !m_index) {
        m_haveLast = false;
        return true;
    }
    if (refines(text, sort)) {
        m_refined = true;
        const ContainedText contained(text, *m_codePage);
        // Each row's name is read from wherever it is in memory: two halves on two threads wait for memory
        // side by side.
        auto narrow = [&](std::size_t from, std::size_t to, std::vector<SearchRow>& out) {
            for (std::size_t i = from; i < to; ++i) {
                if (stop && i % kRowsPerStopCheck == 0 && stop->load(std::memory_order_relaxed)) return;
                if (contained.foundIn(m_last[i].name())) out.push_back(m_last[i]);
            }
        };
        const std::size_t half = m_last.size() >= kRowsPerThread ? m_last.size() / 2 : m_last.size();
        std::vector<SearchRow> second;
        std::thread helper;
        if (half < m_last.size()) helper = std::thread([&] { narrow(half, m_last.size(), second); });
        narrow(0, half, rows);
        if (helper.joinable()) helper.join();
        rows.insert(rows.end(), second.begin(), second.end());
        if (stop && stop->load(std::memory_order_relaxed)) return false;
    } else {
        if (!m_index->find(text, rows, stop)) return false;
        if (stop && stop->load(std::memory_order_relaxed)) return false;
        sortRows(rows, sort, *m_codePage);
    }
    m_haveLast = true;
    m_lastText = std::string(text);
    m_lastSort = sort;
    m_last = rows;
    return true;
}

}  // namespace quillon
