#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QTimer>

namespace quillon {

// The path box: the paths shown, newest first, and "Search Results" on top in search mode. A drop-down
// list that reports every closing of its list, whether an item was chosen or the list was dismissed, once
// the choice (if any) has been applied to the current item.
class PathComboBox final : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    // Puts the path on top, with the picture its text tells (or image, when given), and keeps the ten newest.
    void pushPath(const QString& path, int image = -1);
    // Search mode puts "Search Results" on top, once however often it is entered; folders mode takes it off.
    void showSearchResults();
    void dropSearchResults();

    void hidePopup() override {
        const bool wasShown = view() && view()->isVisible();
        QComboBox::hidePopup();
        // The chosen item becomes current only after the list is hidden: report on the next turn.
        if (wasShown) QTimer::singleShot(0, this, &PathComboBox::closedUp);
    }

signals:
    void closedUp();
};

}  // namespace quillon
