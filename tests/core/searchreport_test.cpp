/*
 * Checks how SearchReport turns search criteria and result rows into the text of a saved report,
 * and how it writes that text to disk. The worked example runs a real SearchRun over a small
 * Catalog and sorts the hits. It turns each row into column texts with searchRowTexts and passes
 * them to SearchReport::lines with the criteria, the Look In text and the two status texts;
 * SearchReport::text then joins the lines. The other tests pass hand-made criteria or row texts
 * straight to lines. The last three check write: CRLF endings, replacement of an older file, the
 * error messages, and that a failed write keeps the old report.
 */
#include "core/search/searchreport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "core/catalog/catalog.h"
#include "core/lists/rowsort.h"
#include "core/search/searchrun.h"

using namespace quillon;

namespace {

// A fixed locale keeps the expected numbers and dates the same whatever locale the machine running
// the tests uses.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// Day.month.year dates with 24-hour times, as spelled out in every expected report string below.
LocaleFormat dottedFormat() {
    return LocaleFormat(kEnglish, QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"));
}

std::string readAll(const QString& path) {
    QFile file(path);
    // The marker text makes a missing or unreadable file fail the comparison, even where the
    // expected content is empty.
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    return file.readAll().toStdString();
}

// Three volumes; «My Catalogs» searched with Media Info on (so the name is «*.mp3»), Artist «brass», no date
// and no size criterion; two rows, sorted by name.
TEST(SearchReport, WorkedExampleByteForByte) {
    Catalog catalog;
    CatalogNode* disc1 = catalog.addVolume("Disc1", NewFolderData(1), nullptr);
    CatalogNode* disc2 = catalog.addVolume("Disc2", NewFolderData(1), nullptr);
    // Disc3 stays empty, but it still counts toward the «3 Catalogs» footer, which comes from
    // volumeCount.
    catalog.addVolume("Disc3", NewFolderData(1), nullptr);
    CatalogNode* rock = disc1->addFolder("Music", NewFolderData(1))->addFolder("Rock", NewFolderData(1));
    // 5246 KB is shown as 5246 / 1024 = 5.123 MB in the report, while Intro's 812 KB stays below a
    // megabyte and is shown in KB.
    rock->data().Files.push_back(makeFileData(*disc1->store(), "Morning Tide.mp3", 5246 * 1024,
                                              encodeDateTime({2001, 3, 12, 14, 22, 10}), "Brass Ferns",
                                              " - Morning Tide"));
    // The artist «Wood Hollow» does not contain «brass», so this file fails the Media Info
    // criterion and the run finds 2 hits, not 3.
    rock->data().Files.push_back(makeFileData(*disc1->store(), "Other.mp3", 5, 0, "Wood Hollow", " - Other"));
    disc2->data().Files.push_back(makeFileData(*disc2->store(), "Intro.mp3", 812 * 1024,
                                               encodeDateTime({2002, 2, 1, 9, 0, 0}), "Brass Ferns",
                                               " - Intro"));

    SearchCriteria criteria;
    criteria.mediaInfo = true;
    criteria.pattern = "*.mp3";
    // The expected report shows that «brass» still matches the artist «Brass Ferns», so the artist
    // test ignores case.
    criteria.artist = "brass";
    // The mode has to be chosen from the pattern before the engine is built; «*.mp3» holds a
    // wildcard.
    criteria.useMask = SearchEngine::ChooseNameMode(criteria.pattern);
    SearchEngine engine(criteria);
    std::vector<SearchRow> rows;
    SearchHooks hooks;
    hooks.hits = [&](const std::vector<SearchRow>& batch) {
        rows.insert(rows.end(), batch.begin(), batch.end());
    };
    SearchRun run(engine, hooks);
    ASSERT_EQ(run.run(catalog, SearchScope::allVolumes()).hits, 2u);
    // Sorting by name puts Intro.mp3 before Morning Tide.mp3, which fixes the row order in the
    // expected text.
    sortRows(rows, SortState{kNameColumn, 1});

    const LocaleFormat format = dottedFormat();
    std::vector<SearchReport::RowTexts> texts;
    for (const SearchRow& row : rows) texts.push_back(searchRowTexts(row, format));
    const auto lines =
        SearchReport::lines(criteria, "My Catalogs", texts, catalogsText(catalog.volumeCount()),
                            matchesFoundText(rows.size()), format);
    const std::string expected =
        "Criteria: *.mp3\r\n"
        "Look In: My Catalogs\r\n"
        "MediaInfo:\r\n"
        "   Artist: brass\r\n"
        "    Title: \r\n"
        "Date: None\r\n"
        "Size: None\r\n"
        "----------------------------------------\r\n"
        "Intro.mp3          Disc2                      812 KB   01.02.2002 09:00:00      Brass Ferns - Intro "
        "         \r\n"
        "Morning Tide.mp3   Disc1   Music\\Rock\\      5.123 MB   12.03.2001 14:22:10      Brass Ferns - "
        "Morning Tide   \r\n"
        "----------------------------------------\r\n"
        "3 Catalogs         2 Matches found\r\n";
    EXPECT_EQ(SearchReport::text(lines), expected);
    // 7 criteria lines + separator + 2 rows + separator + footer = 12 lines.
    ASSERT_EQ(lines.size(), 12u);
    // Every row is padded to the same width, including trailing blanks after the last column, so
    // both rows are 109 characters long.
    EXPECT_EQ(lines[8].size(), 109u);
    EXPECT_EQ(lines[9].size(), 109u);
}

TEST(SearchReport, CriteriaLinesForEachSetting) {
    const LocaleFormat format = dottedFormat();
    SearchCriteria c;
    c.pattern = "song";
    c.dateOn = true;
    c.dateKind = DateKind::LastMonths;
    // A negative month count is printed unchanged in the header.
    c.months = -3;
    c.sizeOn = true;
    c.sizeSense = SizeSense::AtMost;
    c.sizeKB = 5250000;
    // With no rows and empty status texts, only the header, the two separators and the footer are
    // left.
    auto header = [&] { return SearchReport::lines(c, "Disc1:\\Music\\", {}, "", "", format); };
    auto lines = header();
    // Media Info off takes one line, so the header is 5 lines: 5 + 2 separators + footer = 8.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Criteria: song");
    EXPECT_EQ(lines[1], "Look In: Disc1:\\Music\\");
    EXPECT_EQ(lines[2], "MediaInfo: None");
    EXPECT_EQ(lines[3], "Date: in the last -3 months");
    EXPECT_EQ(lines[4], "Size: at most 5250000 KB");
    // The footer is the catalogs text, 9 blanks and the matches text; with both texts empty, only
    // the 9 blanks remain.
    EXPECT_EQ(lines[7], "         ");

    c.dateKind = DateKind::LastDays;
    c.days = 14;
    c.sizeSense = SizeSense::AtLeast;
    c.sizeKB = 0;
    lines = header();
    EXPECT_EQ(lines[3], "Date: in the last 14 days");
    EXPECT_EQ(lines[4], "Size: at least 0 KB");

    // The pickers keep a time of day; the report shows the dates only.
    c.dateKind = DateKind::Between;
    c.firstDate = encodeDateTime({2002, 7, 12, 20, 44, 56});
    c.secondDate = encodeDateTime({2002, 7, 22, 20, 44, 56});
    c.sizeOn = false;
    lines = header();
    // Only the date part of each picker value is printed; the 20:44:56 time does not appear.
    EXPECT_EQ(lines[3], "Date: between 12.07.2002 and 22.07.2002");
    EXPECT_EQ(lines[4], "Size: None");
}

TEST(SearchReport, ColumnsCountCharactersAndNeverCut) {
    const LocaleFormat format = dottedFormat();
    SearchCriteria c;
    c.pattern = "*";
    const std::vector<SearchReport::RowTexts> rows = {
        {"\xC3\x84pfel", "V", "", "[SUB-DIR]", "01.01.2000", ""},
        {"Birne", "Volume", "A\\", "1 KB", "01.01.2000 10:00:00", "x"},
    };
    const auto lines = SearchReport::lines(c, "My Catalogs", rows, "1 Catalogs", "2 Matches found", format);
    // 5 header lines + 2 separators + 2 rows + footer = 10; the rows sit at indexes 6 and 7.
    ASSERT_EQ(lines.size(), 10u);
    const auto blanks = [](std::size_t n) { return std::string(n, ' '); };
    // Widths: Name 8, Volume 9, Path 5, Size 12 (field 15), Modified 22 (field 25), Media Info 4.
    EXPECT_EQ(lines[6], "\xC3\x84pfel" + blanks(3) + "V" + blanks(8) + blanks(5) + blanks(3) + "[SUB-DIR]" +
                            blanks(3) + "01.01.2000" + blanks(15) + blanks(4));
    // The size text is right-aligned: «1 KB» gets 8 leading blanks and «[SUB-DIR]» gets 3, both
    // filling 12 characters. The other columns are left-aligned and padded to their field width,
    // and the last column is padded too.
    EXPECT_EQ(lines[7], "Birne" + blanks(3) + "Volume" + blanks(3) + "A\\" + blanks(3) + blanks(8) + "1 KB" +
                            blanks(3) + "01.01.2000 10:00:00" + blanks(6) + "x" + blanks(3));
}

TEST(SearchReport, WritesCrLfLinesAndReplacesAnExistingFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("report.txt")).toStdString();
    ASSERT_TRUE(SearchReport::write(path, {"a much longer first version", "b"}));
    // The second, shorter write must replace the first file entirely; no bytes of the longer first
    // version may remain.
    ASSERT_TRUE(SearchReport::write(path, {"x", ""}));
    // Every line ends in CRLF, the empty last line included.
    EXPECT_EQ(readAll(QString::fromStdString(path)), "x\r\n\r\n");
}

TEST(SearchReport, UncreatableFileIsReportedWithItsPath) {
    QTemporaryDir dir;
    // The «missing» folder does not exist, and write does not create it, so the file cannot be
    // created.
    const std::string path = dir.filePath(QStringLiteral("missing/report.txt")).toStdString();
    const Status s = SearchReport::write(path, {"x"});
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, "Cannot create file " + path);
}

TEST(SearchReport, AWriteThatFailsPartWayKeepsTheOldReportAndLeavesNothingElse) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("report.txt")).toStdString();
    // The old report is written before the size limit is put in place.
    ASSERT_TRUE(SearchReport::write(path, {"old"}));

    // Writes past 100 bytes fail (EFBIG) while the limit holds, as on a full disk.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 20 lines of 40 characters plus CRLF make 840 bytes, well past the 100-byte limit.
    const Status s = SearchReport::write(path, std::vector<std::string>(20, std::string(40, 'x')));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, "Cannot write file " + path);
    EXPECT_EQ(readAll(QString::fromStdString(path)), "old\r\n");
    // Hidden entries are listed too, so a leftover dot-named temporary file would make this fail.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("report.txt")});
}

}  // namespace
