/*
 * Tests the item models behind the catalog tree, a folder's contents and search results, and the
 * list view that shows them, using Qt Test. Sample catalogs built in the anonymous namespace feed
 * each model. Each test then checks the shown texts through test::modelText, while
 * QAbstractItemModelTester watches the model's consistency as rows are set, sorted and cleared.
 * Column sizing is checked in two ways: CellTexts::columnAdvances sums over a made-up font are
 * compared with TextAdvances::sum over each shown text, and the details view's widths are compared
 * with the real font's widest text plus fixed margins. EstimatedTexts feeds chosen estimates so a
 * test can place a wide text among them and check which rows the sizing measures. Tests that show
 * a widget wait for it to be exposed before sending keys or resizing.
 */
#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/text/codepage.h"
#include "core/volumedata/mediadetails.h"
#include "core/volumedata/volumedatafiles.h"
#include "gui/columnsizing/celltexts.h"
#include "gui/columnsizing/textadvances.h"
#include "gui/lists/catalogtreemodel.h"
#include "gui/lists/contentsmodel.h"
#include "gui/lists/itemlistview.h"
#include "gui/lists/searchresultsmodel.h"
#include "support/catalogfixture.h"
#include "support/guitest.h"
#include "support/modeltext.h"

using namespace quillon;
using quillon::test::sampleDate;

namespace {

// A catalog with volumes Disk1 (folders A > B, files) and Disk2 (empty), sorted.
struct SampleCatalog {
    // Owns the nodes below; the pointers are the ones the catalog hands back while it is built,
    // kept so tests can find rows and indexes.
    Catalog catalog;
    CatalogNode* disk1 = nullptr;
    CatalogNode* disk2 = nullptr;
    CatalogNode* a = nullptr;
    CatalogNode* b = nullptr;

    SampleCatalog() {
        // Disk2 is added before Disk1, so the sort at the end must reorder them; the tree test
        // expects Disk1 first.
        disk2 = catalog.addVolume("Disk2", NewFolderData(sampleDate()), nullptr);
        disk1 = catalog.addVolume("Disk1", NewFolderData(sampleDate()), nullptr);
        // sampleDate's argument moves the date by days: A shows 5/18 and C shows 5/20, one and
        // three days after the 5/17 of sampleDate().
        a = disk1->addFolder("A", NewFolderData(sampleDate(1)));
        b = a->addFolder("B", NewFolderData(sampleDate(2)));
        disk1->addFolder("C", NewFolderData(sampleDate(3)));
        // The sizes straddle the switch from KB to MB: 999 KB shows "999 KB", 1000 KB shows "0.977
        // MB" (1000 / 1024), 1024 KB shows "1.000 MB", and 1,048,576 KB shows "1,024.000 MB".
        test::CatalogFixture::addFile(*disk1, "small.txt", 999 * 1024, sampleDate());
        test::CatalogFixture::addFile(*disk1, "k1000.bin", 1000 * 1024, sampleDate(-1));
        test::CatalogFixture::addFile(*disk1, "k1024.bin", 1024 * 1024, sampleDate(-2));
        test::CatalogFixture::addFile(*disk1, "huge.iso", 1048576LL * 1024, sampleDate(-3));
        // The artist and " - Title" join into the Media Info text "Artist - Title".
        test::CatalogFixture::addFile(*disk1, "song.mp3", 4000, sampleDate(), "Artist", " - Title");
        catalog.sort();
    }
};

// A made-up font in which nearly every UTF-16 unit has an advance of its own.
float fakeAdvance(char16_t unit) {
    // Example: 'A' (65) gives 1 + 65 % 7 + 0.065 = 3.065. The fractional part differs for each
    // unit, so a sum that counts a unit twice or takes the wrong one shows up as a mismatch.
    return float(1 + unit % 7 + unit / 1000.0);
}

// Files and folders whose texts take every way through the column sums: printable ASCII and other names (one
// outside the basic plane), sizes on both sides of the KB/MB switch, halfway thousandths and 1,000 MB and
// more, dates with and without a time, and media texts of every kind. Names are bytes of the active code
// page. A tab in a name is measured to the next tab stop, far wider than its advance: only for comparing
// sums.
struct MixedCatalog {
    Catalog catalog;
    CatalogNode* volume = nullptr;
    CatalogNode* deep = nullptr;

