/*
 * Builds a flat arena of upper-cased names from a catalog and answers name searches from it. build
 * walks the catalog twice in the same order: once to size the arena and the segment list, and once
 * to fill them through addNode and appendName, which fold each name and end it with a 0 byte. find
 * sends masks to findMask and other texts to findText; both hand a per-range scan to runParallel,
 * which takes its segment ranges from split and joins the threads' rows in range order. Text scans
 * search the arena bytes with findFolded and map each hit back to its node and record, while mask
 * scans and texts the arena cannot hold test the original names. After build, the arena, segments
 * and fold table are only read.
 */
#include "core/search/nameindex.h"

#include <algorithm>
#include <cstring>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quillon {

namespace {

// Zero bytes after the last name, so that sixteen-byte loads near the end stay inside the arena.
constexpr std::size_t kPadding = 32;
// Bytes scanned between two looks at the stop flag.
constexpr std::size_t kStopCheckBytes = std::size_t(1) << 16;

bool plainAscii(std::string_view s) {
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        // A 0 byte also counts as not plain, so such a name is folded by the code page and not by
        // the byte table; an empty string is plain.
        if (b >= 0x80 || b == 0) return false;
    }
    return true;
}

// Visits every node below the root in the walk order of a search run: a node, then its children one after
// the other with everything inside each, then its archives likewise. Iterative, as trees can be deeper than
// the stack allows.
template <typename Visit>
bool walkNodes(const Catalog& catalog, const std::atomic<bool>* stop, Visit visit) {
    std::vector<const CatalogNode*> pending;
    const auto& volumes = catalog.root().children();
    // Pushed in reverse so that the first volume is popped first; the volumes themselves are
    // visited too.
    for (auto it = volumes.rbegin(); it != volumes.rend(); ++it) pending.push_back(it->get());
    while (!pending.empty()) {
        // The flag is read once per node, so a stop takes effect before the next node's names.
        if (stop && stop->load(std::memory_order_relaxed)) return false;
        const CatalogNode* node = pending.back();
        pending.pop_back();
        visit(*node);
        const auto& archives = node->archives();
        // Archives go on the stack before children, so every child subtree is popped and finished
        // before any archive of the same node.
        for (auto it = archives.rbegin(); it != archives.rend(); ++it) pending.push_back(it->get());
        const auto& children = node->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(it->get());
    }
    return true;
}

// A folder is a row of its own; a volume is not, nor an archive, whose row is its file record's.
bool hasFolderRow(const CatalogNode& node) {
    return node.level() >= 2 && !node.isArchive();
}

// The first position p in [pos, end) at which the folded needle starts and ends before end; npos for none.
// Compares the needle's first and last bytes at sixteen positions at once, then the bytes between.
std::size_t findFolded(const char* base, std::size_t pos, std::size_t end, std::string_view needle) {
    const std::size_t m = needle.size();
    // Also covers a needle longer than the range; callers pass a non-empty needle, which canFind
    // guarantees.
    if (pos + m > end) return std::string_view::npos;
    const std::size_t lastStart = end - m;
    const char* inner = needle.data() + 1;
    // For a one-byte needle the first and last bytes are the same byte and there is nothing
    // between; the check avoids m - 2 wrapping around.
    const std::size_t innerLength = m >= 2 ? m - 2 : 0;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    // Loads run up to fifteen bytes past lastStart + m - 1, that is past end; the bytes beyond the
    // last name are the zero padding.
    for (; pos <= lastStart; pos += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + pos));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + pos + m - 1));
        auto bits =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (bits) {
            const std::size_t p = pos + std::size_t(__builtin_ctz(bits));
            // Bits are taken lowest first, so once one lies beyond lastStart every later one does
            // too. For example, with lastStart = pos + 5, bit 7 would be a match running past end.
            if (p > lastStart) return std::string_view::npos;
            if (innerLength == 0 || std::memcmp(base + p + 1, inner, innerLength) == 0) return p;
            // Clears the lowest set bit to try the next candidate in this block.
            bits &= bits - 1;
        }
    }
#else
    for (; pos <= lastStart; ++pos) {
        if (base[pos] == needle.front() && base[pos + m - 1] == needle.back() &&
            (innerLength == 0 || std::memcmp(base + pos + 1, inner, innerLength) == 0))
            return pos;
    }
#endif
    return std::string_view::npos;
}

