// The main window following its catalog folder while quillon-cli, another program, changes it.

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "gui/lists/catalogtreemodel.h"
#include "support/guitest.h"
#include "support/testwindow.h"

using namespace quillon;
using namespace quillon::test;

namespace {

// quillon-cli on the fixture's catalog folder; true when it succeeded.
bool cli(const CatalogFixture& fixture, QStringList args) {
    // Prepending in reverse order gives "--catalogs <folder>/ <command> ...". The folder always
    // gets a trailing slash.
    args.prepend(fixture.catalogFolder() + u'/');
    args.prepend(QStringLiteral("--catalogs"));
    QProcess process;
    // The program path comes from the QUILLON_CLI macro.
    process.start(QStringLiteral(QUILLON_CLI), args);
    // False on a timeout after 30 seconds, a crash, or any exit code other than 0.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Walks from the tree's current node up to, but not including, the level-0 root, prepending each
// name and a slash. Docs inside volume Alpha gives "Alpha/Docs/". The root or no current node
// gives an empty string.
QString shownPath(TQuillonForm& form) {
    auto* tree = child<QTreeView>(form, "Catalog");
    QString path;
    for (const CatalogNode* node = form.treeModel()->nodeAt(tree->currentIndex()); node && node->level() > 0;
         node = node->parent())
        path.prepend(QString::fromStdString(node->text()) + u'/');
    return path;
}

}  // namespace

class TestFolderWatch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useFixedTestLocale(); }

    void anotherProgramsChangesAppearInPlace() {
        CatalogFixture fixture;
        fixture.writeNormalSettings();
        QTemporaryDir source;
        QVERIFY(QDir(source.path()).mkpath(QStringLiteral("Docs/Old")));
        fixture.writeVolume("Beta");
        fixture.writeVolume("Gamma");
        // Alpha is catalogued by the command-line program before the window opens, so it is part
        // of the first load, while Beta and Gamma are written by the fixture.
        QVERIFY(cli(fixture, {QStringLiteral("catalog"), source.path(), QStringLiteral("--name"),
                              QStringLiteral("Alpha")}));
        TestWindow window(fixture);
        TQuillonForm& form = window.form;
        form.show();
        CatalogNode* docs = childNamed(volumeNamed(form, "Alpha"), "Docs");
        QVERIFY(docs);
        // The folder on show whose path each step checks afterwards.
        form.selectNode(docs);
        // The pointer is kept so that the last check can prove Gamma's node object survived every
        // reload.
        const CatalogNode* gamma = volumeNamed(form, "Gamma");

        struct Step {
            QStringList args;
            QStringList volumes;
            QString status;
            QString shown;
        };
        // Each step gives the command's arguments, the volume names expected afterwards in the
        // order the window lists them, the text of status panel 1, and the path of the folder on
        // show.
        const Step steps[] = {
            {{QStringLiteral("catalog"), source.path(), QStringLiteral("--name"), QStringLiteral("Anna"),
              QStringLiteral("--again")},
             {QStringLiteral("Alpha"), QStringLiteral("Anna"), QStringLiteral("Beta"),
              QStringLiteral("Gamma")},
             QStringLiteral("1 volume added by another program"),
             QStringLiteral("Alpha/Docs/")},
            // Read again: the folder on show is found in the new tree.
            {{QStringLiteral("catalog"), source.path(), QStringLiteral("--name"), QStringLiteral("Alpha"),
              QStringLiteral("--replace"), QStringLiteral("--again")},
             {QStringLiteral("Alpha"), QStringLiteral("Anna"), QStringLiteral("Beta"),
              QStringLiteral("Gamma")},
             QStringLiteral("1 volume replaced by another program"),
             QStringLiteral("Alpha/Docs/")},
            {{QStringLiteral("rename"), QStringLiteral("Beta"), QStringLiteral("Zeta")},
             {QStringLiteral("Alpha"), QStringLiteral("Anna"), QStringLiteral("Gamma"),
              QStringLiteral("Zeta")},
             QStringLiteral("1 volume renamed by another program"),
             QStringLiteral("Alpha/Docs/")},
            // The volume on show goes: the view moves to the root.
            {{QStringLiteral("delete"), QStringLiteral("Alpha")},
             {QStringLiteral("Anna"), QStringLiteral("Gamma"), QStringLiteral("Zeta")},
             QStringLiteral("1 volume removed by another program"),
             QString()},
        };
        // Steps run in order on the same catalog folder: each one depends on the volumes the
        // previous steps left behind.
        for (const Step& step : steps) {
            QVERIFY2(cli(fixture, step.args), qPrintable(step.args.join(u' ')));
            // The window sees the change some time after the command exits, so this waits. Waiting
            // on a text that differs from the previous step's proves that this step's change has
            // arrived.
            QTRY_COMPARE(form.statusText(1), step.status);  // each step says another thing
            // After the rename, Zeta comes last and Beta is gone, so the list follows the names
            // rather than the order of arrival.
            QCOMPARE(volumeNames(form), step.volumes);
            // Panel 0 counts volumes: four names give "4 Catalogs", three give "3 Catalogs".
            QCOMPARE(form.statusText(0), QString::number(step.volumes.size()) + QStringLiteral(" Catalogs"));
            QCOMPARE(shownPath(form), step.shown);
        }
        // The same pointer after four reloads means the window updated the changed volumes in
        // place and did not rebuild Gamma.
        QCOMPARE(volumeNamed(form, "Gamma"), gamma);  // untouched volumes keep their nodes
    }
};

QUILLON_WINDOW_TEST_MAIN(TestFolderWatch)
#include "tst_folderwatch.moc"
