/*
 * Drives the main window, TQuillonForm, through a TestWindow built on a CatalogFixture's catalog
 * folder and settings file. The tests cover start-up loading and its failures, the tree and
 * contents lists, the path box history, sorting, media columns, view styles and the mode buttons.
 * They also cover how view and window settings are written on close and read at the next start.
 * Each slot builds its own fixture, so nothing carries over. Where state must outlive a window,
 * the slot closes it in an inner scope, then reads fixture.settingsText() or opens a second
 * TestWindow on the same fixture. WindowRecorder collects message boxes, opened URLs, converter
 * starts and quits for the checks.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <utility>

#include "core/volumedata/mediadetails.h"
#include "core/volumedata/volumedatafiles.h"
#include "gui/dialogs/loadform.h"
#include "gui/lists/catalogtreemodel.h"
#include "gui/lists/contentsmodel.h"
#include "gui/lists/itemlistview.h"
#include "gui/lists/searchresultsmodel.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/mainwindow/quillonactions.h"
#include "gui/resources/icons.h"
#include "support/guitest.h"
#include "support/modeltext.h"
#include "support/testwindow.h"

using namespace quillon;
using quillon::test::CatalogFixture;
using quillon::test::child;
using quillon::test::eventLoopCaughtUp;
using quillon::test::modelText;
using quillon::test::sampleDate;
using quillon::test::TestWindow;
using quillon::test::volumeNamed;
using quillon::test::WindowRecorder;

namespace {

// Three volumes; "Music" holds folders and files.
void writeSampleCatalogs(CatalogFixture& fixture) {
    // The tests expect these three volumes to be listed as beta, Gamma, Music, with Music as row 2
    // at the root.
    fixture.writeVolume("beta");
    fixture.writeVolume("Gamma");
    fixture.writeVolume("Music", [](CatalogNode& volume) {
        // sampleDate(n) moves the shown date by n days. Rock's 1 and Jazz's 3 appear one and three
        // days after the volumes' own date, and readme.txt's -40 appears forty days before it.
        CatalogNode* rock = volume.addFolder("Rock", NewFolderData(sampleDate(1)));
        rock->addFolder("Live", NewFolderData(sampleDate(2)));
        // The last two strings come out together as the media info "Band - Song" that
        // doubleClickAndSpaceOnFolderRows reads.
        CatalogFixture::addFile(*rock, "live.mp3", 3000 * 1024, sampleDate(), "Band", " - Song");
        volume.addFolder("Jazz", NewFolderData(sampleDate(3)));
        // 1500 bytes show as "2 KB", 200 * 1024 as "200 KB" and 20000 * 1024 as "19.531 MB" (20000
        // / 1024 = 19.53125).
        CatalogFixture::addFile(volume, "readme.txt", 1500, sampleDate(-40));
        CatalogFixture::addFile(volume, "cover.jpg", 200 * 1024, sampleDate(-2));
        CatalogFixture::addFile(volume, "Album.flac", 20000 * 1024, sampleDate(-1));
    });
}

QStringList rowNames(const QAbstractItemModel& model, int column = 0) {
    return modelText(model, {column});
}

// Scrolls the node into view first, because the click goes to the centre of its visual rect. A
// mouse click is used because keyboard moves in the tree do not refill the list.
void clickTreeNode(TQuillonForm& form, const CatalogNode* node) {
    auto* tree = child<QTreeView>(form, "Catalog");
    const QModelIndex index = form.treeModel()->indexOf(node);
    tree->scrollTo(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
}

// The press of a double click is what picks the row: the view takes the double click only over the row it
// was pressed on, and the test's double click event carries no press of its own.
void doubleClickRow(QAbstractItemView* view, int row) {
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

class TestMainWindow final : public QObject {
    Q_OBJECT

private slots:
    void normalStartShowsTheCatalogs() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        writeSampleCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        // The testers check the models' invariants while the test runs and report any breach as a
        // QtTest failure.
        QAbstractItemModelTester treeTester(form.treeModel(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester listTester(form.contentsModel(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);

        QVERIFY(!form.endedAtStart());
        QCOMPARE(form.windowTitle(), QStringLiteral("Quillon 1.5"));
        // The size used when the settings give no window geometry.
        // theWindowsPlaceIsSavedAndRestored expects it again for unusable values.
        QCOMPARE(form.size(), QSize(539, 391));
        QVERIFY(recorder.boxes.shown().isEmpty());
        // The loading window was shown with a maximum of 3 and advanced three times, once for each
        // volume.
        QCOMPARE(form.lastLoad().shown, true);
        QCOMPARE(form.lastLoad().maximum, 3);
        QCOMPARE(form.lastLoad().advances, 3);

        auto* tree = child<QTreeView>(form, "Catalog");
        const QModelIndex root = form.treeModel()->rootIndex();
        // modelText indents two spaces per level. Jazz comes before Rock although Rock was added
        // first, so the tree orders folders by name.
        QCOMPARE(
            modelText(*form.treeModel()),
            (QStringList{QStringLiteral("My Catalogs"), QStringLiteral("  beta"), QStringLiteral("  Gamma"),
                         QStringLiteral("  Music"), QStringLiteral("    Jazz"), QStringLiteral("    Rock"),
                         QStringLiteral("      Live")}));
        QVERIFY(tree->isExpanded(root));
        QVERIFY(!tree->rootIsDecorated());
        QCOMPARE(tree->currentIndex(), root);
        // Row 2 under the root is Music, whose subtree is loaded but stays collapsed.
        const QModelIndex music = form.treeModel()->index(2, 0, root);
        QVERIFY(!tree->isExpanded(music));

        // Each row joins name, size, date and the empty media-info column with tabs. Volumes show
        // "[SUB-DIR]" as their size.
        QCOMPARE(modelText(*form.contentsModel()),
                 (QStringList{QStringLiteral("beta\t[SUB-DIR]\t5/17/2003 2:03:08 PM\t"),
                              QStringLiteral("Gamma\t[SUB-DIR]\t5/17/2003 2:03:08 PM\t"),
                              QStringLiteral("Music\t[SUB-DIR]\t5/17/2003 2:03:08 PM\t")}));
        QCOMPARE(form.statusText(0), QStringLiteral("3 Catalogs"));
        QCOMPARE(form.statusText(1), QStringLiteral("3 Items"));
        auto* pathBox = child<QComboBox>(form, "PathBox");
        QCOMPARE(pathBox->count(), 1);
        QCOMPARE(pathBox->currentText(), QStringLiteral("My Catalogs"));
        // At the root, with no history yet, Up, Back and Forward are all disabled.
        QVERIFY(!child<QToolButton>(form, "UpBut")->isEnabled());
        QVERIFY(!child<QToolButton>(form, "BackBut")->isEnabled());
        QVERIFY(!child<QToolButton>(form, "ForwBut")->isEnabled());
        QVERIFY(child<QToolButton>(form, "FBut")->isChecked());
        QVERIFY(!child<QToolButton>(form, "SBut")->isChecked());
        QVERIFY(!child<ItemListView>(form, "ListView")->isHidden());
        QVERIFY(child<ItemListView>(form, "SearchView")->isHidden());
    }

    void windowAndListsAskForTahomaEightPoint() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        for (const QWidget* widget : {static_cast<const QWidget*>(&form),
                                      static_cast<const QWidget*>(child<QTreeView>(form, "Catalog")),
                                      static_cast<const QWidget*>(child<ItemListView>(form, "ListView"))}) {
            // The requested font must list Tahoma first and at least one other family.
            const QStringList families = widget->font().families();
            QVERIFY(families.size() >= 2);  // a face of the platform where Tahoma is missing
            QCOMPARE(families.first(), QStringLiteral("Tahoma"));
            QCOMPARE(widget->font().pointSize(), 8);
        }
    }

    void loadingWindowIsASplashWithAGauge() {
        // The loading window gets the main window's rect and a maximum of 3.
        TLoadForm form(QRect(191, 132, 539, 391), 3);
        QCOMPARE(form.size(), QSize(340, 240));
        QCOMPARE(form.windowTitle(), QStringLiteral("Loading..."));
        QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(form.isVisible());
        // The centres may differ by at most 2 pixels in Manhattan distance, which allows for
        // rounding when centring.
        QVERIFY((form.geometry().center() - QRect(191, 132, 539, 391).center()).manhattanLength() <= 2);
        for (int i = 0; i < 3; ++i) form.advance();
        QCOMPARE(form.progress(), 3);
        QCOMPARE(form.maximum(), 3);
        const QImage image = form.grab().toImage();
        // The pixel near the bottom-right corner has the gauge colour only once progress reaches
        // the maximum.
        QCOMPARE(image.pixelColor(339, 230), QColor(0x00, 0x00, 0x80));  // the gauge is full
        // The picture reaches both edges: no band of plain blue beside it.
        const QImage splash = splashPixmap().toImage();
        // Row 110 of the window is compared with row 120 of the splash, at the window's left and
        // right edges, x = 0 and x = 339.
        for (const int x : {0, 339}) QCOMPARE(image.pixelColor(x, 110), splash.pixelColor(x, 120));
    }

    void menusHoldEveryCommand() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        QStringList titles;
        for (QAction* menu : form.menuBar()->actions()) titles << menu->text();
        QCOMPARE(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"),
                                      QStringLiteral("&View"), QStringLiteral("&Help")}));
        // Formats each entry as "text|shortcut", or "-" for a separator. Entries with no shortcut
        // end in "|".
        auto items = [&](int menu) {
            QStringList texts;
            for (QAction* item : form.menuBar()->actions()[menu]->menu()->actions())
                texts << (item->isSeparator() ? QStringLiteral("-")
                                              : item->text() + u'|' + item->shortcut().toString());
            return texts;
        };
        QCOMPARE(items(0),
                 (QStringList{QStringLiteral("&New Catalog...|Ctrl+N"),
                              QStringLiteral("Set Catalog &Folder|"), QStringLiteral("&Save Search Results|"),
                              QStringLiteral("-"), QStringLiteral("&Refresh|F5"), QStringLiteral("-"),
                              QStringLiteral("&Quit|Ctrl+X")}));
        QCOMPARE(
            items(1),
            (QStringList{QStringLiteral("&Rename|F2"), QStringLiteral("&Delete|Ctrl+D"),
                         QStringLiteral("Pr&operties|Alt+Return"), QStringLiteral("&Update Volume|Ctrl+U"),
                         QStringLiteral("&Verify Volume|"), QStringLiteral("Find Dupli&cates...|"),
                         QStringLiteral("-"), QStringLiteral("&Preferences|")}));
        QCOMPARE(items(2),
                 (QStringList{QStringLiteral("&ToolBars|"), QStringLiteral("&Columns|"), QStringLiteral("-"),
                              QStringLiteral("L&arge Icons|"), QStringLiteral("&Small Icons|"),
                              QStringLiteral("&List|"), QStringLiteral("&Details|")}));
        QCOMPARE(items(3), (QStringList{QStringLiteral("Contents|F10"), QStringLiteral("-"),
                                        QStringLiteral("Check For &Update|"), QStringLiteral("-"),
                                        QStringLiteral("&About|")}));
        QuillonActions& a = *form.actions();
        QVERIFY(!a.Repaint->isEnabled());
        QVERIFY(!a.SaveSR->isEnabled());
        // Ctrl+F1 is an extra shortcut; the menu shows only the primary one, F10.
        QVERIFY(a.HelpContents->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F1)));
        QCOMPARE(a.AdjustColumns1->actions()[0]->text(), QStringLiteral("&Resize Now"));
        QCOMPARE(a.AdjustColumns1->actions()[0]->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(a.AdjustColumns1->actions()[1]->text(), QStringLiteral("A&uto Resize"));
        QVERIFY(a.AutoAdjust1->isCheckable());
        QVERIFY(a.StandartButtons1->isChecked());
        QVERIFY(a.PathBar1->isChecked());
        QCOMPARE(a.Views->actions().size(), 4);
        QVERIFY(a.Details2->isChecked());
        QVERIFY(a.VDetails->isChecked());
        QCOMPARE(child<QToolButton>(form, "ToolButton9")->menu(), a.Views);
        QCOMPARE(child<QToolButton>(form, "UpBut")->toolTip(), QStringLiteral("To parent directory"));

        a.Update->trigger();
        // Update goes to the homepage through the recorder's opener.
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl(QString(kHomepageUrl))});
        a.HelpContents->trigger();  // no help file in the temporary folder
        QCOMPARE(recorder.errors(), QStringList{QString(kHelpMissingText)});
    }

    void clickingAFolderShowsItsContents() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        writeSampleCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        // Mouse clicks need the widgets laid out, so the window is shown and exposed first.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QAbstractItemModelTester listTester(form.contentsModel(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);

        const CatalogNode* music = volumeNamed(form, "Music");
        QVERIFY(music);
        clickTreeNode(form, music);
        // Five items: Jazz, Rock and the three files directly in Music. live.mp3, inside Rock, is
        // not counted.
        QTRY_COMPARE(form.statusText(1), QStringLiteral("5 Items"));
        // Folders come first, then files, each group by name, with Album.flac ahead of cover.jpg
        // regardless of case.
        QCOMPARE(modelText(*form.contentsModel()),
                 (QStringList{QStringLiteral("Jazz\t[SUB-DIR]\t5/20/2003 2:03:08 PM\t"),
                              QStringLiteral("Rock\t[SUB-DIR]\t5/18/2003 2:03:08 PM\t"),
                              QStringLiteral("Album.flac\t19.531 MB\t5/16/2003 2:03:08 PM\t"),
                              QStringLiteral("cover.jpg\t200 KB\t5/15/2003 2:03:08 PM\t"),
                              QStringLiteral("readme.txt\t2 KB\t4/7/2003 2:03:08 PM\t")}));
        QVERIFY(child<QToolButton>(form, "UpBut")->isEnabled());
        auto* pathBox = child<QComboBox>(form, "PathBox");
        // The path box lists the newest entry first; a volume's path has the form "Music:\".
        QCOMPARE(pathBox->itemText(0), QStringLiteral("Music:\\"));
        QCOMPARE(pathBox->itemText(1), QStringLiteral("My Catalogs"));

        // Keyboard moves in the tree do not refill the list.
        auto* tree = child<QTreeView>(form, "Catalog");
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Up);
        QVERIFY(tree->currentIndex() != form.treeModel()->indexOf(music));
        // Lets any queued refill run before the unchanged status and the two path box entries are
        // checked.
        QVERIFY(eventLoopCaughtUp());
        QCOMPARE(form.statusText(1), QStringLiteral("5 Items"));
        QCOMPARE(pathBox->count(), 2);

        // Up shows the parent.
        form.selectNode(music);
        QTest::mouseClick(child<QToolButton>(form, "UpBut"), Qt::LeftButton);
        QTRY_COMPARE(form.statusText(1), QStringLiteral("3 Items"));
        QCOMPARE(pathBox->itemText(0), QStringLiteral("My Catalogs"));
        QVERIFY(!child<QToolButton>(form, "UpBut")->isEnabled());
    }

    void headerClicksSortBothWaysWithFoldersFirst() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        writeSampleCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.selectNode(volumeNamed(form, "Music"));
        QHeaderView* header = child<ItemListView>(form, "ListView")->detailsView()->horizontalHeader();
        auto clickHeader = [&](int column) {
            // Clicking 4 pixels into the section lands in that section and not on its boundary
            // with the column to its left.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
        };
        // Column 1, Size, starts ascending (direction 1). mid(2) skips the two folder rows, which
        // stay on top. The files then run 1500 bytes, 200 KB, then 19.531 MB.
        clickHeader(1);
        QCOMPARE(form.sortState().column, 1);
        QCOMPARE(form.sortState().direction, 1);
        QCOMPARE(rowNames(*form.contentsModel()).mid(2),
                 (QStringList{QStringLiteral("readme.txt"), QStringLiteral("cover.jpg"),
                              QStringLiteral("Album.flac")}));
        clickHeader(1);
        QCOMPARE(form.sortState().direction, -1);
        QCOMPARE(rowNames(*form.contentsModel()).mid(2),
                 (QStringList{QStringLiteral("Album.flac"), QStringLiteral("cover.jpg"),
                              QStringLiteral("readme.txt")}));
        // After reversing the sort, row 0 is still a folder: folders stay first in both
        // directions.
        QCOMPARE(form.contentsModel()->index(0, 1).data().toString(), QStringLiteral("[SUB-DIR]"));
        // A newly chosen column starts ascending again. By date, readme.txt (-40 days) comes
        // before cover.jpg (-2) and Album.flac (-1).
        clickHeader(2);
        QCOMPARE(form.sortState().direction, 1);
        QCOMPARE(rowNames(*form.contentsModel()).mid(2),
                 (QStringList{QStringLiteral("readme.txt"), QStringLiteral("cover.jpg"),
                              QStringLiteral("Album.flac")}));
        // The order holds for the next fill as well.
        form.selectNode(form.catalog().root().child(0));
        form.selectNode(volumeNamed(form, "Music"));
        QCOMPARE(rowNames(*form.contentsModel()).mid(2),
                 (QStringList{QStringLiteral("readme.txt"), QStringLiteral("cover.jpg"),
                              QStringLiteral("Album.flac")}));
    }

    // The header's menu adds media columns after the list's own, which sort by value and come back at the
    // next start; the list's own columns stay as they are.
    void mediaColumnsFromTheHeadersMenu() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        writeSampleCatalogs(fixture);
        {
            TestWindow window(fixture);
            TQuillonForm& form = window.form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            CatalogNode* music = volumeNamed(form, "Music");
            // File records get ordinals. ordinalOf is firstFileOrdinal plus the file's index in
            // Files, or 0 when no file has that name.
            numberFileRecords(*music);
            auto ordinalOf = [&](std::string_view name) {
                const auto& files = music->data().Files;
                for (std::size_t i = 0; i < files.size(); ++i)
                    if (files[i].Name() == name) return music->firstFileOrdinal() + i;
                return std::size_t(0);
            };
            MediaDetail flac;
            flac.kind = MediaDetail::Kind::Audio;
            flac.album = "Blue";
            // 200000 ms is shown as "3:20".
            flac.durationMs = 200'000;
            MediaDetail jpeg;
            jpeg.kind = MediaDetail::Kind::Photo;
            jpeg.width = 640;
            jpeg.height = 480;
            std::vector<MediaEntry> entries{{ordinalOf("cover.jpg"), jpeg}, {ordinalOf("Album.flac"), flac}};
            // The entries are sorted by ascending ordinal before they are attached.
            std::sort(entries.begin(), entries.end(),
                      [](const MediaEntry& a, const MediaEntry& b) { return a.ordinal < b.ordinal; });
            attachMediaDetails(*music, entries);
            form.selectNode(music);
            ContentsModel& model = *form.contentsModel();
            // Name, Size, Modified and Media Info, before any media column is added.
            QCOMPARE(model.columnCount(), 4);

            auto* list = child<ItemListView>(form, "ListView");
            QHeaderView* header = list->detailsView()->horizontalHeader();
            auto chooseFromMenu = [&](const QString& title) {
                // Emitting the signal opens the header's menu without a right click. The popup is
                // then found as the active popup widget.
                emit header->customContextMenuRequested(QPoint(4, 4));
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                QStringList titles;
                for (QAction* item : menu->actions()) {
                    titles << item->text();
                    if (item->text() == title) item->trigger();
                }
                QCOMPARE(titles, (QStringList{QStringLiteral("Album"), QStringLiteral("Duration"),
                                              QStringLiteral("Bitrate"), QStringLiteral("Dimensions"),
                                              QStringLiteral("Date Taken"), QStringLiteral("Camera")}));
                // Closed each time, so the next call finds a fresh popup.
                menu->close();
            };
            // Chosen as Duration, Dimensions, Album, yet shown below as Album, Duration,
            // Dimensions: added columns follow the menu's order, not the order of choosing.
            chooseFromMenu(QStringLiteral("Duration"));
            chooseFromMenu(QStringLiteral("Dimensions"));
            chooseFromMenu(QStringLiteral("Album"));
            QCOMPARE(model.columnCount(), 7);
            QStringList headers;
            for (int c = 0; c < model.columnCount(); ++c)
                headers << model.headerData(c, Qt::Horizontal).toString();
            QCOMPARE(headers,
                     (QStringList{QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Modified"),
                                  QStringLiteral("Media Info"), QStringLiteral("Album"),
                                  QStringLiteral("Duration"), QStringLiteral("Dimensions")}));
            // Sized to their contents, the added columns still show their titles.
            form.actions()->AdjustCols->trigger();
            // Columns 4 to 6 are the added media columns.
            for (int c = 4; c < 7; ++c) {
                const QString title = model.headerData(c, Qt::Horizontal).toString();
                QVERIFY2(header->sectionSize(c) > header->fontMetrics().horizontalAdvance(title),
                         qPrintable(title));
            }
            // Only Album.flac has an album and a duration, and only cover.jpg has dimensions.
            // readme.txt's cells stay empty.
            QCOMPARE(modelText(model, {0, 4, 5, 6}).mid(2),
                     (QStringList{QStringLiteral("Album.flac\tBlue\t3:20\t"),
                                  QStringLiteral("cover.jpg\t\t\t640 x 480"),
                                  QStringLiteral("readme.txt\t\t\t")}));
            // Dimensions descending: the photo first, then the files without any in their order before.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(6) + 4, header->height() / 2));
            // The first click sorts ascending, the second descending.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(6) + 4, header->height() / 2));
            QCOMPARE(form.sortState().column, 6);
            QCOMPARE(rowNames(model).mid(2),
                     (QStringList{QStringLiteral("cover.jpg"), QStringLiteral("Album.flac"),
                                  QStringLiteral("readme.txt")}));
            // Album hidden: the sort stays with Dimensions, one column to the left now.
            chooseFromMenu(QStringLiteral("Album"));
            QCOMPARE(model.columnCount(), 6);
            QCOMPARE(form.sortState().column, 5);
            QCOMPARE(form.sortState().direction, -1);
            QCOMPARE(rowNames(model).mid(2),
                     (QStringList{QStringLiteral("cover.jpg"), QStringLiteral("Album.flac"),
                                  QStringLiteral("readme.txt")}));
            // Sets the search list's media columns directly; they are saved under their own key.
            form.setMediaColumns(child<ItemListView>(form, "SearchView"), {MediaField::Camera});
            form.close();
        }
        // Album is not saved because it was removed. The search list's Camera is saved separately.
        QVERIFY(fixture.settingsText().endsWith(
            QStringLiteral("Splitter=225\nLV_MediaColumns=Duration,Dimensions\nSLV_MediaColumns=Camera\n")));
        TestWindow window(fixture);
        QCOMPARE(window.form.contentsModel()->mediaColumns(),
                 (std::vector<MediaField>{MediaField::Duration, MediaField::Dimensions}));
        // Camera comes back as the search list's seventh column, after six of its own.
        QCOMPARE(window.form.searchModel()->columnCount(), 7);
    }

    void doubleClickAndSpaceOnFolderRows() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        writeSampleCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* list = child<ItemListView>(form, "ListView");
        QTableView* details = list->detailsView();

        // Space on the volume row "Music" puts its total size in place of "[SUB-DIR]".
        list->selectRow(2);
        details->setFocus();
        QTest::keyClick(details, Qt::Key_Space);
        QCOMPARE(form.contentsModel()->index(2, 1).data().toString(), QStringLiteral("22.658 MB"));

        // Opens Music as if from the tree: status, path box and the tree's current node all
        // follow.
        doubleClickRow(details, 2);
        QTRY_COMPARE(form.statusText(1), QStringLiteral("5 Items"));
        QCOMPARE(child<QComboBox>(form, "PathBox")->itemText(0), QStringLiteral("Music:\\"));
        QCOMPARE(form.treeModel()->nodeAt(child<QTreeView>(form, "Catalog")->currentIndex()),
                 volumeNamed(form, "Music"));

        // Space on a file row changes nothing; a double-click on it does nothing.
        list->selectRow(3);
        QTest::keyClick(details, Qt::Key_Space);
        QCOMPARE(form.contentsModel()->index(3, 1).data().toString(), QStringLiteral("200 KB"));
        doubleClickRow(details, 3);
        QVERIFY(eventLoopCaughtUp());
        QCOMPARE(form.statusText(1), QStringLiteral("5 Items"));

        // Into "Rock", a folder row.
        doubleClickRow(details, 1);
        QTRY_COMPARE(child<QComboBox>(form, "PathBox")->itemText(0), QStringLiteral("Music:\\Rock\\"));
        QCOMPARE(rowNames(*form.contentsModel()),
                 (QStringList{QStringLiteral("Live"), QStringLiteral("live.mp3")}));
        QCOMPARE(form.contentsModel()->index(1, 3).data().toString(), QStringLiteral("Band - Song"));
        // Opening a folder from the list also expands its parent in the tree.
        QVERIFY(child<QTreeView>(form, "Catalog")
                    ->isExpanded(form.treeModel()->indexOf(volumeNamed(form, "Music"))));
    }

    void pathBoxKeepsTenEntries() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        writeSampleCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        const CatalogNode& root = form.catalog().root();
        // i % 3 runs beta, Gamma, Music four times, giving 12 entries. Only the newest 10 are
        // kept: Music from i = 11, then Gamma from i = 10.
        for (int i = 0; i < 12; ++i) form.selectNode(root.child(std::size_t(i % 3)));
        auto* pathBox = child<QComboBox>(form, "PathBox");
        QCOMPARE(pathBox->count(), 10);
        QCOMPARE(pathBox->itemText(0), QStringLiteral("Music:\\"));
        QCOMPARE(pathBox->itemText(1), QStringLiteral("Gamma:\\"));
        QCOMPARE(pathBox->currentIndex(), 0);

        // Choosing an entry shows it again; a path that names nothing is refused.
        pathBox->setCurrentIndex(1);
        // Going to the chosen Gamma entry moves it to the top.
        form.GoButClick();
        QCOMPARE(pathBox->itemText(0), QStringLiteral("Gamma:\\"));
        // The entry is renamed to a path that names no node, which must raise the error and select
        // entry 0 again.
        pathBox->setItemText(1, QStringLiteral("Nowhere:\\"));
        pathBox->setCurrentIndex(1);
        form.GoButClick();
        QCOMPARE(recorder.texts(MessageKind::Error), QStringList{QStringLiteral("Path not found!")});
        QCOMPARE(pathBox->currentIndex(), 0);
    }

    void viewMenusStayInStep() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        writeSampleCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QuillonActions& a = *form.actions();
        auto* list = child<ItemListView>(form, "ListView");
        auto* search = child<ItemListView>(form, "SearchView");

        // LIcons and LargeIcons2 are two actions for the same style and stay checked together. The
        // Details actions are unchecked.
        a.LIcons->trigger();
        QCOMPARE(list->viewStyle(), ViewStyle::LargeIcons);
        QVERIFY(a.LargeIcons2->isChecked());
        QVERIFY(a.LIcons->isChecked());
        QVERIFY(!a.VDetails->isChecked());
        a.List2->trigger();
        QCOMPARE(list->viewStyle(), ViewStyle::List);
        QVERIFY(a.VList->isChecked());
        QVERIFY(!a.LargeIcons2->isChecked());

        // F3 outside the details style leaves the columns alone.
        QTableView* details = list->detailsView();
        // With the list style on, F3 must not touch the details columns, so a width of 77 stays
        // 77.
        details->setColumnWidth(1, 77);
        a.AdjustCols->trigger();
        QCOMPARE(details->columnWidth(1), 77);

        // In search mode the styles go to the results list only.
        QTest::mouseClick(child<QToolButton>(form, "SBut"), Qt::LeftButton);
        QVERIFY(!child<QToolButton>(form, "FBut")->isChecked());
        QVERIFY(!search->isHidden());
        QVERIFY(list->isHidden());
        QVERIFY(a.Details2->isChecked());
        QVERIFY(a.SaveSR->isEnabled());
        // No search has been run, so there are zero matches.
        QCOMPARE(form.statusText(1), QStringLiteral("0 Matches found"));
        a.SmallIcons1->trigger();
        QCOMPARE(search->viewStyle(), ViewStyle::SmallIcons);
        QCOMPARE(list->viewStyle(), ViewStyle::List);
        QVERIFY(a.SIcons->isChecked());

        // Back in folder mode, the style actions show the contents list's List style again.
        QTest::mouseClick(child<QToolButton>(form, "FBut"), Qt::LeftButton);
        QVERIFY(!child<QToolButton>(form, "SBut")->isChecked());
        QVERIFY(!list->isHidden());
        QVERIFY(a.List2->isChecked());
        QVERIFY(a.VList->isChecked());
        QCOMPARE(form.statusText(1), QStringLiteral("3 Items"));
        QCOMPARE(child<QComboBox>(form, "PathBox")->itemText(0), QStringLiteral("My Catalogs"));

        // Details again: "Resize Now" sizes the columns to their widest text.
        a.VDetails->trigger();
        // In the details style, Resize Now changes the width of 77.
        details->setColumnWidth(1, 77);
        a.AdjustCols->trigger();
        QVERIFY(details->columnWidth(1) != 77);
    }

    void modeButtonsAndTheCloseButton() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        writeSampleCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* sBut = child<QToolButton>(form, "SBut");
        auto* fBut = child<QToolButton>(form, "FBut");
        auto* panel = child<QFrame>(form, "Panel3");
        auto* header = child<QLabel>(form, "Panel1");

        // XBut hides the pane and unchecks both mode buttons.
        QTest::mouseClick(child<QToolButton>(form, "XBut"), Qt::LeftButton);
        QVERIFY(panel->isHidden());
        QVERIFY(!sBut->isChecked());
        QVERIFY(!fBut->isChecked());
        QVERIFY(!child<ItemListView>(form, "ListView")->isHidden());  // the right side stays as it was

        QTest::mouseClick(sBut, Qt::LeftButton);
        QVERIFY(!panel->isHidden());
        // The pane's header names the mode, with a leading space.
        QCOMPARE(header->text(), QStringLiteral(" Search"));
        QVERIFY(child<QTreeView>(form, "Catalog")->isHidden());
        QVERIFY(!child<QWidget>(form, "ScrollBox1")->isHidden());
        QCOMPARE(child<QComboBox>(form, "PathBox")->currentText(), QStringLiteral("Search Results"));

        QTest::mouseClick(sBut, Qt::LeftButton);  // pressing the pressed button closes the pane
        QVERIFY(panel->isHidden());
        QVERIFY(!child<ItemListView>(form, "SearchView")->isHidden());

        QTest::mouseClick(fBut, Qt::LeftButton);
        QVERIFY(!panel->isHidden());
        QCOMPARE(header->text(), QStringLiteral(" Folders"));
        QVERIFY(!child<QTreeView>(form, "Catalog")->isHidden());
        QVERIFY(!child<ItemListView>(form, "ListView")->isHidden());
        QCOMPARE(child<QComboBox>(form, "PathBox")->currentText(), QStringLiteral("My Catalogs"));
        QVERIFY(!form.actions()->SaveSR->isEnabled());
    }

    void resizeNowOnAnEmptyListGivesNarrowColumns() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.actions()->AdjustCols->trigger();
        // With no rows, each of the four columns is 16 pixels wide.
        for (int c = 0; c < 4; ++c) QCOMPARE(child<ItemListView>(form, "ListView")->columnWidth(c), 16);
    }

    void toolbarTogglesAreSavedAndRestored() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        {
            TestWindow window(fixture);
            TQuillonForm& form = window.form;
            form.show();
            QVERIFY(!child<QToolBar>(form, "StandartButs")->isHidden());
            form.actions()->StandartButtons1->trigger();
            QVERIFY(child<QToolBar>(form, "StandartButs")->isHidden());
            QVERIFY(!child<QToolBar>(form, "PathBar")->isHidden());
            form.actions()->AutoAdjust1->trigger();
            form.actions()->SIcons->trigger();
            form.close();
        }
        // SIcons gave the contents list the small-icon style, stored as LV_ViewStyle=1 and read
        // back below as SmallIcons. The untouched search list stores 3. StdBar and AutoAdjust come
        // from the two toggles.
        QCOMPARE(fixture.settingsText(),
                 QStringLiteral(
                     "[General]\nFirstStart=0\nCatalogFolder=./Catalogs/\nAutoOpen=1\nAskForLast=1\n"
                     "[View]\nLV_ViewStyle=1\nSLV_ViewStyle=3\nStdBar=0\nPathBar=1\nAutoAdjust=0\n"
                     "[Window]\nLeft=191\nTop=132\nWidth=539\nHeight=391\nMaximized=0\nSplitter=225\n"));
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        QVERIFY(child<QToolBar>(form, "StandartButs")->isHidden());
        QVERIFY(!form.actions()->StandartButtons1->isChecked());
        QVERIFY(!form.actions()->AutoAdjust1->isChecked());
        QCOMPARE(child<ItemListView>(form, "ListView")->viewStyle(), ViewStyle::SmallIcons);
        QVERIFY(form.actions()->SmallIcons1->isChecked());
        QVERIFY(form.actions()->SIcons->isChecked());
    }

    // The window comes back where it was left: size, place, maximized state and the folders pane's width.
    void theWindowsPlaceIsSavedAndRestored() {
        CatalogFixture fixture;
        fixture.writeSettings(QStringLiteral(
            "[General]\nFirstStart=0\n[View]\n[Window]\nLeft=50\nTop=60\nWidth=700\nHeight=500\n"
            "Maximized=0\nSplitter=300\n"));
        {
            TestWindow window(fixture);
            TQuillonForm& form = window.form;
            form.show();
            QCOMPARE(form.pos(), QPoint(50, 60));
            QCOMPARE(form.size(), QSize(700, 500));
            QCOMPARE(child<QSplitter>(form, "Splitter1")->sizes().value(0), 300);
            form.resize(800, 520);
            form.move(70, 80);
            // Only the first pane's width, 250, is saved, as Splitter.
            child<QSplitter>(form, "Splitter1")->setSizes({250, 550});
            form.close();
        }
        QVERIFY(fixture.settingsText().contains(
            QStringLiteral("[Window]\nLeft=70\nTop=80\nWidth=800\nHeight=520\nMaximized=0\nSplitter=250\n")));
        {
            TestWindow window(fixture);
            TQuillonForm& form = window.form;
            form.show();
            QCOMPARE(form.size(), QSize(800, 520));
            QCOMPARE(child<QSplitter>(form, "Splitter1")->sizes().value(0), 250);
            // Maximizing stores Maximized=1 but keeps the normal size of 800 × 520.
            form.showMaximized();
            form.close();
        }
        QVERIFY(fixture.settingsText().contains(QStringLiteral("Width=800\nHeight=520\nMaximized=1\n")));
        TestWindow window(fixture);
        QVERIFY(window.form.windowState().testFlag(Qt::WindowMaximized));

        // A size too small to use and a place on no screen give the first size and place.
        CatalogFixture odd;
        // A width of 3, a height of 0 and a position of -90000 fall back to 539 × 391 at (191,
        // 132).
        odd.writeSettings(QStringLiteral(
            "[General]\nFirstStart=0\n[Window]\nLeft=-90000\nTop=-90000\nWidth=3\nHeight=0\n"));
        TestWindow oddWindow(odd);
        QCOMPARE(oddWindow.form.size(), QSize(539, 391));
        QCOMPARE(oddWindow.form.pos(), QPoint(191, 132));
    }

    void viewStylesOutOfRangeAreDetails() {
        CatalogFixture fixture;
        // 7 and -1 are both outside the style range and fall back to Details. PathBar=0 hides the
        // path bar.
        fixture.writeSettings(
            QStringLiteral("[General]\nFirstStart=0\n[View]\nLV_ViewStyle=7\nSLV_ViewStyle=-1\n"
                           "PathBar=0\n"));
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        QCOMPARE(child<ItemListView>(form, "ListView")->viewStyle(), ViewStyle::Details);
        QCOMPARE(child<ItemListView>(form, "SearchView")->viewStyle(), ViewStyle::Details);
        QVERIFY(form.actions()->Details2->isChecked());
        QVERIFY(child<QToolBar>(form, "PathBar")->isHidden());
        QVERIFY(!form.actions()->PathBar1->isChecked());
    }

    void firstStartOffersTheConverterAndEnds() {
        // No settings are written, so this is a first start: one information box, one converter
        // start, one quit, and nothing loaded.
        CatalogFixture fixture;
        writeSampleCatalogs(fixture);
        {
            TestWindow window(fixture);
            TQuillonForm& form = window.form;
            WindowRecorder& recorder = window.recorder;
            QVERIFY(form.endedAtStart());
            QCOMPARE(recorder.texts(MessageKind::Information), QStringList{QString(kFirstStartText)});
            QVERIFY(recorder.boxes.shown().first().text.contains(QStringLiteral("run  the Convertor")));
            QCOMPARE(recorder.converterStarts, 1);
            QCOMPARE(recorder.quits, 1);
            QCOMPARE(form.catalog().volumeCount(), std::size_t(0));
            QVERIFY(!form.lastLoad().shown);
            QCOMPARE(form.statusText(0), QString());
        }
        // The first start writes FirstStart=0, so the second window below loads the three volumes
        // without a box.
        QVERIFY(fixture.settingsText().startsWith(QStringLiteral("[General]\nFirstStart=0\n")));

        TestWindow window(fixture);
        TQuillonForm& second = window.form;
        WindowRecorder& recorder = window.recorder;
        QVERIFY(!second.endedAtStart());
        QVERIFY(recorder.boxes.shown().isEmpty());
        QCOMPARE(second.statusText(0), QStringLiteral("3 Catalogs"));
    }

    void emptyCatalogFolderShowsNoLoadingWindow() {
        // An empty folder gives no loading window, no rows, no path box entry and a count of 0.
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        QVERIFY(!form.lastLoad().shown);
        QCOMPARE(form.statusText(0), QStringLiteral("0 Catalogs"));
        QCOMPARE(form.statusText(1), QString());
        QCOMPARE(form.contentsModel()->rowCount(), 0);
        QCOMPARE(child<QComboBox>(form, "PathBox")->count(), 0);
        QCOMPARE(form.treeModel()->rowCount(form.treeModel()->rootIndex()), 0);
    }

    void damagedCatalogsAreReported() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        fixture.writeVolume("Good");
        // A folder record whose date is not valid.
        QByteArray bytes;
        // A string is written as a two-byte little-endian length followed by its bytes. u32 writes
        // four bytes, least significant first.
        auto text = [&](const QByteArray& s) {
            bytes.append(char(s.size() & 0xFF)).append(char(s.size() >> 8)).append(s);
        };
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes.append(char((v >> (8 * i)) & 0xFF));
        };
        // The volume's date is packed into bit fields; the folder record "Broken" after it gets 0.
        const std::uint32_t date = (23u << 25) | (5u << 21) | (17u << 16);
        text("/media/cd/");
        text("LABEL");
        u32(date);
        bytes.append(char(2)).append(char(2));
        text("Broken");
        u32(0);
        fixture.writeRawCatalog(QStringLiteral("Damaged.qvl"), bytes);
        // A header cut short: no volume at all.
        fixture.writeRawCatalog(QStringLiteral("Short.qvl"), QByteArray("\x03", 1));

        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        // Only the damaged folder is reported. Short.qvl adds no box and no volume, so the count
        // is Good plus Damaged, 2.
        QCOMPARE(recorder.texts(MessageKind::StandardError),
                 QStringList{QStringLiteral("Error in folder: Broken")});
        QCOMPARE(form.statusText(0), QStringLiteral("2 Catalogs"));
        // One advance for each of the three files, Short.qvl included.
        QCOMPARE(form.lastLoad().advances, 3);
        const CatalogNode* damaged = volumeNamed(form, "Damaged");
        QVERIFY(damaged);
        // The broken folder shows up as a child named "Error" under its volume.
        QCOMPARE(damaged->child(0)->text(), std::string("Error"));
    }

    void unreadableCatalogStopsTheStart() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        fixture.writeVolume("Good");
        // A directory with a catalog name cannot be read as a file.
        QDir(fixture.catalogFolder()).mkdir(QStringLiteral("Locked.qvl"));
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        QCOMPARE(recorder.errors().size(), 1);
        QVERIFY(recorder.errors().first().startsWith(QStringLiteral("Cannot open file ")));
        QVERIFY(recorder.errors().first().endsWith(QStringLiteral("Locked.qvl")));
        // Either no loading window, or one whose maximum counts the two catalog names.
        QVERIFY(!form.lastLoad().shown || form.lastLoad().maximum == 2);
        QCOMPARE(form.catalog().volumeCount(), std::size_t(1));
        // The start stops: no volume count and no rows are shown, although one volume was read.
        QCOMPARE(form.statusText(0), QString());
        QCOMPARE(form.contentsModel()->rowCount(), 0);
    }

    void quitShortcutClosesTheWindow() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_F5);  // "&Refresh" does nothing
        QVERIFY(form.isVisible());
        // Ctrl+X is the Quit shortcut. The window closes through the event loop, hence the QTRY.
        QTest::keyClick(&form, Qt::Key_X, Qt::ControlModifier);
        QTRY_VERIFY(!form.isVisible());
    }

    // A folder of 100,000 files with the automatic column resize off and on, then in every style. How fast
    // is the business of quillon-view-bench.
    void largeFolderShowsEveryRowInEveryStyle() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        constexpr int kFiles = 100'000;
        fixture.writeVolume("Big", [](CatalogNode& volume) {
            // 7919 is odd and not a multiple of 5, so it shares no factor with 100000, and (i *
            // 7919) % kFiles hits every number from 0 to 99999 exactly once. Each name from
            // file0.dat to file99999.dat appears once, in mixed order. The largest product, 99999
            // * 7919, is about 7.9e8 and fits in an int.
            for (int i = 0; i < kFiles; ++i)
                CatalogFixture::addFile(volume, "file" + std::to_string((i * 7919) % kFiles) + ".dat",
                                        std::int64_t(i) * 37, sampleDate(i % 500));
        });
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const CatalogNode* big = volumeNamed(form, "Big");

        // Runs with the automatic resize off, then on. Selecting the root and then Big forces a
        // full refill each time.
        for (const bool autoResize : {false, true}) {
            form.actions()->AutoAdjust1->setChecked(autoResize);
            form.selectNode(&form.catalog().root());
            form.selectNode(big);
            QCoreApplication::processEvents();
            QCOMPARE(form.statusText(1), QStringLiteral("100000 Items"));
        }
        // The name sort puts file0.dat first, although it was added as the first record as well.
        QCOMPARE(form.contentsModel()->index(0, 0).data().toString(), QStringLiteral("file0.dat"));

        auto* list = child<ItemListView>(form, "ListView");
        for (const auto& [action, style] : {std::pair{form.actions()->LIcons, ViewStyle::LargeIcons},
                                            std::pair{form.actions()->SIcons, ViewStyle::SmallIcons},
                                            std::pair{form.actions()->VList, ViewStyle::List},
                                            std::pair{form.actions()->VDetails, ViewStyle::Details}}) {
            // Each style is switched on in turn; every one must keep all 100,000 rows.
            action->trigger();
            (void)form.grab();  // the first picture of the list in its new style
            QCOMPARE(list->viewStyle(), style);
            QCOMPARE(form.contentsModel()->rowCount(), kFiles);
        }
    }
};

QUILLON_WINDOW_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
