/*
 * Qt Test slots for TAboutBox: the texts, fonts, colours and geometry of its labels and OK button,
 * and link labels that open a homepage or a mail address through an injected UrlOpener, turn
 * purple once clicked and underline while hovered. The box's placement on the screen and its modal
 * run are checked too. The helpers find labels by object name and send clicks or enter and leave
 * events straight to a widget. Opened records each URL in place of the desktop, so nothing is
 * really opened. Each slot builds its own box, and one slot checks that a visited colour does not
 * carry over to the next box.
 */
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <utility>

#include "gui/dialogs/aboutbox.h"
#include "support/guitest.h"

using namespace quillon;

namespace {

QLabel* label(QWidget* box, const char* name) {
    // Labels are found by their object names. The tests use the result without checking it, so
    // each name must exist in the box.
    return box->findChild<QLabel*>(QString::fromLatin1(name));
}

QColor textColor(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

void clickOn(QWidget* widget) {
    // A left click with no modifiers at the widget's centre.
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void enter(QWidget* widget) {
    // The local, scene and global positions all come from the same point (2, 2). The event is sent
    // directly, so no real pointer is needed.
    QEnterEvent event(QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), widget->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// Remembers what the box asked the desktop to open.
struct Opened {
    QList<QUrl> urls;
    // The lambda keeps this, so the Opened must outlive the box that uses it. Returning true
    // reports each URL as opened.
    UrlOpener opener() {
        return [this](const QUrl& url) {
            urls.append(url);
            return true;
        };
    }
};

}  // namespace

class TestAboutBox final : public QObject {
    Q_OBJECT

private slots:
    void texts() {
        Opened opened;
        TAboutBox box(nullptr, opened.opener());
        QCOMPARE(box.windowTitle(), QStringLiteral("About"));
        QCOMPARE(box.size(), QSize(298, 195));
        QCOMPARE(label(&box, "Label5")->text(), QStringLiteral("Quillon"));
        QVERIFY(label(&box, "Label5")->font().bold());
        QCOMPARE(label(&box, "Label5")->font().pointSize(), 14);
        QCOMPARE(textColor(label(&box, "Label5")), QColor(0, 0, 128));
        QCOMPARE(label(&box, "Version")->text(), QStringLiteral("Version: 1.5"));
        QCOMPARE(label(&box, "Label6")->text(), QStringLiteral("Homepage: "));
        QCOMPARE(label(&box, "Homepage")->text(), QStringLiteral("quillon.example.org"));
        QCOMPARE(label(&box, "Label3")->text(), QStringLiteral("Contact me via e-mail:"));
        QCOMPARE(label(&box, "email")->text(), QStringLiteral("quillon@example.org"));
        QVERIFY(!label(&box, "Author")->text().isEmpty());
        QVERIFY(label(&box, "Freeware")->text().contains(QStringLiteral("freeware")));
        QVERIFY(!label(&box, "Image1")->pixmap().isNull());
        QCOMPARE(label(&box, "Image1")->pixmap().size(), QSize(32, 32));

        auto* ok = box.findChild<QPushButton*>(QStringLiteral("OKButton"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        // With a left edge of 111 and a width of 75, the button's centre is at about 149, the
        // middle of the 298-pixel box.
        QCOMPARE(ok->geometry(), QRect(111, 164, 75, 25));
        // Building and setting up the box must not open anything.
        QVERIFY(opened.urls.isEmpty());
    }

    void labelsStandWhereTheyBelong() {
        TAboutBox box(nullptr, Opened().opener());
        QCOMPARE(label(&box, "Version")->pos(), QPoint(112, 32));
        QCOMPARE(label(&box, "Image1")->pos(), QPoint(10, 10));
        // Each link follows its caption on the caption's line, without overlapping it, inside the panel.
        const QWidget* panel = label(&box, "Homepage")->parentWidget();
        // For each caption and its link: the same top, a gap of 1 to 4 pixels, and the link's
        // right edge inside the panel.
        for (const auto& [captionName, linkName] :
             {std::pair{"Label6", "Homepage"}, std::pair{"Label3", "email"}}) {
            const QRect caption = label(&box, captionName)->geometry();
            const QRect link = label(&box, linkName)->geometry();
            QCOMPARE(link.y(), caption.y());
            QVERIFY(link.left() > caption.right());
            QVERIFY(link.left() - caption.right() <= 4);
            QVERIFY(caption.left() >= 0);
            QVERIFY2(link.right() < panel->width(), qPrintable(QString::number(link.right())));
        }
        // The two caption lines stand 16 pixels apart.
        QCOMPARE(label(&box, "Label6")->y(), 104);
        QCOMPARE(label(&box, "Label3")->y(), 120);
    }

    void linksStartBlueWithAHand() {
        TAboutBox box(nullptr, Opened().opener());
        for (const char* name : {"Homepage", "email"}) {
            QCOMPARE(textColor(label(&box, name)), QColor(0, 0, 255));
            QCOMPARE(label(&box, name)->cursor().shape(), Qt::PointingHandCursor);
            // Links are not underlined until hovered.
            QVERIFY(!label(&box, name)->font().underline());
        }
    }

    void homepageLinkOpensTheHomepageAndTurnsPurple() {
        Opened opened;
        TAboutBox box(nullptr, opened.opener());
        box.show();
        // The box must be exposed before mouse clicks can reach its labels.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        clickOn(label(&box, "Homepage"));
        QCOMPARE(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://quillon.example.org"))});
        QCOMPARE(textColor(label(&box, "Homepage")), QColor(128, 0, 128));
        // Only the clicked link changes colour.
        QCOMPARE(textColor(label(&box, "email")), QColor(0, 0, 255));
    }

    void mailLinkWritesANewMessageAndTurnsPurple() {
        Opened opened;
        TAboutBox box(nullptr, opened.opener());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        clickOn(label(&box, "email"));
        QCOMPARE(opened.urls.size(), 1);
        const QUrl url = opened.urls.first();
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("quillon@example.org"));
        // The full URL text, including "&?body=", is expected as written.
        QCOMPARE(url.toString(), QStringLiteral("mailto:quillon@example.org?subject=Quillon&?body="));
        QCOMPARE(textColor(label(&box, "email")), QColor(128, 0, 128));
        QCOMPARE(textColor(label(&box, "Homepage")), QColor(0, 0, 255));
    }

    void otherLabelsAndButtonsOpenNothing() {
        Opened opened;
        TAboutBox box(nullptr, opened.opener());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        clickOn(label(&box, "Label6"));
        clickOn(label(&box, "Label3"));
        // A right click on a link opens nothing, and neither do left clicks on the captions.
        QTest::mouseClick(label(&box, "email"), Qt::RightButton, {}, label(&box, "email")->rect().center());
        QVERIFY(opened.urls.isEmpty());
    }

    void hoverUnderlinesWithoutChangingColour() {
        TAboutBox box(nullptr, Opened().opener());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QLabel* homepage = label(&box, "Homepage");
        QLabel* email = label(&box, "email");

        enter(homepage);
        QVERIFY(homepage->font().underline());
        QVERIFY(!email->font().underline());
        // Hovering changes the underline but not the blue colour.
        QCOMPARE(textColor(homepage), QColor(0, 0, 255));
        leave(homepage);
        QVERIFY(!homepage->font().underline());

        enter(email);
        QVERIFY(email->font().underline());
        QVERIFY(!homepage->font().underline());
        leave(email);
        QVERIFY(!email->font().underline());
        // Plain labels do not react.
        enter(label(&box, "Label3"));
        QVERIFY(!label(&box, "Label3")->font().underline());
    }

    // The click handlers are called directly, without showing the box. The next box starts with
    // both links blue again.
    void visitedColourLastsOnlyForTheBox() {
        Opened opened;
        {
            TAboutBox box(nullptr, opened.opener());
            box.HomepageClick();
            box.maillinkClick();
            QCOMPARE(textColor(label(&box, "Homepage")), QColor(128, 0, 128));
        }
        TAboutBox next(nullptr, opened.opener());
        QCOMPARE(textColor(label(&next, "Homepage")), QColor(0, 0, 255));
        QCOMPARE(textColor(label(&next, "email")), QColor(0, 0, 255));
    }

    void centredOnTheScreenNotOverTheWindow() {
        QWidget window;
        window.setGeometry(0, 0, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TAboutBox box(&window, Opened().opener());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The window sits in the top-left corner, so its centre (150, 100) lies far from the
        // screen's centre. A box placed over the window would fail the 40-pixel tolerance.
        const QPoint screenCentre = window.screen()->availableGeometry().center();
        QVERIFY2(
            (box.geometry().center() - screenCentre).manhattanLength() <= 40,
            qPrintable(
                QStringLiteral("%1,%2").arg(box.geometry().center().x()).arg(box.geometry().center().y())));
    }

    void okClosesTheModalBox() {
        bool shown = false;
        // whenModal runs the callback once a modal TAboutBox is up. execute returns only after OK
        // closes it, and shown proves the callback ran.
        test::whenModal<TAboutBox>([&shown](TAboutBox* box) {
            shown = true;
            box->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
        });
        TAboutBox::execute(nullptr, Opened().opener());
        QVERIFY(shown);
    }
};

QUILLON_GUI_TEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
