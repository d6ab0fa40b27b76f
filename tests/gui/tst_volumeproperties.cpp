/*
 * GUI tests for the volume properties dialog. Each test builds two volumes with writeCatalogs,
 * opens a TestWindow, selects a node and triggers Properties1. A whenModal callback, registered
 * before the trigger, reads the dialog's rows and edits its description while the dialog is modal,
 * then closes it. Once trigger returns, the test checks the captured values, the Description
 * section in the .qvx data file, the tree's tooltip and the recorded errors. The last test covers
 * the command's text, shortcut, placement and the catalog tree's context menu.
 */
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>

#include "core/cataloging/volumecataloger.h"
#include "core/volumedata/volumedatafile.h"
#include "gui/dialogs/volumeproperties.h"
#include "gui/lists/catalogtreemodel.h"
#include "gui/mainwindow/quillonactions.h"
#include "support/guitest.h"
#include "support/testwindow.h"

using namespace quillon;
using quillon::test::CatalogFixture;
using quillon::test::child;
using quillon::test::FakeMountTable;
using quillon::test::TestWindow;
using quillon::test::volumeNamed;
using quillon::test::whenModal;

namespace {

namespace fs = std::filesystem;

// Answers every question the cataloger raises with yes, so cataloging runs through without
// stopping.
class Yes final : public ScanObserver {
public:
    bool ask(Question, std::string_view) override { return true; }
};

// "Disk", cataloged from a folder of the fixture on a USB stick of the test's making, and "Plain", a
// catalog file without a data file.
void writeCatalogs(CatalogFixture& fixture) {
    fixture.writeNormalSettings();
    const std::string src = fixture.filePath(QStringLiteral("src")).toStdString();
    fs::create_directories(src + "/Photos");
    // 1500 bytes here plus the 5 of notes.txt give the 1,505 bytes that TotalSize is expected to
    // show.
    std::ofstream(src + "/Photos/a.jpg") << std::string(1500, 'x');
    std::ofstream(src + "/notes.txt") << "notes";
    const std::string canonical = fs::canonical(src).string();
    FakeMountTable mounts;
    // The mount entry and space figures are keyed by the canonical path of src.
    mounts.entries = {{canonical, "/dev/sdz1", "vfat", "STICK"}};
    // The test expects this device to show UUID "ABCD-EF01" and Kind "Removable drive".
    mounts.devices["/dev/sdz1"] = {"ABCD-EF01", "", false, true};
    // Total 8e9 and free 2e9 bytes: 8e9/1024³ ≈ 7.45 shows as "7.5 GB", 2e9/1024³ ≈ 1.86 as "1.9
    // GB", and the used share 6e9/8e9 gives the bar value 750 out of 1000.
    mounts.spaces[canonical] = {8'000'000'000, 2'000'000'000};
    Catalog catalog;
    Yes yes;
    VolumeCataloger cataloger(catalog, yes);
    // Source folder, volume name "Disk", label "PHOTOS", and the catalog folder with a trailing
    // slash.
    CatalogRequest request{src, "Disk", "PHOTOS", fixture.catalogFolder().toStdString() + "/"};
    request.mounts = &mounts;
    QCOMPARE(cataloger.run(request).outcome, CatalogOutcome::Cataloged);
    // "Plain" gets only a catalog file, so it has no data file until a description is saved.
    fixture.writeVolume("Plain");
}

// Returns the Description payload of the named data file, or "(none)" when the file or section is
// absent, so a missing save fails the comparison instead of crashing.
std::string descriptionOnDisk(const CatalogFixture& fixture, const char* file) {
    const auto data = VolumeDataFile::read(fixture.catalogFolder().toStdString() + "/" + file);
    const VolumeDataFile::Section* section = data ? data->find(SectionType::Description) : nullptr;
    return section ? section->payload : std::string("(none)");
}

}  // namespace

