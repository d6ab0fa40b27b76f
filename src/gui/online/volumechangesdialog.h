#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace quillon {

// What an update of a volume found: the list of files and folders added, removed and changed, and the
// counts, to read and to save as a text file.
class VolumeChangesDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VolumeChangesDialog)

public:
    // text is the list as quillon-cli prints it, in the active code page; save writes it where the user
    // chooses.
    VolumeChangesDialog(const QString& volumeName, std::string text,
                        std::function<void(const std::string& text)> save, QWidget* parent = nullptr);

    QString shownText() const;
    QPushButton* saveButton() const { return m_save; }

private:
    std::string m_text;
    QPlainTextEdit* m_list;
    QPushButton* m_save;
};

}  // namespace quillon
