#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "gui/mainwindow/mainwindow.h"
#include "support/fakemounttable.h"
#include "support/recordingmessageboxes.h"

namespace quillon::test {

// One question of the save file chooser as the recorder saw it.
struct SaveFileQuestion {
    QString title;
    QString filter;
    QString suffix;
};

// Everything the main window asks of the world outside it, recorded and answered as the test set beforehand:
// the message boxes, the converter, the end of the program, links, the folder and file choosers and the
// drives the new catalog dialog sees.
class WindowRecorder final {
public:
    WindowRecorder() = default;
    WindowRecorder(const WindowRecorder&) = delete;
    WindowRecorder& operator=(const WindowRecorder&) = delete;

    RecordingMessageBoxes boxes;
    int converterStarts = 0;
    int quits = 0;
    // Every link opened; each opens.
    QList<QUrl> opened;
    // Every file shown selected in its folder.
    QStringList shownInFolder;
    // The folder chooser's answer (empty: cancelled) and the titles it was asked with.
    QString chosenFolder;
    QStringList chooserTitles;
    // The save file chooser's answer (empty: cancelled) and the questions it was asked.
    QString saveTo;
    QList<SaveFileQuestion> saveCalls;
    // The mounted file systems and the CD doors opened.
    FakeMountTable mounts;
    QStringList doors;

    // The window's services, all of them pointing here.
    FormServices services();
    // The texts of the boxes of one kind, in the order shown.
    QStringList texts(MessageKind kind) const;
    // Both kinds of error box.
    QStringList errors() const { return texts(MessageKind::StandardError) + texts(MessageKind::Error); }
};

}  // namespace quillon::test