class TestVolumeProperties final : public QObject {
    Q_OBJECT

private slots:
    void showsTheVolumeAndSavesTheDescriptionAtOnce() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        CatalogNode* disk = volumeNamed(form, "Disk");
        QVERIFY(disk);
        form.selectNode(disk);

        QMap<QString, QString> shown;
        bool barShown = false;
        // Registered before the trigger, because the dialog runs modally and trigger returns only
        // after the callback has closed it.
        whenModal<TVolumeProperties>([&](TVolumeProperties* dialog) {
            for (const char* row : {"Name", "Label", "FileSystem", "FileSystemLabel", "UUID", "Kind",
                                    "Capacity", "Folders", "Files", "TotalSize"}) {
                shown[QLatin1StringView(row)] = dialog->valueText(QLatin1StringView(row));
            }
            // Holds only when the bar is shown and all three figures worked out at the fixture's
            // mount line match.
            barShown = !dialog->SpaceBar->isHidden() && dialog->SpaceBar->value() == 750 &&
                       dialog->SpaceBar->text() == QStringLiteral("1.9 GB free of 7.5 GB");
            // Set just before close, with no focus change: the file check below shows the text is
            // saved once the dialog closes.
            dialog->Description->setPlainText(QStringLiteral("Blue box, shelf 3"));
            dialog->close();
        });
        form.actions()->Properties1->trigger();
        QCOMPARE(shown.value(QStringLiteral("Name")), QStringLiteral("Disk"));
        QCOMPARE(shown.value(QStringLiteral("Label")), QStringLiteral("PHOTOS"));
        QCOMPARE(shown.value(QStringLiteral("FileSystem")), QStringLiteral("vfat"));
        QCOMPARE(shown.value(QStringLiteral("FileSystemLabel")), QStringLiteral("STICK"));
        QCOMPARE(shown.value(QStringLiteral("UUID")), QStringLiteral("ABCD-EF01"));
        QCOMPARE(shown.value(QStringLiteral("Kind")), QStringLiteral("Removable drive"));
        QCOMPARE(shown.value(QStringLiteral("Capacity")), QStringLiteral("7.5 GB (8,000,000,000 bytes)"));
        QCOMPARE(shown.value(QStringLiteral("Folders")), QStringLiteral("1"));
        // One folder (Photos) and two files (a.jpg, notes.txt).
        QCOMPARE(shown.value(QStringLiteral("Files")), QStringLiteral("2"));
        // The exact sizes of the data file, not the catalog's kilobytes.
        QCOMPARE(shown.value(QStringLiteral("TotalSize")), QStringLiteral("1.5 KB (1,505 bytes)"));
        QVERIFY(barShown);