// The number of 0 bytes in [from, to).
std::size_t countZeros(const char* from, const char* to) {
    std::size_t count = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; from + 16 <= to; from += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        // movemask sets one bit for each zero byte among the sixteen, so the popcount is the
        // number of zeros in the block.
        count += std::size_t(__builtin_popcount(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero)))));
    }
#endif
    // Counts the tail shorter than sixteen bytes, or every byte when SSE2 is absent.
    for (; from < to; ++from) count += *from == '\0' ? 1 : 0;
    return count;
}

}  // namespace

std::unique_ptr<NameIndex> NameIndex::build(const Catalog& catalog, const CodePage& codePage,
                                            const std::atomic<bool>* stop) {
    std::unique_ptr<NameIndex> index(new NameIndex);
    index->m_codePage = &codePage;
    // Only a table code page's upper-casing is used for every byte; otherwise the table folds
    // ASCII only and appendName sends other names to the code page.
    index->m_singleByte = dynamic_cast<const TableCodePage*>(&codePage) != nullptr;
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i) all[std::size_t(i)] = char(i);
    // Upper-casing all 256 byte values at once gives the fold table that appendName and foldNeedle
    // index by byte.
    const std::string upper = index->m_singleByte ? codePage.upper(all) : CodePage::upperAscii(all);
    for (int i = 0; i < 256; ++i)
        index->m_fold[std::size_t(i)] = static_cast<unsigned char>(upper[std::size_t(i)]);

    // A first walk sums the sizes, so that the arena is allocated once, at its size.
    std::size_t bytes = 0;
    // Mirrors addNode's cutting. For example, a folder with 130 files has 131 names, so ceil(131 /
    // 64) = 3: the folder plus 63 files, then 64, then 3. A node with no names counts 1 here but
    // gets no segment, so this is an upper bound.
    std::size_t segments = 0;
    const bool counted = walkNodes(catalog, stop, [&](const CatalogNode& node) {
        const bool row = hasFolderRow(node);
        std::size_t names = row ? 1 : 0;
        if (row) bytes += node.text().size() + 1;
        for (const TFileData& file : node.data().Files) bytes += file.NameLength + 1;
        names += node.data().Files.size();
        segments += std::max<std::size_t>(1, (names + kSegmentNames - 1) / kSegmentNames);
    });
    // A stop during either walk yields null and no partial index.
    if (!counted) return nullptr;
    // One allocation at the final size; the segments keep offsets, not pointers, into the arena.
    index->m_arena.reserve(bytes + kPadding);
    index->m_segments.reserve(segments);
    if (!walkNodes(catalog, stop, [&](const CatalogNode& node) { index->addNode(node, hasFolderRow(node)); }))
        return nullptr;
    // The padding lies after every segment; scanText's end for the last range stops before it.
    index->m_arena.append(kPadding, '\0');
    return index;
}

void NameIndex::addNode(const CatalogNode& node, bool folderRow) {
    Segment segment;
    segment.start = m_arena.size();
    segment.node = &node;
    segment.folderRow = folderRow;
    const std::vector<TFileData>& files = node.data().Files;
    // Points into the node's own vector, so it holds only while the catalog is unchanged.
    segment.files = files.data();
    if (folderRow) {
        appendName(node.text());
        segment.count = 1;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Checked before appending, so a segment never exceeds kSegmentNames names. The next
        // segment has no folder row, and its files pointer starts at file i.
        if (segment.count == kSegmentNames) {
            m_segments.push_back(segment);
            segment = Segment{m_arena.size(), &node, files.data() + i, 0, false};
        }
        appendName(files[i].Name());
        ++segment.count;
    }
    // A node with no folder row and no files adds no segment.
    if (segment.count > 0) m_segments.push_back(segment);
}

void NameIndex::appendName(std::string_view name) {
    const std::size_t at = m_arena.size();
    // Every byte maps to one byte through the table, so the name's length is kept.
    if (m_singleByte || plainAscii(name)) {
        m_arena.resize(at + name.size());
        for (std::size_t i = 0; i < name.size(); ++i)
            m_arena[at + i] = char(m_fold[static_cast<unsigned char>(name[i])]);
    } else {
        // Upper-casing keeps every character's byte length, so positions hold between name and copy.
        m_arena += m_codePage->upper(name);
    }
    // The 0 byte ends a name; one inside a name stands as 1 there, and such names are confirmed on the name.
    std::replace(m_arena.begin() + std::ptrdiff_t(at), m_arena.end(), '\0', '\1');
    // Every name ends in exactly one 0 byte, which scanText counts to find a name's place in its
    // segment.
    m_arena.push_back('\0');
    ++m_nameCount;
}

