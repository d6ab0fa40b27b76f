/*
 * Checks that NameIndex finds the same rows as a full SearchRun walk, and that QuickSearch's
 * step-by-step runs give the rows of a fresh find followed by sortRows. Catalogs are filled with
 * random names drawn from the characters of several code pages, and byCriteria serves as the
 * reference search. Each random pattern is compared on one to three threads, and the index is also
 * fed into SearchRun under size and date criteria. Other tests change the criteria from the
 * progress hook partway through a run, and check that an already-set stop flag makes find and
 * build give up.
 */
#include "core/search/nameindex.h"

#include <gtest/gtest.h>

#include <random>

#include "core/lists/rowsort.h"
#include "core/search/quicksearch.h"
#include "core/search/searchrun.h"

using namespace quillon;

namespace {

// The characters that names are made of, as bytes of one code page: ASCII letters of both cases, digits and
// signs, and the page's own letters of both cases.
struct Script {
    const char* label;
    std::shared_ptr<const CodePage> codePage;
    // Each entry is one whole character as a string, so one pick may append several bytes.
    std::vector<std::string> characters;
};

// One single-byte string per byte of the literal; the string_view excludes the terminating NUL,
// and the space and the signs * ? [ ] let random names and needles hold mask syntax.
std::vector<std::string> asciiCharacters() {
    std::vector<std::string> out;
    for (const char c : std::string_view("aAbBgGrRdDeEnN .-_1*?[]")) out.emplace_back(1, c);
    return out;
}

Script script(const char* label, std::shared_ptr<const CodePage> codePage, std::vector<std::string> own) {
    // ASCII comes first and the page's own characters follow, so one uniform pick in randomText
    // covers both sets.
    std::vector<std::string> characters = asciiCharacters();
    characters.insert(characters.end(), own.begin(), own.end());
    return {label, std::move(codePage), std::move(characters)};
}

// Four scripts, two of them on Utf8CodePage; each NUL entry is built as std::string(1, '\0')
// because a "\0" literal would turn into an empty std::string.
std::vector<Script> scripts() {
    return {
        script("UTF-8 Latin, Greek, Cyrillic", std::make_shared<Utf8CodePage>(),
               {"é", "É", "ß", "ö", "Ö", "σ", "Σ", "ς", "ж", "Ж", "ı", "İ", "ſ"}),
        script(
            "UTF-8 CJK and odd bytes", std::make_shared<Utf8CodePage>(),
            {"日", "本", "語", "ｇ", "Ｇ", "\xC3", "\x80", "\xE6\x97", std::string(1, '\0'), "\x01", "\xFF"}),
        script(
            "windows-1252", std::make_shared<Windows1252CodePage>(),
            {"\xE9", "\xC9", "\xDF", "\xF6", "\xD6", "\x9A", "\x8A", "\xFF", "\x9F", std::string(1, '\0')}),
        script("windows-1251", std::make_shared<Windows1251CodePage>(),
               {"\xE6", "\xC6", "\xE0", "\xC0", "\xFF", "\xDF", "\xB8", "\xA8", "\xB3", "\xB2"}),
    };
}

// Length is uniform over 0..maxLength inclusive, so empty texts occur, and n picks can make more
// than n bytes; s.characters must not be empty, or size() - 1 wraps around.
std::string randomText(std::mt19937& random, const Script& s, int maxLength) {
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, s.characters.size() - 1);
    std::string text;
    for (int n = length(random); n > 0; --n) text += s.characters[pick(random)];
    return text;
}

// Volumes of folders and files with random names; a few folders deep, some with more files than a segment.
void fill(Catalog& catalog, std::mt19937& random, const Script& s) {
    // Between 0 and 140 files per folder, the volume's own file list included.
    std::uniform_int_distribution<int> files(0, 140);
    for (int v = 0; v < 3; ++v) {
        // Three volumes, each with 12 folders; each new folder hangs under a random folder already
        // in the list (the volume included), so depth varies from run to run of the seed.
        CatalogNode* volume = catalog.addVolume("V" + std::to_string(v), NewFolderData(1), nullptr);
        std::vector<CatalogNode*> folders{volume};
        for (int f = 0; f < 12; ++f) {
            std::uniform_int_distribution<std::size_t> parent(0, folders.size() - 1);
            CatalogNode* folder = folders[parent(random)];
            folders.push_back(folder->addFolder(randomText(random, s, 12), NewFolderData(2)));
        }
        // Files are added only once every folder of the volume exists, so each folder, the volume
        // included, gets its own random count.
        for (CatalogNode* folder : folders) {
            for (int n = files(random); n > 0; --n) {
                folder->data().Files.push_back(
                    makeFileData(*folder->store(), randomText(random, s, 16), 100, 3));
            }
        }
    }
}

