/*
 * Runs one search over a catalog scope and streams its hits. SearchScope turns a "Look in" choice
 * into a node, all volumes, or nothing. run() resets the per-run state and walks the scope,
 * batching hits into the hits hook and calling the progress hook at intervals. For all volumes
 * with a contained text and a name index, the candidates are fetched once and grouped by volume,
 * and only those are tested. If the criteria change mid-run, the walk resumes just after the last
 * candidate. An invalid mask throws from the engine and run() turns it into a Failed outcome.
 * m_stopped ends every loop and recursion once set.
 */
#include "core/search/searchrun.h"

#include "core/catalog/nodepath.h"

namespace quillon {

namespace {

// Reading the clock after every entry would cost more than testing most entries; every 256th entry keeps the
// progress calls within a fraction of a millisecond of their interval.
constexpr unsigned kEntriesPerClockRead = 256;

}  // namespace

SearchScope SearchScope::selectedNode(const CatalogNode& node) {
    // Level 0 is the catalog root, so selecting it searches every volume.
    if (node.level() == 0) return allVolumes();
    return {Kind::Node, &node};
}

SearchScope SearchScope::volume(const Catalog& catalog, int index) {
    // An index outside the root's children gives the default scope, Nothing. For example, with 3
    // volumes, index 3 searches nothing.
    if (index < 0 || std::size_t(index) >= catalog.volumeCount()) return {};
    return {Kind::Node, catalog.root().child(std::size_t(index))};
}

SearchScope SearchScope::lookInEntry(const Catalog& catalog, int entry, const CatalogNode* selected) {
    // Entry 0 with no selected node searches nothing. Entry 4 maps to volume index 2.
    if (entry == 0) return selected ? selectedNode(*selected) : SearchScope{};
    if (entry == 1) return allVolumes();
    if (entry >= 2) return volume(catalog, entry - 2);
    return {};
}

std::string volumesToSearchText(std::size_t count) {
    return std::to_string(count) + " Volumes to search";
}
std::string catalogsText(std::size_t count) {
    return std::to_string(count) + " Catalogs";
}
std::string matchesFoundText(std::size_t count) {
    return std::to_string(count) + " Matches found";
}

SearchRun::SearchRun(SearchEngine& engine, SearchHooks hooks) : m_engine(engine), m_hooks(std::move(hooks)) {
    // A batch size of zero is treated as one, which flushes after every hit.
    if (m_hooks.batchSize == 0) m_hooks.batchSize = 1;
}

SearchOutcome SearchRun::run(const Catalog& catalog, const SearchScope& scope) {
    // Every field a run changes is reset here, so one SearchRun can run again.
    m_batch.clear();
    m_batch.reserve(m_hooks.batchSize);
    m_hitCount = 0;
    m_stopped = false;
    m_place = nullptr;
    m_countingVolumes = false;
    SearchOutcome outcome;
    try {
        if (scope.kind == SearchScope::Kind::AllVolumes) {
            searchAllVolumes(catalog);
        } else if (scope.kind == SearchScope::Kind::Node && scope.node) {
            m_place = scope.node;
            // This gives the start-of-run progress call; searchAllVolumes makes its own for the
            // first volume. A Nothing scope makes no progress call.
            reportProgress();
            SearchNode(*scope.node);
        }
    } catch (const EMaskException& e) {
        outcome.end = SearchEnd::Failed;
        outcome.error = e.what();
    }
    // Flushes after the catch, so hits found before a stop or failure reach the hook before the
    // outcome returns.
    flushHits();
    outcome.hits = m_hitCount;
    // Failed takes precedence over Stopped.
    if (outcome.end != SearchEnd::Failed && m_stopped) outcome.end = SearchEnd::Stopped;
    return outcome;
}

bool SearchRun::findCandidates() {
    m_candidates.clear();
    m_volumeCandidates.clear();
    const SearchCriteria& criteria = m_engine.criteria();
    // The index is used only without a mask and with a pattern it can look up. The pattern is
    // remembered so that later changes can be detected.
    if (!m_index || criteria.useMask || !NameIndex::canFind(criteria.pattern)) return false;
    m_indexedPattern = criteria.pattern;
    // A stop during the lookup marks the run stopped; the candidates found so far are still
    // grouped.
    if (!m_index->findText(criteria.pattern, m_candidates, m_hooks.stop)) m_stopped = true;
    // Groups consecutive candidates of the same volume into half-open ranges. For example, volumes
    // A, A, B give A→[0,2) and B→[2,3).
    for (std::size_t i = 0; i < m_candidates.size();) {
        const CatalogNode* volume = m_candidates[i].volume();
        std::size_t end = i + 1;
        while (end < m_candidates.size() && m_candidates[end].volume() == volume) ++end;
        m_volumeCandidates[volume] = {i, end};
        i = end;
    }
    return true;
}

void SearchRun::searchCandidates(const CatalogNode& volume, std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
        if (stopRequested()) {
            m_stopped = true;
            return;
        }
        const SearchCriteria& c = m_engine.criteria();
        // The criteria are read again for every candidate, because the progress hook may change
        // them.
        if (c.useMask || c.pattern != m_indexedPattern) {
            // The name text changed during the run: the rest of the volume is walked with the new one, from
            // just after the last entry looked at, as a walk from the start would have tested it.
            bool passed = i == first;
            searchNodeAfter(volume, i == first ? nullptr : &m_candidates[i - 1], passed);
            return;
        }
        const SearchRow& row = m_candidates[i];
        // A file row's place is its folder; a folder row's place is its parent.
        m_place = row.file ? row.folder : row.folder->parent();
        // With the name as the only criterion, every candidate of the text the run started with is a hit.
        const bool nameOnly = !c.dateOn && !c.sizeOn && !c.mediaInfo;
        // Otherwise the engine re-tests the name along with the date, size and media criteria.
        const bool hit =
            nameOnly || (row.file ? m_engine.MatchFileEntry(*row.file)
                                  : m_engine.MatchFolderEntry(row.folder->data().Date, row.folder->text()));
        if (hit) addHit(row);
        tick();
    }
}