    // accented holds bytes in the active code page. Passing false for tab swaps the tab name for
    // one without a tab.
    explicit MixedCatalog(const std::string& accented, bool tab = true) {
        volume = catalog.addVolume("Mixed " + accented, NewFolderData(sampleDate()), nullptr);
        CatalogNode* plain = volume->addFolder("Plain folder", NewFolderData(sampleDate(1)));
        CatalogNode* other = plain->addFolder("Caf" + accented, NewFolderData(sampleDate(2) + 0.25));
        deep = other->addFolder("deeper", NewFolderData(encodeDateTime({2003, 5, 17, 0, 0, 0, 500})));
        // Sizes in KB; each is multiplied by 1024 when its file is added, and every folder gets
        // all eleven, 44 files in all.
        const std::int64_t sizes[] = {0,    999,     1000,      1023,      1024,         1025,
                                      1047, 524'800, 1'048'575, 1'048'576, 2'000'000'000};
        const std::string names[] = {
            "a.txt",           "Ärger " + accented, tab ? "tab\there" : "no tab here",
            "x\xFFy",          "plain.mp3",         "empty.mp3",
            accented + ".mp3", "song.mp3"};
        int i = 0;
        for (CatalogNode* folder : {volume, plain, other, deep}) {
            for (const std::int64_t kb : sizes) {
                // Names repeat every eight files, so one folder's eleven files hold duplicates
                // (files 0 and 8 of the volume are both a.txt).
                const std::string& name = names[std::size_t(i) % std::size(names)];
                // Artist repeats every three files and title every two, so six files in a row
                // cover every pairing: i = 0 has both, i = 1 only the accented artist, i = 2 only
                // a title, and i = 5 neither.
                const std::string artist = i % 3 == 0 ? "Artist" : i % 3 == 1 ? "Bj" + accented + "rk" : "";
                const std::string title = i % 2 == 0 ? " - Title " + std::to_string(i) : "";
                // Every fourth file is dated at midnight, the next in year 999, and the two after
                // that at a spread-out day with a fraction added.
                const DateTime date = i % 4 == 0   ? encodeDateTime({2003, 5, 17, 0, 0, 0})
                                      : i % 4 == 1 ? encodeDateTime({999, 1, 2, 3, 4, 5})
                                                   : sampleDate(i * 37) + i / 100.0;
                test::CatalogFixture::addFile(*folder, name, kb * 1024, date, artist, title);
                ++i;
            }
        }
        catalog.sort();
    }
};

// Every column's sums against the sums over the texts the model shows.
void compareColumnAdvances(const QAbstractItemModel& model, const CellTexts& cells) {
    // Both instances measure with the same fake font, so a correct column sum equals the reference
    // sum exactly; the check below uses == with no tolerance.
    TextAdvances advances(fakeAdvance);
    TextAdvances textAdvances(fakeAdvance);
    std::vector<std::vector<double>> sums;
    // sums comes back indexed [column][row], one vector per column with one sum per row.
    cells.columnAdvances(advances, sums);
    QCOMPARE(sums.size(), std::size_t(model.columnCount()));
    for (int c = 0; c < model.columnCount(); ++c) {
        QCOMPARE(sums[std::size_t(c)].size(), std::size_t(model.rowCount()));
        for (int r = 0; r < model.rowCount(); ++r) {
            const QString text = cells.cellText(r, c);
            QVERIFY2(sums[std::size_t(c)][std::size_t(r)] == textAdvances.sum(text),
                     qPrintable(QStringLiteral("column %1 row %2: %3").arg(c).arg(r).arg(text)));
        }
    }
}

// One text per row, taken from the given column alone.
QStringList columnTexts(const QAbstractItemModel& model, int column) {
    return test::modelText(model, {column});
}

// A details list over the model, its columns sized automatically: each as wide as its widest text measured
// one by one, plus the margin, plus the picture in the first.
void expectColumnsSizedToWidestTexts(QAbstractItemModel& model) {
    ItemListView view;
    view.setModel(&model);
    view.adjustColumns();
    const QFontMetrics metrics(view.detailsView()->font());
    for (int c = 0; c < model.columnCount(); ++c) {
        int widest = 0;
        for (const QString& text : columnTexts(model, c))
            widest = std::max(widest, metrics.horizontalAdvance(text));
        // Example: with a widest text of 100 pixels, column 0 must be 136 (100 + 16 + 16 + 4) and
        // every other column 116.
        QCOMPARE(view.detailsView()->columnWidth(c), widest + 16 + (c == 0 ? 16 + 4 : 0));
    }
}

// The contents of Disk1 in a list.
struct SampleList {
    // Members are built in this order and destroyed in reverse, so the view goes before the model
    // and the model before the catalog it shows.
    SampleCatalog s;
    ContentsModel model;
    ItemListView view;

