/*
 * Exercises the folder-picking dialog that catalogs a folder or disc as a new volume, checking its
 * labels, the questions it asks, the volumes it adds to the catalog tree and the catalog files it
 * writes. Most tests open the dialog through the main window's New Catalog action with
 * withNewCatalogDialog and act inside the modal handler; the rest construct the dialog directly
 * with recording message boxes, a fake mount table and a progress callback, then call OKButClick
 * synchronously. Answers to the questions are queued on the recorder beforehand and consumed in
 * the order the questions appear. Progress callbacks are where cancellation is injected mid-scan.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include "core/settings/settings.h"
#include "core/volumedata/volumedatafiles.h"
#include "gui/dialogs/seldirform.h"
#include "gui/lists/catalogtreemodel.h"
#include "gui/lists/contentsmodel.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/mainwindow/quillonactions.h"
#include "support/catalogfixture.h"
#include "support/fakemounttable.h"
#include "support/guitest.h"
#include "support/modeltext.h"
#include "support/recordingmessageboxes.h"
#include "support/testwindow.h"

using namespace quillon;
using quillon::test::CatalogFixture;
using quillon::test::child;
using quillon::test::FakeMountTable;
using quillon::test::TestWindow;
using quillon::test::volumeNamed;
using quillon::test::volumeNames;
using quillon::test::WindowRecorder;

namespace {

// A folder to catalog: "Photos" with files at the top and in two sub-folders.
class SourceTree final : public QTemporaryDir {
public:
    // Builds Photos, Photos/2001 and Photos/.hidden; mkpath creates the Photos parent on the way.
    // Each of the three folders gets filesPerFolder files f0.jpg, f1.jpg and so on, each holding
    // the four bytes "data". With the default of 3 that makes 9 files in 3 folders. A file that
    // fails to open is skipped without any error.
    explicit SourceTree(int filesPerFolder = 3) {
        QDir top(path());
        top.mkpath(QStringLiteral("Photos/2001"));
        top.mkpath(QStringLiteral("Photos/.hidden"));
        for (const QString& folder :
             {QStringLiteral("Photos"), QStringLiteral("Photos/2001"), QStringLiteral("Photos/.hidden")})
            for (int i = 0; i < filesPerFolder; ++i) {
                QFile file(top.filePath(folder + QStringLiteral("/f%1.jpg").arg(i)));
                if (file.open(QIODevice::WriteOnly)) file.write("data");
            }
    }
    // Absolute path of the Photos folder, the folder the tests select and catalog.
    QString photos() const { return filePath(QStringLiteral("Photos")); }
    // Computes the count from the argument rather than from the disk, so a caller must pass the
    // same per-folder count the tree was built with. For example, SourceTree(3000) pairs with
    // files(3000), giving 3 × 3000 = 9000.
    int files(int filesPerFolder = 3) const { return 3 * filesPerFolder; }
};

// Opens the dialog through File > New Catalog and runs act inside it.
void withNewCatalogDialog(TQuillonForm& form, std::function<void(TSelDirForm*)> act) {
    // Set only inside the modal handler, so the QVERIFY after the trigger fails if the dialog
    // never opened.
    bool ran = false;
    // The handler is registered before the action is triggered, because the trigger does not
    // return until the dialog's exec() does.
    quillon::test::whenModal<TSelDirForm>([&](TSelDirForm* dialog) {
        ran = true;
        act(dialog);
        // Whatever the act left open is closed, so exec() returns.
        if (dialog->isVisible()) dialog->CancelBut->click();
    });
    // Runs the dialog modally; by the time this returns, act has run and the dialog is closed.
    form.actions()->CreateNew->trigger();
    QVERIFY(ran);
}

// Selects the folder, optionally overrides the proposed volume name, and clicks OK to start the
// run. An empty name keeps whatever the dialog proposed, such as the folder's name or a disc
// label. A failing QVERIFY here returns only from this helper, not from the calling test.
void catalogFolder(TSelDirForm* dialog, const QString& path, const QString& name = {}) {
    QVERIFY(dialog->selectFolder(path));
    if (!name.isEmpty()) dialog->VolumeName->setText(name);
    QTest::mouseClick(dialog->OKBut, Qt::LeftButton);
}

}  // namespace

// Each slot builds its own fixture, window and source tree, so no test depends on another's
// settings or catalog.
class TestSelDirForm final : public QObject {
    Q_OBJECT

private slots:
    // Checks the texts and state of a freshly opened dialog before any folder is chosen.
    void opensWithItsInitialTexts() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        withNewCatalogDialog(form, [](TSelDirForm* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Browse For Folder"));
            QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QCOMPARE(dialog->VolumeName->text(), QStringLiteral("New Volume"));
            QCOMPARE(dialog->StatusLbl->text(), QStringLiteral(" Selecting..."));
            // The current-folder label starts at the home folder, written with the platform's
            // native separators.
            QCOMPARE(dialog->CurDir->text(), QDir::toNativeSeparators(QDir::homePath()));
            QCOMPARE(dialog->CurFile->text(), QString());
            QCOMPARE(dialog->NumFolders->text(), QStringLiteral("0"));
            QCOMPARE(dialog->NumFiles->text(), QStringLiteral("0"));
            QCOMPARE(dialog->OKBut->text(), QStringLiteral("&OK"));
            QVERIFY(dialog->OKBut->isDefault());
            QCOMPARE(dialog->CancelBut->text(), QStringLiteral("&Cancel"));
            QVERIFY(!dialog->IsCDROM);
            // Escape must not close the dialog. The wrapper then closes it with Cancel so exec()
            // returns.
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(dialog->isVisible());
        });
    }

    // The folder chosen last is selected when the dialog opens again; every folder has a picture, with
    // or without a desktop theme.
    void opensAgainOnTheLastFolderWithPictures() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        SourceTree source;
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
            // Selecting must succeed before currentIndex can be the Photos row.
            QVERIFY(dialog->selectFolder(source.photos()));
            const QModelIndex photos = dialog->ShellTreeView1->currentIndex();
            QVERIFY(!photos.data(Qt::DecorationRole).value<QIcon>().isNull());
            QVERIFY(!photos.parent().data(Qt::DecorationRole).value<QIcon>().isNull());
        });
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
            QCOMPARE(dialog->selectedPath(), source.photos());
            // On reopening, the volume name is proposed again from the remembered folder's name,
            // not left at "New Volume".
            QCOMPARE(dialog->VolumeName->text(), QStringLiteral("Photos"));
        });
    }

    // Home first and open, then the discs and drives mounted for the user, then the whole file system.
    void theTreeStartsAtHomeThenDrivesThenTheFileSystem() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        QTemporaryDir disc;
        // canonicalPath resolves any symlinks in the temporary path, so the mount entry and the
        // folder selected later name the same place.
        const std::string discPath = QDir(disc.path()).canonicalPath().toStdString();
        FakeMountTable mounts;
        // Each entry lists the mount point, the device, the file-system type and the label. The
        // disc's label "HOLIDAY" is the title expected for its row.
        mounts.entries = {{"/", "/dev/vda1", "ext4", ""}, {discPath, "/dev/sr0", "iso9660", "HOLIDAY"}};
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        // Installed before the dialog opens, so the dialog builds its tree from these entries.
        form.setDriveServices(&mounts, {});
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
            const QAbstractItemModel* model = dialog->ShellTreeView1->model();
            QStringList places;
            for (int row = 0; row < model->rowCount(); ++row)
                places << model->index(row, 0).data().toString();
            QCOMPARE(places, (QStringList{QStringLiteral("Home"), QStringLiteral("HOLIDAY"),
                                          QStringLiteral("File System")}));
            // Only row 0, Home, is checked as expanded.
            QVERIFY(dialog->ShellTreeView1->isExpanded(model->index(0, 0)));
            // A folder is found under the place that holds it most closely: the disc, not the file system.
            QVERIFY(dialog->selectFolder(QString::fromStdString(discPath)));
            // Row 1 is the HOLIDAY disc, even though the disc folder also lies under the File
            // System row.
            QCOMPARE(dialog->ShellTreeView1->currentIndex(), model->index(1, 0));
            QCOMPARE(dialog->selectedPath(), QString::fromStdString(discPath));
        });
    }

    // A name typed before choosing a folder is overwritten by the chosen folder's name; the folder
    // is not a disc, so IsCDROM stays false.
    void clickingAFolderProposesItsName() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        SourceTree source;
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
            dialog->VolumeName->setText(QStringLiteral("typed"));
            QVERIFY(dialog->selectFolder(source.photos()));
            QCOMPARE(dialog->VolumeName->text(), QStringLiteral("Photos"));
            QVERIFY(!dialog->IsCDROM);
            QCOMPARE(dialog->CurFile->text(), QString());
            QVERIFY(dialog->CurDir->text().endsWith(QStringLiteral("Photos")));
        });
    }

    void catalogsAFolderIntoTheTreeAndOnDisk() {
        CatalogFixture fixture;
        // AskForLast=1 makes the dialog ask whether to catalog another volume after the run; the
        // queued false answers No.
        fixture.writeSettings(QStringLiteral("[General]\nFirstStart=0\nAskForLast=1\n"));
        SourceTree source;
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        recorder.boxes.queueAnswer(false);  // no other volume
        // Checks the catalog tree model's consistency while the new volume is inserted, reporting
        // any violation as a QtTest failure.
        QAbstractItemModelTester tester(form.treeModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        bool closedItself = false;
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
            catalogFolder(dialog, source.photos());
            // Read inside the handler, because after it returns the wrapper cancels anything still
            // open, which would hide whether the dialog closed by itself.
            closedItself = !dialog->isVisible();
            QCOMPARE(dialog->StatusLbl->text(), QStringLiteral(" Ending..."));
            // Two folders are counted, 2001 and .hidden, and all 9 files, so hidden folders and
            // their files are part of the scan.
            QCOMPARE(dialog->NumFolders->text(), QStringLiteral("2"));
            QCOMPARE(dialog->NumFiles->text(), QString::number(source.files()));
            // The current-folder label is emptied once the run ends.
            QCOMPARE(dialog->CurDir->text(), QString());
        });
        QVERIFY(closedItself);
        QCOMPARE(recorder.boxes.texts(),
                 QStringList{QStringLiteral("Will you catalog another volume or folder?")});
        QCOMPARE(volumeNames(form), QStringList{QStringLiteral("Photos")});
        // The catalog file takes the volume's name with the .qvl extension.
        QCOMPARE(fixture.catalogFiles(), QStringList{QStringLiteral("Photos.qvl")});
        QCOMPARE(form.statusText(0), QStringLiteral("1 Catalogs"));
        auto* tree = form.findChild<QTreeView*>(QStringLiteral("Catalog"));
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("Photos"));
        // Nothing was a disc, so no drive door was opened.
        QVERIFY(recorder.doors.isEmpty());
    }

    // Answering Yes to "another volume" keeps the dialog open for a second run and resets its
    // per-run labels. Each run adds its own volume.
    void askForLastYesKeepsTheDialogOpen() {
        CatalogFixture fixture;
        fixture.writeSettings(QStringLiteral("[General]\nFirstStart=0\nAskForLast=1\n"));
        SourceTree source;
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        recorder.boxes.queueAnswer(true);
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
            catalogFolder(dialog, source.photos(), QStringLiteral("First"));
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->VolumeName->isEnabled());
            QCOMPARE(dialog->CurDir->text(), QString());
            QCOMPARE(dialog->CurFile->text(), QString());
            // The file count from the first run stays shown until the next run: 9 files for
            // Photos.
            QCOMPARE(dialog->NumFiles->text(), QString::number(source.files()));
            QCOMPARE(form.statusText(0), QStringLiteral("1 Catalogs"));
            catalogFolder(dialog, source.filePath(QStringLiteral("Photos/2001")), QStringLiteral("Second"));
            // The second run over Photos/2001 counts only that folder's 3 files.
            QCOMPARE(dialog->NumFiles->text(), QStringLiteral("3"));
        });
        QCOMPARE(volumeNames(form), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
        QCOMPARE(form.statusText(0), QStringLiteral("2 Catalogs"));
    }

    // With AskForLast=0 the dialog closes after the run and no message box is shown at all.
    void askForLastOffClosesWithoutAsking() {
        CatalogFixture fixture;
        fixture.writeSettings(QStringLiteral("[General]\nFirstStart=0\nAskForLast=0\n"));
        SourceTree source;
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        bool closedItself = false;
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
            catalogFolder(dialog, source.photos());
            closedItself = !dialog->isVisible();
        });
        QVERIFY(closedItself);
        QVERIFY(recorder.boxes.shown().isEmpty());
        QCOMPARE(volumeNames(form), QStringList{QStringLiteral("Photos")});
    }

    // With checksums on, the contents are read after the scan: the scan's counts stand, the checksums are
    // kept.
    void recordChecksumsReadsTheContentsToo() {
        CatalogFixture fixture;
        fixture.writeSettings(
            QStringLiteral("[General]\nFirstStart=0\nAskForLast=0\n[Cataloging]\nRecordChecksums=1\n"));
        SourceTree source;
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
            catalogFolder(dialog, source.photos());
            QCOMPARE(dialog->NumFolders->text(), QStringLiteral("2"));
            QCOMPARE(dialog->NumFiles->text(), QString::number(source.files()));
        });
        const CatalogNode* volume = volumeNamed(form, "Photos");
        QVERIFY(volume);
        const auto checksums = readChecksums(fixture.catalogFolder().toStdString() + "/Photos.qvx", *volume);
        QVERIFY(checksums);
        // One checksum per cataloged file: 9 with the default tree.
        QCOMPARE(checksums->size(), std::size_t(source.files()));
    }

    // The name "Disk~1" is refused with a single Error box. The dialog stays open, with the name
    // box enabled and focused and the status back to " Selecting...". No volume or file is kept.
    void refusedNameReenablesTheNameBox() {
        CatalogFixture fixture;
        fixture.writeSettings(QStringLiteral("[General]\nFirstStart=0\nAskForLast=0\n"));
        SourceTree source;
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
            catalogFolder(dialog, source.photos(), QStringLiteral("Disk~1"));
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->VolumeName->isEnabled());
            QCOMPARE(dialog->focusWidget(), dialog->VolumeName);
            QCOMPARE(dialog->StatusLbl->text(), QStringLiteral(" Selecting..."));
        });
        QCOMPARE(recorder.boxes.shown().size(), 1);
        QCOMPARE(recorder.boxes.shown().at(0).kind, MessageKind::Error);
        QVERIFY(form.catalog().root().children().empty());
        QVERIFY(fixture.catalogFiles().isEmpty());
    }

    // The existing volume is "photos" and the proposed name is "Photos", yet the same-name warning
    // appears, so names clash regardless of case.
    void sameNameNoChangesNothing() {
        CatalogFixture fixture;
        fixture.writeSettings(QStringLiteral("[General]\nFirstStart=0\nAskForLast=0\n"));
        // Writes an existing volume file and entry before the window loads the catalog.
        fixture.writeVolume("photos");
        SourceTree source;
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        // Answers No to "Update it?"; the dialog stays open and the existing volume and its file
        // are untouched.
        recorder.boxes.queueAnswer(false);
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
            catalogFolder(dialog, source.photos());
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->VolumeName->isEnabled());
        });
        QCOMPARE(recorder.boxes.texts(),
                 QStringList{QStringLiteral("There is a volume with the same name. Update it?")});
        QCOMPARE(recorder.boxes.shown().at(0).kind, MessageKind::Warning);
        QCOMPARE(volumeNames(form), QStringList{QStringLiteral("photos")});
        QCOMPARE(fixture.catalogFiles(), QStringList{QStringLiteral("photos.qvl")});
        QCOMPARE(form.statusText(0), QStringLiteral("1 Catalogs"));
    }

    // After every question that leaves the dialog open, OK is still the default button: Enter in the name
    // box goes on cataloging. A refused name gets the focus back, selected.
    void enterAfterAQuestionStillCatalogs() {
        struct Case {
            const char* what;
            // Written as a volume before the window opens, so the run hits the same-name question.
            const char* existing;  // a volume there before, or null
            // When set, Photos is first cataloged as "Once" in a separate dialog, so the second
            // run asks "already cataloged".
            bool again;            // the first run is of a folder cataloged before
            bool askForLast;
            // Each character queues one answer: 'y' is Yes and anything else is No.
            const char* answers;  // y or n to each question, in turn
            QString focusAfter;   // the object name of the widget that has the focus after the first answer
        };
        // For example, "already cataloged, No" catalogs Photos as Once, then answers n to the
        // repeated-folder question. Enter with the name Second asks again, and y makes the new
        // volume. "another volume, Yes" answers y after the first run, moving the focus to the
        // folder tree, then answers n after the second run.
        const Case cases[] = {
            {"same name, No", "photos", false, false, "n", QStringLiteral("VolumeName")},
            {"already cataloged, No", nullptr, true, false, "ny", QStringLiteral("VolumeName")},
            {"another volume, Yes", nullptr, false, true, "yn", QStringLiteral("ShellTreeView1")},
        };
        for (const Case& c : cases) {
            CatalogFixture fixture;
            fixture.writeSettings(
                QStringLiteral("[General]\nFirstStart=0\nAskForLast=%1\n").arg(c.askForLast));
            if (c.existing) fixture.writeVolume(c.existing);
            SourceTree source;
            TestWindow window(fixture);
            TQuillonForm& form = window.form;
            WindowRecorder& recorder = window.recorder;
            if (c.again) {
                withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
                    catalogFolder(dialog, source.photos(), QStringLiteral("Once"));
                });
            }
            // Drops the boxes recorded by the preparatory run, so the answers queued next are the
            // only ones consumed.
            recorder.boxes.clear();
            for (const char* answer = c.answers; *answer; ++answer)
                recorder.boxes.queueAnswer(*answer == 'y');
            withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
                // Activates the dialog so the focus checks below see the widget that really has
                // the focus.
                dialog->activateWindow();
                catalogFolder(dialog, source.photos(), QStringLiteral("Photos"));
                QVERIFY2(dialog->isVisible(), c.what);
                QVERIFY2(dialog->OKBut->isDefault(), c.what);
                QVERIFY2(!dialog->CancelBut->isDefault(), c.what);
                QCOMPARE(dialog->focusWidget()->objectName(), c.focusAfter);
                // When the question sends the user back to the name box, the proposed name is
                // selected so typing replaces it.
                if (c.focusAfter == QStringLiteral("VolumeName"))
                    QCOMPARE(dialog->VolumeName->selectedText(), QStringLiteral("Photos"));
                // Only the another-volume case selects a different folder before the second run.
                if (c.askForLast)
                    QVERIFY(dialog->selectFolder(source.filePath(QStringLiteral("Photos/2001"))));
                dialog->VolumeName->setText(QStringLiteral("Second"));
                // Return in the name box acts through OK being the default button, as the
                // isDefault checks above require.
                QTest::keyClick(dialog->VolumeName, Qt::Key_Return);
            });
            // Every queued answer was used and no question went unanswered, so the questions
            // matched the answers exactly.
            QCOMPARE(recorder.boxes.queuedAnswers(), 0);
            QCOMPARE(recorder.boxes.unansweredQuestions(), 0);
            QVERIFY2(volumeNames(form).contains(QStringLiteral("Second")), c.what);
        }
    }

    // Answering Yes to the same-name question replaces "photos" with a volume named "Photos" and
    // its file with Photos.qvl. "Other" is kept, so the count stays at 2.
    void sameNameYesReplacesTheVolume() {
        CatalogFixture fixture;
        fixture.writeSettings(QStringLiteral("[General]\nFirstStart=0\nAskForLast=0\n"));
        fixture.writeVolume("photos");
        fixture.writeVolume("Other");
        SourceTree source;
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        recorder.boxes.queueAnswer(true);
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) { catalogFolder(dialog, source.photos()); });
        QCOMPARE(recorder.boxes.unansweredQuestions(), 0);
        QCOMPARE(volumeNames(form), (QStringList{QStringLiteral("Other"), QStringLiteral("Photos")}));
        QCOMPARE(fixture.catalogFiles(),
                 (QStringList{QStringLiteral("Other.qvl"), QStringLiteral("Photos.qvl")}));
        QCOMPARE(form.statusText(0), QStringLiteral("2 Catalogs"));
    }

    // Cataloging the same folder again under a new name asks a Question; answering No keeps the
    // dialog open and adds nothing.
    void alreadyCatalogedNoChangesNothing() {
        CatalogFixture fixture;
        fixture.writeSettings(QStringLiteral("[General]\nFirstStart=0\nAskForLast=0\n"));
        SourceTree source;
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        // Only one answer is queued: the first run has AskForLast off, so the only question is the
        // repeated-folder one.
        recorder.boxes.queueAnswer(false);
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
            catalogFolder(dialog, source.photos(), QStringLiteral("Once"));
        });
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
            catalogFolder(dialog, source.photos(), QStringLiteral("Twice"));
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->VolumeName->isEnabled());
        });
        QCOMPARE(recorder.boxes.texts(),
                 QStringList{QStringLiteral("This folder has already been cataloged.\n\r"
                                            "   Do you want to make a new volume?")});
        QCOMPARE(recorder.boxes.shown().at(0).kind, MessageKind::Question);
        QCOMPARE(volumeNames(form), QStringList{QStringLiteral("Once")});
        QCOMPARE(fixture.catalogFiles(), QStringList{QStringLiteral("Once.qvl")});
    }

    // A mount entry marks Photos as an iso9660 disc labelled "MUSIC_01" with trailing spaces.
    // Selecting it sets IsCDROM and proposes the trimmed label. With AutoOpen=1, the door of that
    // path is opened once after the run.
    void aCdProposesItsLabelAndOpensTheDoor() {
        CatalogFixture fixture;
        fixture.writeSettings(QStringLiteral("[General]\nFirstStart=0\nAskForLast=0\nAutoOpen=1\n"));
        SourceTree source;
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        recorder.mounts.entries.push_back(
            {source.photos().toStdString(), "/dev/sr0", "iso9660", "MUSIC_01   "});
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
            QVERIFY(dialog->selectFolder(source.photos()));
            QVERIFY(dialog->IsCDROM);
            QCOMPARE(dialog->VolumeName->text(), QStringLiteral("MUSIC_01"));
            QTest::mouseClick(dialog->OKBut, Qt::LeftButton);
        });
        QCOMPARE(recorder.doors, QStringList{source.photos()});
        QCOMPARE(volumeNames(form), QStringList{QStringLiteral("MUSIC_01")});
    }

    // With AutoOpen=0 a disc still proposes its label as the volume name, but no door is opened.
    void aCdWithAutoOpenOffKeepsTheDoorShut() {
        CatalogFixture fixture;
        fixture.writeSettings(QStringLiteral("[General]\nFirstStart=0\nAskForLast=0\nAutoOpen=0\n"));
        SourceTree source;
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        recorder.mounts.entries.push_back({source.photos().toStdString(), "/dev/sr0", "iso9660", "DISC"});
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) { catalogFolder(dialog, source.photos()); });
        QVERIFY(recorder.doors.isEmpty());
        QCOMPARE(volumeNames(form), QStringList{QStringLiteral("DISC")});
    }

    // A scan cancelled after another volume was cataloged in the same dialog leaves the window as it was
    // before OK: that volume selected and shown, its node the last one shown, the tree open where it was.
    void aCancelledScanLeavesTheWindowAsItWas() {
        CatalogFixture fixture;
        fixture.writeSettings(QStringLiteral("[General]\nFirstStart=0\nAskForLast=1\n"));
        fixture.writeVolume("Music", [](CatalogNode& volume) {
            volume.addFolder("Rock", NewFolderData(quillon::test::sampleDate(1)));
        });
        SourceTree source;
        // 200 files in each of 3 folders, enough that the scan is still running at the 50th
        // progress call.
        SourceTree big(200);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        WindowRecorder& recorder = window.recorder;
        auto* tree = child<QTreeView>(form, "Catalog");
        // Shown so the tree view's expansion and current index reflect a live window.
        form.show();
        TSelDirForm* shown = nullptr;
        int seen = 0;
        // shown stays null during the Alpha run, so that run cannot be cancelled. seen is reset to
        // 0 just before the Zulu run, so its count starts fresh.
        form.setDriveServices(&recorder.mounts, {}, [&](int, int) {
            if (++seen == 50 && shown) shown->CancelBut->click();
        });
        // Music is expanded before the dialog opens, so the test can check that the cancelled run
        // leaves it expanded.
        tree->expand(form.treeModel()->indexOf(volumeNamed(form, "Music")));
        recorder.boxes.queueAnswer(true);  // another volume
        QStringList shownAfterFirst;
        withNewCatalogDialog(form, [&](TSelDirForm* dialog) {
            catalogFolder(dialog, source.photos(), QStringLiteral("Alpha"));
            // Snapshot of the contents list after Alpha, compared against the list after the
            // cancel.
            shownAfterFirst = quillon::test::modelText(*form.contentsModel(), {0});
            seen = 0;
            shown = dialog;
            catalogFolder(dialog, big.photos(), QStringLiteral("Zulu"));
        });
        // Exactly 50: no further progress call followed the Cancel click.
        QCOMPARE(seen, 50);
        // The cancelled Zulu volume is not kept; only Alpha and the pre-existing Music remain.
        QCOMPARE(volumeNames(form), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Music")}));
        const CatalogNode* alpha = volumeNamed(form, "Alpha");
        QCOMPARE(form.treeModel()->nodeAt(tree->currentIndex()), alpha);
        QCOMPARE(form.lastNode(), alpha->id());
        // The contents list shows the two folders first, then the three files.
        QCOMPARE(shownAfterFirst,
                 (QStringList{QStringLiteral(".hidden"), QStringLiteral("2001"), QStringLiteral("f0.jpg"),
                              QStringLiteral("f1.jpg"), QStringLiteral("f2.jpg")}));
        QCOMPARE(quillon::test::modelText(*form.contentsModel(), {0}), shownAfterFirst);
        QVERIFY(tree->isExpanded(form.treeModel()->indexOf(volumeNamed(form, "Music"))));
        QCOMPARE(form.statusText(0), QStringLiteral("2 Catalogs"));
        // A click on another node shows it, and a click back on Alpha shows Alpha again.
        form.selectNode(volumeNamed(form, "Music"));
        QCOMPARE(quillon::test::modelText(*form.contentsModel(), {0}), QStringList{QStringLiteral("Rock")});
        form.selectNode(alpha);
        QCOMPARE(quillon::test::modelText(*form.contentsModel(), {0}), shownAfterFirst);
    }

    // A catalog file that cannot be created: the standard error box, no volume, the name box back.
    void aFailedWriteKeepsNothing() {
        CatalogFixture fixture;
        QFile blocker(fixture.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SourceTree source;
        Catalog catalog;
        CatalogTreeModel model(catalog);
        Settings settings;
        settings.CatalogFolder = fixture.filePath(QStringLiteral("blocker/"));
        RecordingMessageBoxes boxes;
        FakeMountTable mounts;
        // The dialog is built directly; the services list the message boxes and the mount table,
        // with the remaining slots empty, so there is no progress callback.
        TSelDirForm dialog(catalog, model, settings, {&boxes, &mounts, {}, {}, {}});
        dialog.show();
        QVERIFY(dialog.selectFolder(source.photos()));
        // Called directly, the run completes synchronously before the checks below.
        dialog.OKButClick();
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().at(0).kind, MessageKind::StandardError);
        QVERIFY(catalog.root().children().empty());
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.VolumeName->isEnabled());
        // Both the name box and OK are enabled again, so the user can retry with another name or
        // folder.
        QVERIFY(dialog.OKBut->isEnabled());
    }

    // Folders deeper than a catalog holds: an information box after the run says how many were kept higher
    // up.
    void aDeepTreeIsToldAboutInABox() {
        CatalogFixture fixture;
        QTemporaryDir source;
        QString deep = source.filePath(QStringLiteral("Deep"));
        for (int level = 1; level <= 260; ++level) deep += QStringLiteral("/d%1").arg(level);
        QVERIFY(QDir().mkpath(deep));
        Catalog catalog;
        CatalogTreeModel model(catalog);
        Settings settings;
        settings.CatalogFolder = fixture.filePath(QStringLiteral("Catalogs/"));
        RecordingMessageBoxes boxes;
        boxes.queueAnswer(false);  // no other volume
        FakeMountTable mounts;
        TSelDirForm dialog(catalog, model, settings, {&boxes, &mounts, {}, {}, {}});
        dialog.show();
        QVERIFY(dialog.selectFolder(source.filePath(QStringLiteral("Deep"))));
        dialog.OKButClick();
        // The expected text comes from foldedFoldersText given 6, and it must appear first, ahead
        // of the question.
        QCOMPARE(boxes.texts(), (QStringList{QString::fromStdString(foldedFoldersText(6)),
                                             QStringLiteral("Will you catalog another volume or folder?")}));
        QCOMPARE(boxes.shown().at(0).kind, MessageKind::Information);
        QCOMPARE(dialog.NumFolders->text(), QStringLiteral("260"));
    }

    // With the archives' contents on, archives that could not be read are counted in a box after the run.
    void unreadableArchivesAreToldAboutInABox() {
        CatalogFixture fixture;
        QTemporaryDir source;
        for (const char* name : {"a.zip", "b.7z", "c.tar.gz"}) {
            QFile file(source.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not an archive");
        }
        Catalog catalog;
        CatalogTreeModel model(catalog);
        Settings settings;
        settings.CatalogFolder = fixture.filePath(QStringLiteral("Catalogs/"));
        settings.CatalogArchives = true;
        RecordingMessageBoxes boxes;
        boxes.queueAnswer(false);  // no other volume
        FakeMountTable mounts;
        TSelDirForm dialog(catalog, model, settings, {&boxes, &mounts, {}, {}, {}});
        dialog.show();
        QVERIFY(dialog.selectFolder(source.path()));
        dialog.OKButClick();
        QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("3 archives could not be read"),
                                             QStringLiteral("Will you catalog another volume or folder?")}));
        QCOMPARE(boxes.shown().at(0).kind, MessageKind::Information);
        QVERIFY(catalog.root().child(0)->volumeData()->archives);
    }

    // Cancel pressed from the progress callback: the partial volume goes, nothing is written, the dialog
    // closes. A second OK during the scan starts nothing.
    void cancelMidScanLeavesNothing() {
        CatalogFixture fixture;
        SourceTree source(200);
        Catalog catalog;
        CatalogTreeModel model(catalog);
        Settings settings;
        settings.AskForLast = false;
        RecordingMessageBoxes boxes;
        FakeMountTable mounts;
        int seen = 0;
        bool okEnabledDuringScan = true;
        // Set right after the dialog is constructed; callbacks fire only inside OKButClick, so the
        // pointer is never null when used.
        TSelDirForm* form = nullptr;
        SelDirServices services{&boxes,
                                &mounts,
                                {},
                                [&](int, int) {
                                    ++seen;
                                    if (seen == 2) {
                                        okEnabledDuringScan = form->OKBut->isEnabled();
                                        form->OKBut->click();
                                        form->OKButClick();
                                    }
                                    if (seen == 50) form->CancelBut->click();
                                },
                                {}};
        TSelDirForm dialog(catalog, model, settings, services);
        form = &dialog;
        dialog.show();
        QVERIFY(dialog.selectFolder(source.photos()));
        dialog.OKButClick();
        // OK was disabled while the scan ran.
        QVERIFY(!okEnabledDuringScan);
        // Exactly 50 calls: neither the extra OK click nor the direct OKButClick produced more
        // progress calls after the Cancel.
        QCOMPARE(seen, 50);
        QVERIFY(dialog.Cancelled);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(catalog.root().children().empty());
        QVERIFY(fixture.catalogFiles().isEmpty());
        QVERIFY(boxes.shown().isEmpty());
    }

    // Cancel reaches the scan through the event processing that the progress callback runs.
    void cancelArrivesThroughEvents() {
        CatalogFixture fixture;
        SourceTree source(3000);
        Catalog catalog;
        CatalogTreeModel model(catalog);
        Settings settings;
        RecordingMessageBoxes boxes;
        FakeMountTable mounts;
        int seen = 0;
        bool timerStarted = false;
        TSelDirForm* form = nullptr;
        SelDirServices services{&boxes,
                                &mounts,
                                {},
                                [&](int, int) {
                                    ++seen;
                                    // Only the first progress call schedules the click and sleeps;
                                    // later calls just count.
                                    if (timerStarted) return;
                                    timerStarted = true;
                                    QTimer::singleShot(0, form->CancelBut, &QPushButton::click);
                                    // Events are processed on a time budget: past it at the next entry,
                                    // however fast the machine walks the tree.
                                    QThread::msleep(TSelDirForm::kRepaintBudgetMs + 5);
                                },
                                {}};
        TSelDirForm dialog(catalog, model, settings, services);
        form = &dialog;
        dialog.show();
        QVERIFY(dialog.selectFolder(source.photos()));
        dialog.OKButClick();
        QVERIFY(dialog.Cancelled);
        // Fewer progress calls than the 9000 files, so the scan stopped early once the queued
        // click was delivered.
        QVERIFY(seen < source.files(3000));
        QVERIFY(catalog.root().children().empty());
        QVERIFY(fixture.catalogFiles().isEmpty());
    }
};

// Supplies main() for the test class; the .moc include below provides its Qt meta-object code.
QUILLON_WINDOW_TEST_MAIN(TestSelDirForm)
#include "tst_seldirform.moc"