std::size_t NameIndex::memoryBytes() const {
    // Counts capacities, not sizes, so reserved but unused space is included.
    return sizeof(*this) + m_arena.capacity() + m_segments.capacity() * sizeof(Segment);
}

bool NameIndex::canFind(std::string_view text) {
    return !text.empty() && text.find('\0') == std::string_view::npos;
}

SearchRow NameIndex::rowOf(const Segment& segment, std::size_t nameInSegment) const {
    if (segment.folderRow && nameInSegment == 0) return folderHit(*segment.node);
    // Skips the folder row: in a segment with a folder row, name 3 is files[2].
    return fileHit(*segment.node, segment.files[nameInSegment - (segment.folderRow ? 1 : 0)]);
}

std::string_view NameIndex::originalName(const Segment& segment, std::size_t nameInSegment) const {
    if (segment.folderRow && nameInSegment == 0) return segment.node->text();
    return segment.files[nameInSegment - (segment.folderRow ? 1 : 0)].Name();
}

std::string NameIndex::foldNeedle(std::string_view text) const {
    if (m_singleByte || plainAscii(text)) {
        std::string folded(text);
        for (char& c : folded) c = char(m_fold[static_cast<unsigned char>(c)]);
        return folded;
    }
    return m_codePage->upper(text);
}

std::vector<std::size_t> NameIndex::split(unsigned threads) const {
    std::vector<std::size_t> bounds{0};
    const std::size_t total = m_arena.size();
    for (unsigned t = 1; t < threads; ++t) {
        // targets split the arena bytes, padding included, into equal shares. For example, with
        // 1000 bytes and 4 threads the targets are 250, 500 and 750.
        const std::size_t target = total / threads * t;
        // Finds the first segment starting at or after the target, so a thread's range begins at a
        // segment boundary.
        const auto it = std::lower_bound(m_segments.begin(), m_segments.end(), target,
                                         [](const Segment& s, std::size_t at) { return s.start < at; });
        // Keeps the bounds non-decreasing, so a thread may get an empty range when one segment
        // spans several targets.
        bounds.push_back(std::max(bounds.back(), std::size_t(it - m_segments.begin())));
    }
    // bounds holds threads + 1 entries; thread t scans [bounds[t], bounds[t + 1]).
    bounds.push_back(m_segments.size());
    return bounds;
}

template <typename Scan>
bool NameIndex::runParallel(unsigned threads, std::vector<SearchRow>& out, Scan scan) const {
    if (threads == 0) {
        // Small catalogs are not worth a thread.
        threads =
            m_arena.size() < (std::size_t(1) << 20) ? 1 : std::max(1U, std::thread::hardware_concurrency());
    }
    const std::vector<std::size_t> bounds = split(threads);
    std::vector<std::vector<SearchRow>> parts(threads - 1);
    // One char per thread and not vector<bool>, whose packed bits would make the threads' writes
    // touch shared bytes.
    std::vector<char> stopped(threads, 0);
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) {
        workers.emplace_back([&, t] {
            bool s = false;
            scan(bounds[t], bounds[t + 1], parts[t - 1], s);
            stopped[t] = s;
        });
    }
    bool s = false;
    // Range 0 runs on the calling thread and writes straight into out, so its rows come first.
    scan(bounds[0], bounds[1], out, s);
    stopped[0] = s;
    // The parts and flags are read only after every worker has been joined.
    for (std::thread& worker : workers) worker.join();
    std::size_t size = out.size();
    for (const auto& part : parts) size += part.size();
    out.reserve(size);
    // Appending in thread order keeps the walk order, since the ranges increase with t.
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return std::none_of(stopped.begin(), stopped.end(), [](char c) { return c != 0; });
}