    SampleList() {
        // The rows come in catalog order; no sort is applied.
        model.setRows(contentsRows(s.catalog, *s.disk1));
        view.setModel(&model);
    }
};

// A one-column list whose estimates are set apart from its texts, so a test can place a text wider than its
// estimate says among estimates within reach of the widest.
class EstimatedTexts final : public QAbstractTableModel, public CellTexts {
public:
    // Every row starts with the narrow text "i" and the same estimate; tests then edit the public
    // vectors before sizing.
    EstimatedTexts(std::size_t rows, double estimate)
        : texts(rows, QStringLiteral("i")), estimates(rows, estimate) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: any valid parent has no children.
        return parent.isValid() ? 0 : int(texts.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole ? QVariant(texts[std::size_t(index.row())]) : QVariant();
    }
    // The column is ignored, since there is only one.
    QString cellText(int row, int) const override { return texts[std::size_t(row)]; }
    // Ignores the measurer and hands back the chosen estimates as the single column's sums, so the
    // sizing works from them rather than from the texts.
    void columnAdvances(TextAdvances&, std::vector<std::vector<double>>& sums) const override {
        sums = {estimates};
    }

    std::vector<QString> texts;
    std::vector<double> estimates;
};

// The width the details view gives the single column of model.
int sizedColumnWidth(QAbstractItemModel& model) {
    ItemListView view;
    view.setModel(&model);
    view.adjustColumns();
    return view.detailsView()->columnWidth(0);
}

}  // namespace

// Each private slot runs as one test function.
class TestModels final : public QObject {
    Q_OBJECT

private slots:
    void treeModelFollowsTheCatalog() {
        SampleCatalog s;
        CatalogTreeModel model(s.catalog);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Each level of depth indents by two spaces, and Disk1 comes before Disk2 because the
        // catalog was sorted.
        QCOMPARE(
            test::modelText(model),
            (QStringList{QStringLiteral("My Catalogs"), QStringLiteral("  Disk1"), QStringLiteral("    A"),
                         QStringLiteral("      B"), QStringLiteral("    C"), QStringLiteral("  Disk2")}));
        const QModelIndex root = model.rootIndex();
        // The root, a volume and a folder each carry a different image index.
        QCOMPARE(root.data(CatalogTreeModel::ImageRole).toInt(), 0);
        QCOMPARE(model.index(0, 0, root).data(CatalogTreeModel::ImageRole).toInt(), 1);
        const QModelIndex a = model.indexOf(s.a);
        QCOMPARE(a.data().toString(), QStringLiteral("A"));
        QCOMPARE(a.data(CatalogTreeModel::ImageRole).toInt(), 2);
        // A's parent is Disk1, the first row under the root.
        QCOMPARE(model.parent(a), model.index(0, 0, root));
        QCOMPARE(model.nodeAt(model.index(0, 0, a)), s.b);
        QCOMPARE(model.parent(root), QModelIndex());

        // The reload brackets the catalog's clearing; afterwards only the root row is left.
        model.beginReload();
        s.catalog.clear();
        model.endReload();
        QCOMPARE(test::modelText(model), QStringList{QStringLiteral("My Catalogs")});
    }

