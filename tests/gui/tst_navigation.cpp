/*
 * Exercises the main window's navigation and volume editing against catalogs written on disk by a
 * fixture. NavigationHistory is checked on its own, then through TQuillonForm: selectNode records
 * visits, while the back and forward buttons and menus move within the history without recording.
 * Other tests cover the path box, the switch from search results to folders, and the rename and
 * delete of volumes. Each test builds its own fixture and window, so no state carries from one
 * test to the next. Rename tests go through renameTo, which drives the real tree editor, and
 * message-box answers are queued on the recorder before the action that asks.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "gui/lists/catalogtreemodel.h"
#include "gui/lists/contentsmodel.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/mainwindow/navigationhistory.h"
#include "gui/mainwindow/quillonactions.h"
#include "support/catalogfixture.h"
#include "support/guitest.h"
#include "support/testwindow.h"

using namespace quillon;
using quillon::test::CatalogFixture;
using quillon::test::child;
using quillon::test::childNamed;
using quillon::test::eventLoopCaughtUp;
using quillon::test::sampleDate;
using quillon::test::TestWindow;
using quillon::test::volumeNamed;
using quillon::test::volumeNames;
using quillon::test::WindowRecorder;

namespace {

// Writes three volumes: "beta" and "Gamma" differ in the case of their first letter, and "Music"
// holds Rock (with Live below it) and Jazz. Music's contents list therefore has two rows.
void writeCatalogs(CatalogFixture& fixture) {
    fixture.writeNormalSettings();
    fixture.writeVolume("beta");
    fixture.writeVolume("Gamma");
    fixture.writeVolume("Music", [](CatalogNode& volume) {
        CatalogNode* rock = volume.addFolder("Rock", NewFolderData(sampleDate(1)));
        rock->addFolder("Live", NewFolderData(sampleDate(2)));
        volume.addFolder("Jazz", NewFolderData(sampleDate(3)));
    });
}

// Returns the menu's action texts in the menu's own order, so tests can check both which entries
// it lists and where each one sits.
QStringList menuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* item : menu->actions()) texts << item->text();
    return texts;
}

// Opens the label of the volume for editing, types the name and ends the edit with Return or Esc.
bool renameTo(TQuillonForm& form, const CatalogNode* volume, const QString& text, bool escape = false) {
    // The rename acts on the current node, so the volume is selected first; an editor only appears
    // where renaming is allowed.
    form.selectNode(volume);
    form.actions()->Rename1->trigger();
    auto* tree = child<QTreeView>(form, "Catalog");
    QLineEdit* editor = tree->findChild<QLineEdit*>();
    // No editor means the rename never started, as for the root or a folder; the caller sees
    // false.
    if (!editor) return false;
    editor->setText(text);
    QTest::keyClick(editor, escape ? Qt::Key_Escape : Qt::Key_Return);
    // The delegate commits a Return in a queued call.
    QCoreApplication::processEvents();
    // The editor is destroyed with deleteLater, so deferred deletes are flushed here; otherwise
    // findChild would still find it and report the edit as open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // True only once the edit has ended and its editor is gone, whether the name was taken,
    // refused or cancelled.
    return !tree->findChild<QLineEdit*>();
}

}  // namespace

class TestNavigation final : public QObject {
    Q_OBJECT

private slots:
    // Twelve records into a list that holds eleven: visit "1" is dropped, and slots 1..11 hold
    // "2".."12". Slots 0 and 12 are outside that range and give null.
    void historyKeepsElevenVisitsInItsMiddleSlots() {
        NavigationHistory history;
        for (int i = 1; i <= 12; ++i) history.record(QString::number(i), std::uint64_t(i));
        QCOMPARE(history.count(), 11);
        QVERIFY(!history.slot(0));
        QVERIFY(!history.slot(12));
        QCOMPARE(history.slot(1)->Name, QStringLiteral("2"));
        QCOMPARE(history.slot(11)->Name, QStringLiteral("12"));
        QCOMPARE(history.pos(), 11);
        // Position 5 is the entry "6". The predicate keeps the six even ids (2, 4, 6, 8, 10, 12)
        // and drops the five odd ones, and the position follows "6" to its new slot.
        history.setPos(5);
        history.dropStale([](std::uint64_t id) { return id % 2 == 0; });
        QCOMPARE(history.count(), 6);
        QCOMPARE(history.slot(history.pos())->Name, QStringLiteral("6"));
    }

    void clicksXYZRecordYAndZ() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        auto* back = child<QToolButton>(form, "BackBut");
        auto* forw = child<QToolButton>(form, "ForwBut");

        // Selecting beta first records nothing; only Gamma and Music are recorded, so there are
        // two entries and the position is on the last.
        form.selectNode(volumeNamed(form, "beta"));
        form.selectNode(volumeNamed(form, "Gamma"));
        form.selectNode(volumeNamed(form, "Music"));
        QCOMPARE(form.history().count(), 2);
        QCOMPARE(form.history().slot(1)->Name, QStringLiteral("Gamma"));
        QCOMPARE(form.history().slot(2)->Name, QStringLiteral("Music"));
        QCOMPARE(form.historyPos(), 2);
        // The back menu lists only the entries behind the position, nearest first, so at position
        // 2 it holds just Gamma.
        QCOMPARE(menuTexts(form.actions()->BackMenu), QStringList{QStringLiteral("Gamma")});
        QCOMPARE(back->toolTip(), QStringLiteral("Back to Gamma"));
        QVERIFY(back->isEnabled());
        QVERIFY(!forw->isEnabled());

        // The node already shown refills nothing and records nothing.
        form.selectNode(volumeNamed(form, "Music"));
        QCOMPARE(form.history().count(), 2);

        form.BackButClick();
        // Going back moves the position without recording, so the count stays 2 and Music is still
        // available ahead.
        QCOMPARE(form.historyPos(), 1);
        QCOMPARE(form.lastNode(), volumeNamed(form, "Gamma")->id());
        QVERIFY(forw->isEnabled());
        QCOMPARE(forw->toolTip(), QStringLiteral("Forwar to Music"));
        QVERIFY(!back->isEnabled());

        // W goes to the end of the list, after Z, not in Z's place.
        form.selectNode(childNamed(volumeNamed(form, "Music"), "Rock"));
        QCOMPARE(form.history().count(), 3);
        QCOMPARE(form.history().slot(3)->Name, QStringLiteral("Rock"));
        QCOMPARE(form.historyPos(), 3);
        // Back entries come nearest first: Music (slot 2), then Gamma (slot 1).
        QCOMPARE(menuTexts(form.actions()->BackMenu),
                 (QStringList{QStringLiteral("Music"), QStringLiteral("Gamma")}));
        QVERIFY(!forw->isEnabled());

        // Entry 1 of the back menu is Gamma, two steps back, so the position jumps straight from 3
        // to 1.
        form.BackMenuClick(form.actions()->BackMenu->actions().at(1));
        QCOMPARE(form.historyPos(), 1);
        QCOMPARE(child<QTreeView>(form, "Catalog")->currentIndex(),
                 form.treeModel()->indexOf(volumeNamed(form, "Gamma")));
        // Forward entries are also nearest first, so Music (slot 2) comes before Rock (slot 3).
        QCOMPARE(menuTexts(form.actions()->ForwMenu),
                 (QStringList{QStringLiteral("Music"), QStringLiteral("Rock")}));
        form.ForwMenuClick(form.actions()->ForwMenu->actions().at(1));
        // A jump through the menu moves the position only; the count is still 3.
        QCOMPARE(form.historyPos(), 3);
        QCOMPARE(form.history().count(), 3);
    }

    void twelveVisitsDropTheOldest() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        const CatalogNode* nodes[] = {volumeNamed(form, "beta"), volumeNamed(form, "Gamma")};
        form.selectNode(nodes[0]);
        // Selections alternate Gamma (i odd) and beta (i even), twelve in all. The cap of eleven
        // drops the first, so slot 1 is beta from i=2 and slot 11 is beta from i=12.
        for (int i = 1; i <= 12; ++i) form.selectNode(nodes[i % 2]);
        QCOMPARE(form.history().count(), 11);
        QCOMPARE(form.historyPos(), 11);
        QCOMPARE(form.history().slot(11)->Name, QStringLiteral("beta"));
        QCOMPARE(form.history().slot(1)->Name, QStringLiteral("beta"));
        // At position 11 the back menu lists the ten entries behind it.
        QCOMPARE(form.actions()->BackMenu->actions().size(), 10);
    }

    void removedNodesAreNeverFollowed() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        // The testers watch both models while the delete and the reload remove rows, and fail the
        // test on any inconsistent model signal.
        QAbstractItemModelTester treeTester(form.treeModel(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester listTester(form.contentsModel(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        // This leaves Gamma, Rock, beta and Gamma recorded, so the delete below must take two
        // entries out of the history.
        form.selectNode(volumeNamed(form, "beta"));
        form.selectNode(volumeNamed(form, "Gamma"));
        form.selectNode(childNamed(volumeNamed(form, "Music"), "Rock"));
        form.selectNode(volumeNamed(form, "beta"));
        form.selectNode(volumeNamed(form, "Gamma"));

        // The answer is queued before the trigger because the delete asks for confirmation while
        // the action runs.
        recorder.boxes.queueAnswer(true);
        form.actions()->Delete1->trigger();
        QCOMPARE(recorder.boxes.texts(),
                 QStringList{QStringLiteral("Do you really want to delete the catalog folder of Gamma?")});
        QVERIFY(!volumeNamed(form, "Gamma"));
        QCOMPARE(form.statusText(0), QStringLiteral("2 Catalogs"));
        QVERIFY(!QFile::exists(fixture.catalogFolder() + QStringLiteral("/Gamma.qvl")));
        // Every remaining entry must still resolve to a live node, so nothing in the history can
        // lead back to the deleted volume.
        for (int k = 1; k <= form.history().count(); ++k) {
            QVERIFY(form.history().slot(k)->Name != QStringLiteral("Gamma"));
            QVERIFY(form.catalog().findById(form.history().slot(k)->Node));
        }
        QVERIFY(!menuTexts(form.actions()->BackMenu).contains(QStringLiteral("Gamma")));
        while (child<QToolButton>(form, "BackBut")->isEnabled()) form.BackButClick();
        // After stepping back through every remaining entry, the tree still has a real node as its
        // current index.
        QVERIFY(form.treeModel()->nodeAt(child<QTreeView>(form, "Catalog")->currentIndex()));

        // A reload replaces every node: no entry is left to follow, and the old last node is not taken for
        // any of the new ones.
        recorder.chosenFolder = fixture.catalogFolder();
        form.SetCatDirClick();
        QCOMPARE(recorder.chooserTitles, QStringList{QStringLiteral("Choose Catalog Folder...")});
        // The chosen folder is stored with a trailing slash.
        QCOMPARE(form.catalogFolder(), fixture.catalogFolder() + u'/');
        QCOMPARE(form.statusText(0), QStringLiteral("2 Catalogs"));
        // The reload clears the history, so both buttons are disabled.
        QCOMPARE(form.history().count(), 0);
        QVERIFY(!child<QToolButton>(form, "BackBut")->isEnabled());
        QVERIFY(!child<QToolButton>(form, "ForwBut")->isEnabled());
        CatalogNode* music = volumeNamed(form, "Music");
        form.selectNode(music);
        QCOMPARE(form.lastNode(), music->id());
        // The Music volume's contents list Rock and Jazz, which confirms the new node was really
        // shown and not skipped as already shown.
        QCOMPARE(form.contentsModel()->rowCount(), 2);
        QCOMPARE(form.history().count(), 1);
    }

    void setCatalogFolderCancelledChangesNothing() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        {
            TestWindow window(fixture);
            TQuillonForm& form = window.form;
            WindowRecorder& recorder = window.recorder;
            // With no folder chosen this call changes nothing, and the folder from the normal
            // settings stays.
            form.SetCatDirClick();
            QCOMPARE(form.catalogFolder(), QStringLiteral("./Catalogs/"));
            // The chosen folder exists but holds no catalogs, so the window switches to it and
            // lists none.
            QDir(fixture.path()).mkdir(QStringLiteral("Other"));
            recorder.chosenFolder = fixture.filePath(QStringLiteral("Other"));
            form.SetCatDirClick();
            QCOMPARE(form.statusText(0), QStringLiteral("0 Catalogs"));
            QCOMPARE(form.catalog().volumeCount(), std::size_t(0));
        }
        // The settings file is read only after the window is gone at the end of the inner block,
        // and it names the new folder.
        QVERIFY(fixture.settingsText().contains(QStringLiteral("Other/")));
    }

    void pathsResolveWithoutRegardToCase() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        auto* box = child<QComboBox>(form, "PathBox");
        // Puts the path at the top of the box and makes it current, the way a typed path would be,
        // before Go resolves it.
        auto go = [&](const QString& path) {
            box->insertItem(0, path);
            box->setCurrentIndex(0);
            form.GoButClick();
        };
        // The volume and folder names are matched regardless of case. The box entry is then
        // rewritten with the stored case and a trailing backslash.
        go(QStringLiteral("music:\\ROCK"));
        QCOMPARE(form.lastNode(), childNamed(volumeNamed(form, "Music"), "Rock")->id());
        QCOMPARE(box->itemText(0), QStringLiteral("Music:\\Rock\\"));
        go(QStringLiteral("My Catalogs"));
        QCOMPARE(form.lastNode(), form.catalog().root().id());
        // The root name is matched exactly, so its lower-case form is not found. A message is
        // shown and the last node stays the root.
        go(QStringLiteral("my catalogs"));
        QCOMPARE(recorder.boxes.texts(), QStringList{QStringLiteral("Path not found!")});
        QCOMPARE(form.lastNode(), form.catalog().root().id());
    }

    void pathBoxKeepsTenPathsNewestFirst() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        auto* box = child<QComboBox>(form, "PathBox");
        CatalogNode* music = volumeNamed(form, "Music");
        // With the one entry the box already held, these three selections give four entries.
        // Repeats stay, so Music appears at both 0 and 2.
        form.selectNode(music);
        form.selectNode(&form.catalog().root());
        form.selectNode(music);
        QCOMPARE(box->count(), 4);
        QCOMPARE(box->itemText(0), QStringLiteral("Music:\\"));
        QCOMPARE(box->itemText(2), QStringLiteral("Music:\\"));
        // Eight more selections bring the total shown to twelve against a cap of ten.
        for (int i = 0; i < 8; ++i) form.selectNode(i % 2 ? music : volumeNamed(form, "beta"));
        QCOMPARE(box->count(), 10);
        QCOMPARE(box->itemText(0), QStringLiteral("Music:\\"));
        // Twelve paths were shown: the two oldest went, the third oldest is last.
        QCOMPARE(box->itemText(9), QStringLiteral("My Catalogs"));
    }

    void closingThePathListReturnsToFoldersAndGoes() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.show();
        auto* box = child<QComboBox>(form, "PathBox");
        form.selectNode(volumeNamed(form, "Music"));
        form.selectNode(volumeNamed(form, "beta"));
        QCOMPARE(form.lastNode(), volumeNamed(form, "beta")->id());
        // Switching to search shows the search view and puts "Search Results" at the top of the
        // box, but the last node stays beta.
        child<QToolButton>(form, "SBut")->click();
        QCOMPARE(form.lastNode(), volumeNamed(form, "beta")->id());
        QVERIFY(!child<QWidget>(form, "SearchView")->isHidden());
        // The second item chosen; the list is closed as a click on an item closes it.
        QCOMPARE(box->itemText(0), QStringLiteral("Search Results"));
        box->showPopup();
        box->setCurrentIndex(box->findText(QStringLiteral("Music:\\")));
        box->hidePopup();
        // The go happens after the popup closes rather than during the call, so the check waits
        // for it.
        QTRY_COMPARE(form.lastNode(), volumeNamed(form, "Music")->id());
        QVERIFY(child<QWidget>(form, "SearchView")->isHidden());
        QVERIFY(!child<QWidget>(form, "ListView")->isHidden());
        // Choosing a path from search results switches back to the folder list and replaces
        // "Search Results" with the path.
        QVERIFY(child<QToolButton>(form, "FBut")->isChecked());
        QCOMPARE(box->itemText(0), QStringLiteral("Music:\\"));
        // Closing without opening reports nothing.
        form.selectNode(volumeNamed(form, "beta"));
        box->setCurrentIndex(box->findText(QStringLiteral("Music:\\")));
        // Without showPopup first, closing the list is not taken as a choice.
        box->hidePopup();
        // The pending events are processed before the check, so a queued go would have been seen.
        QVERIFY(eventLoopCaughtUp());
        QCOMPARE(form.lastNode(), volumeNamed(form, "beta")->id());
    }

    void keyboardSelectionShowsNothing() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.show();
        auto* tree = child<QTreeView>(form, "Catalog");
        form.selectNode(volumeNamed(form, "beta"));
        const int paths = child<QComboBox>(form, "PathBox")->count();
        // The arrow key moves the tree's current index to Gamma, but it does not show that node.
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(form.treeModel()->nodeAt(tree->currentIndex()), volumeNamed(form, "Gamma"));
        QCOMPARE(form.lastNode(), volumeNamed(form, "beta")->id());
        QCOMPARE(child<QComboBox>(form, "PathBox")->count(), paths);
        // Only beta was selected, as the first node, so the history is still empty.
        QCOMPARE(form.history().count(), 0);
    }

    void renameGivesTheFileTheEncodedName() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        form.show();
        QVERIFY(!form.treeModel()->editing());
        // The colon cannot go into the file name as it is. The file gets the tilde-and-digits
        // form, the same form renameRefusesTildeAndDigit refuses in a typed name, while the volume
        // keeps the typed name.
        QVERIFY(renameTo(form, volumeNamed(form, "beta"), QStringLiteral("Music:Rock")));
        QVERIFY(recorder.boxes.shown().isEmpty());
        QVERIFY(!form.treeModel()->editing());
        QCOMPARE(fixture.catalogFiles(),
                 (QStringList{QStringLiteral("Gamma.qvl"), QStringLiteral("Music.qvl"),
                              QStringLiteral("Music~58Rock.qvl")}));
        QVERIFY(volumeNames(form).contains(QStringLiteral("Music:Rock")));
        const QModelIndex root = form.treeModel()->rootIndex();
        // After the rename the volumes are reordered, so each node's own row must match its place
        // in the model.
        for (int r = 0; r < form.treeModel()->rowCount(root); ++r)
            QCOMPARE(form.treeModel()->nodeAt(form.treeModel()->index(r, 0, root))->row(), r);

        // Root and folders are not renamed.
        form.selectNode(&form.catalog().root());
        form.actions()->Rename1->trigger();
        QVERIFY(!child<QTreeView>(form, "Catalog")->findChild<QLineEdit*>());
        QVERIFY(!form.treeModel()->editing());
    }

    void renameToAnotherVolumesName() {
        // Runs once with each answer to the same-name question, each time on a fresh fixture and
        // window.
        for (const bool yes : {false, true}) {
            CatalogFixture fixture;
            writeCatalogs(fixture);
            TestWindow window(fixture);
            TQuillonForm& form = window.form;
            WindowRecorder& recorder = window.recorder;
            QAbstractItemModelTester tester(form.treeModel(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
            form.show();
            recorder.boxes.queueAnswer(yes);
            // GAMMA matches Gamma regardless of case, so the question is asked.
            QVERIFY(renameTo(form, volumeNamed(form, "beta"), QStringLiteral("GAMMA")));
            QCOMPARE(recorder.boxes.texts(),
                     QStringList{QStringLiteral("There is a volume with the same name. Update it?")});
            if (yes) {
                // Yes: beta takes Gamma's place under the typed name, and both old files give way
                // to GAMMA.qvl.
                QCOMPARE(volumeNames(form), (QStringList{QStringLiteral("GAMMA"), QStringLiteral("Music")}));
                QCOMPARE(fixture.catalogFiles(),
                         (QStringList{QStringLiteral("GAMMA.qvl"), QStringLiteral("Music.qvl")}));
                QCOMPARE(form.statusText(0), QStringLiteral("2 Catalogs"));
            } else {
                QCOMPARE(volumeNames(form), (QStringList{QStringLiteral("beta"), QStringLiteral("Gamma"),
                                                         QStringLiteral("Music")}));
                QCOMPARE(fixture.catalogFiles(),
                         (QStringList{QStringLiteral("Gamma.qvl"), QStringLiteral("Music.qvl"),
                                      QStringLiteral("beta.qvl")}));
            }
            QVERIFY(!form.treeModel()->editing());
        }
    }

    void renameToTheSameNameNeverDeletesTheVolume() {
        // BETA differs from beta only in case, so this is the same volume; neither answer may lose
        // it or its file.
        for (const bool yes : {false, true}) {
            CatalogFixture fixture;
            writeCatalogs(fixture);
            TestWindow window(fixture);
            TQuillonForm& form = window.form;
            WindowRecorder& recorder = window.recorder;
            form.show();
            recorder.boxes.queueAnswer(yes);
            QVERIFY(renameTo(form, volumeNamed(form, "beta"), QStringLiteral("BETA")));
            QCOMPARE(form.catalog().volumeCount(), std::size_t(3));
            QCOMPARE(fixture.catalogFiles().size(), 3);
            // Yes gives the new case, while no keeps the old one.
            QVERIFY(volumeNames(form).contains(yes ? QStringLiteral("BETA") : QStringLiteral("beta")));
        }
    }

    void renameRefusesTildeAndDigit() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        form.show();
        // A tilde followed by a digit is refused with a message; the volume, its file and the
        // editor state are left as they were.
        QVERIFY(renameTo(form, volumeNamed(form, "beta"), QStringLiteral("Disk~1")));
        QCOMPARE(recorder.boxes.texts(),
                 QStringList{QStringLiteral("fName cannot contain \"~\" character followed by number.")});
        QVERIFY(volumeNames(form).contains(QStringLiteral("beta")));
        QVERIFY(fixture.catalogFiles().contains(QStringLiteral("beta.qvl")));
        QVERIFY(!form.treeModel()->editing());

        // A tilde followed by a letter is accepted, and the file name keeps the tilde as typed.
        QVERIFY(renameTo(form, volumeNamed(form, "beta"), QStringLiteral("Disk~A")));
        QVERIFY(volumeNames(form).contains(QStringLiteral("Disk~A")));
        QVERIFY(fixture.catalogFiles().contains(QStringLiteral("Disk~A.qvl")));
    }

    void renameToAnEmptyNameAndEscape() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        form.show();
        // Escape cancels the edit, so the typed name is dropped and Gamma keeps its name.
        QVERIFY(renameTo(form, volumeNamed(form, "Gamma"), QStringLiteral("Other"), true));
        QVERIFY(volumeNames(form).contains(QStringLiteral("Gamma")));
        QVERIFY(!form.treeModel()->editing());

        // An empty name has no file name: refused, the volume and its file stay.
        QVERIFY(renameTo(form, volumeNamed(form, "Gamma"), QString()));
        QCOMPARE(recorder.boxes.texts(),
                 QStringList{QStringLiteral(
                     "The name you have entered is not applicable. Please choose another one!")});
        QCOMPARE(volumeNames(form),
                 (QStringList{QStringLiteral("beta"), QStringLiteral("Gamma"), QStringLiteral("Music")}));
        QCOMPARE(fixture.catalogFiles(),
                 (QStringList{QStringLiteral("Gamma.qvl"), QStringLiteral("Music.qvl"),
                              QStringLiteral("beta.qvl")}));
        QVERIFY(!form.treeModel()->editing());
    }

    // The editor starts with the name, selected, so Enter straight away keeps it.
    void renameStartsFromTheCurrentName() {
        // The initial selection is checked first, so the Return below is known to submit the
        // unchanged name.
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        form.show();
        form.selectNode(volumeNamed(form, "Gamma"));
        form.actions()->Rename1->trigger();
        auto* tree = child<QTreeView>(form, "Catalog");
        QLineEdit* editor = tree->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("Gamma"));
        QCOMPARE(editor->selectedText(), QStringLiteral("Gamma"));
        // Submitting the unchanged name shows no message and leaves the names and files as they
        // were.
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(eventLoopCaughtUp());
        QVERIFY(recorder.boxes.shown().isEmpty());
        QVERIFY(!form.treeModel()->editing());
        QCOMPARE(volumeNames(form),
                 (QStringList{QStringLiteral("beta"), QStringLiteral("Gamma"), QStringLiteral("Music")}));
        QCOMPARE(fixture.catalogFiles(),
                 (QStringList{QStringLiteral("Gamma.qvl"), QStringLiteral("Music.qvl"),
                              QStringLiteral("beta.qvl")}));
    }

    // While the same-name question waits, the tree shows the volume under its old name, with no editor.
    void theSameNameQuestionShowsTheOldName() {
        // The callback runs while each message is on screen. It records any visible editor as
        // "editor:" plus its text, then the label of each volume row.
        for (const bool yes : {false, true}) {
            CatalogFixture fixture;
            writeCatalogs(fixture);
            TestWindow window(fixture);
            TQuillonForm& form = window.form;
            WindowRecorder& recorder = window.recorder;
            form.show();
            auto* tree = child<QTreeView>(form, "Catalog");
            QStringList shownBehind;
            recorder.boxes.setWhenShown([&](const ShownMessage&) {
                for (const QLineEdit* editor : tree->findChildren<QLineEdit*>())
                    if (editor->isVisible()) shownBehind << QStringLiteral("editor:") + editor->text();
                const QModelIndex root = form.treeModel()->rootIndex();
                for (int r = 0; r < form.treeModel()->rowCount(root); ++r)
                    shownBehind << form.treeModel()->index(r, 0, root).data().toString();
            });
            recorder.boxes.queueAnswer(yes);
            QVERIFY(renameTo(form, volumeNamed(form, "beta"), QStringLiteral("GAMMA")));
            // Only the three old labels were seen behind the question, so the editor was closed
            // and the new name not yet applied.
            QCOMPARE(shownBehind,
                     (QStringList{QStringLiteral("beta"), QStringLiteral("Gamma"), QStringLiteral("Music")}));
            const QStringList after =
                yes ? QStringList{QStringLiteral("GAMMA"), QStringLiteral("Music")}
                    : QStringList{QStringLiteral("beta"), QStringLiteral("Gamma"), QStringLiteral("Music")};
            QCOMPARE(volumeNames(form), after);
        }
    }

    void renameRefusedByTheFileSystem() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        form.show();
        // With beta's file gone, the file rename cannot succeed. The generic refusal is shown and
        // the volume keeps its name.
        QFile::remove(fixture.catalogFolder() + QStringLiteral("/beta.qvl"));
        QVERIFY(renameTo(form, volumeNamed(form, "beta"), QStringLiteral("delta")));
        QCOMPARE(recorder.boxes.texts(),
                 QStringList{QStringLiteral(
                     "The name you have entered is not applicable. Please choose another one!")});
        QVERIFY(volumeNames(form).contains(QStringLiteral("beta")));
    }

    void deleteWithTheFileRemovedByHand() {
        // Runs once with each answer to the delete-anyway question, each time on a fresh fixture
        // and window.
        for (const bool yes : {false, true}) {
            CatalogFixture fixture;
            writeCatalogs(fixture);
            TestWindow window(fixture);
            TQuillonForm& form = window.form;
            WindowRecorder& recorder = window.recorder;
            QFile::remove(fixture.catalogFolder() + QStringLiteral("/beta.qvl"));
            form.selectNode(volumeNamed(form, "beta"));
            // The first answer confirms the delete and the second decides the delete-anyway
            // question; the missing-file notice comes between them.
            recorder.boxes.queueAnswer(true);
            recorder.boxes.queueAnswer(yes);
            form.actions()->Delete1->trigger();
            QCOMPARE(recorder.boxes.texts(),
                     (QStringList{QStringLiteral("Do you really want to delete the catalog folder of beta?"),
                                  QStringLiteral("Catalog file is missing."),
                                  QStringLiteral("Do you want to delete the node anyway?")}));
            // Yes removes beta from the tree and from the catalog count, while no leaves all three
            // volumes.
            QCOMPARE(bool(volumeNamed(form, "beta")), !yes);
            QCOMPARE(form.statusText(0), yes ? QStringLiteral("2 Catalogs") : QStringLiteral("3 Catalogs"));
            if (yes) {
                const CatalogNode* shown =
                    form.treeModel()->nodeAt(child<QTreeView>(form, "Catalog")->currentIndex());
                QVERIFY(shown);
                // After the removal, the node the tree now shows is the one recorded as last
                // shown.
                QCOMPARE(form.lastNode(), shown->id());
            }
        }
    }
};

QUILLON_WINDOW_TEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
