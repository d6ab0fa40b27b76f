/*
 * Builds a fixed-size dialog of four check boxes in a sunken frame over centred OK and Cancel
 * buttons, and offers two modal ways in. One execute edits only the two flags passed by reference;
 * the other reads all four from Settings and writes them back. Either one writes only when the
 * dialog is accepted, so Cancel leaves the caller's values as they were.
 */
#include "gui/dialogs/preferences.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/settings/settings.h"

namespace quillon {

TPreferences::TPreferences(bool autoOpen, bool askForLast, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Preferences"));
    setWindowTitle(QStringLiteral("Preferences"));
    // A fixed dialog frame with a title but no title-bar buttons, above the other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    // Laid out for a small 8 point font, like the other dialogs.
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    setFont(dialogFont);

    m_bevel1 = new QFrame(this);
    m_bevel1->setObjectName(QStringLiteral("Bevel1"));
    m_bevel1->setFrameShape(QFrame::Box);
    m_bevel1->setFrameShadow(QFrame::Sunken);

    m_autoOpen = new QCheckBox(QStringLiteral("Open CD-drive after CD is cataloged"), m_bevel1);
    m_autoOpen->setObjectName(QStringLiteral("AutoOpen"));
    m_autoOpen->setChecked(autoOpen);
    m_askForLast = new QCheckBox(QStringLiteral("Ask for more catalogs to create"), m_bevel1);
    m_askForLast->setObjectName(QStringLiteral("AskForLast"));
    m_askForLast->setChecked(askForLast);

    // Unlike the first two boxes, its starting state is not a constructor argument, so it stays
    // unchecked until a setter runs.
    m_recordChecksums = new QCheckBox(QStringLiteral("Record content checksums"), m_bevel1);
    m_recordChecksums->setObjectName(QStringLiteral("RecordChecksums"));
    m_recordChecksums->setToolTip(
        QStringLiteral("Read every file when cataloging, to find duplicates and verify disks later"));

    m_catalogArchives = new QCheckBox(QStringLiteral("Catalog the contents of archives"), m_bevel1);
    m_catalogArchives->setObjectName(QStringLiteral("CatalogArchives"));
    m_catalogArchives->setToolTip(QStringLiteral(
        "List the files inside zip, 7z, rar, tar and ISO archives, to browse and search them"));

    // The layout belongs to the frame, so the boxes stack inside the bevel.
    auto* checks = new QVBoxLayout(m_bevel1);
    checks->addWidget(m_autoOpen);
    checks->addWidget(m_askForLast);
    checks->addWidget(m_recordChecksums);
    checks->addWidget(m_catalogArchives);

    m_okBut = new QPushButton(QStringLiteral("&OK"), this);
    m_okBut->setObjectName(QStringLiteral("OKBut"));
    m_okBut->setDefault(true);
    m_cancelBut = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelBut->setObjectName(QStringLiteral("CancelBut"));

    // Stretches on both sides keep the two buttons together in the middle.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okBut);
    buttons->addWidget(m_cancelBut);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bevel1);
    // The fixed size is taken from this layout's sizeHint, so every widget must be added first. A
    // hint of 240 by 170 gives 258 by 170, each side the larger of the two.
    layout->addLayout(buttons);

    // 258 by 146 unless the desktop's font needs more room: a cut-off check box text would hide what it
    // means.
    setFixedSize(QSize(258, 146).expandedTo(sizeHint()));

    connect(m_okBut, &QPushButton::clicked, this, &TPreferences::OKButClick);
    connect(m_cancelBut, &QPushButton::clicked, this, &TPreferences::CancelButClick);
}

// The two flags are both the starting state and, only on accept, the result. The checksum and
// archive boxes start unchecked here and their state is dropped.
bool TPreferences::execute(QWidget* parent, bool& autoOpen, bool& askForLast) {
    TPreferences dialog(autoOpen, askForLast, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    autoOpen = dialog.autoOpen();
    askForLast = dialog.askForLast();
    return true;
}

bool TPreferences::execute(QWidget* parent, Settings& settings) {
    TPreferences dialog(settings.AutoOpen, settings.AskForLast, parent);
    // Both setters run before exec; nothing is read from settings after the dialog opens.
    dialog.setRecordChecksums(settings.RecordChecksums);
    dialog.setCatalogArchives(settings.CatalogArchives);
    if (dialog.exec() != QDialog::Accepted) return false;
    settings.AutoOpen = dialog.autoOpen();
    settings.AskForLast = dialog.askForLast();
    settings.RecordChecksums = dialog.recordChecksums();
    settings.CatalogArchives = dialog.catalogArchives();
    return true;
}

bool TPreferences::recordChecksums() const {
    return m_recordChecksums->isChecked();
}

void TPreferences::setRecordChecksums(bool on) {
    m_recordChecksums->setChecked(on);
}

bool TPreferences::catalogArchives() const {
    return m_catalogArchives->isChecked();
}

void TPreferences::setCatalogArchives(bool on) {
    m_catalogArchives->setChecked(on);
}

bool TPreferences::autoOpen() const {
    return m_autoOpen->isChecked();
}

bool TPreferences::askForLast() const {
    return m_askForLast->isChecked();
}

// Only ends the dialog; execute reads the boxes after exec returns.
void TPreferences::OKButClick() {
    accept();
}

void TPreferences::CancelButClick() {
    reject();
}

}  // namespace quillon
