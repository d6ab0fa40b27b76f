/*
 * Tests the search pane of the main window TQuillonForm from end to end. It covers the pane's
 * first captions and values, runs over all or part of the catalog with the rows, sizes, images and
 * status texts they give, the options panel and the criteria it yields, column sizing and sorting,
 * stopping a run, and saving a report. SearchNow->click() returns only when the run has ended, and
 * the run processes events as it goes, which lets duringRun's timer act in the middle of it.
 * Several tests use a 3000-file volume to stop, delete, rename or reload mid-run, then check that
 * the action ended or waited for the run and that listed rows still read. window.recorder records
 * message boxes and save calls and supplies answers, save paths and chosen folders.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <chrono>

#include "gui/lists/catalogtreemodel.h"
#include "gui/lists/contentsmodel.h"
#include "gui/lists/itemlistview.h"
#include "gui/lists/searchresultsmodel.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/mainwindow/quillonactions.h"
#include "gui/resources/findfileanimation.h"
#include "gui/search/searchpane.h"
#include "support/catalogfixture.h"
#include "support/guitest.h"
#include "support/modeltext.h"
#include "support/testwindow.h"

using namespace quillon;
using namespace std::chrono_literals;
using quillon::test::CatalogFixture;
using quillon::test::child;
using quillon::test::childNamed;
using quillon::test::modelText;
using quillon::test::sampleDate;
using quillon::test::TestWindow;
using quillon::test::volumeNamed;
using quillon::test::WindowRecorder;

namespace {

DateTime at(int year, int month, int day, int hour, int minute, int second) {
    // Builds a catalog DateTime from calendar parts, so the mp3 dates have exactly known texts in
    // the modified column.
    return encodeDateTime({year, month, day, hour, minute, second});
}

// Disc1: readme.txt, Music\list.txt, Music\Rock\song.mp3 and zeta.txt. Disc2: intro.mp3, Docs\a.txt.
void writeDiscs(CatalogFixture& fixture) {
    fixture.writeNormalSettings();
    fixture.writeVolume("Disc1", [](CatalogNode& volume) {
        CatalogFixture::addFile(volume, "readme.txt", 100, sampleDate());
        CatalogNode* music = volume.addFolder("Music", NewFolderData(sampleDate(1)));
        CatalogFixture::addFile(*music, "list.txt", 2048, sampleDate(2));
        CatalogNode* rock = music->addFolder("Rock", NewFolderData(sampleDate(3)));
        CatalogFixture::addFile(*rock, "zeta.txt", 10, sampleDate(4));
        // 5246 KB shows as 5.123 MB, since 5246 / 1024 = 5.123. The title's leading " - " makes
        // the media column read "Brass Ferns - Morning Tide".
        CatalogFixture::addFile(*rock, "song.mp3", 5246 * 1024, at(2001, 3, 12, 14, 22, 10), "Brass Ferns",
                                " - Morning Tide");
    });
    fixture.writeVolume("Disc2", [](CatalogNode& volume) {
        CatalogFixture::addFile(volume, "intro.mp3", 812 * 1024, at(2002, 2, 1, 9, 0, 0), "Brass Ferns",
                                " - Intro");
        CatalogNode* docs = volume.addFolder("Docs", NewFolderData(sampleDate(5)));
        CatalogFixture::addFile(*docs, "a.txt", 1, sampleDate(6));
    });
}

// One volume of many files, named so that the walk finds them in reverse name order.
void writeBigVolume(CatalogFixture& fixture, int files) {
    fixture.writeVolume("Big", [files](CatalogNode& volume) {
        // Zero-padding to five digits keeps string order the same as number order (f00999 before
        // f01000), so the tests can compare names with QStringList::sort.
        for (int i = files - 1; i >= 0; --i)
            CatalogFixture::addFile(volume,
                                    QStringLiteral("f%1").arg(i, 5, 10, QLatin1Char('0')).toStdString(), 1024,
                                    sampleDate());
    });
}

// One column of the results as text, top to bottom.
QStringList column(const SearchResultsModel* model, int c) {
    return modelText(*model, {c});
}

// Every cell as the list would show it: reads every record a row refers to.
QStringList allCells(const SearchResultsModel* model) {
    // Callers use this after volumes are removed or replaced, to make sure every row can still be
    // read.
    return modelText(*model);
}

int rowNamed(const SearchResultsModel* model, const QString& name) {
    // Returns -1 when no row has that name.
    return int(column(model, kNameColumn).indexOf(name));
}

void enterSearchMode(TQuillonForm& form) {
    // A real click on SBut, so the form's own switch to search mode runs.
    QTest::mouseClick(child<QToolButton>(form, "SBut"), Qt::LeftButton);
}

// Calls act once during the next run, as soon as the run has listed at least one row.
void duringRun(TQuillonForm& form, std::function<void()> act) {
    // A zero-interval timer fires on every pass of the event loop, which during a run happens only
    // while the run processes events. It is parented to the form so it goes away with it if it
    // never fires.
    auto* timer = new QTimer(&form);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, &form, [&form, timer, act = std::move(act)] {
        // Ticks before the run starts, or before any row is listed, do nothing, so act always sees
        // a running search that already has rows.
        if (!form.searching() || form.searchModel()->rowCount() == 0) return;
        // The timer is stopped before act runs, so act, which may process events itself, cannot
        // cause a second call. deleteLater is used because the timer is inside its own timeout.
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
}

QString padded(const QString& text, int width) {
    // Fills with spaces on the right up to width; leftJustified does not shorten a longer text by
    // default.
    return text.leftJustified(width, u' ');
}

QString rightAligned(const QString& text, int width) {
    // Fills with spaces on the left, as the report's size column does.
    return text.rightJustified(width, u' ');
}

}  // namespace

class TestSearch final : public QObject {
    Q_OBJECT

private slots:
    // Reads the pane straight after start-up, before any run or option change.
    void paneStartsWithItsCaptionsAndValues() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        SearchPane& pane = *form.searchPane();
        QCOMPARE(pane.SearchNow->text(), QStringLiteral("Search Now"));
        QCOMPARE(pane.StopSearch->text(), QStringLiteral("Stop Search"));
        QVERIFY(pane.SearchNow->isEnabled());
        QVERIFY(!pane.StopSearch->isEnabled());
        QCOMPARE(pane.SOptHiden->text(), QStringLiteral(" Search Options >>"));
        QCOMPARE(pane.SOptShown->text(), QStringLiteral(" Search Options <<"));
        QVERIFY(pane.Panel2->isHidden());
        QCOMPARE(pane.MediaInfo->text(), QStringLiteral("&Media Info (mp3 only)"));
        QCOMPARE(pane.DateCB->text(), QStringLiteral("&Date"));
        QCOMPARE(pane.SizeCB->text(), QStringLiteral("&Size (files only)"));
        QVERIFY(pane.Between->isChecked());
        QVERIFY(!pane.Months->isEnabled());
        QVERIFY(pane.FirstDate->isEnabled());
        QCOMPARE(pane.LeastMost->currentText(), QStringLiteral("at least"));
        QCOMPARE(pane.SizeEdit->maximum(), 5250000);
        QCOMPARE(pane.SizeEdit->singleStep(), 10);
        const SearchCriteria c = pane.criteria();
        QCOMPARE(c.secondDate, 37459.8645483565);
        QVERIFY(std::abs(c.firstDate - 37459.8641409375) < 1e-6);
        // The search animation must not be running before any search.
        QVERIFY(!pane.FindFile->isRunning());

        // "Look in:": the node shown, "My Catalogs", the volumes; start-up picks "My Catalogs".
        QStringList entries;
        // The "Look in:" entries: 0 mirrors the node shown in the tree, 1 is always the whole
        // catalog, then one entry per volume.
        for (int i = 0; i < pane.LookIn->count(); ++i) entries << pane.LookIn->itemText(i);
        QCOMPARE(entries, (QStringList{QStringLiteral("My Catalogs"), QStringLiteral("My Catalogs"),
                                       QStringLiteral("Disc1"), QStringLiteral("Disc2")}));
        QCOMPARE(pane.LookIn->currentIndex(), 1);
        // Volume entries carry an indent of 1 under IndentRole, so they show indented below "My
        // Catalogs".
        QCOMPARE(pane.LookIn->itemData(2, SearchPane::IndentRole).toInt(), 1);
        // Selecting a folder in the tree changes entry 0 to that folder's full path.
        form.selectNode(childNamed(volumeNamed(form, "Disc1"), "Music"));
        QCOMPARE(pane.LookIn->itemText(0), QStringLiteral("Disc1:\\Music\\"));
    }

    void everyFileBelowTheVolumesWithAnEmptyName() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        enterSearchMode(form);
        SearchPane& pane = *form.searchPane();
        // With FileNames empty, the run fills in "*" and lists every folder and file.
        pane.SearchNow->click();
        QCOMPARE(pane.FileNames->text(), QStringLiteral("*"));
        // Cells are name, volume, path, size, modified and media, joined by tabs. Paths are
        // relative to the volume and end with a backslash, empty at the volume root. Any size from
        // 1 to 1023 bytes shows as "1 KB", and 2048 bytes as "2 KB".
        const SearchResultsModel* results = form.searchModel();
        // Folders first, then files, each by name; the volumes themselves are not hits.
        QCOMPARE(modelText(*results),
                 (QStringList{
                     QStringLiteral("Docs\tDisc2\t\t[SUB-DIR]\t5/22/2003 2:03:08 PM\t"),
                     QStringLiteral("Music\tDisc1\t\t[SUB-DIR]\t5/18/2003 2:03:08 PM\t"),
                     QStringLiteral("Rock\tDisc1\tMusic\\\t[SUB-DIR]\t5/20/2003 2:03:08 PM\t"),
                     QStringLiteral("a.txt\tDisc2\tDocs\\\t1 KB\t5/23/2003 2:03:08 PM\t"),
                     QStringLiteral("intro.mp3\tDisc2\t\t812 KB\t2/1/2002 9:00:00 AM\tBrass Ferns - Intro"),
                     QStringLiteral("list.txt\tDisc1\tMusic\\\t2 KB\t5/19/2003 2:03:08 PM\t"),
                     QStringLiteral("readme.txt\tDisc1\t\t1 KB\t5/17/2003 2:03:08 PM\t"),
                     QStringLiteral("song.mp3\tDisc1\tMusic\\Rock\\\t5.123 MB\t3/12/2001 2:22:10 PM\t"
                                    "Brass Ferns - Morning Tide"),
                     QStringLiteral("zeta.txt\tDisc1\tMusic\\Rock\\\t1 KB\t5/21/2003 2:03:08 PM\t")}));
        // Field 0 counts the loaded volumes; field 1 counts the hits.
        QCOMPARE(form.statusText(0), QStringLiteral("2 Catalogs"));
        QCOMPARE(form.statusText(1), QStringLiteral("9 Matches found"));
        QVERIFY(pane.SearchNow->isEnabled());
        QVERIFY(!pane.StopSearch->isEnabled());
        QVERIFY(!pane.FindFile->isRunning());
        // Saving a report becomes possible once a run has listed rows.
        QVERIFY(form.actions()->SaveSR->isEnabled());

        const int song = rowNamed(results, QStringLiteral("song.mp3"));
        const int rock = rowNamed(results, QStringLiteral("Rock"));
        // Folder rows and mp3 rows carry different image indexes under ImageRole, 2 and 4 here.
        QCOMPARE(results->data(results->index(rock, 0), SearchResultsModel::ImageRole).toInt(), 2);
        QCOMPARE(results->data(results->index(song, 0), SearchResultsModel::ImageRole).toInt(), 4);
    }

    // With Auto Resize on, a run's end sizes the results' columns to their texts, as a fill sizes the
    // contents; off, the columns keep their widths. The header shows the sort column and direction.
    void aRunsEndSizesTheColumnsAndTheHeaderShowsTheSort() {
        // Each pass builds its own fixture and window, so the Auto Resize setting of one pass
        // cannot carry into the other.
        for (const bool autoAdjust : {true, false}) {
            CatalogFixture fixture;
            writeDiscs(fixture);
            TestWindow window(fixture);
            TQuillonForm& form = window.form;
            form.actions()->AutoAdjust1->setChecked(autoAdjust);
            form.show();
            enterSearchMode(form);
            auto* list = child<ItemListView>(form, "SearchView");
            QTableView* details = list->detailsView();
            // The width is taken before the run, so the case without Auto Resize can show it
            // unchanged.
            const int before = details->columnWidth(kModifiedColumn);
            form.searchPane()->SearchNow->click();
            const QFontMetrics metrics(details->font());
            int widest = 0;
            for (const QString& text : column(form.searchModel(), kModifiedColumn))
                widest = std::max(widest, metrics.horizontalAdvance(text));
            // With Auto Resize, the width is the widest modified text in the view's font plus 16
            // pixels; a widest text of 120 pixels gives 136.
            QCOMPARE(details->columnWidth(kModifiedColumn), autoAdjust ? widest + 16 : before);
            // The last column reaches the view's edge at least.
            QVERIFY(details->horizontalHeader()->length() >= details->viewport()->width());

            QHeaderView* header = details->horizontalHeader();
            QVERIFY(header->isSortIndicatorShown());
            QCOMPARE(header->sortIndicatorSection(), kNameColumn);
            QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
            // A click 5 pixels inside the name section's visible start flips the name sort from
            // ascending to descending.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(kNameColumn) + 5, 5));
            QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
            // Folders still come first in descending order, and Rock sorts after Music and Docs.
            QCOMPARE(column(form.searchModel(), kNameColumn).first(), QStringLiteral("Rock"));
        }
    }

    void theStatusBarShowsWhereTheRunIs() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        enterSearchMode(form);
        QString volumes;
        QString place;
        // The single-shot timer fires at the run's first event processing, so it captures the
        // status bar in the middle of the run, before the final counts replace it.
        QTimer::singleShot(0, &form, [&] {
            volumes = form.statusText(0);
            place = form.statusText(1);
        });
        form.searchPane()->SearchNow->click();
        QCOMPARE(volumes, QStringLiteral("1 Volumes to search"));
        // Field 1 shows the place being walked, here the root of Disc1.
        QCOMPARE(place, QStringLiteral("Disc1:\\"));
    }

    void oneVolumeOnly() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        enterSearchMode(form);
        SearchPane& pane = *form.searchPane();
        // Index 3 is Disc2: 0 is the shown node, 1 is "My Catalogs" and 2 is Disc1.
        pane.LookIn->setCurrentIndex(3);
        pane.SearchNow->click();
        QCOMPARE(column(form.searchModel(), kNameColumn),
                 (QStringList{QStringLiteral("Docs"), QStringLiteral("a.txt"), QStringLiteral("intro.mp3")}));
        QCOMPARE(column(form.searchModel(), kVolumeColumn),
                 (QStringList{QStringLiteral("Disc2"), QStringLiteral("Disc2"), QStringLiteral("Disc2")}));
        // Docs, a.txt and intro.mp3 are Disc2's three entries; the volume itself is not a hit.
        QCOMPARE(form.statusText(1), QStringLiteral("3 Matches found"));
    }

    void theSelectedFolderOrTheRoot() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.selectNode(childNamed(volumeNamed(form, "Disc1"), "Music"));
        enterSearchMode(form);
        SearchPane& pane = *form.searchPane();
        // Index 0 searches below the node selected in the tree, here Music.
        pane.LookIn->setCurrentIndex(0);
        pane.SearchNow->click();
        // Below the folder, not the folder itself.
        QCOMPARE(column(form.searchModel(), kNameColumn),
                 (QStringList{QStringLiteral("Rock"), QStringLiteral("list.txt"), QStringLiteral("song.mp3"),
                              QStringLiteral("zeta.txt")}));

        // Back in folder mode, selecting the root makes entry 0 read "My Catalogs", and the same
        // run then finds all 9 hits.
        QTest::mouseClick(child<QToolButton>(form, "FBut"), Qt::LeftButton);
        form.selectNode(&form.catalog().root());
        enterSearchMode(form);
        QCOMPARE(pane.LookIn->itemText(0), QStringLiteral("My Catalogs"));
        pane.LookIn->setCurrentIndex(0);
        pane.SearchNow->click();
        QCOMPARE(form.searchModel()->rowCount(), 9);
    }

    void sizeTexts() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        fixture.writeVolume("Sizes", [](CatalogNode& volume) {
            // The files check the edges of the size text: zero, the last KB value, and the two
            // first MB values.
            CatalogFixture::addFile(volume, "s0", 0, sampleDate());
            CatalogFixture::addFile(volume, "s1", 999 * 1024, sampleDate());
            CatalogFixture::addFile(volume, "s2", 1000 * 1024, sampleDate());
            CatalogFixture::addFile(volume, "s3", 1024 * 1024, sampleDate());
        });
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        enterSearchMode(form);
        form.searchPane()->SearchNow->click();
        // From 1000 KB the text switches to MB with three decimals: 1000 / 1024 = 0.977 and 1024 /
        // 1024 = 1.000.
        QCOMPARE(column(form.searchModel(), kSizeColumn),
                 (QStringList{QStringLiteral("0 KB"), QStringLiteral("999 KB"), QStringLiteral("0.977 MB"),
                              QStringLiteral("1.000 MB")}));
    }

    void stopKeepsTheRowsFoundSorted() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        writeBigVolume(fixture, 3000);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        // The tester watches the model's signals during the whole test and turns any broken model
        // rule into a test failure, since rows arrive in pieces during the run.
        QAbstractItemModelTester tester(form.searchModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Every test that acts mid-run sets a zero progress interval before starting the run.
        form.setSearchProgressInterval(0ms);
        enterSearchMode(form);
        SearchPane& pane = *form.searchPane();
        bool runningWhenStopped = false;
        duringRun(form, [&] {
            // Taken at the moment of the stop: Stop Search enabled, Search Now disabled and the
            // animation running.
            runningWhenStopped =
                pane.StopSearch->isEnabled() && !pane.SearchNow->isEnabled() && pane.FindFile->isRunning();
            QTest::mouseClick(pane.StopSearch, Qt::LeftButton);
        });
        pane.SearchNow->click();
        QVERIFY(runningWhenStopped);
        const QStringList names = column(form.searchModel(), kNameColumn);
        QVERIFY(!names.isEmpty());
        // Fewer than 3000 rows shows that Stop cut the walk short; the rows it found are still
        // sorted.
        QVERIFY(names.size() < 3000);
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);
        // The walk went from the end of the names: what it found is the last names.
        QCOMPARE(names.last(), QStringLiteral("f02999"));
        QCOMPARE(form.statusText(1), QStringLiteral("%1 Matches found").arg(names.size()));
        // This fixture has only the one volume.
        QCOMPARE(form.statusText(0), QStringLiteral("1 Catalogs"));
        QVERIFY(pane.SearchNow->isEnabled());
        QVERIFY(!pane.StopSearch->isEnabled());
        QVERIFY(!pane.FindFile->isRunning());
    }

    void enterStartsARunAndStopsARunningOne() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        writeBigVolume(fixture, 3000);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setSearchProgressInterval(0ms);
        enterSearchMode(form);
        SearchPane& pane = *form.searchPane();
        // Inside the run, a second Return in the same box stops the run.
        duringRun(form, [&] { QTest::keyClick(pane.FileNames, Qt::Key_Return); });
        // The first Return starts the run, so the rows end between 0 and 3000.
        QTest::keyClick(pane.FileNames, Qt::Key_Return);
        QVERIFY(form.searchModel()->rowCount() > 0);
        QVERIFY(form.searchModel()->rowCount() < 3000);
        QVERIFY(pane.SearchNow->isEnabled());
        // With no run going, Return starts a fresh run, which lists all 3000 files.
        QTest::keyClick(pane.FileNames, Qt::Key_Return);
        QCOMPARE(form.searchModel()->rowCount(), 3000);
    }

    void foldersStopsARun() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        writeBigVolume(fixture, 3000);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.setSearchProgressInterval(0ms);
        enterSearchMode(form);
        // Switching to folder mode in the middle of a run ends it.
        duringRun(form, [&] { QTest::mouseClick(child<QToolButton>(form, "FBut"), Qt::LeftButton); });
        form.searchPane()->SearchNow->click();
        QVERIFY(!form.searching());
        QVERIFY(form.searchModel()->rowCount() > 0);
        QVERIFY(form.searchModel()->rowCount() < 3000);
        // Folder mode shows the contents list and hides the results, and a report cannot be saved
        // from it.
        QVERIFY(!child<ItemListView>(form, "ListView")->isHidden());
        QVERIFY(child<ItemListView>(form, "SearchView")->isHidden());
        QVERIFY(!form.actions()->SaveSR->isEnabled());
        QCOMPARE(form.statusText(1), QStringLiteral("%1 Matches found").arg(form.searchModel()->rowCount()));

        // The rows stay across the switch and show again in search mode.
        const int rows = form.searchModel()->rowCount();
        enterSearchMode(form);
        // Back in search mode, the rows kept from the cut run show again with their count.
        QCOMPARE(form.searchModel()->rowCount(), rows);
        QCOMPARE(form.statusText(1), QStringLiteral("%1 Matches found").arg(rows));
    }

    void criteriaChangedDuringARunApplyToTheEntriesAfter() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        writeBigVolume(fixture, 3000);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.setSearchProgressInterval(0ms);
        enterSearchMode(form);
        SearchPane& pane = *form.searchPane();
        // Once the first rows are in, only names holding "f00" (f00000 to f00999) are accepted.
        pane.FileNames->setText(QStringLiteral("*"));
        int before = 0;
        // The walk begins at f02999 and goes downward, so the f00 names come last. After the mask
        // changes, all 1000 of them are added to the rows already listed.
        duringRun(form, [&] {
            before = form.searchModel()->rowCount();
            pane.FileNames->setText(QStringLiteral("f00*"));
        });
        pane.SearchNow->click();
        QVERIFY(before > 0);
        QCOMPARE(form.searchModel()->rowCount(), before + 1000);
    }

    // At the window's first size, every option shown, the pane fits its width: no sideways scrolling, and
    // every date box and the size choice as wide as their texts need.
    void everyOptionFitsThePanesWidth() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        enterSearchMode(form);
        SearchPane& pane = *form.searchPane();
        // Opens the options panel, then checks all three options so that every row of the panel is
        // shown.
        QTest::mouseClick(pane.SOptHiden, Qt::LeftButton);
        for (QCheckBox* box : {pane.MediaInfo, pane.DateCB, pane.SizeCB}) box->setChecked(true);
        // Layout changes are handled through posted events, so the event loop must catch up before
        // widths are read.
        QVERIFY(quillon::test::eventLoopCaughtUp());
        auto* scroll = child<QScrollArea>(form, "ScrollBox1");
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        // The pane's minimum width must fit the scroll area's viewport, otherwise a horizontal
        // scroll bar would appear.
        QVERIFY(pane.minimumSizeHint().width() <= scroll->viewport()->width());
        for (QWidget* box : std::initializer_list<QWidget*>{pane.FirstDate, pane.SecondDate, pane.LeastMost})
            QVERIFY2(box->width() >= box->minimumSizeHint().width(), qPrintable(box->objectName()));
    }

    void theOptionsPanel() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        enterSearchMode(form);
        SearchPane& pane = *form.searchPane();
        // Set before the panel opens, because opening it derives the first date from the second.
        pane.SecondDate->setDate(QDate(2005, 6, 20));
        QTest::mouseClick(pane.SOptHiden, Qt::LeftButton);
        QVERIFY(pane.Panel2->isVisible());
        QVERIFY(pane.SOptHiden->isHidden());
        // Opening the panel puts FirstDate ten days before SecondDate.
        QCOMPARE(pane.FirstDate->date(), QDate(2005, 6, 10));
        // The first date takes the second one's time of day as well.
        const SearchCriteria shown = pane.criteria();
        // The criteria's date values differ by exactly 10, the ten days, so both dates have the
        // same time of day.
        QVERIFY(std::abs(shown.secondDate - shown.firstDate - 10) < 1e-6);
        QVERIFY(!pane.Artist->isVisible());
        QVERIFY(!pane.Months->isVisible());
        QVERIFY(!pane.LeastMost->isVisible());

        pane.FileNames->setText(QStringLiteral("abc"));
        // Media Info replaces any typed mask with "*.mp3" and locks the box, since it covers mp3
        // files only.
        pane.MediaInfo->click();
        QCOMPARE(pane.FileNames->text(), QStringLiteral("*.mp3"));
        QVERIFY(!pane.FileNames->isEnabled());
        QVERIFY(pane.Artist->isVisible());
        QVERIFY(pane.Title->isVisible());
        pane.DateCB->click();
        QVERIFY(pane.Months->isVisible());
        QVERIFY(pane.SecondDate->isVisible());
        // Choosing the last-days kind enables Days and disables both the month count and the first
        // date.
        pane.LastDays->click();
        QVERIFY(pane.Days->isEnabled());
        QVERIFY(!pane.Months->isEnabled());
        QVERIFY(!pane.FirstDate->isEnabled());
        pane.SizeCB->click();
        QVERIFY(pane.SizeEdit->isVisible());
        // The panel grows to hold the size row, taller than the edit's bottom edge.
        QVERIFY(pane.Panel2->height() > pane.SizeEdit->geometry().bottom());
        const SearchCriteria all = pane.criteria();
        QVERIFY(all.mediaInfo && all.dateOn && all.sizeOn);
        QCOMPARE(all.dateKind, DateKind::LastDays);

        // Closing the panel unchecks all three options, empties and unlocks FileNames, and keeps
        // FirstDate for the next opening.
        QTest::mouseClick(pane.SOptShown, Qt::LeftButton);
        QVERIFY(pane.Panel2->isHidden());
        QVERIFY(pane.SOptHiden->isVisible());
        QVERIFY(!pane.MediaInfo->isChecked());
        QVERIFY(!pane.DateCB->isChecked());
        QVERIFY(!pane.SizeCB->isChecked());
        QCOMPARE(pane.FileNames->text(), QString());
        QVERIFY(pane.FileNames->isEnabled());
        const SearchCriteria hidden = pane.criteria();
        QVERIFY(!hidden.mediaInfo && !hidden.dateOn && !hidden.sizeOn);
        QCOMPARE(pane.FirstDate->date(), QDate(2005, 6, 10));
    }

    void sizeCriterionLeavesOutFolders() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        enterSearchMode(form);
        SearchPane& pane = *form.searchPane();
        pane.ToggleSearchOptions();
        pane.SizeCB->click();
        // The second LeastMost entry with value 1 keeps a.txt (1 byte), zeta.txt (10) and
        // readme.txt (100) and drops list.txt (2048). No folder passes.
        pane.LeastMost->setCurrentIndex(1);
        pane.SizeEdit->setValue(1);
        pane.SearchNow->click();
        QCOMPARE(
            column(form.searchModel(), kNameColumn),
            (QStringList{QStringLiteral("a.txt"), QStringLiteral("readme.txt"), QStringLiteral("zeta.txt")}));
    }

    void doubleClickingAFolderHitShowsTheFolder() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        enterSearchMode(form);
        SearchPane& pane = *form.searchPane();
        // A lone letter with no wildcard matches names that hold it anywhere.
        pane.FileNames->setText(QStringLiteral("o"));  // contained text: Rock, Docs, intro.mp3, song.mp3
        pane.SearchNow->click();
        auto* results = child<ItemListView>(form, "SearchView");

        results->selectRow(rowNamed(form.searchModel(), QStringLiteral("song.mp3")));
        // A file hit's double-click leaves the window in search mode.
        form.SearchViewDblClick();
        QVERIFY(child<QToolButton>(form, "SBut")->isChecked());
        QVERIFY(!results->isHidden());

        results->selectRow(rowNamed(form.searchModel(), QStringLiteral("Rock")));
        // A folder hit's double-click switches to folder mode and shows that folder: Rock selected
        // in the tree, its two files listed, and its path in PathBox.
        form.SearchViewDblClick();
        QVERIFY(child<QToolButton>(form, "FBut")->isChecked());
        QVERIFY(!child<QToolButton>(form, "SBut")->isChecked());
        QVERIFY(results->isHidden());
        const CatalogNode* rock = childNamed(childNamed(volumeNamed(form, "Disc1"), "Music"), "Rock");
        QCOMPARE(form.treeModel()->nodeAt(child<QTreeView>(form, "Catalog")->currentIndex()), rock);
        QCOMPARE(form.contentsModel()->rowCount(), 2);
        QCOMPARE(form.statusText(1), QStringLiteral("2 Items"));
        QCOMPARE(child<QComboBox>(form, "PathBox")->itemText(0), QStringLiteral("Disc1:\\Music\\Rock\\"));
    }

    void anInvalidMaskEndsTheRunAsStopDoes() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        enterSearchMode(form);
        SearchPane& pane = *form.searchPane();
        pane.FileNames->setText(QStringLiteral("*[abc"));
        pane.SearchNow->click();
        // The bad mask gives exactly one error box and no rows. The run then ends as a stopped run
        // does: buttons reset, animation off, and the counts shown.
        QCOMPARE(recorder.boxes.shown().size(), 1);
        QCOMPARE(recorder.boxes.shown().first().kind, MessageKind::StandardError);
        QCOMPARE(recorder.boxes.shown().first().text, QStringLiteral("'*[abc' is an invalid mask at (6)"));
        QVERIFY(pane.SearchNow->isEnabled());
        QVERIFY(!pane.StopSearch->isEnabled());
        QVERIFY(!pane.FindFile->isRunning());
        QVERIFY(!form.searching());
        QCOMPARE(form.statusText(0), QStringLiteral("2 Catalogs"));
        QCOMPARE(form.statusText(1), QStringLiteral("0 Matches found"));

        // A valid mask afterwards runs normally: readme.txt, list.txt, zeta.txt and a.txt make 4.
        pane.FileNames->setText(QStringLiteral("*.txt"));
        pane.SearchNow->click();
        QCOMPARE(form.searchModel()->rowCount(), 4);
    }

    void aSavedReport() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        enterSearchMode(form);
        // Nothing to save: no dialog, no file.
        form.actions()->SaveSR->trigger();
        // With no rows, triggering SaveSR opens no save dialog at all.
        QVERIFY(recorder.saveCalls.isEmpty());

        SearchPane& pane = *form.searchPane();
        pane.ToggleSearchOptions();
        pane.MediaInfo->click();
        // The artist match ignores case, so "brass" finds both mp3 files.
        pane.Artist->setText(QStringLiteral("brass"));
        pane.SearchNow->click();
        QCOMPARE(form.searchModel()->rowCount(), 2);

        const QString path = fixture.path() + QStringLiteral("/report.txt");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));  // replaced without a question
        old.close();
        // The recorder answers the save dialog with this path.
        recorder.saveTo = path;
        form.actions()->SaveSR->trigger();
        QCOMPARE(recorder.saveCalls.size(), 1);
        // The save dialog's title, filter and default suffix are checked, and no message box may
        // appear.
        QCOMPARE(recorder.saveCalls.first().title, QStringLiteral("Save To File.."));
        QCOMPARE(recorder.saveCalls.first().filter, QStringLiteral("Text Files (*.txt);; All Files (*.*)"));
        QCOMPARE(recorder.saveCalls.first().suffix, QStringLiteral("txt"));
        QVERIFY(recorder.boxes.shown().isEmpty());

        // Forty dashes frame the rows, before and after them.
        const QString rule(40, u'-');
        // The header repeats the criteria, with unused options as "None". Rows use fixed widths of
        // 12, 8 and 14, a size right-aligned in 14 with three trailing spaces, then 26 and 29. The
        // last line is the two status fields.
        const QStringList lines{
            QStringLiteral("Criteria: *.mp3"),
            QStringLiteral("Look In: My Catalogs"),
            QStringLiteral("MediaInfo:"),
            QStringLiteral("   Artist: brass"),
            QStringLiteral("    Title: "),
            QStringLiteral("Date: None"),
            QStringLiteral("Size: None"),
            rule,
            padded(QStringLiteral("intro.mp3"), 12) + padded(QStringLiteral("Disc2"), 8) + padded({}, 14) +
                rightAligned(QStringLiteral("812 KB   "), 14) +
                padded(QStringLiteral("2/1/2002 9:00:00 AM"), 26) +
                padded(QStringLiteral("Brass Ferns - Intro"), 29),
            padded(QStringLiteral("song.mp3"), 12) + padded(QStringLiteral("Disc1"), 8) +
                padded(QStringLiteral("Music\\Rock\\"), 14) +
                rightAligned(QStringLiteral("5.123 MB   "), 14) +
                padded(QStringLiteral("3/12/2001 2:22:10 PM"), 26) +
                padded(QStringLiteral("Brass Ferns - Morning Tide"), 29),
            rule,
            QStringLiteral("2 Catalogs         2 Matches found"),
        };
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Every line ends with CR LF, the last one too, and the 5000-byte file is fully replaced,
        // not appended to.
        QCOMPARE(saved.readAll(), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());

        // A file that cannot be created.
        const QString unreachable = fixture.path() + QStringLiteral("/no such folder/report.txt");
        // The folder in this path does not exist, so the file cannot be created. An error box
        // names the path, and the listed rows are untouched.
        recorder.saveTo = unreachable;
        form.actions()->SaveSR->trigger();
        QCOMPARE(recorder.boxes.shown().size(), 1);
        QCOMPARE(recorder.boxes.shown().first().kind, MessageKind::StandardError);
        QCOMPARE(recorder.boxes.shown().first().text, QStringLiteral("Cannot create file ") + unreachable);
        QCOMPARE(form.searchModel()->rowCount(), 2);
    }

    void hitsOfARemovedVolumeStayReadable() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        // The tester checks that deleting and reloading volumes never breaks the model's rules
        // while rows are listed.
        QAbstractItemModelTester tester(form.searchModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        enterSearchMode(form);
        form.searchPane()->SearchNow->click();
        const QStringList before = allCells(form.searchModel());
        QCOMPARE(form.searchModel()->rowCount(), 9);

        // Delete Disc2 while its hits are listed.
        form.selectNode(volumeNamed(form, "Disc2"));
        // The queued true answers the delete question with yes.
        recorder.boxes.queueAnswer(true);
        form.actions()->Delete1->trigger();
        QVERIFY(!volumeNamed(form, "Disc2"));
        // The deleted volume is kept as removed, so every cell still reads exactly as before.
        QVERIFY(form.catalog().removedCount() > 0);
        QCOMPARE(allCells(form.searchModel()), before);
        auto* results = child<ItemListView>(form, "SearchView");
        // grab() paints the view, which makes it read every visible cell of the removed volume.
        results->grab();
        form.ListViewColumnClick(results, kVolumeColumn);
        // Two clicks on the volume column put Disc2 first, since it sorts after Disc1.
        form.ListViewColumnClick(results, kVolumeColumn);
        QCOMPARE(column(form.searchModel(), kVolumeColumn).first(), QStringLiteral("Disc2"));
        results->grab();

        // Its folder hit is no longer in the tree: double-click and Space leave it alone.
        const int docs = rowNamed(form.searchModel(), QStringLiteral("Docs"));
        // Docs belonged to the deleted Disc2. Double-click stays in search mode, and Space leaves
        // its size at "[SUB-DIR]".
        results->selectRow(docs);
        form.SearchViewDblClick();
        QVERIFY(child<QToolButton>(form, "SBut")->isChecked());
        QTest::keyClick(results->currentView(), Qt::Key_Space);
        QCOMPARE(column(form.searchModel(), kSizeColumn).at(docs), QStringLiteral("[SUB-DIR]"));
        // A folder hit of a volume still loaded gets its total.
        const int music = rowNamed(form.searchModel(), QStringLiteral("Music"));
        // Music's volume is still loaded, so Space replaces "[SUB-DIR]" with the total of the
        // files below it. The view needs the focus for Space to reach it.
        results->selectRow(music);
        results->currentView()->setFocus();
        QTest::keyClick(results->currentView(), Qt::Key_Space);
        QCOMPARE(column(form.searchModel(), kSizeColumn).at(music), QStringLiteral("5.126 MB"));

        const QString path = fixture.path() + QStringLiteral("/after-delete.txt");
        recorder.saveTo = path;
        // The report can still be written from rows of the deleted volume.
        form.actions()->SaveSR->trigger();
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("intro.mp3"));

        // Reloading the catalog folder replaces every volume: the rows still read, none leads anywhere.
        recorder.chosenFolder = fixture.catalogFolder();
        // Reloading the catalog folder replaces every volume object. The 9 rows stay readable, but
        // Music no longer leads anywhere, so its double-click stays in search mode.
        form.SetCatDirClick();
        QVERIFY(volumeNamed(form, "Disc1"));
        QCOMPARE(form.searchModel()->rowCount(), 9);
        allCells(form.searchModel());
        results->grab();
        results->selectRow(rowNamed(form.searchModel(), QStringLiteral("Music")));
        form.SearchViewDblClick();
        QVERIFY(child<QToolButton>(form, "SBut")->isChecked());

        // The next run lets the removed volumes go.
        form.searchPane()->SearchNow->click();
        // A new run lets the removed volumes go. Only Disc1 is left (Music, Rock, list.txt,
        // readme.txt, song.mp3 and zeta.txt), which gives 6.
        QCOMPARE(form.catalog().removedCount(), std::size_t(0));
        QCOMPARE(form.searchModel()->rowCount(), 6);
    }

    void deletingDuringARunStopsTheRunFirst() {
        CatalogFixture fixture;
        writeDiscs(fixture);
        writeBigVolume(fixture, 3000);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        form.setSearchProgressInterval(0ms);
        // Big is selected so that Delete acts on it, while LookIn index 1 searches the whole
        // catalog.
        form.selectNode(volumeNamed(form, "Big"));
        enterSearchMode(form);
        form.searchPane()->LookIn->setCurrentIndex(1);
        bool deletedInsideTheRun = true;
        duringRun(form, [&] {
            recorder.boxes.queueAnswer(true);
            // Asked inside the run, the delete is confirmed but put off until the run ends.
            form.actions()->Delete1->trigger();
            deletedInsideTheRun = !volumeNamed(form, "Big");
        });
        form.searchPane()->SearchNow->click();
        QVERIFY(!deletedInsideTheRun);
        QVERIFY(!volumeNamed(form, "Big"));
        QCOMPARE(recorder.boxes.texts(),
                 QStringList{QStringLiteral("Do you really want to delete the catalog folder of Big?")});
        QVERIFY(form.searchModel()->rowCount() > 0);
        QVERIFY(form.searchModel()->rowCount() < 3000);
        // Rows already listed from Big keep its name after the volume is gone.
        QCOMPARE(column(form.searchModel(), kVolumeColumn).first(), QStringLiteral("Big"));
        allCells(form.searchModel());
        // After the delete, Disc1 and Disc2 remain, and LookIn holds the shown node, "My Catalogs"
        // and the two volumes.
        QCOMPARE(form.statusText(0), QStringLiteral("2 Catalogs"));
        QCOMPARE(form.searchPane()->LookIn->count(), 4);
    }

    void aRenameConfirmedDuringARunIsDoneAfterIt() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        writeBigVolume(fixture, 3000);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.setSearchProgressInterval(0ms);
        enterSearchMode(form);
        QString nameLeftInsideTheRun;
        bool renamedInsideTheRun = true;
        duringRun(form, [&] {
            QString name = QStringLiteral("Renamed");
            // CatalogEdited takes the name by reference. During a run it sets it back to "Big" and
            // does not rename the file.
            form.CatalogEdited(volumeNamed(form, "Big"), name);
            form.CatalogEditorClosed();
            nameLeftInsideTheRun = name;
            renamedInsideTheRun = QFile::exists(fixture.catalogFolder() + QStringLiteral("/Renamed.qvl"));
        });
        form.searchPane()->SearchNow->click();
        QCOMPARE(nameLeftInsideTheRun, QStringLiteral("Big"));
        QVERIFY(!renamedInsideTheRun);
        QVERIFY(form.searchModel()->rowCount() < 3000);
        // After the run the rename is carried out: the volume and its .qvl file carry the new
        // name, and the listed rows show it.
        QVERIFY(volumeNamed(form, "Renamed"));
        QVERIFY(!volumeNamed(form, "Big"));
        QVERIFY(QFile::exists(fixture.catalogFolder() + QStringLiteral("/Renamed.qvl")));
        QCOMPARE(column(form.searchModel(), kVolumeColumn).first(), QStringLiteral("Renamed"));
    }

    void newCatalogAndReloadDuringARunWaitForItsEnd() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        writeBigVolume(fixture, 3000);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        form.setSearchProgressInterval(0ms);
        enterSearchMode(form);
        bool reloadedInsideTheRun = true;
        recorder.chosenFolder = fixture.catalogFolder();
        duringRun(form, [&] {
            // The id tells whether the volume object was replaced; an unchanged id means the
            // reload has not happened yet.
            const std::uint64_t id = volumeNamed(form, "Big")->id();
            form.SetCatDirClick();
            reloadedInsideTheRun = volumeNamed(form, "Big")->id() != id;
        });
        form.searchPane()->SearchNow->click();
        QVERIFY(!reloadedInsideTheRun);
        QVERIFY(form.searchModel()->rowCount() > 0);
        QVERIFY(form.searchModel()->rowCount() < 3000);
        // The reload happens after the run, and the rows from before it still read.
        allCells(form.searchModel());
    }
};

QUILLON_WINDOW_TEST_MAIN(TestSearch)
#include "tst_search.moc"
