/*
 * Checks how the window treats volumes whose files can be reached, both through a plain source
 * folder and through a real loop-mounted disk. catalogFolder scans a folder into a catalog file
 * with a cataloger whose observer answers yes to every question. The window is then opened on that
 * catalog folder. Tests read each volume's online flag from the tree model, trigger the open, copy
 * and update actions, and check what the recorder captured. In the second test, mounting and
 * unmounting the disk drives the online state while the window runs.
 */
#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>

#include "core/cataloging/volumecataloger.h"
#include "gui/lists/catalogtreemodel.h"
#include "gui/lists/contentsmodel.h"
#include "gui/lists/itemlistview.h"
#include "gui/mainwindow/quillonactions.h"
#include "gui/online/volumechangesdialog.h"
#include "support/guitest.h"
#include "support/loopdisk.h"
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

class Yes final : public ScanObserver {
public:
    // Answering every question with true lets the scan finish without stopping to ask anything.
    bool ask(Question, std::string_view) override { return true; }
};

// Catalogs the folder as the volume name into the fixture's catalog folder; mounts null for the system's.
void catalogFolder(CatalogFixture& fixture, const std::string& source, const std::string& name,
                   const MountTable* mounts) {
    Catalog catalog;
    Yes yes;
    VolumeCataloger cataloger(catalog, yes);
    // The catalog folder is given with a trailing slash, matching the form the window stores.
    CatalogRequest request{source, name, "LABEL", fixture.catalogFolder().toStdString() + "/"};
    request.mounts = mounts;
    QCOMPARE(cataloger.run(request).outcome, CatalogOutcome::Cataloged);
}

bool isOnline(TQuillonForm& form, const char* volume) {
    // Reads the online flag the tree model gives the volume's own row.
    return form.treeModel()->indexOf(volumeNamed(form, volume)).data(CatalogTreeModel::OnlineRole).toBool();
}

QString onlinePanel(TQuillonForm& form) {
    return child<QLabel>(form, "OnlinePanel")->text();
}

// Selects the row of the contents list that shows the name.
void selectRowNamed(TQuillonForm& form, const QString& name) {
    const ContentsModel& model = *form.contentsModel();
    // Stops at the first row whose first column shows the name; if no row matches, the test fails
    // with that name.
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data().toString() == name) {
            child<ItemListView>(form, "ListView")->selectRow(row);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row ") + name));
}

}  // namespace

class TestOnline final : public QObject {
    Q_OBJECT

private slots:
    void opensCopiesAndUpdatesAVolumeThatIsOnHand() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        const std::string src = fs::canonical(fixture.path().toStdString()).string() + "/src";
        fs::create_directories(src + "/Docs");
        std::ofstream(src + "/Docs/notes.txt") << "notes";
        std::ofstream(src + "/top.txt") << "top";
        // The empty mount table leaves the source folder as the only way to find the volume, so
        // Disk is online because that folder exists.
        const FakeMountTable none;  // no disk: the volume is found by its source folder
        catalogFolder(fixture, src, "Disk", &none);
        fixture.writeVolume("Gone",
                            [](CatalogNode& volume) { CatalogFixture::addFile(volume, "lost.txt", 1, 0); });
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QuillonActions& a = *form.actions();

        QVERIFY(isOnline(form, "Disk"));
        QVERIFY(!isOnline(form, "Gone"));
        QCOMPARE(onlinePanel(form), QStringLiteral("1 online"));

        form.selectNode(volumeNamed(form, "Disk"));
        selectRowNamed(form, QStringLiteral("top.txt"));
        a.OpenItem->trigger();
        a.OpenFolder->trigger();
        a.CopyPath->trigger();
        const QString top = QString::fromStdString(src + "/top.txt");
        QCOMPARE(window.recorder.opened, QList<QUrl>{QUrl::fromLocalFile(top)});
        QCOMPARE(window.recorder.shownInFolder, QStringList{top});
        QCOMPARE(QGuiApplication::clipboard()->text(), top);
        // Enter on a file row opens it.
        QTableView* details = child<ItemListView>(form, "ListView")->detailsView();
        details->setFocus();
        QTest::keyClick(details, Qt::Key_Return);
        QCOMPARE(window.recorder.opened.size(), 2);
        QCOMPARE(window.recorder.opened.last(), QUrl::fromLocalFile(top));
        // A folder row gives the folder.
        selectRowNamed(form, QStringLiteral("Docs"));
        a.CopyPath->trigger();
        // For a folder row the copied path is the folder itself, without a trailing separator.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(src + "/Docs"));