// Reference search: ChooseNameMode decides from the pattern whether it is a mask. The criteria
// come in by value, so a caller's size or date settings stay, and a null index makes SearchRun
// walk the catalog. Rows are kept in the order their batches arrive.
std::vector<SearchRow> byCriteria(const Catalog& catalog, std::string pattern,
                                  const NameIndex* index = nullptr, SearchCriteria criteria = {}) {
    criteria.useMask = SearchEngine::ChooseNameMode(pattern);
    criteria.pattern = pattern;
    SearchEngine engine(criteria);
    std::vector<SearchRow> rows;
    SearchHooks hooks;
    hooks.hits = [&rows](const std::vector<SearchRow>& batch) {
        rows.insert(rows.end(), batch.begin(), batch.end());
    };
    SearchRun run(engine, hooks);
    run.setIndex(index);
    run.run(catalog, SearchScope::allVolumes());
    return rows;
}

// Rows match only by folder and file identity, position by position, so the same rows in another
// order count as different.
bool sameRows(const std::vector<SearchRow>& a, const std::vector<SearchRow>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].folder != b[i].folder || a[i].file != b[i].file) return false;
    }
    return true;
}

// A text to look for: a piece of a name with its letters' case changed at random, or a random text, or a
// mask made of either.
std::string needle(std::mt19937& random, const Script& s, const std::vector<std::string>& names) {
    // k of 0 to 5 takes a piece of a known name, and 6 to 9 (or no names) makes a random text of
    // up to three characters. k = 9 also wraps the text as a mask, for example "ga" becomes "*ga*"
    // or "*ga?".
    std::uniform_int_distribution<int> kind(0, 9);
    const int k = kind(random);
    std::string text;
    if (k < 6 && !names.empty()) {
        const std::string& name =
            names[std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random)];
        if (!name.empty()) {
            // from and length are byte offsets, and substr clips at the end, so a piece can start
            // or stop inside a multi-byte character. An empty name leaves the text empty.
            const std::size_t from = std::uniform_int_distribution<std::size_t>(0, name.size() - 1)(random);
            const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 6)(random);
            text = name.substr(from, length);
            // Each byte goes through upperAscii at random, and in one case of three the whole
            // piece is then upper-cased by the script's code page.
            for (char& c : text) {
                if (random() % 2) c = CodePage::upperAscii(c);
            }
            if (random() % 3 == 0) text = s.codePage->upper(text);
        }
    } else {
        text = randomText(random, s, 3);
    }
    if (k == 9) text = "*" + text + (random() % 2 ? "*" : "?");
    return text;
}

TEST(NameIndex, FindsWhatTheCriteriaFindInEveryScript) {
    for (const Script& s : scripts()) {
        SCOPED_TRACE(s.label);
        // The fixed seed makes every script's catalog and needles repeat from run to run.
        ScopedCodePage scoped(s.codePage);
        std::mt19937 random(42);
        Catalog catalog;
        fill(catalog, random, s);
        const auto index = NameIndex::build(catalog);
        ASSERT_TRUE(index);
        // "*" matches every name, so its row count is what nameCount must equal, and its names
        // feed needle.
        const std::vector<SearchRow> all = byCriteria(catalog, "*");
        EXPECT_EQ(index->nameCount(), all.size());
        std::vector<std::string> names;
        for (const SearchRow& row : all) names.emplace_back(row.name());
        int nonEmpty = 0;
        for (int i = 0; i < 400; ++i) {
            const std::string pattern = needle(random, s, names);
            const std::vector<SearchRow> expected = byCriteria(catalog, pattern);
            nonEmpty += expected.empty() ? 0 : 1;
            for (const unsigned threads : {1U, 2U, 3U}) {
                std::vector<SearchRow> found;
                bool valid = true;
                // A pattern that is not a valid mask throws EMaskException before EXPECT_TRUE can
                // check anything; such patterns and empty ones skip the comparison.
                try {
                    EXPECT_TRUE(index->find(pattern, found, nullptr, threads));
                } catch (const EMaskException&) {
                    valid = false;
                }
                if (!valid || pattern.empty()) continue;
                EXPECT_TRUE(sameRows(found, expected))
                    << "pattern '" << pattern << "', " << threads << " threads: " << found.size() << " rows, "
                    << expected.size() << " expected";
            }
        }
        // The texts are pieces of names often enough for the comparison to mean something.
        EXPECT_GT(nonEmpty, 150);
    }
}

