/*
 * Exercises SearchRun, which walks a Catalog within a SearchScope, tests each entry with a
 * SearchEngine and passes the hits to the hooks in batches. The Walk fixture builds two volumes
 * with nested folders. Its names helper runs one search and returns the hit names in delivery
 * order, so the tests can check walk order, scope selection, row contents, batching, stopping,
 * progress reports, criteria changed mid-run and mask errors. The fixture's hooks, rows and
 * batches live as long as the test, so settings such as batchSize, and any rows already collected,
 * carry over to later runs.
 */
#include "core/search/searchrun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/catalog/catalog.h"

using namespace quillon;
using ::testing::ElementsAre;

namespace {

// V1: f1, f2; A (a1; B (b1); C); D.   V2: g1.
class Walk : public ::testing::Test {
protected:
    void SetUp() override {
        v1 = catalog.addVolume("V1", NewFolderData(1), nullptr);
        v2 = catalog.addVolume("V2", NewFolderData(2), nullptr);
        // The number given to NewFolderData comes back as the folder row's date; B, made with 4,
        // shows date 4 below.
        a = v1->addFolder("A", NewFolderData(3));
        b = a->addFolder("B", NewFolderData(4));
        c = a->addFolder("C", NewFolderData(5));
        d = v1->addFolder("D", NewFolderData(6));
        add(v1, "f1");
        add(v1, "f2");
        add(a, "a1");
        add(b, "b1");
        add(v2, "g1");
    }
    void add(CatalogNode* folder, std::string_view name) {
        // Every file gets the same size and date, so only the name tells the files apart.
        folder->data().Files.push_back(makeFileData(*folder->store(), name, 2048, 7));
    }

    // The names of the hits in walk order, each folder hit marked with a trailing "/".
    std::vector<std::string> names(const SearchScope& scope, std::string pattern = "*") {
        SearchCriteria criteria;
        criteria.useMask = SearchEngine::ChooseNameMode(pattern);
        criteria.pattern = pattern;
        SearchEngine engine(criteria);
        // rows and batches are appended to and never cleared here, so tests call rows.clear()
        // between runs that find something.
        hooks.hits = [this](const std::vector<SearchRow>& batch) {
            batches.push_back(batch.size());
            rows.insert(rows.end(), batch.begin(), batch.end());
        };
        SearchRun run(engine, hooks);
        outcome = run.run(catalog, scope);
        std::vector<std::string> out;
        for (const SearchRow& row : rows)
            out.push_back(std::string(row.name()) + (row.isFolder() ? "/" : ""));
        return out;
    }