        // On an offline volume the rows say which disk to insert.
        form.selectNode(volumeNamed(form, "Gone"));
        selectRowNamed(form, QStringLiteral("lost.txt"));
        a.CopyPath->trigger();
        a.OpenItem->trigger();
        // On the offline volume both CopyPath and OpenItem show the same message naming the volume
        // and its label, and nothing new is opened.
        QCOMPARE(window.recorder.boxes.texts(),
                 QStringList(2, QStringLiteral("Insert the disk of volume Gone (label Gone).")));
        QCOMPARE(window.recorder.opened.size(), 2);

        // Update Volume, Ctrl+U: the changes to read and to save, the new tree on show.
        QCOMPARE(a.UpdateVolume->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
        fs::remove(src + "/Docs/notes.txt");
        std::ofstream(src + "/new.txt") << "new";
        form.selectNode(volumeNamed(form, "Disk"));
        window.recorder.saveTo = fixture.filePath(QStringLiteral("changes.txt"));
        // Removed lines start with a minus and added lines with a plus, each followed by a tab and
        // a path with backslash separators; a count line closes the text.
        const QString expected =
            QStringLiteral("-\tDocs\\notes.txt\n+\tnew.txt\n1 added, 1 removed, 0 changed\n");
        QString shown;
        // The handler is registered before the shortcut because the dialog is modal; it reads the
        // text, saves it to the file the recorder supplies, and closes the dialog.
        whenModal<VolumeChangesDialog>([&shown](VolumeChangesDialog* dialog) {
            shown = dialog->shownText();
            dialog->saveButton()->click();
            dialog->accept();
        });
        QTest::keySequence(&form, QKeySequence(Qt::CTRL | Qt::Key_U));
        QCOMPARE(shown.trimmed(), expected.trimmed());
        QFile saved(window.recorder.saveTo);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), expected);
        // After the update, the volume's contents show Docs, top.txt and new.txt.
        QCOMPARE(form.statusText(1), QStringLiteral("3 Items"));
        QVERIFY(isOnline(form, "Disk"));
        QCOMPARE(onlinePanel(form), QStringLiteral("1 online"));
        QCOMPARE(form.statusText(0), QStringLiteral("2 Catalogs"));

        // Offline: nothing to scan, and the volume stays.
        fs::rename(src, src + "-away");
        a.UpdateVolume->trigger();
        QCOMPARE(window.recorder.errors(), QStringList{QStringLiteral("Volume is not online: Disk")});
        QVERIFY(volumeNamed(form, "Disk"));
    }

    void followsADiskAsItIsUnmountedAndMountedElsewhere() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        const std::string root = fs::canonical(fixture.path().toStdString()).string();
        quillon::test::LoopDisk disk(root + "/disk.img", "ext4", quillon::test::freshUuid(), "QWIN");
        // Needs a loop device and an ext4 mount; without them the test is skipped rather than
        // failed.
        if (!disk.available()) QSKIP(disk.whyNot().c_str());
        if (!disk.mount(root + "/media/QWIN")) QSKIP("this kernel does not mount ext4 here");
        fs::create_directories(root + "/media/QWIN/Music");
        std::ofstream(root + "/media/QWIN/Music/a.txt") << "a";
        catalogFolder(fixture, root + "/media/QWIN/Music", "Loop", nullptr);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.setDriveServices(nullptr, {});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(isOnline(form, "Loop"));

        // Seen through the mount table's watcher, with no file polled in a loop.
        disk.unmount();
        // The window notices the unmount on its own, so the check waits until the volume goes
        // offline.
        QTRY_VERIFY(!isOnline(form, "Loop"));
        QCOMPARE(onlinePanel(form), QStringLiteral("0 online"));
        // Mounted again at another path, the disk is recognised as the same volume.
        QVERIFY(disk.mount(root + "/run/media/QWIN"));
        QTRY_VERIFY(isOnline(form, "Loop"));
        QCOMPARE(onlinePanel(form), QStringLiteral("1 online"));

        form.selectNode(volumeNamed(form, "Loop"));
        selectRowNamed(form, QStringLiteral("a.txt"));
        form.actions()->CopyPath->trigger();
        // The copied path is built from the new mount point, so the volume follows the disk and
        // not the folder it was first cataloged from.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString::fromStdString(root + "/run/media/QWIN/Music/a.txt"));
    }
};

QUILLON_WINDOW_TEST_MAIN(TestOnline)
#include "tst_online.moc"