// Rule: last must be non-null whenever passed is false. Because passed is shared by reference
// through the recursion, once last is met in any subfolder, every later entry in the walk is
// tested.
void SearchRun::searchNodeAfter(const CatalogNode& node, const SearchRow* last, bool& passed) {
    m_place = &node;
    for (const TFileData& file : node.data().Files) {
        if (!passed) {
            // Matches on the address of the file record. The entry equal to last is itself
            // skipped.
            passed = last->file == &file;
            continue;
        }
        if (stopRequested()) {
            m_stopped = true;
            return;
        }
        if (m_engine.MatchFileEntry(file)) addHit(fileHit(node, file));
        tick();
    }
    for (const auto& child : node.children()) {
        if (!passed) {
            // Only a folder row can match a folder. Its subtree is still entered below, since last
            // or later entries may lie inside it.
            passed = !last->file && last->folder == child.get();
        } else {
            if (stopRequested()) {
                m_stopped = true;
                return;
            }
            if (m_engine.MatchFolderEntry(child->data().Date, child->text())) addHit(folderHit(*child));
            tick();
        }
        searchNodeAfter(*child, last, passed);
        // A stop deep in the recursion returns through every level.
        if (m_stopped) return;
        // The recursion moved m_place, so it is set back to this folder for progress texts.
        m_place = &node;
    }
    // An archive's own row is its file record, met above; its members follow its folder's sub-folders.
    for (const auto& archive : node.archives()) {
        searchNodeAfter(*archive, last, passed);
        if (m_stopped) return;
        m_place = &node;
    }
}

void SearchRun::searchAllVolumes(const Catalog& catalog) {
    const std::size_t count = catalog.volumeCount();
    // This makes progress calls show how many volumes are left.
    m_countingVolumes = true;
    const bool indexed = findCandidates();
    // A stop during the index lookup ends the run before any volume is searched.
    if (m_stopped) return;
    for (std::size_t i = 0; i < count; ++i) {
        if (stopRequested()) {
            m_stopped = true;
            return;
        }
        // For example, with 3 volumes the first one shows 2 left.
        m_volumesLeft = count - i - 1;
        m_place = catalog.root().child(i);
        // A volume's start shows its count of volumes left, still no more often than the interval allows.
        if (i == 0 || std::chrono::steady_clock::now() - m_lastProgress >= m_hooks.progressInterval) {
            reportProgress();
        }
        const CatalogNode& volume = *catalog.root().child(i);
        const SearchCriteria& criteria = m_engine.criteria();
        // The index ranges are used only while the pattern is unchanged. A volume with no
        // candidates is skipped entirely.
        if (indexed && !criteria.useMask && criteria.pattern == m_indexedPattern) {
            const auto found = m_volumeCandidates.find(&volume);
            if (found != m_volumeCandidates.end())
                searchCandidates(volume, found->second.first, found->second.second);
        } else {
            // Without usable index results, the whole volume is walked and every entry tested.
            SearchNode(volume);
        }
        if (m_stopped) return;
    }
}

// Passing passed = true with a null last tests every entry below node; the node itself is not
// tested.
void SearchRun::SearchNode(const CatalogNode& node) {
    bool passed = true;
    searchNodeAfter(node, nullptr, passed);
}

void SearchRun::addHit(const SearchRow& row) {
    m_batch.push_back(row);
    ++m_hitCount;
    // With the default batch size of 4096, the hook receives 4096 rows at a time, plus a final
    // partial batch from the flush at the end of the run.
    if (m_batch.size() >= m_hooks.batchSize) flushHits();
}

void SearchRun::tick() {
    // m_sinceClock is not reset between volumes or runs, so the count of 256 carries over.
    if (++m_sinceClock < kEntriesPerClockRead) return;
    m_sinceClock = 0;
    if (std::chrono::steady_clock::now() - m_lastProgress >= m_hooks.progressInterval) reportProgress();
}

void SearchRun::flushHits() {
    if (m_batch.empty()) return;
    // The hook is optional; the batch is cleared either way, so without a hook hits are only
    // counted.
    if (m_hooks.hits) m_hooks.hits(m_batch);
    m_batch.clear();
}

void SearchRun::reportProgress() {
    // Pending hits go out first, so the GUI shows them before the status it repaints.
    flushHits();
    if (m_hooks.progress) {
        SearchStatus status;
        if (m_countingVolumes) status.volumes = volumesToSearchText(m_volumesLeft);
        // A single-node run leaves volumes empty, so that status panel keeps its text.
        if (m_place) status.place = GetNodePath(*m_place);
        m_hooks.progress(status);
    }
    // The time is taken after the hook returns, so the interval counts from the end of the GUI's
    // event processing.
    m_lastProgress = std::chrono::steady_clock::now();
}

}  // namespace quillon
