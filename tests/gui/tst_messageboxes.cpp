/*
 * Tests two message box implementations against the same titles. One is a recorder that logs each
 * box as a ShownMessage and answers questions from a queue. The other is the widget implementation
 * that shows a real QMessageBox. For the widget tests, test::whenModal registers a callback before
 * the call that opens the modal box. The callback snapshots the open box with see() and closes it
 * by clicking a button or pressing a key, so the blocking call can return.
 */
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include "gui/messages/widgetmessageboxes.h"
#include "support/guitest.h"
#include "support/recordingmessageboxes.h"

using namespace quillon;

namespace {

// Sorting makes comparisons independent of the order the platform lays buttons out in; "&No" sorts
// before "&Yes" because both start with '&' and 'N' precedes 'Y'.
QStringList buttonTexts(const QMessageBox* box) {
    QStringList texts;
    for (const QAbstractButton* button : box->buttons()) texts.append(button->text());
    texts.sort();
    return texts;
}

// Matches the caption exactly, mnemonic '&' included, and returns nullptr when no button carries
// that text.
QAbstractButton* buttonWithText(const QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text) return button;
    return nullptr;
}

// What a real box looked like while it was up.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // Stays empty when the box has no default button.
    QString defaultButton;
};

// Must run inside the whenModal callback, while the box is still open; once the blocking call
// returns the box is gone.
SeenBox see(const QMessageBox* box) {
    return {box->windowTitle(), box->text(), box->icon(), buttonTexts(box),
            box->defaultButton() ? box->defaultButton()->text() : QString()};
}

}  // namespace

// Each slot builds its own boxes object, so no state carries over between slots.
class TestMessageBoxes final : public QObject {
    Q_OBJECT

private slots:
    void titlesNameTheKind() {
        QCOMPARE(messageTitle(MessageKind::Question), QStringLiteral("Confirm"));
        QCOMPARE(messageTitle(MessageKind::Warning), QStringLiteral("Warning"));
        QCOMPARE(messageTitle(MessageKind::Error), QStringLiteral("Error"));
        QCOMPARE(messageTitle(MessageKind::Information), QStringLiteral("Information"));
        // StandardError is the one kind whose title is the application name rather than a word for
        // the kind.
        QCOMPARE(messageTitle(MessageKind::StandardError), QStringLiteral("Quillon"));
    }