    Catalog catalog;
    CatalogNode *v1 = nullptr, *v2 = nullptr, *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    SearchHooks hooks;
    std::vector<SearchRow> rows;
    std::vector<std::size_t> batches;
    SearchOutcome outcome;
};

TEST_F(Walk, FilesFirstThenEachFolderBeforeItsContents) {
    EXPECT_THAT(names(SearchScope::allVolumes()),
                ElementsAre("f1", "f2", "A/", "a1", "B/", "b1", "C/", "D/", "g1"));
    // Five files and four folders are hits; the volumes themselves are never listed.
    EXPECT_EQ(outcome.end, SearchEnd::Completed);
    EXPECT_EQ(outcome.hits, 9u);
}

TEST_F(Walk, StartNodeIsNeverAHit) {
    EXPECT_THAT(names(SearchScope::selectedNode(*a)), ElementsAre("a1", "B/", "b1", "C/"));
    rows.clear();
    // Starting at a volume lists only its contents, so V2 yields just g1.
    EXPECT_THAT(names(SearchScope::selectedNode(*v2)), ElementsAre("g1"));
}

TEST_F(Walk, ScopesOfTheLookInList) {
    // Entry 0 searches below the given node; given the root, that covers every volume.
    EXPECT_EQ(names(SearchScope::lookInEntry(catalog, 0, &catalog.root())).size(), 9u);
    rows.clear();
    // Entry 1 searches all volumes, whatever node is given.
    EXPECT_EQ(names(SearchScope::lookInEntry(catalog, 1, b)).size(), 9u);
    rows.clear();
    EXPECT_THAT(names(SearchScope::lookInEntry(catalog, 0, b)), ElementsAre("b1"));
    rows.clear();
    // Entry 3 selects V2 and searches only that volume.
    EXPECT_THAT(names(SearchScope::lookInEntry(catalog, 3, b)), ElementsAre("g1"));
    rows.clear();
    // An entry past the last volume, a negative entry, or entry 0 with no node all give an empty
    // scope. These runs add nothing, so rows needs no clearing between them.
    EXPECT_TRUE(names(SearchScope::lookInEntry(catalog, 4, b)).empty());
    EXPECT_TRUE(names(SearchScope::lookInEntry(catalog, -1, b)).empty());
    EXPECT_TRUE(names(SearchScope::lookInEntry(catalog, 0, nullptr)).empty());
    // An empty scope still ends as Completed, not Failed.
    EXPECT_EQ(outcome.end, SearchEnd::Completed);
}

TEST_F(Walk, RowsCarryVolumePathImageAndNode) {
    // With a mask, «*1» matches only names ending in 1; no folder name does.
    names(SearchScope::allVolumes(), "*1");
    ASSERT_EQ(rows.size(), 4u);  // f1 a1 b1 g1
    EXPECT_EQ(rows[0].volumeName(), "V1");
    // The path is relative to the volume and ends in a backslash; it is empty for a file at the
    // volume root.
    EXPECT_EQ(pathText(rows[0]), "");
    EXPECT_EQ(pathText(rows[1]), "A\\");
    EXPECT_EQ(pathText(rows[2]), "A\\B\\");
    EXPECT_EQ(rows[2].image(), kFileImage);
    // File rows carry no node; only folder hits point back at their CatalogNode.
    EXPECT_EQ(rows[2].node(), nullptr);
    EXPECT_EQ(rows[3].volumeName(), "V2");

    rows.clear();
    // Contained text: the folder B and the file b1 inside it.
    names(SearchScope::allVolumes(), "B");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].image(), kFolderHitImage);
    EXPECT_EQ(rows[0].node(), b);
    EXPECT_EQ(pathText(rows[0]), "A\\");
    EXPECT_EQ(rows[0].date(), 4);

    const LocaleFormat format(QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("dd.MM.yyyy"),
                              QStringLiteral("HH:mm:ss"));
    const auto texts = searchRowTexts(rows[0], format);
    // A folder row with no total size shows the sub-folder marker, not a size.
    EXPECT_EQ(texts[kSizeColumn], "[SUB-DIR]");
    EXPECT_EQ(texts[kMediaColumn], "");
    rows[0].totalKB = 1024;
    // Once totalKB is set, the folder shows a size: 1024 KB is 1.000 MB.
    EXPECT_EQ(searchRowTexts(rows[0], format)[kSizeColumn], "1.000 MB");
}

TEST_F(Walk, HitsArriveInBatches) {
    hooks.batchSize = 2;
    EXPECT_EQ(names(SearchScope::allVolumes()).size(), 9u);
    // 9 hits in batches of 2 give four full batches; the last hit is sent alone when the run ends.
    EXPECT_THAT(batches, ElementsAre(2u, 2u, 2u, 2u, 1u));
}

TEST_F(Walk, StopIsCheckedBeforeEveryEntry) {
    std::atomic<bool> stop{false};
    hooks.stop = &stop;
    // A batch size of 1 calls the hits hook after every hit, so the stop flag is set right after
    // the third hit.
    hooks.batchSize = 1;
    std::size_t seen = 0;
    SearchCriteria criteria;
    criteria.pattern = "*";
    SearchEngine engine(criteria);
    hooks.hits = [&](const std::vector<SearchRow>& batch) {
        seen += batch.size();
        if (seen == 3) stop = true;
    };
    SearchRun run(engine, hooks);
    const SearchOutcome result = run.run(catalog, SearchScope::allVolumes());
    EXPECT_EQ(result.end, SearchEnd::Stopped);
    // No hit after the third one is counted, so the flag is checked before each entry is tested.
    EXPECT_EQ(result.hits, 3u);
    EXPECT_EQ(seen, 3u);

    // Stopped before the first volume: nothing at all.
    SearchRun again(engine, hooks);
    // The flag is still set, so the new run stops before its first entry.
    EXPECT_EQ(again.run(catalog, SearchScope::selectedNode(*a)).hits, 0u);
}

