/*
 * Checks the preferences dialog TPreferences with Qt Test: its widget names and captions, its
 * fixed size and window flags, how its two check boxes start from the values it is given, and how
 * the static execute copies their state back only when the dialog is accepted. Tests that need the
 * dialog running modally first arm test::whenModal with a callback that clicks or presses keys on
 * the dialog. Only then do they call execute, which blocks until that callback closes the dialog.
 * Widgets are found by object name, so these names and the dialog's names must stay in step.
 */
#include <QCheckBox>
#include <QFrame>
#include <QPushButton>

#include "core/settings/settings.h"
#include "gui/dialogs/preferences.h"
#include "support/guitest.h"

using namespace quillon;

namespace {

// Looks the check box up by object name anywhere below the dialog; findChild gives nullptr when no
// such child exists, and callers use the result directly.
QCheckBox* check(QWidget* dialog, const char* name) {
    return dialog->findChild<QCheckBox*>(QString::fromLatin1(name));
}

// The same lookup for push buttons, used for the OK and Cancel buttons.
QPushButton* button(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace

// Qt Test runs each private slot as one test case; a slot with a matching _data slot runs once per
// data row.
class TestPreferences final : public QObject {
    Q_OBJECT

private slots:
    // A dialog built directly, without execute, is enough for static checks. The "&" in the button
    // texts marks their Alt shortcut letters.
    void controlsAndTexts() {
        TPreferences dialog(true, true);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Preferences"));
        QCOMPARE(check(&dialog, "AutoOpen")->text(), QStringLiteral("Open CD-drive after CD is cataloged"));
        QCOMPARE(check(&dialog, "AskForLast")->text(), QStringLiteral("Ask for more catalogs to create"));
        QCOMPARE(button(&dialog, "OKBut")->text(), QStringLiteral("&OK"));
        QCOMPARE(button(&dialog, "CancelBut")->text(), QStringLiteral("&Cancel"));
        QVERIFY(dialog.findChild<QFrame*>(QStringLiteral("Bevel1")));
        // Both boxes must be children of the Bevel1 frame, not of the dialog itself, so that they
        // sit inside the bevel.
        QCOMPARE(check(&dialog, "AutoOpen")->parentWidget()->objectName(), QStringLiteral("Bevel1"));
        QCOMPARE(check(&dialog, "AskForLast")->parentWidget()->objectName(), QStringLiteral("Bevel1"));
        QVERIFY(dialog.width() >= 258 && dialog.height() >= 146);
        // Equal minimum and maximum sizes mean the user cannot resize the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    }

    // Geometry is only final once the dialog is laid out and shown, so the test waits for the
    // window to be exposed before measuring.
    void textsAreNotCutOff() {
        TPreferences dialog(true, true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (const char* name : {"AutoOpen", "AskForLast"}) {
            const QCheckBox* box = check(&dialog, name);
            // A box narrower than its size hint would cut off its caption. Geometry is relative to
            // the parent frame, so the right-edge check keeps the box inside Bevel1.
            QVERIFY2(box->width() >= box->sizeHint().width(), name);
            QVERIFY2(box->geometry().right() < box->parentWidget()->width(), name);
        }
        for (const char* name : {"OKBut", "CancelBut"}) {
            const QPushButton* b = button(&dialog, name);
            QVERIFY2(b->width() >= b->sizeHint().width(), name);
            // QRect::bottom() is inclusive, so "< height" means the button's last pixel row still
            // lies inside the dialog.
            QVERIFY2(b->geometry().bottom() < dialog.height(), name);
        }
    }

    // The four rows cover every combination of the two flags, so each box is shown to follow its
    // own value and not the other's.
    void checkBoxesStartFromTheValues_data() {
        QTest::addColumn<bool>("autoOpen");
        QTest::addColumn<bool>("askForLast");
        QTest::newRow("both on") << true << true;
        QTest::newRow("only auto open") << true << false;
        QTest::newRow("only ask") << false << true;
        QTest::newRow("both off") << false << false;
    }

    void checkBoxesStartFromTheValues() {
        QFETCH(bool, autoOpen);
        QFETCH(bool, askForLast);
        TPreferences dialog(autoOpen, askForLast);
        QCOMPARE(check(&dialog, "AutoOpen")->isChecked(), autoOpen);
        QCOMPARE(check(&dialog, "AskForLast")->isChecked(), askForLast);
    }

    // Both flags start true and only AskForLast is toggled, so after OK autoOpen stays true and
    // askForLast becomes false; execute returns true for an accepted dialog.
    void okCopiesTheCheckBoxes() {
        bool autoOpen = true;
        bool askForLast = true;
        test::whenModal<TPreferences>([](TPreferences* dialog) {
            check(dialog, "AskForLast")->click();
            button(dialog, "OKBut")->click();
        });
        QVERIFY(TPreferences::execute(nullptr, autoOpen, askForLast));
        QCOMPARE(autoOpen, true);
        QCOMPARE(askForLast, false);
    }

    // Both flags flip, false/true to true/false, which shows the copy back works whether a box is
    // turned on or off.
    void okCopiesBothWays() {
        bool autoOpen = false;
        bool askForLast = true;
        test::whenModal<TPreferences>([](TPreferences* dialog) {
            check(dialog, "AutoOpen")->click();
            check(dialog, "AskForLast")->click();
            button(dialog, "OKBut")->click();
        });
        QVERIFY(TPreferences::execute(nullptr, autoOpen, askForLast));
        QCOMPARE(autoOpen, true);
        QCOMPARE(askForLast, false);
    }

    // Both boxes are toggled before Cancel. If Cancel copied the boxes back, the values would
    // become false/true; they must stay true/false, and execute returns false.
    void cancelLeavesTheValues() {
        bool autoOpen = true;
        bool askForLast = false;
        test::whenModal<TPreferences>([](TPreferences* dialog) {
            check(dialog, "AutoOpen")->click();
            check(dialog, "AskForLast")->click();
            button(dialog, "CancelBut")->click();
        });
        QVERIFY(!TPreferences::execute(nullptr, autoOpen, askForLast));
        QCOMPARE(autoOpen, true);
        QCOMPARE(askForLast, false);
    }

    // Escape rejects the dialog just as Cancel does, so the toggled AutoOpen is not copied back.
    void escapeIsCancel() {
        bool autoOpen = true;
        bool askForLast = true;
        test::whenModal<TPreferences>([](TPreferences* dialog) {
            check(dialog, "AutoOpen")->click();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(!TPreferences::execute(nullptr, autoOpen, askForLast));
        QCOMPARE(autoOpen, true);
    }

    // Return accepts the dialog as OK does, so the one toggle of AutoOpen reaches the caller as
    // false.
    void enterIsOk() {
        bool autoOpen = true;
        bool askForLast = true;
        test::whenModal<TPreferences>([](TPreferences* dialog) {
            check(dialog, "AutoOpen")->click();
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        QVERIFY(TPreferences::execute(nullptr, autoOpen, askForLast));
        QCOMPARE(autoOpen, false);
    }

    // Uses the execute overload that takes a Settings object. The first, cancelled run must leave
    // AskForLast at true, so the second opening shows it checked. That accepted run then stores
    // only the AutoOpen toggle.
    void reopeningShowsTheStoredState() {
        Settings settings;
        settings.AutoOpen = true;
        settings.AskForLast = true;
        test::whenModal<TPreferences>([](TPreferences* dialog) {
            check(dialog, "AskForLast")->click();
            button(dialog, "CancelBut")->click();
        });
        QVERIFY(!TPreferences::execute(nullptr, settings));

        // Read inside the callback because the dialog exists only while execute is running.
        bool seenAskForLast = false;
        test::whenModal<TPreferences>([&seenAskForLast](TPreferences* dialog) {
            seenAskForLast = check(dialog, "AskForLast")->isChecked();
            check(dialog, "AutoOpen")->click();
            button(dialog, "OKBut")->click();
        });
        QVERIFY(TPreferences::execute(nullptr, settings));
        QVERIFY(seenAskForLast);
        QCOMPARE(settings.AutoOpen, false);
        QCOMPARE(settings.AskForLast, true);
        // The dialog touches no other setting.
        Settings expected;
        // The expected object starts from default-constructed Settings with only AutoOpen changed,
        // so the whole-object comparison catches any other field the dialog might have written.
        expected.AutoOpen = false;
        QCOMPARE(settings, expected);
    }

    // The parent window is put at a known geometry and shown. The dialog's centre is read inside
    // the modal callback, while the dialog is still on screen.
    void centredOverItsParent() {
        QWidget window;
        window.setGeometry(200, 150, 600, 400);
        window.show();
        QPoint centre;
        test::whenModal<TPreferences>([&centre](TPreferences* dialog) {
            centre = dialog->geometry().center();
            button(dialog, "CancelBut")->click();
        });
        bool autoOpen = true;
        bool askForLast = true;
        // Returns only after the callback has clicked Cancel, so centre is filled in by then.
        TPreferences::execute(&window, autoOpen, askForLast);
        // Allows up to 40 pixels of Manhattan distance for frames and rounding. The window spans x
        // 200 to 799 and y 150 to 549, so QRect::center gives 499,349.
        QVERIFY2((centre - window.geometry().center()).manhattanLength() <= 40,
                 qPrintable(QStringLiteral("dialog centre %1,%2").arg(centre.x()).arg(centre.y())));
    }
};

QUILLON_GUI_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