    // Both answers are queued before the questions so each returns true. Every kind lands in the
    // log in call order.
    void recorderLogsEveryBoxInOrder() {
        RecordingMessageBoxes boxes;
        boxes.error(nullptr, QStringLiteral("Cannot open file x.qvl"));
        boxes.warning(nullptr, QStringLiteral("w"));
        boxes.information(nullptr, QStringLiteral("i"));
        boxes.standardError(nullptr, QStringLiteral("s"));
        boxes.queueAnswer(true);
        boxes.queueAnswer(true);
        QVERIFY(boxes.question(nullptr, QStringLiteral("q?")));
        QVERIFY(boxes.warningQuestion(nullptr, QStringLiteral("wq?")));

        using enum MessageKind;
        using enum MessageButtons;
        // OK-only kinds record Ok and both question forms record YesNo; warningQuestion is logged
        // with kind Warning, so it differs from a plain warning only in its buttons.
        const QList<ShownMessage> expected{
            {Error, QStringLiteral("Error"), QStringLiteral("Cannot open file x.qvl"), Ok},
            {Warning, QStringLiteral("Warning"), QStringLiteral("w"), Ok},
            {Information, QStringLiteral("Information"), QStringLiteral("i"), Ok},
            {StandardError, QStringLiteral("Quillon"), QStringLiteral("s"), Ok},
            {Question, QStringLiteral("Confirm"), QStringLiteral("q?"), YesNo},
            {Warning, QStringLiteral("Warning"), QStringLiteral("wq?"), YesNo},
        };
        QCOMPARE(boxes.shown(), expected);
        // texts() keeps just the message strings, in the same order as shown().
        QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("Cannot open file x.qvl"), QStringLiteral("w"),
                                             QStringLiteral("i"), QStringLiteral("s"), QStringLiteral("q?"),
                                             QStringLiteral("wq?")}));
    }

    // The queue is first in, first out: false, true, false come back in that order, and the count
    // drops from 3 to 0. No question went unanswered, so the counter stays 0.
    void recorderAnswersFromTheQueueInOrder() {
        RecordingMessageBoxes boxes;
        boxes.queueAnswer(false);
        boxes.queueAnswer(true);
        boxes.queueAnswer(false);
        QCOMPARE(boxes.queuedAnswers(), 3);
        QCOMPARE(boxes.question(nullptr, QStringLiteral("1")), false);
        QCOMPARE(boxes.question(nullptr, QStringLiteral("2")), true);
        QCOMPARE(boxes.question(nullptr, QStringLiteral("3")), false);
        QCOMPARE(boxes.queuedAnswers(), 0);
        QCOMPARE(boxes.unansweredQuestions(), 0);
    }

    // The first question takes the single queued true. The next two find the queue empty, return
    // false and each raise the counter, giving 2, yet all three are still logged.
    void recorderAnswersNoWhenNothingIsQueuedAndCountsIt() {
        RecordingMessageBoxes boxes;
        boxes.queueAnswer(true);
        QVERIFY(boxes.question(nullptr, QStringLiteral("planned")));
        QVERIFY(!boxes.question(nullptr, QStringLiteral("unplanned")));
        QVERIFY(!boxes.warningQuestion(nullptr, QStringLiteral("unplanned too")));
        QCOMPARE(boxes.unansweredQuestions(), 2);
        QCOMPARE(boxes.shown().size(), 3);
    }

    // OK-only boxes leave the queue untouched, so the one answer is still waiting.
    void recorderOkBoxesTakeNoAnswer() {
        RecordingMessageBoxes boxes;
        boxes.queueAnswer(true);
        boxes.error(nullptr, QStringLiteral("e"));
        QCOMPARE(boxes.queuedAnswers(), 1);
    }

    // Before clear the log holds two entries, one question went unanswered and one answer is
    // queued. clear drops all three, so the later question finds no answer and returns false.
    void recorderClearForgetsEverything() {
        RecordingMessageBoxes boxes;
        boxes.queueAnswer(true);
        boxes.question(nullptr, QStringLiteral("a"));
        boxes.question(nullptr, QStringLiteral("b"));
        boxes.queueAnswer(true);
        boxes.clear();
        QVERIFY(boxes.shown().isEmpty());
        QCOMPARE(boxes.queuedAnswers(), 0);
        QCOMPARE(boxes.unansweredQuestions(), 0);
        QVERIFY(!boxes.question(nullptr, QStringLiteral("c")));
    }

    // The callback is registered first because question blocks until the box is closed. Clicking
    // "&Yes" must make it return true.
    void widgetQuestionYesIsTrue() {
        WidgetMessageBoxes boxes;
        SeenBox seen;
        test::whenModal<QMessageBox>([&seen](QMessageBox* box) {
            seen = see(box);
            buttonWithText(box, QStringLiteral("&Yes"))->click();
        });
        QVERIFY(boxes.question(nullptr, QStringLiteral("Delete volume?")));
        QCOMPARE(seen.title, QStringLiteral("Confirm"));
        QCOMPARE(seen.text, QStringLiteral("Delete volume?"));
        QCOMPARE(seen.icon, QMessageBox::Question);
        QCOMPARE(seen.buttons, (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes")}));
    }

    // Differs from a plain question only in its Warning title and icon; the buttons are the same
    // Yes/No pair.
    void widgetWarningQuestion() {
        WidgetMessageBoxes boxes;
        SeenBox seen;
        test::whenModal<QMessageBox>([&seen](QMessageBox* box) {
            seen = see(box);
            buttonWithText(box, QStringLiteral("&Yes"))->click();
        });
        QVERIFY(boxes.warningQuestion(nullptr,
                                      QStringLiteral("There is a volume with the same name. Update it?")));
        QCOMPARE(seen.title, QStringLiteral("Warning"));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.buttons, (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes")}));
    }

    void widgetQuestionNoIsFalse() {
        WidgetMessageBoxes boxes;
        test::whenModal<QMessageBox>(
            [](QMessageBox* box) { buttonWithText(box, QStringLiteral("&No"))->click(); });
        QVERIFY(!boxes.question(nullptr, QStringLiteral("Delete volume?")));
    }

    // Escape closes the box as a No, so the call returns false.
    void widgetQuestionEscapeIsNo() {
        WidgetMessageBoxes boxes;
        test::whenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        QVERIFY(!boxes.question(nullptr, QStringLiteral("Delete volume?")));
    }

    // Return activates the default button, and the call returning true shows that Yes is the
    // default for questions.
    void widgetQuestionEnterIsYes() {
        WidgetMessageBoxes boxes;
        test::whenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        QVERIFY(boxes.question(nullptr, QStringLiteral("Delete volume?")));
    }

    // Kinds and icons are stored as int columns and cast back in widgetOkBoxes. Error and
    // StandardError share the Critical icon and are told apart only by their titles.
    void widgetOkBoxes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("error") << int(MessageKind::Error) << QStringLiteral("Error")
                               << int(QMessageBox::Critical);
        QTest::newRow("warning") << int(MessageKind::Warning) << QStringLiteral("Warning")
                                 << int(QMessageBox::Warning);
        QTest::newRow("information") << int(MessageKind::Information) << QStringLiteral("Information")
                                     << int(QMessageBox::Information);
        QTest::newRow("standard error")
            << int(MessageKind::StandardError) << QStringLiteral("Quillon") << int(QMessageBox::Critical);
    }

    // Runs once per data row through the generic tell entry point. It checks that each kind shows
    // a single OK button that is also the default.
    void widgetOkBoxes() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(int, icon);
        WidgetMessageBoxes boxes;
        SeenBox seen;
        test::whenModal<QMessageBox>([&seen](QMessageBox* box) {
            seen = see(box);
            buttonWithText(box, QStringLiteral("OK"))->click();
        });
        boxes.tell(nullptr, MessageKind(kind), QStringLiteral("Help files not found or corrupted."));
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.text, QStringLiteral("Help files not found or corrupted."));
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(seen.defaultButton, QStringLiteral("OK"));
    }

    // The parent is shown so the box opens over a visible window. Any modality except NonModal
    // passes, whether window- or application-wide.
    void widgetBoxIsModalOverItsParent() {
        QWidget window;
        window.show();
        WidgetMessageBoxes boxes;
        QWidget* parentSeen = nullptr;
        Qt::WindowModality modality = Qt::NonModal;
        test::whenModal<QMessageBox>([&](QMessageBox* box) {
            parentSeen = box->parentWidget();
            modality = box->windowModality();
            buttonWithText(box, QStringLiteral("OK"))->click();
        });
        boxes.error(&window, QStringLiteral("x"));
        QCOMPARE(parentSeen, &window);
        QVERIFY(modality != Qt::NonModal);
    }
};

QUILLON_GUI_TEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