TEST(NameIndex, SearchNowThroughTheIndexFindsWhatItsWalkFinds) {
    for (const Script& s : scripts()) {
        SCOPED_TRACE(s.label);
        ScopedCodePage scoped(s.codePage);
        std::mt19937 random(7);
        Catalog catalog;
        fill(catalog, random, s);
        // Sizes and dates that the other criteria tell apart.
        for (const auto& volume : catalog.root().children()) {
            for (TFileData& file : volume->data().Files) {
                file.SizeKB = std::int32_t(random() % 4);
                file.Date = double(random() % 4);
            }
        }
        const auto index = NameIndex::build(catalog);
        // sized asks for size 2 and dated for dates from 1 to 2. Each needle is searched with the
        // index and without it under the default criteria and under each of these two.
        SearchCriteria sized;
        sized.sizeOn = true;
        sized.sizeKB = 2;
        SearchCriteria dated;
        dated.dateOn = true;
        dated.firstDate = 1;
        dated.secondDate = 2;
        const std::vector<SearchRow> all = byCriteria(catalog, "*");
        std::vector<std::string> names;
        for (const SearchRow& row : all) names.emplace_back(row.name());
        for (int i = 0; i < 60; ++i) {
            const std::string pattern = needle(random, s, names);
            for (const SearchCriteria& criteria : {SearchCriteria{}, sized, dated}) {
                // Both calls throw for an invalid mask, so the pattern is skipped as a whole.
                try {
                    EXPECT_TRUE(sameRows(byCriteria(catalog, pattern, index.get(), criteria),
                                         byCriteria(catalog, pattern, nullptr, criteria)))
                        << "pattern '" << pattern << "'";
                } catch (const EMaskException&) {
                }
            }
        }
    }
}

TEST(NameIndex, SearchNowWalksTheVolumesReachedAfterTheTextChanged) {
    ScopedCodePage scoped(std::make_shared<Utf8CodePage>());
    Catalog catalog;
    for (const char* name : {"V1", "V2"}) {
        CatalogNode* volume = catalog.addVolume(name, NewFolderData(1), nullptr);
        for (const char* file : {"garden.jpg", "roses.jpg"})
            volume->data().Files.push_back(makeFileData(*volume->store(), file, 1, 1));
    }
    const auto index = NameIndex::build(catalog);
    SearchCriteria criteria;
    criteria.pattern = "garden";
    criteria.useMask = false;
    SearchEngine engine(criteria);
    std::vector<std::string> found;
    SearchHooks hooks;
    // An interval of zero makes every report reach the progress hook.
    hooks.progressInterval = std::chrono::milliseconds(0);
    hooks.hits = [&found](const std::vector<SearchRow>& batch) {
        for (const SearchRow& row : batch)
            found.push_back(std::string(row.volumeName()) + std::string(row.name()));
    };
    // At the second volume's start the text is another.
    hooks.progress = [&](const SearchStatus& status) {
        // The text changes on the report whose volumes value equals volumesToSearchText(0); the
        // expected rows show V1 searched for garden and V2 for roses.
        if (status.volumes == volumesToSearchText(0)) {
            criteria.pattern = "roses";
            engine.setCriteria(criteria);
        }
    };
    SearchRun run(engine, hooks);
    run.setIndex(index.get());
    run.run(catalog, SearchScope::allVolumes());
    EXPECT_EQ(found, (std::vector<std::string>{"V1garden.jpg", "V2roses.jpg"}));
}

TEST(NameIndex, SearchNowTestsTheRestOfAVolumeWithATextChangedInIt) {
    ScopedCodePage scoped(std::make_shared<Utf8CodePage>());
    Catalog catalog;
    CatalogNode* volume = catalog.addVolume("V", NewFolderData(1), nullptr);
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "garden" + std::to_string(i);
        volume->data().Files.push_back(makeFileData(*volume->store(), name, 1, 1));
        if (i < 256) expected.push_back(name);  // looked at before the first report
    }
    volume->data().Files.push_back(makeFileData(*volume->store(), "roses1.jpg", 1, 1));
    CatalogNode* sub = volume->addFolder("roses folder", NewFolderData(1));
    sub->data().Files.push_back(makeFileData(*volume->store(), "roses2.jpg", 1, 1));
    const auto index = NameIndex::build(catalog);
    SearchCriteria criteria;
    criteria.pattern = "garden";
    criteria.useMask = false;
    SearchEngine engine(criteria);
    std::vector<std::string> found;
    SearchHooks hooks;
    hooks.progressInterval = std::chrono::milliseconds(0);
    hooks.hits = [&found](const std::vector<SearchRow>& batch) {
        for (const SearchRow& row : batch) found.emplace_back(row.name());
    };
    // Once the first hits are out, the text is another.
    hooks.progress = [&](const SearchStatus&) {
        // Only the first report after a hit batch changes the text; the second condition keeps
        // setCriteria from running again.
        if (!found.empty() && criteria.pattern != "roses") {
            criteria.pattern = "roses";
            engine.setCriteria(criteria);
        }
    };
    SearchRun run(engine, hooks);
    run.setIndex(index.get());
    run.run(catalog, SearchScope::allVolumes());
    // After the change, the rest of V is tested against roses: garden256 to garden299 miss, then
    // roses1.jpg, the folder and the file in it follow in that order.
    for (const char* name : {"roses1.jpg", "roses folder", "roses2.jpg"}) expected.emplace_back(name);
    EXPECT_EQ(found, expected);
}

