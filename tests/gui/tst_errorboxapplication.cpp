/*
 * Checks ErrorBoxApplication, which main builds as the one application instance before running the
 * slots. An exception escaping an object's event handler becomes one standard error box, captioned
 * with the application name and carrying the exception's text, and later events are still
 * delivered and can fail again. Normal events show nothing. Each slot puts a RecordingMessageBoxes
 * in with setMessageBoxes and sets it back to nullptr before the recorder goes out of scope, so no
 * later box is sent to a destroyed recorder.
 */
#include <QEvent>
#include <QGuiApplication>
#include <QtTest>
#include <stdexcept>

#include "gui/messages/errorboxapplication.h"
#include "support/recordingmessageboxes.h"

using namespace quillon;

namespace {

// An object whose event handler fails the way a core error escapes a handler.
class Throwing final : public QObject {
public:
    // Throws only for QEvent::User. Every other type goes to QObject::event, which is what
    // eventsWithoutErrorsShowNothing relies on.
    bool event(QEvent* event) override {
        // The box text in escapedErrorGoesToTheStandardErrorBox must match this message character
        // for character.
        if (event->type() == QEvent::User) throw std::runtime_error("Cannot open file ./Catalogs/CD1.qvl");
        return QObject::event(event);
    }
};

}  // namespace

class TestErrorBoxApplication final : public QObject {
    Q_OBJECT

private slots:
    // Renaming the application and reading the display name back shows that no display name was
    // ever set: a set one would stay put instead of following the rename.
    void namedQuillonWithoutADisplayNameForCaptions() {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Quillon"));
        // Unset, the display name follows the name; set, the platforms would append it to every caption.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Quillon"));
        QGuiApplication::setApplicationName(QStringLiteral("renamed"));
        const QString followed = QGuiApplication::applicationDisplayName();
        // The name is restored before the comparison, so a failing QCOMPARE, which returns at
        // once, still leaves "Quillon" for the slots after it.
        QGuiApplication::setApplicationName(QStringLiteral("Quillon"));
        QCOMPARE(followed, QStringLiteral("renamed"));
    }

    void escapedErrorGoesToTheStandardErrorBox() {
        // Null if main built any other application type; the QVERIFY stops the slot there.
        auto* app = qobject_cast<ErrorBoxApplication*>(QCoreApplication::instance());
        QVERIFY(app);
        RecordingMessageBoxes boxes;
        app->setMessageBoxes(&boxes);
        Throwing target;
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        // Delivers the queued event within this call, so the throw and the recorded box happen
        // before the recorder is detached.
        QCoreApplication::sendPostedEvents(&target, QEvent::User);
        app->setMessageBoxes(nullptr);

        // One box of the standard error kind, captioned with the application name and showing the
        // thrown text, with an Ok button only.
        const QList<ShownMessage> expected{{MessageKind::StandardError, QStringLiteral("Quillon"),
                                            QStringLiteral("Cannot open file ./Catalogs/CD1.qvl"),
                                            MessageButtons::Ok}};
        QCOMPARE(boxes.shown(), expected);
    }

    void theProgramGoesOnAfterAnError() {
        auto* app = qobject_cast<ErrorBoxApplication*>(QCoreApplication::instance());
        RecordingMessageBoxes boxes;
        app->setMessageBoxes(&boxes);
        Throwing target;
        QEvent first(QEvent::User);
        QEvent second(QEvent::User);
        QCoreApplication::sendEvent(&target, &first);
        QCoreApplication::sendEvent(&target, &second);
        app->setMessageBoxes(nullptr);
        // Two boxes show that the first exception neither stopped delivery of the second event nor
        // hid its error.
        QCOMPARE(boxes.shown().size(), 2);
    }

    void eventsWithoutErrorsShowNothing() {
        auto* app = qobject_cast<ErrorBoxApplication*>(QCoreApplication::instance());
        RecordingMessageBoxes boxes;
        app->setMessageBoxes(&boxes);
        Throwing target;
        // QEvent::None is not QEvent::User, so the handler returns normally.
        QEvent event(QEvent::None);
        QCoreApplication::sendEvent(&target, &event);
        app->setMessageBoxes(nullptr);
        QVERIFY(boxes.shown().isEmpty());
    }
};

int main(int argc, char** argv) {
    // Runs offscreen unless the environment already names a platform, so the tests need no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before qExec, because every slot finds it through QCoreApplication::instance().
    ErrorBoxApplication app(argc, argv);
    TestErrorBoxApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorboxapplication.moc"
