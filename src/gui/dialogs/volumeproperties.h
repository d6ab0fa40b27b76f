#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/catalog/catalog.h"
#include "core/catalog/status.h"
#include "core/volumedata/filedetail.h"

class QFormLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace quillon {

class MessageBoxes;

// The Volume Properties dialog: what the catalog knows of one volume (its name, the label and source of its
// catalog file, the identity of the disk it was read from, capacity and free space, when it was cataloged,
// its counts and total size) and its description, the one thing here the user edits. The description is
// saved as soon as the editor loses the focus and when the dialog closes, so there is nothing to confirm
// and nothing to cancel: the dialog has only a Close button.
class TVolumeProperties final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVolumeProperties)

public:
    // Writes the description (UTF-8) to the volume's data file.
    using DescriptionSaver = std::function<Status(const std::string& description)>;

    // details are the exact sizes of the volume's files when its data file has them: the total size is then
    // given in bytes, else from the catalog's kilobytes. A failed save is told through boxes.
    TVolumeProperties(const CatalogNode& volume, const std::optional<std::vector<FileDetail>>& details,
                      DescriptionSaver save, MessageBoxes& boxes, QWidget* parent = nullptr);

    // The text shown for a row, by its object name ("Name", "UUID", "Capacity" ...): for tests.
    QString valueText(const QString& row) const;
    QPlainTextEdit* Description = nullptr;
    QProgressBar* SpaceBar = nullptr;

    // Saves the description when it has changed since it was last saved; false when that failed.
    bool saveDescription();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addRow(const char* objectName, const QString& caption, const QString& value);

    DescriptionSaver m_save;
    MessageBoxes& m_boxes;
    QString m_saved;
    std::optional<QString> m_failed;  // the text whose save failed last
    QFormLayout* m_rows = nullptr;
};

}  // namespace quillon
