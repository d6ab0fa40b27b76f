/*
 * Drives the quick-search box QuickBox of the main window TQuillonForm over a catalog fixture of
 * two volumes, then checks what the search results model, the status bar and the mode buttons
 * show. Each key typed into the box starts a run in the QuickSearchController. The tests wait
 * until running() turns false and then read the model column by column. Other cases check that a
 * newer key discards every older run's batches, using generation() and the batchListed signal, and
 * that Return and Escape hand the text on or clear it. Each test builds its own fixture and
 * window, so no state carries over between them.
 */
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <tuple>

#include "core/volumedata/mediadetails.h"
#include "core/volumedata/volumedatafiles.h"
#include "gui/lists/itemlistview.h"
#include "gui/lists/searchresultsmodel.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/mainwindow/quillonactions.h"
#include "gui/search/quicksearchcontroller.h"
#include "gui/search/searchpane.h"
#include "support/catalogfixture.h"
#include "support/modeltext.h"
#include "support/testwindow.h"

using namespace quillon;
using quillon::test::CatalogFixture;
using quillon::test::child;
using quillon::test::modelText;
using quillon::test::sampleDate;
using quillon::test::TestWindow;

namespace {

// Disc1: Garden.jpg, Gardens\ (rose garden.png, tulips.png). Disc2: many files, a few of them gardens.
void writeDiscs(CatalogFixture& fixture) {
    // Disc2 has 3000 files. Indexes 0, 1000 and 2000 get the mixed-case "gArden" prefix and the
    // rest get "photo", so "gar" finds exactly three names there.
    fixture.writeNormalSettings();
    fixture.writeVolume("Disc1", [](CatalogNode& volume) {
        CatalogFixture::addFile(volume, "Garden.jpg", 100, sampleDate());
        CatalogNode* gardens = volume.addFolder("Gardens", NewFolderData(sampleDate(1)));
        CatalogFixture::addFile(*gardens, "rose garden.png", 2048, sampleDate(2));
        CatalogFixture::addFile(*gardens, "tulips.png", 10, sampleDate(3));
    });
    fixture.writeVolume("Disc2", [](CatalogNode& volume) {
        for (int i = 0; i < 3000; ++i) {
            // For example, i = 1000 gives "gArden 1000.jpg" and i = 1001 gives "photo 1001.jpg".
            const std::string name = (i % 1000 == 0 ? "gArden " : "photo ") + std::to_string(i) + ".jpg";
            CatalogFixture::addFile(volume, name, 1, sampleDate());
        }
    });
}

QStringList names(const TQuillonForm& form) {
    // The name column of every result row, in the order the list shows them.
    return modelText(*form.searchModel(), {kNameColumn});
}

// Waits until the quick search has listed the results of its latest run.
bool waitForResults(TQuillonForm& form) {
    // qWaitFor keeps processing events while it polls, so the run can finish and deliver its
    // batches; it gives false after 10 seconds, and callers wrap it in QVERIFY.
    return QTest::qWaitFor([&form] { return !form.quickSearch()->running(); }, 10000);
}

// Keyboard focus goes only to widgets in an active window, hence the wait for activation.
// QTRY_VERIFY retries because the focus change arrives as an event. A failing QVERIFY here returns
// from this helper only, but the failure is still recorded.
void showAndFocus(TQuillonForm& form, QWidget* widget) {
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    widget->setFocus();
    QTRY_VERIFY(widget->hasFocus());
}

}  // namespace

