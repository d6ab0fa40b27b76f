/*
 * Writes a real zip with libarchive, catalogs a folder holding it with archive members included,
 * and opens the result in a TestWindow. The tests check that the archive behaves like a folder:
 * the tree lists it below its folder with its member folders, and the contents list shows it as a
 * file row with its own icon. Double-clicking opens the archive, a typed path leads into it, and
 * Up and Back move through it. Each test writes the catalogs into its fixture before building the
 * window over that fixture.
 */
#include <archive.h>
#include <archive_entry.h>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>

#include "core/catalog/nodepath.h"
#include "core/cataloging/volumecataloger.h"
#include "gui/lists/catalogtreemodel.h"
#include "gui/lists/contentsmodel.h"
#include "gui/lists/itemlistview.h"
#include "gui/mainwindow/mainwindow.h"
#include "support/catalogfixture.h"
#include "support/testwindow.h"

using namespace quillon;
using quillon::test::CatalogFixture;
using quillon::test::child;
using quillon::test::TestWindow;

namespace {

// A zip of the given members ("2019/IMG_4411.jpg"), each holding its own path.
void writeZip(const QString& path, const QStringList& members) {
    // Each member's data is its own UTF-8 path, so the size set on the entry must be that path's
    // byte length.
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_filename(a, QFile::encodeName(path).constData());
    for (const QString& member : members) {
        const QByteArray name = member.toUtf8();
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, name.size());
        archive_write_header(a, entry);
        archive_write_data(a, name.constData(), std::size_t(name.size()));
        // The entry is freed once its header and data have been written.
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

class Yes final : public ScanObserver {
public:
    // Says yes to every question, so cataloging goes on without stopping at a prompt.
    bool ask(Question, std::string_view) override { return true; }
};

// Disk1: Backups\photos-2019.zip (2019\IMG_4411.jpg, 2019\sub\b.txt, top.txt), Backups\notes.txt, cataloged
// with the contents of its archives.
void writeCatalogs(CatalogFixture& fixture) {
    fixture.writeNormalSettings();
    QDir(fixture.path()).mkpath(QStringLiteral("src/Backups"));
    writeZip(
        fixture.filePath(QStringLiteral("src/Backups/photos-2019.zip")),
        {QStringLiteral("2019/IMG_4411.jpg"), QStringLiteral("2019/sub/b.txt"), QStringLiteral("top.txt")});
    QFile notes(fixture.filePath(QStringLiteral("src/Backups/notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("notes");
    notes.close();
    Catalog catalog;
    Yes yes;
    VolumeCataloger cataloger(catalog, yes);
    // Catalogs the fixture's src folder as volume Disk1 into the fixture's catalog folder;
    // archives asks for the zip's members to be cataloged too.
    CatalogRequest request{fixture.filePath(QStringLiteral("src")).toStdString(), "Disk1", "label",
                           fixture.catalogFolder().toStdString() + "/"};
    request.archives = true;
    QCOMPARE(cataloger.run(request).outcome, CatalogOutcome::Cataloged);
}

}  // namespace

class TestArchives final : public QObject {
    Q_OBJECT

private slots:
    void theTreeShowsArchivesBelowTheirFolders() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        CatalogTreeModel* model = form.treeModel();
        // The tester keeps checking the model's indexes and parents for as long as the test runs
        // and reports any break through QtTest.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        CatalogNode* backups = resolveNodePath(form.catalog(), "Disk1:\\Backups");
        QVERIFY(backups);
        const QModelIndex folder = model->indexOf(backups);
        // notes.txt is a file, so the tree shows only the zip below Backups.
        QCOMPARE(model->rowCount(folder), 1);  // no sub-folder, one archive
        const QModelIndex archive = model->index(0, 0, folder);
        QCOMPARE(archive.data().toString(), QStringLiteral("photos-2019.zip"));
        QCOMPARE(model->parent(archive), folder);
        // Of the zip's members only the folder 2019 is listed; top.txt is a file.
        QCOMPARE(model->rowCount(archive), 1);
        QCOMPARE(model->index(0, 0, archive).data().toString(), QStringLiteral("2019"));
        QVERIFY(!archive.data(Qt::DecorationRole).value<QIcon>().isNull());
    }

    void anArchiveRowOpensLikeAFolderAndUpLeavesIt() {
        CatalogFixture fixture;
        writeCatalogs(fixture);
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        Catalog& catalog = form.catalog();
        const CatalogNode* backups = resolveNodePath(catalog, "Disk1:\\Backups");
        const CatalogNode* archive = resolveNodePath(catalog, "Disk1:\\Backups\\photos-2019.zip");
        QVERIFY(archive && archive->isArchive());
        form.selectNode(backups);
        ContentsModel* contents = form.contentsModel();
        int row = -1;
        for (int i = 0; i < contents->rowCount(); ++i)
            if (contents->rowAt(i)->name() == "photos-2019.zip") row = i;
        QVERIFY(row >= 0);
        // A file row: size and date, not "[SUB-DIR]", and the archive's own picture.
        QVERIFY(contents->rowAt(row)->file);
        QVERIFY(!contents->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        auto* list = child<ItemListView>(form, "ListView");
        QVERIFY(list);
        list->selectRow(row);
        // Space: the members' total (three files of a KB each) in place of the archive's own size.
        const int size = 1;
        QCOMPARE(contents->index(row, size).data().toString(), QStringLiteral("1 KB"));
        form.ListViewKeyDown(list);
        QCOMPARE(contents->index(row, size).data().toString(), QStringLiteral("3 KB"));
        // Double-clicking the selected archive row opens the archive as the current node.
        form.ListViewDblClick();
        QCOMPARE(form.lastNode(), archive->id());
        auto* box = child<QComboBox>(form, "PathBox");
        QCOMPARE(box->itemText(0), QStringLiteral("Disk1:\\Backups\\photos-2019.zip\\"));
        // The path box shows the archive with the same icon as the tree.
        QCOMPARE(
            box->itemIcon(0).pixmap(16).toImage(),
            form.treeModel()->indexOf(archive).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage());
        // Inside the archive every row is a member.
        for (int i = 0; i < contents->rowCount(); ++i) QVERIFY(contents->rowAt(i)->member);

        // A path in other case and without the trailing backslash. Go resolves it and writes the
        // catalog's own spelling back, with the backslash.
        box->insertItem(0, QStringLiteral("disk1:\\backups\\PHOTOS-2019.ZIP\\2019\\sub"));
        box->setCurrentIndex(0);
        form.GoButClick();
        const CatalogNode* sub = resolveNodePath(catalog, "Disk1:\\Backups\\photos-2019.zip\\2019\\sub\\");
        QCOMPARE(form.lastNode(), sub->id());
        QCOMPARE(box->itemText(0), QStringLiteral("Disk1:\\Backups\\photos-2019.zip\\2019\\sub\\"));
        // Two steps up lead from sub through 2019 to the archive.
        form.UpButClick();
        form.UpButClick();
        QCOMPARE(form.lastNode(), archive->id());
        form.UpButClick();
        QCOMPARE(form.lastNode(), backups->id());
        // Back returns to the node left by the last Up, which is the archive.
        form.BackButClick();
        QCOMPARE(form.lastNode(), archive->id());
    }
};

QTEST_MAIN(TestArchives)
#include "tst_archives.moc"