TEST_F(Walk, StatusTextsAndCriteriaChangedDuringTheRun) {
    SearchCriteria criteria;
    criteria.pattern = "*";
    SearchEngine engine(criteria);
    std::vector<std::string> volumes;
    std::vector<std::string> places;
    SearchHooks h;
    // An interval of 0 lets a progress report go out at every opportunity; here that is once per
    // volume.
    h.progressInterval = std::chrono::milliseconds(0);
    std::vector<std::string> found;
    h.hits = [&](const std::vector<SearchRow>& batch) {
        for (const SearchRow& row : batch) found.emplace_back(row.name());
    };
    h.progress = [&](const SearchStatus& status) {
        volumes.push_back(status.volumes);
        places.push_back(status.place);
        // The user types another name while the second volume is being searched.
        if (status.place == "V2:\\") {
            SearchCriteria changed = engine.criteria();
            changed.pattern = "x*";
            // The run reads the engine's current criteria, so the change applies to the entries
            // still to be tested in V2.
            engine.setCriteria(changed);
        }
    };
    SearchRun run(engine, h);
    // g1 no longer matches «x*», so the count is 9 − 1 = 8.
    EXPECT_EQ(run.run(catalog, SearchScope::allVolumes()).hits, 8u);
    // The volume text counts the volumes left after the one now being searched.
    EXPECT_THAT(volumes, ElementsAre("1 Volumes to search", "0 Volumes to search"));
    EXPECT_THAT(places, ElementsAre("V1:\\", "V2:\\"));
    EXPECT_EQ(std::count(found.begin(), found.end(), "g1"), 0);

    // A run below one node leaves the volume panel alone.
    volumes.clear();
    places.clear();
    SearchRun below(engine, h);
    below.run(catalog, SearchScope::selectedNode(*a));
    EXPECT_THAT(volumes, ElementsAre(""));
    EXPECT_THAT(places, ElementsAre("V1:\\A\\"));
}

TEST_F(Walk, ProgressIsNotCalledPerEntry) {
    // 3000 more files in B make 3009 entries that match «*».
    for (int i = 0; i < 3000; ++i) add(b, "many");
    SearchCriteria criteria;
    criteria.pattern = "*";
    SearchEngine engine(criteria);
    int calls = 0;
    SearchHooks h;
    h.progressInterval = std::chrono::hours(1);
    h.progress = [&](const SearchStatus&) { ++calls; };
    std::size_t delivered = 0;
    h.hits = [&](const std::vector<SearchRow>& batch) { delivered += batch.size(); };
    SearchRun run(engine, h);
    EXPECT_EQ(run.run(catalog, SearchScope::allVolumes()).hits, 3009u);
    // With a one-hour interval, only the first report goes out however many entries are walked.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(delivered, 3009u);
}

TEST_F(Walk, InvalidMaskEndsTheRunAtTheFirstEntry) {
    EXPECT_TRUE(names(SearchScope::allVolumes(), "[]*").empty());
    EXPECT_EQ(outcome.end, SearchEnd::Failed);
    // The mask is checked only when the first entry is tested; the error names the pattern.
    EXPECT_EQ(outcome.error, "'[]*' is an invalid mask at (2)");
    // Nothing tested, nothing to complain about.
    EXPECT_TRUE(names(SearchScope::lookInEntry(catalog, 9, nullptr), "[]*").empty());
    EXPECT_EQ(outcome.end, SearchEnd::Completed);
}

TEST(SearchTexts, StatusBarTexts) {
    EXPECT_EQ(volumesToSearchText(2), "2 Volumes to search");
    EXPECT_EQ(catalogsText(3), "3 Catalogs");
    // The count is printed as a plain number with the same word for every value, including zero.
    EXPECT_EQ(matchesFoundText(0), "0 Matches found");
}

}  // namespace
