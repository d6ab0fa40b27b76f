/*
 * Shows an update's change list, read-only and without wrapping, in a fixed-width text box with
 * Close and Save buttons. The text is kept as given and decoded from the active code page only for
 * display. Save therefore hands the callback the original bytes, not the Unicode on screen.
 */
#include "gui/online/volumechangesdialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/codepage.h"

namespace quillon {

VolumeChangesDialog::VolumeChangesDialog(const QString& volumeName, std::string text,
                                         std::function<void(const std::string& text)> save, QWidget* parent)
    : QDialog(parent), m_text(std::move(text)), m_list(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("VolumeChanges"));
    setWindowTitle(QStringLiteral("Changes on ") + volumeName);
    m_list->setReadOnly(true);
    // Without wrapping, each change stays on one line.
    m_list->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The tab after each mark lines up the paths.
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_list->setPlainText(activeCodePage().toUnicode(m_text));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_save = buttons->addButton(QStringLiteral("&Save..."), QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The save callback is moved into the lambda, which outlives the constructor's parameter.
    connect(m_save, &QPushButton::clicked, this, [this, save = std::move(save)] { save(m_text); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(560, 360);
}

QString VolumeChangesDialog::shownText() const {
    // Returns the decoded text as displayed, not the stored bytes.
    return m_list->toPlainText();
}

}  // namespace quillon