    void contentsModelShowsRowsAndSortsThem() {
        SampleCatalog s;
        ContentsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        std::vector<ContentsRow> rows = contentsRows(s.catalog, *s.disk1);
        // The default SortState orders by name with folders first, which gives the expected rows
        // below.
        sortRows(rows, SortState{});
        model.setRows(std::move(rows));

        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Media Info"));
        QCOMPARE(test::modelText(model),
                 (QStringList{QStringLiteral("A\t[SUB-DIR]\t5/18/2003 2:03:08 PM\t"),
                              QStringLiteral("C\t[SUB-DIR]\t5/20/2003 2:03:08 PM\t"),
                              QStringLiteral("huge.iso\t1,024.000 MB\t5/14/2003 2:03:08 PM\t"),
                              QStringLiteral("k1000.bin\t0.977 MB\t5/16/2003 2:03:08 PM\t"),
                              QStringLiteral("k1024.bin\t1.000 MB\t5/15/2003 2:03:08 PM\t"),
                              QStringLiteral("small.txt\t999 KB\t5/17/2003 2:03:08 PM\t"),
                              QStringLiteral("song.mp3\t4 KB\t5/17/2003 2:03:08 PM\tArtist - Title")}));
        QCOMPARE(model.index(0, 0).data(ContentsModel::ImageRole).toInt(), 2);
        QCOMPARE(model.index(2, 0).data(ContentsModel::ImageRole).toInt(), 4);
        // Sizes are right-aligned and vertically centred.
        QCOMPARE(model.index(2, 1).data(Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));

        // The row that is current stays current when the order changes.
        const QPersistentModelIndex small = model.index(5, 0);
        SortState bySize;
        // One click on the size column sorts ascending: folders stay first, then song.mp3 (4000
        // bytes) before 999 KB, 1000 KB, 1024 KB and huge.iso, which puts small.txt on row 3.
        bySize.columnClicked(1);
        model.sortBy(bySize);
        QCOMPARE(columnTexts(model, 0),
                 (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("song.mp3"),
                              QStringLiteral("small.txt"), QStringLiteral("k1000.bin"),
                              QStringLiteral("k1024.bin"), QStringLiteral("huge.iso")}));
        QCOMPARE(small.row(), 3);
        QCOMPARE(small.data().toString(), QStringLiteral("small.txt"));

