// The Find Duplicates dialog over an in-memory catalog: groups found on its thread, a copy shown, the report.

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "core/catalog/nodepath.h"
#include "core/volumedata/volumedatafiles.h"
#include "gui/duplicates/duplicatesdialog.h"
#include "support/catalogfixture.h"
#include "support/guitest.h"

using namespace quillon;

class TestDuplicates : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::useFixedTestLocale(); }

    void findsGroupsShowsACopyAndSavesTheReport() {
        Catalog catalog;
        std::map<const CatalogNode*, VolumeContents> contents;
        // Both volumes hold same.bin (2048 bytes) and a file of their own. The first checksum is
        // shared and the second differs by the volume's letter, so exactly one group of two copies
        // is expected.
        for (const char* name : {"A", "B"}) {
            CatalogNode* volume =
                catalog.addVolume(name, NewFolderData(37000), std::make_unique<TextStore>());
            test::CatalogFixture::addFile(*volume, "same.bin", 2048, 37000);
            test::CatalogFixture::addFile(*volume, std::string("own-") + name, 4096, 37000);
            numberFileRecords(*volume);
            contents[volume].checksums = std::vector<ContentChecksum>{{7, 7}, {std::uint64_t(name[0]), 1}};
        }
        std::string saved;
        const CatalogNode* shown = nullptr;
        // The callbacks hand out each volume's contents, keep the saved report and record the
        // folder of the copy to be shown.
        DuplicatesDialog dialog(
            catalog, [&](const CatalogNode& volume) { return contents[&volume]; },
            [&](const std::string& report) { saved = report; },
            [&](const FileRef& copy) { shown = copy.folder; });
        QSignalSpy finished(&dialog, &DuplicatesDialog::finished);
        dialog.start();
        // The groups are found on the dialog's own thread; the test waits up to 5 seconds for
        // finished.
        QVERIFY(finished.wait(5000));
        QTreeWidget* list = dialog.list();
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->childCount(), 2);
        QCOMPARE(list->topLevelItem(0)->child(1)->text(0), QStringLiteral("B:\\same.bin"));
        // One extra copy of 2048 bytes is reported as 2.0 kB.
        QCOMPARE(dialog.statusText(),
                 QStringLiteral("1 group of identical files; the extra copies take 2.0 kB."));

        // The Save button is found by its text.
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("&Save...")) button->click();
        }
        QCOMPARE(saved,
                 std::string("2048 bytes, 2 copies, 2048 bytes wasted\n\tA:\\same.bin\n\tB:\\same.bin\n"));
        // Emitting the double-click on the second copy should show volume B, the root's second
        // child.
        emit list->itemDoubleClicked(list->topLevelItem(0)->child(1), 0);
        QCOMPARE(shown, catalog.root().child(1));
    }
};

QUILLON_GUI_TEST_MAIN(TestDuplicates)
#include "tst_duplicates.moc"