void NameIndex::scanText(std::size_t firstSegment, std::size_t endSegment, std::string_view folded,
                         const ContainedText& exact, std::vector<SearchRow>& out,
                         const std::atomic<bool>* stop, bool& stopped) const {
    if (firstSegment >= endSegment) return;
    const char* base = m_arena.data();
    // The range ends where the next range's first segment starts, or, for the last range, before
    // the padding, so it always ends right after a name's 0 byte.
    const std::size_t end =
        endSegment < m_segments.size() ? m_segments[endSegment].start : m_arena.size() - kPadding;
    std::size_t pos = m_segments[firstSegment].start;
    std::size_t segment = firstSegment;
    // A match in the arena is the contained-text test's answer unless the needle has a character that folds
    // beyond a byte table (a UTF-8 needle that is not ASCII) or the byte that stands for a name's 0 byte.
    const bool confirm =
        (!m_singleByte && !plainAscii(folded)) || folded.find('\1') != std::string_view::npos;
    while (pos < end) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            stopped = true;
            return;
        }
        const std::size_t stretch = std::min(end, pos + kStopCheckBytes);
        // A match that starts in this stretch may end after it, but never after the name it starts in.
        const std::size_t hit = findFolded(base, pos, std::min(end, stretch + folded.size()), folded);
        // A hit at or past stretch is left for the next iteration, which starts at stretch and
        // finds it again.
        if (hit == std::string_view::npos || hit >= stretch) {
            pos = stretch;
            continue;
        }
        while (segment + 1 < endSegment && m_segments[segment + 1].start <= hit) ++segment;
        const Segment& s = m_segments[segment];
        // Zeros between the segment start and the hit give the name's place. For example, for the
        // names "AB", "CD" and "EF" starting at s.start, a hit at s.start + 6 passes two zeros and
        // lands in name 2.
        const std::size_t name = countZeros(base + s.start, base + hit);
        // The needle holds no 0 byte, so a match lies inside one name and that name's terminator
        // comes before end.
        const auto* zero = static_cast<const char*>(std::memchr(base + hit, '\0', end - hit));
        if (!confirm || exact.foundIn(originalName(s, name))) out.push_back(rowOf(s, name));
        // The search resumes after the name, so a name yields one row however often it holds the
        // needle.
        pos = std::size_t(zero - base) + 1;
    }
}

template <typename Test>
void NameIndex::scanNames(std::size_t firstSegment, std::size_t endSegment, const Test& test,
                          std::vector<SearchRow>& out, const std::atomic<bool>* stop, bool& stopped) const {
    for (std::size_t i = firstSegment; i < endSegment; ++i) {
        // The flag is read every 64 segments, not for every name.
        if (stop && i % 64 == 0 && stop->load(std::memory_order_relaxed)) {
            stopped = true;
            return;
        }
        const Segment& segment = m_segments[i];
        for (std::size_t k = 0; k < segment.count; ++k) {
            // Tests the name as stored in the catalog, not its folded copy.
            if (test(originalName(segment, k))) out.push_back(rowOf(segment, k));
        }
    }
}

bool NameIndex::findText(std::string_view text, std::vector<SearchRow>& out, const std::atomic<bool>* stop,
                         unsigned threads) const {
    // Built before the branch, since both paths decide with it: the scan of names directly, and
    // the text scan for names it must confirm.
    const ContainedText exact(text, *m_codePage);
    // A text the arena cannot stand for is tested on every name instead.
    if (!canFind(text)) {
        return runParallel(
            threads, out, [&](std::size_t a, std::size_t b, std::vector<SearchRow>& part, bool& stopped) {
                scanNames(
                    a, b, [&](std::string_view name) { return exact.foundIn(name); }, part, stop, stopped);
            });
    }
    // Folded the same way appendName folds names, so a byte-for-byte match in the arena means the
    // folded name contains the folded text.
    const std::string folded = foldNeedle(text);
    return runParallel(threads, out,
                       [&](std::size_t a, std::size_t b, std::vector<SearchRow>& part, bool& stopped) {
                           scanText(a, b, folded, exact, part, stop, stopped);
                       });
}

bool NameIndex::findMask(const TMask& mask, std::vector<SearchRow>& out, const std::atomic<bool>* stop,
                         unsigned threads) const {
    return runParallel(
        threads, out, [&](std::size_t a, std::size_t b, std::vector<SearchRow>& part, bool& stopped) {
            scanNames(
                a, b, [&](std::string_view name) { return mask.matches(name); }, part, stop, stopped);
        });
}

bool NameIndex::find(std::string_view pattern, std::vector<SearchRow>& out, const std::atomic<bool>* stop,
                     unsigned threads) const {
    // Returns true with nothing appended.
    if (pattern.empty()) return true;
    if (pattern.find_first_of("*?") != std::string_view::npos)
        return findMask(TMask(pattern, *m_codePage), out, stop, threads);
    return findText(pattern, out, stop, threads);
}

}  // namespace quillon