        // A second click reverses the files while folders stay first: huge.iso moves to row 2 and
        // song.mp3 to row 6.
        bySize.columnClicked(1);
        model.sortBy(bySize);
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("huge.iso"));
        QCOMPARE(model.index(6, 0).data().toString(), QStringLiteral("song.mp3"));

        // After the reversal A may sit on row 0 or row 1, so the test looks for it.
        const int a = model.index(0, 0).data().toString() == QStringLiteral("A") ? 0 : 1;
        // A holds only the empty folder B, so its total comes out as 0 KB.
        model.setTotal(a, FolderSizeKB(*s.a));
        QCOMPARE(model.index(a, 1).data().toString(), QStringLiteral("0 KB"));

        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    // Rows set with a sort come in its order; work given to run meanwhile (the column sizing) sees them in
    // the order they were given, while they are sorted on another thread.
    void contentsRowsSortWhileTheColumnsAreSized() {
        SampleCatalog s;
        const std::vector<ContentsRow> given = contentsRows(s.catalog, *s.disk1);
        const QStringList givenNames = {QStringLiteral("A"),         QStringLiteral("C"),
                                        QStringLiteral("small.txt"), QStringLiteral("k1000.bin"),
                                        QStringLiteral("k1024.bin"), QStringLiteral("huge.iso"),
                                        QStringLiteral("song.mp3")};
        // SortState's second value is the direction; {1, -1} sorts by size in descending order.
        for (const SortState sort : {SortState{0, 1}, SortState{1, -1}, SortState{2, 1}}) {
            std::vector<ContentsRow> sorted = given;
            sortRows(sorted, sort);
            ContentsModel expected;
            expected.setRows(sorted);
            for (const bool sizing : {false, true}) {
                ContentsModel model;
                QAbstractItemModelTester tester(&model,
                                                QAbstractItemModelTester::FailureReportingMode::QtTest);
                QStringList seen;
                // The callback, when given, reads column 0 while the sort runs and must see the
                // rows in the order given; with nullptr nothing fills seen.
                model.setRows(
                    s.disk1, given, sort,
                    sizing ? std::function<void()>([&] { seen = columnTexts(model, 0); }) : nullptr);
                QCOMPARE(seen, sizing ? givenNames : QStringList());
                // The end result must match a model given rows that were already sorted the same
                // way.
                QCOMPARE(columnTexts(model, 0), columnTexts(expected, 0));
            }
        }
    }

    void rootRowsAreTheVolumes() {
        SampleCatalog s;
        ContentsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The root's rows are the volumes, each shown as a folder with its date.
        model.setRows(contentsRows(s.catalog, s.catalog.root()));
        QCOMPARE(test::modelText(model),
                 (QStringList{QStringLiteral("Disk1\t[SUB-DIR]\t5/17/2003 2:03:08 PM\t"),
                              QStringLiteral("Disk2\t[SUB-DIR]\t5/17/2003 2:03:08 PM\t")}));
        QCOMPARE(model.index(0, 0).data(ContentsModel::ImageRole).toInt(), 1);
    }

    void searchResultsModelShowsHits() {
        SampleCatalog s;
        SearchResultsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Files[0] of Disk1 shows as small.txt below. B's hit gives the path "A\" inside Disk1,
        // while a file at the volume's top has an empty path.
        std::vector<SearchRow> rows{fileHit(*s.disk1, s.disk1->data().Files[0]), folderHit(*s.b)};
        model.setRows(std::move(rows));
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Volume"));
        QCOMPARE(test::modelText(model),
                 (QStringList{QStringLiteral("small.txt\tDisk1\t\t999 KB\t5/17/2003 2:03:08 PM\t"),
                              QStringLiteral("B\tDisk1\tA\\\t[SUB-DIR]\t5/19/2003 2:03:08 PM\t")}));
        SortState byName;
        model.sortBy(byName);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("B"));  // folders before files
    }

    // Media columns come and go after the list's own columns, show the volume's media details, sort by their
    // values and are summed for the column sizing as they are shown.
    void mediaColumnsShowDetailsAndSortByValue() {
        Catalog catalog;
        CatalogNode* volume =
            catalog.addVolume("V", NewFolderData(sampleDate()), std::make_unique<TextStore>());
        for (const char* name : {"long.flac", "none.txt", "short.ogg", "photo.jpg"})
            test::CatalogFixture::addFile(*volume, name, 1000, sampleDate());
        // Numbers the files so that MediaEntry's first value names a file by its record: 0
        // long.flac, 2 short.ogg, 3 photo.jpg. none.txt (record 1) gets no details.
        numberFileRecords(*volume);
        std::vector<MediaEntry> entries(3);
        entries[0] = {0, {}};
        entries[0].detail.kind = MediaDetail::Kind::Audio;
        // 600,000 ms shows as 10:00 and 90,000 ms as 1:30.
        entries[0].detail.durationMs = 600'000;
        entries[1] = {2, entries[0].detail};
        entries[1].detail.durationMs = 90'000;
        entries[2] = {3, {}};
        entries[2].detail.kind = MediaDetail::Kind::Photo;
        entries[2].detail.make = "Nikon";
        entries[2].detail.model = "D70";
        attachMediaDetails(*volume, entries);

        SearchResultsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        std::vector<SearchRow> rows;
        for (const TFileData& file : volume->data().Files) rows.push_back(fileHit(*volume, file));
        model.setRows(std::move(rows));
        // The two media columns come after the six list columns, making eight.
        model.setMediaColumns({MediaField::Duration, MediaField::Camera});
        QCOMPARE(model.columnCount(), 8);
        QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Duration"));
        QCOMPARE(model.headerData(7, Qt::Horizontal).toString(), QStringLiteral("Camera"));
        // Sorting by duration, descending, puts the longer audio first; the rows without a
        // duration, none.txt and photo.jpg, come last.
        model.sortBy(SortState{6, -1});
        QCOMPARE(test::modelText(model, {0, 6, 7}),
                 (QStringList{QStringLiteral("long.flac\t10:00\t"), QStringLiteral("short.ogg\t1:30\t"),
                              QStringLiteral("none.txt\t\t"), QStringLiteral("photo.jpg\t\tNikon D70")}));
        // The model is passed twice, once as the item model and once as the CellTexts whose sums
        // are checked, so the media columns are summed as they are shown.
        compareColumnAdvances(model, model);
        // Without Duration, Camera moves to column 6; row 3 is still photo.jpg.
        model.setMediaColumns({MediaField::Camera});
        QCOMPARE(model.columnCount(), 7);
        QCOMPARE(model.index(3, 6).data().toString(), QStringLiteral("Nikon D70"));
        model.setMediaColumns({});
        QCOMPARE(model.columnCount(), 6);
    }

    // The details list moves by rows as a file list does: Home and End to the first and last row, Left and
    // Right scroll the columns and leave the current row and column, Tab leaves the list.
    void detailsKeysMoveByRows() {
        SampleList list;
        const ContentsModel& model = list.model;
        ItemListView& view = list.view;
        // 120 pixels is narrower than the columns, so the horizontal scroll bar has a range for
        // Left and Right to move.
        view.resize(120, 200);  // narrower than the columns
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTableView* details = view.detailsView();
        details->setFocus();
        const int last = model.rowCount() - 1;
        // The checks below need at least four rows, so that End, Home and Down each land on a
        // different row.
        QVERIFY(last >= 3);
        view.selectRow(1);
        QTest::keyClick(details, Qt::Key_End);
        QCOMPARE(details->currentIndex().row(), last);
        QCOMPARE(view.selectedRow(), last);
        QTest::keyClick(details, Qt::Key_Home);
        QCOMPARE(details->currentIndex().row(), 0);
        QTest::keyClick(details, Qt::Key_Down);
        QCOMPARE(details->currentIndex(), model.index(1, 0));

        QScrollBar* bar = details->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(details, Qt::Key_Right);
        QVERIFY(bar->value() > 0);
        // Right scrolls the columns but leaves the current index on row 1, column 0.
        QCOMPARE(details->currentIndex(), model.index(1, 0));
        QTest::keyClick(details, Qt::Key_Left);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(details->currentIndex(), model.index(1, 0));
        QCOMPARE(view.selectedRow(), 1);
        // Tab key navigation is off, so Tab leaves the list instead of moving between cells.
        QVERIFY(!details->tabKeyNavigation());
    }

    void listViewSwitchesStylesAndSizesColumns() {
        SampleCatalog s;
        ContentsModel model;
        ItemListView view;
        view.setModel(&model);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.viewStyle(), ViewStyle::Details);
        QCOMPARE(view.currentWidget(), view.detailsView());

        view.adjustColumns();
        // With no rows, every column sizes to 16.
        for (int c = 0; c < 4; ++c) QCOMPARE(view.columnWidth(c), 16);
        // The last column reaches the view's edge.
        QTableView* details = view.detailsView();
        QCOMPARE(details->horizontalHeader()->length(), details->viewport()->width());
        // Example: with a viewport W pixels wide, the first three columns take 48 and the last is
        // stretched to W - 48, while view.columnWidth(3) still reports the sized 16.
        QCOMPARE(details->columnWidth(3), details->viewport()->width() - 3 * 16);

        model.setRows(contentsRows(s.catalog, *s.disk1));
        view.adjustColumns();
        const QFontMetrics metrics(view.detailsView()->font());
        int widest = 0;
        for (const QString& text : columnTexts(model, 3))
            widest = std::max(widest, metrics.horizontalAdvance(text));
        QCOMPARE(view.columnWidth(3), widest + 16);
        // Wider than the view, the last column keeps its width to its texts.
        view.resize(120, 300);
        // Waits until the resize has been handled before reading the widths.
        QVERIFY(test::eventLoopCaughtUp());
        QCOMPARE(details->columnWidth(3), widest + 16);
        widest = 0;
        for (const QString& text : columnTexts(model, 0))
            widest = std::max(widest, metrics.horizontalAdvance(text));
        QCOMPARE(view.detailsView()->columnWidth(0),
                 widest + 16 + 16 + 4);  // and the picture before the name

        // The selected row must survive each switch of style, there and back.
        view.selectRow(2);
        view.setViewStyle(ViewStyle::LargeIcons);
        QCOMPARE(view.currentWidget(), view.iconView());
        QCOMPARE(view.iconView()->viewMode(), QListView::IconMode);
        QCOMPARE(view.selectedRow(), 2);
        view.detailsView()->setColumnWidth(0, 33);
        // Outside the details style adjustColumns leaves the width set by hand untouched.
        view.adjustColumns();  // nothing to resize outside the details style
        QCOMPARE(view.detailsView()->columnWidth(0), 33);

        view.setViewStyle(ViewStyle::SmallIcons);
        QCOMPARE(view.iconView()->viewMode(), QListView::ListMode);
        QCOMPARE(view.iconView()->flow(), QListView::LeftToRight);
        view.setViewStyle(ViewStyle::List);
        QCOMPARE(view.iconView()->flow(), QListView::TopToBottom);
        // The grid is as wide as the longest name and its picture, so no name is cut.
        int longest = 0;
        for (const QString& text : columnTexts(model, 0))
            longest = std::max(longest, QFontMetrics(view.iconView()->font()).horizontalAdvance(text));
        // The grid width is the longest name plus 16 + 4 for the picture, or more.
        QVERIFY(view.iconView()->gridSize().width() >= longest + 16 + 4);
        QCOMPARE(view.iconView()->textElideMode(), Qt::ElideMiddle);
        QVERIFY(view.iconView()->isWrapping());
        view.setViewStyle(ViewStyle::Details);
        QCOMPARE(view.currentWidget(), view.detailsView());
        QCOMPARE(view.selectedRow(), 2);
    }

    void sharedColumnsFillTheViewUntilSizedToTheirTexts() {
        SampleList list;
        const ContentsModel& model = list.model;
        ItemListView& view = list.view;
        view.setColumnWidths({120, 80, 82, 82});
        // Columns 0 and 1 share whatever width is left, and 30 is the width they never go below,
        // as the checks on column 0 and column 1 show.
        view.setSharedColumns({0, 1}, 30);
        view.resize(900, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTableView* details = view.detailsView();
        const int fixed = details->columnWidth(2) + details->columnWidth(3);
        QCOMPARE(fixed, 82 + 82);
        // The two shared columns take what the fixed ones leave, in equal parts.
        QVERIFY(details->columnWidth(0) + details->columnWidth(1) + fixed >=
                details->viewport()->width() - 2);
        QVERIFY(qAbs(details->columnWidth(0) - details->columnWidth(1)) <= 1);
        const int wide = details->columnWidth(0);
        view.resize(600, 300);
        // Narrowing the view by 300 pixels should take about 150 from each shared column; the
        // check allows 10 pixels of slack and retries until the layout catches up.
        QTRY_VERIFY(details->columnWidth(0) <= wide - 140);
        QVERIFY(details->columnWidth(0) >= 30);

        // After sizing to their texts the shared columns keep that width and no longer follow the
        // view, which the resize back to 900 confirms.
        view.adjustColumns();  // sized to their texts, and left so
        const QFontMetrics metrics(details->font());
        int widest = 0;
        for (const QString& text : columnTexts(model, 1))
            widest = std::max(widest, metrics.horizontalAdvance(text));
        QCOMPARE(details->columnWidth(1), std::max(widest + 16, 30));
        view.resize(900, 300);
        QVERIFY(test::eventLoopCaughtUp());
        QCOMPARE(details->columnWidth(1), std::max(widest + 16, 30));
    }

    void columnAdvancesAreTheSumsOverTheShownTexts() {
        for (const bool western : {false, true}) {
            // Held in an optional so the Windows-1252 code page applies only on the second pass
            // and is destroyed at the end of that pass.
            std::optional<ScopedCodePage> codePage;
            if (western)
                codePage.emplace(
                    std::make_shared<Windows1252CodePage>(QLocale(QLocale::English, QLocale::UnitedStates)));
            // é and a clef outside the basic plane in UTF-8; é alone in Windows-1252.
            MixedCatalog s(western ? std::string("\xE9") : std::string("\xC3\xA9 \xF0\x9D\x84\x9E"));

            ContentsModel contents;
            std::vector<ContentsRow> rows = contentsRows(s.catalog, *s.volume);
            sortRows(rows, SortState{});
            contents.setRows(std::move(rows));
            // Gives row 0 a total, so the total's text is summed as well.
            contents.setTotal(0, 5000);
            compareColumnAdvances(contents, contents);
            contents.setRows(contentsRows(s.catalog, s.catalog.root()));
            compareColumnAdvances(contents, contents);

            SearchResultsModel results;
            std::vector<SearchRow> hits;
            // The volume, then deep and its parent and grandparent, the folders of the mixed
            // catalog.
            const std::vector<const CatalogNode*> folders{s.volume, s.deep, s.deep->parent(),
                                                          s.deep->parent()->parent()};
            for (const CatalogNode* folder : folders) {
                // Folder rows are added only for nodes whose level is 2 or more, while every
                // listed folder's files are added.
                if (folder->level() >= 2) hits.push_back(folderHit(*folder));
                for (const TFileData& file : folder->data().Files) hits.push_back(fileHit(*folder, file));
            }
            results.setRows(std::move(hits));
            // A total of 1,048,576 on row 1 puts an MB size into the sums.
            results.setTotal(1, 1'048'576);
            compareColumnAdvances(results, results);
        }
    }

    void autoSizeFindsTheWidestSearchHitAmongMany() {
        // false leaves out the tab name, which MixedCatalog keeps to comparing sums; here real
        // font widths are compared.
        MixedCatalog s("\xC3\xA9", false);
        SearchResultsModel model;
        std::vector<SearchRow> hits;
        // More rows than are measured one by one; the widest texts of each column are a few among them.
        for (int i = 0; i < 21000; ++i) {
            CatalogNode* folder = i % 5 == 0 ? s.volume : s.deep;
            const auto& files = folder->data().Files;
            // One hit in 97 is a folder hit, starting with i = 0; the rest cycle through the
            // chosen folder's files, one in five from the volume.
            hits.push_back(i % 97 == 0 ? folderHit(*s.deep)
                                       : fileHit(*folder, files[std::size_t(i) % files.size()]));
        }
        model.setRows(std::move(hits));
        expectColumnsSizedToWidestTexts(model);
    }

    void autoSizeFindsTheWidestTextAmongMany() {
        Catalog catalog;
        CatalogNode* volume = catalog.addVolume("V", NewFolderData(sampleDate()), nullptr);
        const std::vector<std::string> names{
            "iiiiiiiiiiiiiiiiiiiiiiiiiiii", "AVAVAVAVAVAVAV", "WWWWWWWWWWWW",
            "Tokyo Ärger ﬁle.txt",          "mmmmmmmmmmmm",   "llllllllllllllllllllllllll"};
        // More rows than are measured one by one.
        for (int i = 0; i < 24000; ++i)
            test::CatalogFixture::addFile(*volume,
                                          names[std::size_t(i) % names.size()] + std::to_string(i % 7),
                                          i * 1000, sampleDate(i % 300));
        ContentsModel model;
        model.setRows(contentsRows(catalog, *volume));
        expectColumnsSizedToWidestTexts(model);
    }
    void autoSizeFindsTheWidestAmongManyNearlyAsWide() {
        // Names of mixed letters: hundreds of different estimates lie within kerning's reach of the widest.
        Catalog catalog;
        CatalogNode* volume = catalog.addVolume("V", NewFolderData(sampleDate()), nullptr);
        const std::string letters = "aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVwWxXyYzZ";
        // A fixed seed makes the names the same on every run. The 32-bit arithmetic wraps modulo
        // 2^32, and the letter is taken from bits 16 and up.
        std::uint32_t seed = 12345;
        for (int i = 0; i < 22000; ++i) {
            std::string name;
            for (int k = 0; k < 30; ++k) {
                seed = seed * 1664525u + 1013904223u;
                name += letters[(seed >> 16) % letters.size()];
            }
            test::CatalogFixture::addFile(*volume, name, i, sampleDate(i % 50));
        }
        ContentsModel model;
        model.setRows(contentsRows(catalog, *volume));
        expectColumnsSizedToWidestTexts(model);
    }
    // The widest estimate need not be the widest text: the texts of the next widest estimates are measured
    // too, a few of each estimate that many rows share.
    void autoSizeMeasuresTheEstimatesNextToTheWidest() {
        // Uses a fresh view's font, the same one sizedColumnWidth measures with; the first column
        // adds 16 + 16 + 4 to the text's width.
        const QFontMetrics metrics(ItemListView().detailsView()->font());
        const QString wide = QStringLiteral("WWWWWWWWWWWW");
        const int expected = metrics.horizontalAdvance(wide) + 16 + 16 + 4;

        EstimatedTexts few(21000, 100);
        // Rows 5 to 14, ten rows, share the widest estimate, 101.
        for (std::size_t r = 5; r < 15; ++r) few.estimates[r] = 101;
        few.texts[12] = wide;  // the eighth row of the widest estimate
        // The wide text sits on row 12, the eighth row with estimate 101, so the sizing must
        // measure at least eight rows that share the widest estimate.
        QCOMPARE(sizedColumnWidth(few), expected);

        EstimatedTexts many(21000, 0);
        // Every estimate differs and they grow with the row: row r gets 100 + r / 1000, so the
        // last row, 20999, has the widest at 120.999.
        for (std::size_t r = 0; r < many.estimates.size(); ++r) many.estimates[r] = 100 + double(r) / 1000;
        // Row 20960 (estimate 120.96) is the 40th widest estimate, so the sizing must reach 40
        // estimates down from the widest to find it.
        many.texts[many.texts.size() - 40] = wide;
        QCOMPARE(sizedColumnWidth(many), expected);
    }
};

QUILLON_WINDOW_TEST_MAIN(TestModels)
#include "tst_models.moc"