class TestQuickSearch final : public QObject {
    Q_OBJECT

private slots:
    // The three steps are typed without clearing, so the box holds "gar", then "gardens", then
    // "gardensx". Matching ignores case (gArden), the text may sit anywhere in a name (rose
    // garden.png), and folders come before files. The last step gives an empty list and "0 Matches
    // found".
    void eachKeyListsTheNamesThatHoldTheTextSorted() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        auto* box = child<QLineEdit>(form, "QuickBox");
        QVERIFY(box);
        struct Step {
            const char* keys;
            std::vector<const char*> names;
        };
        const Step steps[] = {
            {"gar",
             {"Gardens", "Garden.jpg", "gArden 0.jpg", "gArden 1000.jpg", "gArden 2000.jpg",
              "rose garden.png"}},
            {"dens", {"Gardens"}},
            {"x", {}},
        };
        for (const Step& step : steps) {
            QTest::keyClicks(box, QString::fromLatin1(step.keys));
            QVERIFY(waitForResults(form));
            QStringList expected;
            for (const char* name : step.names) expected << QString::fromUtf8(name);
            QCOMPARE(names(form), expected);
            QCOMPARE(form.statusText(1), QStringLiteral("%1 Matches found").arg(expected.size()));
        }
        // The list is the search results list, with volume and path.
        QVERIFY(child<QToolButton>(form, "SBut")->isChecked());
        // Sized while it was empty, the list is sized again for the next hits.
        child<ItemListView>(form, "SearchView")->adjustColumns();
        // The box is cleared so it holds only the mask. "ROSE*" matches regardless of case and
        // gives the one hit, with volume Disc1 and path "Gardens\".
        box->clear();
        QTest::keyClicks(box, QStringLiteral("ROSE*"));
        QVERIFY(waitForResults(form));
        QCOMPARE(modelText(*form.searchModel(), {kNameColumn, kVolumeColumn, kPathColumn}),
                 QStringList{QStringLiteral("rose garden.png\tDisc1\tGardens\\")});
        // With Auto Resize the columns fit the hits once they are in.
        QVERIFY(form.actions()->AutoAdjust1->isChecked());
        // The name section must be wider than "rose garden.png" measured in the header's own font.
        // This shows the columns were sized again once the hit arrived, not kept at the widths set
        // while the list was empty.
        QHeaderView* header = child<ItemListView>(form, "SearchView")->detailsView()->horizontalHeader();
        QVERIFY(header->sectionSize(kNameColumn) >
                header->fontMetrics().horizontalAdvance(QStringLiteral("rose garden.png")));
        box->clear();
        // A malformed mask gives no rows; its error text goes to the status bar's second field.
        QTest::keyClicks(box, QStringLiteral("[*"));
        QVERIFY(waitForResults(form));
        QCOMPARE(form.statusText(1), QStringLiteral("'[*' is an invalid mask at (3)"));
    }

    // Sorted by a media column, the hits come in the order of its values, as a header click would put them.
    void hitsSortByAMediaColumn() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        // Media details are keyed by a file record's ordinal, so numberFileRecords must number
        // Disc1's records before firstFileOrdinal is read.
        CatalogNode* disc1 = form.catalog().root().child(0);
        numberFileRecords(*disc1);
        const CatalogNode& gardens = *disc1->child(0);
        std::vector<MediaEntry> entries;
        for (const auto& [node, index, width] :
             {std::tuple{static_cast<const CatalogNode*>(disc1), 0, 100u}, std::tuple{&gardens, 0, 400u}}) {
            // Index 0 selects each node's first file: one record directly in Disc1 gets width 100,
            // and one in Gardens gets width 400.
            MediaEntry entry{node->firstFileOrdinal() + std::uint64_t(index), {}};
            entry.detail.kind = MediaDetail::Kind::Photo;
            entry.detail.width = width;
            entry.detail.height = 100;
            entries.push_back(entry);
        }
        attachMediaDetails(*disc1, entries);
        auto* search = child<ItemListView>(form, "SearchView");
        // One media column follows the fixed search columns, so its section index is
        // kSearchColumnCount, which the two header clicks below use.
        form.setMediaColumns(search, {MediaField::Dimensions});
        form.ListViewColumnClick(search, kSearchColumnCount);
        form.ListViewColumnClick(search, kSearchColumnCount);
        auto* box = child<QLineEdit>(form, "QuickBox");
        QTest::keyClicks(box, QStringLiteral("gar"));
        QVERIFY(waitForResults(form));
        // Gardens stays first because folders come before files. After the two clicks on the media
        // column, rose garden.png comes before Garden.jpg.
        QCOMPARE(names(form).mid(0, 3),
                 (QStringList{QStringLiteral("Gardens"), QStringLiteral("rose garden.png"),
                              QStringLiteral("Garden.jpg")}));
    }

    void aNewerKeyDropsTheOlderRunAtOnce() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        // A batch size of 1 sends every hit in its own batch, so many batches are still on their
        // way when the next key arrives.
        form.quickSearch()->setBatchSize(1);
        auto* box = child<QLineEdit>(form, "QuickBox");
        // The spy records every batch actually listed; argument 0 of each is the text its run
        // searched for.
        QSignalSpy listed(form.quickSearch(), &QuickSearchController::batchListed);
        // The keys reach the box one after the other before any result comes back: every run but the last
        // one is replaced while it is still going on or its results are on their way.
        const std::uint64_t before = form.quickSearch()->generation();
        // "photo 1" is seven characters, so seven runs start, one per key.
        QTest::keyClicks(box, QStringLiteral("photo 1"));
        QVERIFY(waitForResults(form));
        QVERIFY(!listed.isEmpty());
        // Only batches of the final run may be listed; any batch carrying an earlier text, such as
        // "photo", would fail here.
        for (const auto& batch : listed) QCOMPARE(batch.at(0).toString(), QStringLiteral("photo 1"));
        // The names that hold "photo 1" are indexes starting with the digit 1: 1, 10 to 19, 100 to
        // 199 and 1000 to 1999, which makes 1111. Index 1000 is named "gArden 1000.jpg", which
        // leaves 1110.
        QCOMPARE(form.searchModel()->rowCount(), 1110);
        // Each key raised the generation once, seven in all.
        QCOMPARE(form.quickSearch()->generation(), before + 7);

        // A run that sent all its results before the newer key came: none of them is listed.
        box->clear();
        listed.clear();
        // waitForWorker lets the "p" run finish sending all its results before "5" is typed. "p"
        // alone would match thousands of names, so a single one of its rows would show in the
        // count.
        QTest::keyClick(box, Qt::Key_P);
        form.quickSearch()->waitForWorker();
        QTest::keyClick(box, Qt::Key_5);
        QVERIFY(waitForResults(form));
        QVERIFY(!listed.isEmpty());
        for (const auto& batch : listed) QCOMPARE(batch.at(0).toString(), QStringLiteral("p5"));
        // "p5" occurs in no name, so an empty model shows that the finished "p" run's results were
        // dropped.
        QCOMPARE(form.searchModel()->rowCount(), 0);
    }

    void enterHandsTheTextToTheSearchPane() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        auto* box = child<QLineEdit>(form, "QuickBox");
        // Return is only handled as a user would press it when the box really has the focus.
        showAndFocus(form, box);
        QTest::keyClicks(box, QStringLiteral("garden"));
        QTest::keyClick(box, Qt::Key_Return);
        // Return moves the text into the pane's FileNames box, empties the quick box, moves the
        // focus to FileNames and leaves the window in search mode.
        QCOMPARE(form.searchPane()->FileNames->text(), QStringLiteral("garden"));
        QVERIFY(box->text().isEmpty());
        QTRY_VERIFY(form.searchPane()->FileNames->hasFocus());
        QVERIFY(child<QToolButton>(form, "SBut")->isChecked());
        // The pane's own run over the same text lists the same names.
        QVERIFY(waitForResults(form));
        // Taken after the quick run has finished, so the list holds its full results before the
        // pane's own run replaces them.
        const QStringList quick = names(form);
        form.searchPane()->SearchNow->click();
        QCOMPARE(names(form), quick);
    }

    void escapeClearsTheBoxAndReturnsToWhereTheUserWas() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        auto* box = child<QLineEdit>(form, "QuickBox");
        auto* tree = child<QTreeView>(form, "Catalog");
        QVERIFY(tree);
        // Focus starts in the catalog tree, so the test can check it comes back there after
        // Escape.
        showAndFocus(form, tree);
        // Ctrl+F is sent to the form, not the box, and must move the focus into the box.
        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, QStringLiteral("tulip"));
        // Typing alone switches the window to search mode.
        QVERIFY(child<QToolButton>(form, "SBut")->isChecked());
        // Escape empties the box, switches back to folder mode (FBut) and returns the focus to the
        // tree, where it was before Ctrl+F.
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(box->text().isEmpty());
        QVERIFY(child<QToolButton>(form, "FBut")->isChecked());
        QVERIFY(!child<QToolButton>(form, "SBut")->isChecked());
        QTRY_VERIFY(tree->hasFocus());
        // Whatever the replaced run still sends is not listed.
        QVERIFY(!form.quickSearch()->running());
    }
};

// QTEST_MAIN creates the application object and runs every private slot of TestQuickSearch.
QTEST_MAIN(TestQuickSearch)
#include "tst_quicksearch.moc"
