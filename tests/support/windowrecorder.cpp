/*
 * Builds the window's services as callbacks that log each request into the recorder's members and
 * return the answers the test set beforehand, and filters the logged boxes by kind.
 */
#include "support/windowrecorder.h"

namespace quillon::test {

// Every callback captures this, so the services must not outlive the recorder.
FormServices WindowRecorder::services() {
    FormServices services;
    services.boxes = &boxes;
    services.startConverter = [this] { ++converterStarts; };
    services.quitSoon = [this] { ++quits; };
    services.openUrl = [this](const QUrl& url) {
        opened << url;
        return true;
    };
    services.showInFolder = [this](const QString& path) { shownInFolder << path; };
    services.chooseFolder = [this](QWidget*, const QString& title) {
        chooserTitles << title;
        // The answer is read when the call happens, so a test may change it between questions.
        return chosenFolder;
    };
    services.chooseSaveFile = [this](QWidget*, const QString& title, const QString& filter,
                                     const QString& suffix) {
        saveCalls.push_back({title, filter, suffix});
        return saveTo;
    };
    return services;
}

// Goes through the shown boxes in order and keeps the text of each box of the given kind.
QStringList WindowRecorder::texts(MessageKind kind) const {
    QStringList list;
    for (const ShownMessage& message : boxes.shown())
        if (message.kind == kind) list << message.text;
    return list;
}

}  // namespace quillon::test
