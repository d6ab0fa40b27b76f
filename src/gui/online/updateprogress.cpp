/*
 * Shows a volume update to the user. It uses a busy progress box whose Cancel runs the callback
 * the window passed in, and it routes questions and errors to message boxes over the parent. It
 * also freezes the catalog tree while volumes change. The scan calls progress() over and over, but
 * the box is repainted and events are pumped only after the timer started in the constructor
 * passes the budget. beginTreeUpdate and endTreeUpdate nest by a counter, and each begin needs
 * exactly one end.
 */
#include "gui/online/updateprogress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QTreeView>

#include "core/text/codepage.h"
#include "gui/lists/catalogtreemodel.h"
#include "gui/messages/messageboxasker.h"
#include "gui/messages/messageboxes.h"

namespace quillon {

namespace {

// Events and the label on a time budget: per entry, a large volume would spend its time repainting.
constexpr qint64 kRepaintBudgetMs = 100;

}  // namespace

// A range of 0 to 0 makes the dialog a busy indicator with no percentage; this object owns the
// dialog.
UpdateProgress::UpdateProgress(CatalogTreeModel& model, QTreeView* tree, MessageBoxes& boxes, QWidget* parent,
                               std::function<void()> cancel)
    : m_model(model),
      m_tree(tree),
      m_boxes(boxes),
      m_parent(parent),
      m_dialog(std::make_unique<QProgressDialog>(QStringLiteral("Updating..."), QStringLiteral("Cancel"), 0,
                                                 0, parent)) {
    m_dialog->setObjectName(QStringLiteral("UpdateProgress"));
    m_dialog->setWindowTitle(QStringLiteral("Update Volume"));
    m_dialog->setWindowModality(Qt::WindowModal);
    // Small volumes are done before a box would be worth showing.
    m_dialog->setMinimumDuration(500);
    // The dialog is both the sender and the context, so the cancel callback is disconnected when
    // the dialog goes away with this object.
    QObject::connect(m_dialog.get(), &QProgressDialog::canceled, m_dialog.get(), std::move(cancel));
    // The timer starts here, so progress() calls in the first 100 ms after construction are
    // dropped as well.
    m_sinceEvents.start();
}

UpdateProgress::~UpdateProgress() = default;

bool UpdateProgress::ask(Question question, std::string_view text) {
    return MessageBoxAsker(m_boxes, m_parent).ask(question, text);
}

void UpdateProgress::error(std::string_view message) {
    m_boxes.error(m_parent, activeCodePage().toUnicode(message));
}

void UpdateProgress::progress(const ScanProgress& where) {
    // Calls inside the budget are dropped, not queued: a scan that passes thousands of entries in
    // 100 ms updates the label once.
    if (m_sinceEvents.elapsed() < kRepaintBudgetMs) return;
    m_dialog->setLabelText(QStringLiteral("%1 folders, %2 files\n%3")
                               .arg(where.folders)
                               .arg(where.files)
                               .arg(activeCodePage().toUnicode(progressFolderText(where.folder))));
    // setValue is what lets the dialog show itself once its 500 ms minimum duration has passed.
    m_dialog->setValue(0);
    // Pumping events here lets a Cancel click reach the callback while the scan is still running.
    QCoreApplication::processEvents();
    m_sinceEvents.restart();
}

void UpdateProgress::beginTreeUpdate() {
    // With post-increment, only the call that moves the count from 0 to 1 freezes the view and
    // starts the model reload; nested calls only count.
    if (m_treeUpdates++ > 0) return;
    if (m_tree) m_tree->setUpdatesEnabled(false);
    m_model.beginReload();
}

void UpdateProgress::endTreeUpdate() {
    // With pre-decrement, only the call that brings the count back to 0 ends the reload, and
    // painting is switched on after endReload so the view draws the reloaded model once.
    if (--m_treeUpdates > 0) return;
    m_model.endReload();
    if (m_tree) m_tree->setUpdatesEnabled(true);
}

}  // namespace quillon
