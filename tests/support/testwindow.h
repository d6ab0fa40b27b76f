#pragma once

// The main window started on a fixture, and finding its pieces and catalog nodes.

#include <QLatin1StringView>
#include <QStringList>
#include <QWidget>
#include <string_view>

#include "core/catalog/catalog.h"
#include "gui/mainwindow/mainwindow.h"
#include "support/catalogfixture.h"
#include "support/windowrecorder.h"

namespace quillon::test {

// The main window started as the program starts in the fixture's folder: it reads the settings file and the
// catalog folder written there, and all it asks of the world outside goes to the recorder. The window reads
// the fixture once, when it starts: write the fixture first.
class TestWindow final {
public:
    explicit TestWindow(const CatalogFixture& fixture);
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    WindowRecorder recorder;
    TQuillonForm form;
};

// The window's child widget of that object name, or null.
template <class T>
T* child(QWidget& window, const char* name) {
    return window.findChild<T*>(QLatin1StringView(name));
}

inline CatalogNode* childNamed(const CatalogNode* node, std::string_view name) {
    for (const auto& c : node->children())
        if (c->text() == name) return c.get();
    return nullptr;
}

inline CatalogNode* volumeNamed(TQuillonForm& form, std::string_view name) {
    return childNamed(&form.catalog().root(), name);
}

// The names of the volumes in the window's catalog, in tree order.
QStringList volumeNames(TQuillonForm& form);

}  // namespace quillon::test
