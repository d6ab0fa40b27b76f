/*
 * Tests the help and homepage links. openHelpContents looks for the help file relative to the
 * current directory, or at an installed path when given one, and passes the file's URL to an
 * injected opener. When the file is missing, is a folder, cannot be read, or is refused by the
 * opener, it shows one error box and returns false. openHomepage passes the homepage to the
 * opener. The guide that ships with the program is checked for its frame and its in-page links,
 * and the form of mailLinkUrl is pinned. Opened records URLs in place of a desktop program.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "gui/resources/helplinks.h"
#include "support/guitest.h"
#include "support/recordingmessageboxes.h"

using namespace quillon;

namespace {

// A fake desktop opener: it records every URL it is asked to open and answers with `answer`.
struct Opened {
    QList<QUrl> urls;
    bool answer = true;
    UrlOpener opener() {
        // The lambda captures `this`, so the Opened must outlive every opener it hands out. Tests
        // set `answer` to false to play a desktop that refuses.
        return [this](const QUrl& url) {
            urls.append(url);
            return answer;
        };
    }
};

// The single box that every failed help lookup is expected to show.
const QList<ShownMessage> kHelpMissing{{MessageKind::Error, QStringLiteral("Error"),
                                        QStringLiteral("Help files not found or corrupted."),
                                        MessageButtons::Ok}};

// A working directory of its own, left again when the test ends, since the help file is found relative to it.
class InTemporaryDirectory {
public:
    // m_directory is declared first, so it exists before the body makes it current.
    InTemporaryDirectory() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_directory.path()); }
    // The body runs before the members are destroyed, so the old directory is current again by the
    // time QTemporaryDir removes its folder.
    ~InTemporaryDirectory() { QDir::setCurrent(m_previous); }
    // A copy would restore the directory and delete the folder a second time.
    InTemporaryDirectory(const InTemporaryDirectory&) = delete;
    InTemporaryDirectory& operator=(const InTemporaryDirectory&) = delete;

    QString path() const { return m_directory.path(); }
    // Creates Help/help.html under the temporary folder, the place openHelpContents looks by
    // default.
    void writeHelp() const {
        QDir(path()).mkpath(QStringLiteral("Help"));
        QFile file(path() + QStringLiteral("/Help/help.html"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><body>Help</body></html>");
    }

private:
    QTemporaryDir m_directory;
    QString m_previous;
};

}  // namespace

class TestHelpLinks final : public QObject {
    Q_OBJECT

private slots:
    void helpOpensTheFileOfTheCurrentDirectory() {
        InTemporaryDirectory directory;
        directory.writeHelp();
        RecordingMessageBoxes boxes;
        Opened opened;
        QVERIFY(openHelpContents(boxes, nullptr, opened.opener()));
        QVERIFY(boxes.shown().isEmpty());
        QCOMPARE(opened.urls.size(), 1);
        QVERIFY(opened.urls.first().isLocalFile());
        // canonicalFilePath resolves symbolic links and dot segments, so the two paths match even
        // when the temporary folder is reached through a link.
        QCOMPARE(QFileInfo(opened.urls.first().toLocalFile()).canonicalFilePath(),
                 QFileInfo(directory.path() + QStringLiteral("/Help/help.html")).canonicalFilePath());
    }

    void missingHelpFileIsReported() {
        InTemporaryDirectory directory;
        RecordingMessageBoxes boxes;
        Opened opened;
        // The installed path points into the temporary folder and is never created, so both places
        // fail.
        QVERIFY(!openHelpContents(boxes, nullptr, opened.opener(), QString(kHelpFile),
                                  directory.path() + QStringLiteral("/installed/help.html")));
        QVERIFY(opened.urls.isEmpty());
        QCOMPARE(boxes.shown(), kHelpMissing);
    }

    // Two rows: with the folder's own help, that file wins; without it, the installed guide is
    // opened.
    void installedGuideServesAFolderWithoutHelp_data() {
        QTest::addColumn<bool>("ownHelp");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the folder's own help comes first") << true << QStringLiteral("/Help/help.html");
        QTest::newRow("else the installed guide") << false << QStringLiteral("/share/quillon/Help/help.html");
    }

    void installedGuideServesAFolderWithoutHelp() {
        QFETCH(bool, ownHelp);
        QFETCH(QString, expected);
        InTemporaryDirectory directory;
        if (ownHelp) directory.writeHelp();
        // The installed guide is created in both rows. Only the folder's own help differs between
        // them.
        const QString installed = directory.path() + QStringLiteral("/share/quillon/Help/help.html");
        QVERIFY(QDir().mkpath(QFileInfo(installed).path()));
        QFile guide(installed);
        QVERIFY(guide.open(QIODevice::WriteOnly));
        guide.write("<html><body>Guide</body></html>");
        guide.close();
        RecordingMessageBoxes boxes;
        Opened opened;
        QVERIFY(openHelpContents(boxes, nullptr, opened.opener(), QString(kHelpFile), installed));
        QVERIFY(boxes.shown().isEmpty());
        QCOMPARE(opened.urls.size(), 1);
        QCOMPARE(QFileInfo(opened.urls.first().toLocalFile()).canonicalFilePath(),
                 QFileInfo(directory.path() + expected).canonicalFilePath());
    }

    void helpFolderWithoutTheFileIsReported() {
        InTemporaryDirectory directory;
        // Makes help.html a directory, so the name exists but is not a readable file.
        QDir(directory.path()).mkpath(QStringLiteral("Help/help.html"));  // a folder, not a file
        RecordingMessageBoxes boxes;
        Opened opened;
        QVERIFY(!openHelpContents(boxes, nullptr, opened.opener()));
        QVERIFY(opened.urls.isEmpty());
        QCOMPARE(boxes.shown(), kHelpMissing);
    }

    void unreadableHelpFileIsReported() {
        InTemporaryDirectory directory;
        directory.writeHelp();
        QFile file(directory.path() + QStringLiteral("/Help/help.html"));
        // Leaves write permission only, taking away read permission.
        QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        // Some accounts read a file whatever its permissions. The failure cannot be provoked under
        // them, so the test is skipped.
        if (QFile probe(file.fileName()); probe.open(QIODevice::ReadOnly))
            QSKIP("running with rights that read any file");
        RecordingMessageBoxes boxes;
        Opened opened;
        QVERIFY(!openHelpContents(boxes, nullptr, opened.opener()));
        QVERIFY(opened.urls.isEmpty());
        QCOMPARE(boxes.shown(), kHelpMissing);
    }

    void desktopRefusingTheFileIsReported() {
        InTemporaryDirectory directory;
        directory.writeHelp();
        RecordingMessageBoxes boxes;
        Opened opened;
        opened.answer = false;
        // The opener is still asked once. Its refusal then gives the same box as a missing file.
        QVERIFY(!openHelpContents(boxes, nullptr, opened.opener()));
        QCOMPARE(opened.urls.size(), 1);
        QCOMPARE(boxes.shown(), kHelpMissing);
    }

    void updateOpensTheHomepage() {
        Opened opened;
        openHomepage(opened.opener());
        QCOMPARE(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://quillon.example.org"))});
    }

    void updateFailureIsSilent() {
        Opened opened;
        opened.answer = false;
        openHomepage(opened.opener());
        // Only the one attempt to open is checked; openHomepage is given no message boxes.
        QCOMPARE(opened.urls.size(), 1);
    }

    void shippedGuideIsWholeAndItsLinksLead() {
        // The path comes from the QUILLON_SHIPPED_HELP macro, which is also the failure text.
        QFile guide(QStringLiteral(QUILLON_SHIPPED_HELP));
        QVERIFY2(guide.open(QIODevice::ReadOnly), QUILLON_SHIPPED_HELP);
        const QString html = QString::fromUtf8(guide.readAll());
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QVERIFY(html.trimmed().endsWith(QStringLiteral("</html>")));
        QVERIFY(html.contains(QStringLiteral("<title>Quillon 1.5 Help</title>")));

        QSet<QString> ids;
        const QRegularExpression id(QStringLiteral(R"re(\bid="([^"]+)")re"));
        // All ids are collected first, so a link may point at an anchor earlier or later in the
        // page.
        for (const auto& match : id.globalMatch(html)) ids.insert(match.captured(1));
        const QRegularExpression link(QStringLiteral(R"re(href="#([^"]+)")re"));
        int links = 0;
        for (const auto& match : link.globalMatch(html)) {
            ++links;
            // Each href="#x" must name a collected id. For example, href="#install" needs
            // id="install" somewhere in the page.
            QVERIFY2(ids.contains(match.captured(1)), qPrintable(match.captured(1)));
        }
        // At least ten in-page links, so the check above cannot pass on a page with none.
        QVERIFY(links >= 10);
        // The addresses it gives are the program's.
        QVERIFY(html.contains(QStringLiteral("href=\"") + kHomepageUrl + u'"'));
        QVERIFY(html.contains(QStringLiteral("href=\"mailto:") + kContactAddress + u'"'));
    }

    void mailLink() {
        // Pins the whole string, query included, character for character.
        QCOMPARE(mailLinkUrl(QStringLiteral("a@b.example")).toString(),
                 QStringLiteral("mailto:a@b.example?subject=Quillon&?body="));
    }
};

QUILLON_GUI_TEST_MAIN(TestHelpLinks)
#include "tst_helplinks.moc"