        QCOMPARE(descriptionOnDisk(fixture, "Disk.qvx"), std::string("Blue box, shelf 3"));
        const QModelIndex index = form.treeModel()->indexOf(disk);
        // The volume's tooltip in the tree takes the new description.
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), QStringLiteral("Blue box, shelf 3"));
        QVERIFY(window.recorder.errors().isEmpty());
    }

    void aPlainCatalogShowsWhatItKnowsAndGetsADataFile() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        CatalogNode* plain = volumeNamed(form, "Plain");
        form.selectNode(plain);
        QMap<QString, QString> shown;
        whenModal<TVolumeProperties>([&](TVolumeProperties* dialog) {
            for (const char* row : {"Source", "UUID", "Kind", "Capacity", "TotalSize"})
                shown[QLatin1StringView(row)] = dialog->valueText(QLatin1StringView(row));
            // Saved as the editor loses the focus, before the dialog closes.
            dialog->Description->setFocus();
            dialog->Description->setPlainText(QStringLiteral("On loan"));
            dialog->Description->clearFocus();
            // Read before close, so this proves the focus loss alone wrote the data file.
            shown[QStringLiteral("saved")] = QString::fromStdString(descriptionOnDisk(fixture, "Plain.qvx"));
            dialog->close();
        });
        form.actions()->Properties1->trigger();
        QCOMPARE(shown.value(QStringLiteral("Source")), QStringLiteral("/media/cdrom/"));
        QCOMPARE(shown.value(QStringLiteral("UUID")), QStringLiteral("Unknown"));
        QCOMPARE(shown.value(QStringLiteral("Kind")), QStringLiteral("Unknown"));
        QCOMPARE(shown.value(QStringLiteral("Capacity")), QStringLiteral("Unknown"));
        // With no data file the size falls back to "0 KB", without an exact byte count.
        QCOMPARE(shown.value(QStringLiteral("TotalSize")), QStringLiteral("0 KB"));
        QCOMPARE(shown.value(QStringLiteral("saved")), QStringLiteral("On loan"));
        QCOMPARE(form.treeModel()->indexOf(plain).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("On loan"));
    }

    void aDescriptionThatCannotBeSavedIsReported() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.selectNode(volumeNamed(form, "Plain"));
        // The catalog file is removed after the window loaded it, so saving the description fails
        // and exactly one error is expected.
        QFile::remove(fixture.catalogFolder() + QStringLiteral("/Plain.qvl"));
        whenModal<TVolumeProperties>([&](TVolumeProperties* dialog) {
            dialog->Description->setPlainText(QStringLiteral("lost?"));
            dialog->close();
        });
        form.actions()->Properties1->trigger();
        QCOMPARE(window.recorder.errors(), QStringList{QStringLiteral("Catalog file is missing.")});
    }

    void theCommandIsOnTheEditMenuAltEnterAndTheTreesMenu() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        QuillonActions& actions = *form.actions();
        QCOMPARE(actions.Properties1->text(), QStringLiteral("Pr&operties"));
        QCOMPARE(actions.Properties1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));
        // Qualified as QWidget::actions because the form's own actions() returns the
        // QuillonActions set.
        QVERIFY(form.QWidget::actions().contains(actions.Properties1));  // window-wide

        // On the root nothing opens.
        form.selectNode(&form.catalog().root());
        actions.Properties1->trigger();
        // With the root selected, the command opens no modal dialog.
        QVERIFY(!QApplication::activeModalWidget());

        // A right click on a volume selects it and offers Rename, Delete and Properties.
        auto* tree = child<QTreeView>(form, "Catalog");
        // Shown so the tree has real geometry for visualRect.
        form.show();
        CatalogNode* disk = volumeNamed(form, "Disk");
        const QModelIndex index = form.treeModel()->indexOf(disk);
        // Scrolled into view so the row's center is a point inside the visible tree.
        tree->scrollTo(index);
        form.CatalogContextPopup(tree->visualRect(index).center());
        QCOMPARE(form.treeModel()->nodeAt(tree->currentIndex()), disk);
        // QTRY because the popup becomes visible only after events are processed.
        QTRY_VERIFY(actions.CatalogPopup->isVisible());
        const QList<QAction*> items = actions.CatalogPopup->actions();
        // Six entries: Rename first, UpdateVolume third and Properties last.
        QCOMPARE(items.size(), 6);
        QCOMPARE(items.first(), actions.Rename1);
        QCOMPARE(items[2], actions.UpdateVolume);
        QCOMPARE(items.last(), actions.Properties1);
        actions.CatalogPopup->hide();

        // A folder has no menu.
        CatalogNode* photos = disk->child(0);
        // Expanded so the folder's row exists on screen and has a rectangle to click.
        tree->expand(index);
        const QModelIndex folder = form.treeModel()->indexOf(photos);
        form.CatalogContextPopup(tree->visualRect(folder).center());
        QCOMPARE(form.treeModel()->nodeAt(tree->currentIndex()), photos);
        // The right click still moves the current index to the folder, but no popup appears.
        QVERIFY(!actions.CatalogPopup->isVisible());
    }
};

QUILLON_WINDOW_TEST_MAIN(TestVolumeProperties)
#include "tst_volumeproperties.moc"
