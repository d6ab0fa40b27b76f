/*
 * Builds a read-only dialog of a cataloged volume's properties, where only the description can be
 * edited. The constructor lays out one selectable label per fact and names each label after its
 * row, so valueText can look a value up by that name. The recorded identity supplies the file
 * system, the UUID, the kind and the space; the subtree counts and the optional file details
 * supply the totals. The description is handed to the save callback each time the editor loses
 * focus and again when the dialog closes. Both paths go through saveDescription, which reports a
 * failed text only once.
 */
#include "gui/dialogs/volumeproperties.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/codepage.h"
#include "core/text/localeformat.h"
#include "gui/messages/messageboxes.h"

namespace quillon {

namespace {

const QString kUnknown = QStringLiteral("Unknown");

// Any value without its own case, VolumeKind::Unknown included, falls out of the switch to
// kUnknown.
QString kindText(VolumeKind kind) {
    switch (kind) {
        case VolumeKind::Optical:
            return QStringLiteral("Optical disc");
        case VolumeKind::Removable:
            return QStringLiteral("Removable drive");
        case VolumeKind::Fixed:
            return QStringLiteral("Local disk");
        case VolumeKind::Network:
            return QStringLiteral("Network share");
        case VolumeKind::Folder:
            return QStringLiteral("Folder on a local disk");
        case VolumeKind::Unknown:
            break;
    }
    return kUnknown;
}

// An empty identity field reads as Unknown; the others are decoded as UTF-8, not through the code
// page.
QString knownOr(const std::string& utf8) {
    return utf8.empty() ? kUnknown : QString::fromStdString(utf8);
}

// "1.5 GB": units of 1024 with the catalog's spelling of them ("KB", as the lists show sizes).
QString shortSize(std::uint64_t bytes) {
    static const char* const kUnits[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes);
    std::size_t unit = 0;
    // Divides until the value is under 1024 or the last unit is reached, so a size past the
    // exabytes stays in EB. For example, 1,610,612,736 divides three times to 1.5 and gives "1.5
    // GB".
    while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    const QLocale locale;
    // Plain bytes keep the exact whole number with no decimals, as in "512 bytes".
    const QString number = unit == 0 ? locale.toString(qulonglong(bytes)) : locale.toString(value, 'f', 1);
    return number + u' ' + QLatin1StringView(kUnits[unit]);
}

// "1.5 GB (1,610,612,736 bytes)"
QString bytesText(std::uint64_t bytes) {
    // Below 1024 the short form is already the exact count, so the byte count is not repeated in
    // brackets.
    if (bytes < 1024) return shortSize(bytes);
    return QStringLiteral("%1 (%2 bytes)").arg(shortSize(bytes), QLocale().toString(qulonglong(bytes)));
}

}  // namespace

TVolumeProperties::TVolumeProperties(const CatalogNode& volume,
                                     const std::optional<std::vector<FileDetail>>& details,
                                     DescriptionSaver save, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), m_save(std::move(save)), m_boxes(boxes) {
    setObjectName(QStringLiteral("VolumeProperties"));
    const CodePage& cp = activeCodePage();
    setWindowTitle(QStringLiteral("Properties of %1").arg(cp.toUnicode(volume.text())));
    // The node must carry volume data, since it is dereferenced here without a check.
    const VolumeData& data = *volume.volumeData();
    const VolumeIdentity unknown;
    // Binding to a default identity lets every row below read from id, whether or not an identity
    // was recorded.
    const VolumeIdentity& id = data.identity ? *data.identity : unknown;

    m_rows = new QFormLayout;
    m_rows->setLabelAlignment(Qt::AlignLeft);
    addRow("Name", QStringLiteral("Name:"), cp.toUnicode(volume.text()));
    addRow("Label", QStringLiteral("Label:"), data.label ? cp.toUnicode(*data.label) : kUnknown);
    addRow("Source", QStringLiteral("Source:"), data.sourcePath ? cp.toUnicode(*data.sourcePath) : kUnknown);
    addRow("FileSystem", QStringLiteral("File system:"), knownOr(id.fsType));
    addRow("FileSystemLabel", QStringLiteral("File system label:"), knownOr(id.fsLabel));
    addRow("UUID", QStringLiteral("UUID:"), knownOr(id.uuid));
    addRow("Kind", QStringLiteral("Kind:"), kindText(id.kind));

    SpaceBar = new QProgressBar(this);  // owned even when it has no row
    SpaceBar->setObjectName(QStringLiteral("SpaceBar"));
    // A range of 0..1000 gives the bar tenths of a percent.
    SpaceBar->setRange(0, 1000);
    // Both numbers are needed for the bar, and a capacity above zero keeps the division defined.
    if (id.capacity && id.freeBytes && *id.capacity > 0) {
        // Free space is capped at capacity so that used cannot wrap below zero. For example, a
        // capacity of 1000 with 250 free gives 750 used, a bar at 750 (75%).
        const std::uint64_t used = *id.capacity - std::min(*id.freeBytes, *id.capacity);
        SpaceBar->setValue(int(double(used) / double(*id.capacity) * 1000.0));
        SpaceBar->setFormat(
            QStringLiteral("%1 free of %2").arg(shortSize(*id.freeBytes), shortSize(*id.capacity)));
        addRow("Capacity", QStringLiteral("Capacity:"), bytesText(*id.capacity));
        m_rows->addRow(QStringLiteral("Free space:"), SpaceBar);
    } else {
        SpaceBar->hide();
        addRow("Capacity", QStringLiteral("Capacity:"), id.capacity ? bytesText(*id.capacity) : kUnknown);
    }

    const LocaleFormat& format = activeLocaleFormat();
    QString cataloged = format.dateText(volume.data().Date);
    if (id.catalogedAtNs) {
        const std::int64_t ns = *id.catalogedAtNs;
        // This is floor division, so that a time before 1970 keeps its nanoseconds between 0 and
        // 999,999,999. For example, ns = -1 gives 0 - 1 = -1 seconds and -1 + 1,000,000,000 =
        // 999,999,999 ns.
        const std::int64_t seconds = ns / 1'000'000'000 - (ns % 1'000'000'000 < 0 ? 1 : 0);
        cataloged = format.dateText(fromUnixTime(seconds, ns - seconds * 1'000'000'000));
    }
    addRow("CatalogedAt", QStringLiteral("Cataloged at:"), cataloged);
    const SubtreeCounts counts = countSubtree(volume);
    const QLocale locale;
    addRow("Folders", QStringLiteral("Folders:"), locale.toString(qlonglong(counts.folders)));
    addRow("Files", QStringLiteral("Files:"), locale.toString(qlonglong(counts.files)));
    QString total = format.sizeText(counts.kb);
    // Summing the file details gives an exact byte total in place of the size taken from
    // counts.kb.
    if (details) {
        std::uint64_t bytes = 0;
        for (const FileDetail& detail : *details) bytes += detail.size;
        total = bytesText(bytes);
    }
    addRow("TotalSize", QStringLiteral("Total size:"), total);

    Description = new QPlainTextEdit;
    Description->setObjectName(QStringLiteral("Description"));
    Description->setPlaceholderText(QStringLiteral("What is on this volume, where it is kept..."));
    Description->setTabChangesFocus(true);
    m_saved = QString::fromStdString(data.description);
    Description->setPlainText(m_saved);
    // The box is four text lines high plus room for its frame.
    Description->setFixedHeight(Description->fontMetrics().lineSpacing() * 4 + 12);
    Description->installEventFilter(this);
    m_rows->addRow(QStringLiteral("&Description:"), Description);
    // Makes the label's &D shortcut move the focus into the editor.
    static_cast<QLabel*>(m_rows->labelForField(Description))->setBuddy(Description);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("CloseBut"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addLayout(m_rows);
    column->addWidget(buttons);
    setMinimumWidth(420);
}

void TVolumeProperties::addRow(const char* objectName, const QString& caption, const QString& value) {
    auto* label = new QLabel(value);
    label->setObjectName(QLatin1StringView(objectName));
    // Names, paths and UUIDs are there to be copied.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    m_rows->addRow(caption, label);
}

QString TVolumeProperties::valueText(const QString& row) const {
    // Finds the label by the object name addRow gave it, such as "UUID". A name that belongs to no
    // QLabel, such as the bar's, gives an empty string.
    const auto* label = findChild<QLabel*>(row);
    return label ? label->text() : QString();
}

bool TVolumeProperties::saveDescription() {
    const QString text = Description->toPlainText();
    // Unchanged text does not call the save callback.
    if (text == m_saved) return true;
    // Told once: closing right after a failed save would try the same text again.
    if (m_failed && *m_failed == text) return false;
    const Status saved = m_save(text.toStdString());
    if (!saved) {
        // Keeps the failed text, so the same text is neither sent again nor reported twice until
        // it is edited.
        m_failed = text;
        m_boxes.error(this, activeCodePage().toUnicode(saved.message));
        return false;
    }
    m_failed.reset();
    m_saved = text;
    return true;
}

void TVolumeProperties::done(int result) {
    // The dialog closes whatever the save returns; a failure has already been shown in its box.
    saveDescription();
    QDialog::done(result);
}

bool TVolumeProperties::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Description && event->type() == QEvent::FocusOut) saveDescription();
    // The focus-out is only observed and is still passed on, so the editor handles it as usual.
    return QDialog::eventFilter(watched, event);
}

}  // namespace quillon
