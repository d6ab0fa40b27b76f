/*
 * Finds groups of identical files across the catalog and shows them in a two-level tree. start()
 * runs findDuplicates on a worker thread and passes m_stop, so Stop and the destructor can cut the
 * search short. The worker posts its result back to the dialog's thread, where showGroups joins
 * the worker and adds one top-level item per group with one child per copy. It also records each
 * group's address in m_itemGroups, in the same order as the top-level rows, so a double-click can
 * map a row back to its group.
 */
#include "gui/duplicates/duplicatesdialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/text/codepage.h"

namespace quillon {

namespace {

// Traditional format counts in 1024s with one decimal, e.g. 1536 bytes reads as 1.5 KB, with the
// locale's decimal separator.
QString sizeText(std::uint64_t bytes) {
    return QLocale().formattedDataSize(qint64(bytes), 1, QLocale::DataSizeTraditionalFormat);
}

}  // namespace

DuplicatesDialog::DuplicatesDialog(const Catalog& catalog, ContentsOf contentsOf,
                                   std::function<void(const std::string& report)> save,
                                   std::function<void(const FileRef& copy)> show, QWidget* parent)
    : QDialog(parent),
      m_catalog(catalog),
      m_contentsOf(std::move(contentsOf)),
      m_save(std::move(save)),
      m_show(std::move(show)),
      m_list(new QTreeWidget(this)),
      m_status(new QLabel(this)) {
    setObjectName(QStringLiteral("Duplicates"));
    setWindowTitle(QStringLiteral("Find Duplicates"));
    m_list->setObjectName(QStringLiteral("DuplicateGroups"));
    m_list->setHeaderLabels({QStringLiteral("Copies"), QStringLiteral("Size"), QStringLiteral("Wasted")});
    m_list->setRootIsDecorated(true);
    m_list->setUniformRowHeights(true);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_status->setObjectName(QStringLiteral("DuplicatesStatus"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_stopButton = buttons->addButton(QStringLiteral("&Stop"), QDialogButtonBox::ActionRole);
    m_saveButton = buttons->addButton(QStringLiteral("&Save..."), QDialogButtonBox::ActionRole);
    // Save waits for showGroups, which enables it only when some group was found.
    m_saveButton->setEnabled(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_stopButton, &QPushButton::clicked, this, &DuplicatesDialog::stop);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { m_save(duplicatesText(m_groups)); });
    // A group row has no parent and is ignored. A copy row's group position selects the group and
    // its child position selects the copy, e.g. the third child of the second group shows
    // copies[2] of *m_itemGroups[1]; the dialog then closes.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        QTreeWidgetItem* group = item->parent();
        if (!group) return;
        const DuplicateGroup& found = *m_itemGroups[std::size_t(m_list->indexOfTopLevelItem(group))];
        m_show(found.copies[std::size_t(group->indexOfChild(item))]);
        accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(640, 420);
}

// The flag is set first so the search can end early; the join keeps the thread, which uses this,
// from outliving the dialog.
DuplicatesDialog::~DuplicatesDialog() {
    stop();
    if (m_worker.joinable()) m_worker.join();
}

void DuplicatesDialog::start() {
    m_status->setText(QStringLiteral("Looking for duplicates in every volume..."));
    // The worker touches only m_catalog, m_contentsOf and m_stop; m_groups and the widgets are
    // changed only in the queued call, on the dialog's thread.
    m_worker = std::thread([this] {
        DuplicateOptions options;
        options.stop = &m_stop;
        std::vector<DuplicateGroup> groups = findDuplicates(m_catalog, m_contentsOf, options);
        QMetaObject::invokeMethod(
            this,
            [this, groups = std::move(groups)]() mutable {
                m_groups = std::move(groups);
                showGroups();
            },
            Qt::QueuedConnection);
    });
}

void DuplicatesDialog::stop() {
    m_stop = true;
}

void DuplicatesDialog::showGroups() {
    // The worker's last step posted this call, so the join ends at once, and afterwards the
    // destructor finds nothing to join.
    if (m_worker.joinable()) m_worker.join();
    m_stopButton->setEnabled(false);
    m_saveButton->setEnabled(!m_groups.empty());
    const CodePage& cp = activeCodePage();
    std::uint64_t wasted = 0;
    // Painting is held back while what can be many thousands of items are added.
    m_list->setUpdatesEnabled(false);
    for (const DuplicateGroup& group : m_groups) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(
            0, QStringLiteral("%1 copies%2")
                   .arg(group.copies.size())
                   .arg(group.probable ? QStringLiteral(", probable (same name and size)") : QString()));
        item->setText(1, sizeText(group.size));
        item->setText(2, sizeText(group.waste()));
        for (const FileRef& copy : group.copies) new QTreeWidgetItem(item, {cp.toUnicode(copyPath(copy))});
        m_itemGroups.push_back(&group);
        wasted += group.waste();
    }
    // A short list open at once: the copies are what the user came for.
    if (m_groups.size() <= 100) m_list->expandAll();
    m_list->setUpdatesEnabled(true);
    m_list->resizeColumnToContents(1);
    m_list->resizeColumnToContents(2);
    // Stopped with nothing found reads "Stopped.". Nothing found otherwise reads "No identical
    // files were found.". Otherwise the count and waste are shown, e.g. "3 groups of identical
    // files; the extra copies take 2.0 MB.". A stopped search that did find groups is reported
    // like a finished one.
    m_status->setText(m_stop && m_groups.empty() ? QStringLiteral("Stopped.")
                      : m_groups.empty()
                          ? QStringLiteral("No identical files were found.")
                          : (m_groups.size() == 1
                                 ? QStringLiteral("1 group of identical files")
                                 : QStringLiteral("%1 groups of identical files").arg(m_groups.size())) +
                                QStringLiteral("; the extra copies take %1.").arg(sizeText(wasted)));
    emit finished();
}

QString DuplicatesDialog::statusText() const {
    return m_status->text();
}

}  // namespace quillon