TEST(NameIndex, EmptyTextFindsNothingAndStopEndsTheScan) {
    ScopedCodePage scoped(std::make_shared<Utf8CodePage>());
    Catalog catalog;
    CatalogNode* volume = catalog.addVolume("V", NewFolderData(1), nullptr);
    for (int i = 0; i < 300; ++i)
        volume->data().Files.push_back(makeFileData(*volume->store(), "garden" + std::to_string(i), 1, 1));
    const auto index = NameIndex::build(catalog);
    std::vector<SearchRow> rows;
    // An empty text succeeds with no rows.
    EXPECT_TRUE(index->find("", rows));
    EXPECT_TRUE(rows.empty());
    // A stop flag that is already set makes find return false and build return no index.
    std::atomic<bool> stop{true};
    EXPECT_FALSE(index->find("GARD", rows, &stop));
    EXPECT_FALSE(NameIndex::build(catalog, activeCodePage(), &stop));
    // "GARD" in upper case still matches all 300 lower-case garden names.
    EXPECT_TRUE(index->find("GARD", rows));
    EXPECT_EQ(rows.size(), 300u);
    // "[*" is rejected as a mask by throwing, not by returning false.
    EXPECT_THROW(index->find("[*", rows), EMaskException);
}

}  // namespace

namespace {

// Each text typed after the one before: the results are those of a fresh pass and sort, and the runs that
// only narrow the results before them are told.
TEST(QuickSearch, TypingGivesTheResultsOfAFreshSearch) {
    struct Step {
        const char* text;
        bool refined;
    };
    // refined is expected true only for ga, gar, GARD and ard, the steps whose results come from
    // narrowing those before them.
    const Step steps[] = {
        {"g", false},  {"ga", true},  {"gar", true}, {"GARD", true}, {"gard*", false}, {"garden", false},
        {"ar", false}, {"ard", true}, {"", false},   {"é", false},   {"éa", false},    {"x", false},
    };
    // Each sort order rebuilds the same catalog from seed 3 and starts a new QuickSearch.
    for (const SortState& sort : {SortState{kNameColumn, 1}, SortState{kSizeColumn, -1}}) {
        const Script s = scripts().front();
        ScopedCodePage scoped(s.codePage);
        std::mt19937 random(3);
        Catalog catalog;
        fill(catalog, random, s);
        CatalogNode* volume = catalog.root().child(0);
        // These four names are the ones the steps' texts match, alongside fill's random names.
        for (const char* name : {"garden", "Gardens", "a garDEN.jpg", "éaé"})
            volume->data().Files.push_back(makeFileData(*volume->store(), name, 1, 1));
        // Names that hold none of the texts, so that each text's results are a small share of all names.
        for (int i = 0; i < 30000; ++i)
            volume->data().Files.push_back(makeFileData(*volume->store(), std::to_string(i), 1, 1));
        std::shared_ptr<const NameIndex> index = NameIndex::build(catalog);
        QuickSearch quick;
        quick.setIndex(index);
        std::vector<SearchRow> rows;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.text);
            EXPECT_TRUE(quick.run(step.text, sort, rows));
            EXPECT_EQ(quick.refined(), step.refined);
            std::vector<SearchRow> fresh;
            // The reference for each step is a full find of the same text, sorted with sortRows in
            // the same order.
            index->find(step.text, fresh);
            sortRows(fresh, sort);
            EXPECT_TRUE(sameRows(rows, fresh)) << rows.size() << " rows, " << fresh.size() << " expected";
        }
        // Another sort order starts afresh.
        quick.run("ga", sort, rows);
        EXPECT_TRUE(quick.run("gar", SortState{kModifiedColumn, 1}, rows));
        EXPECT_FALSE(quick.refined());
        std::atomic<bool> stop{true};
        // A preset stop flag makes the run fail.
        EXPECT_FALSE(quick.run("gard", SortState{kModifiedColumn, 1}, rows, &stop));
        // A stopped run leaves the results before it to refine.
        EXPECT_TRUE(quick.run("gard", SortState{kModifiedColumn, 1}, rows));
        EXPECT_TRUE(quick.refined());
    }
}

}  // namespace
