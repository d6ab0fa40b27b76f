#pragma once

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/duplicates/duplicatefinder.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quillon {

// Find Duplicates: the groups of identical files over all volumes, found on a thread of its own with a Stop
// button, the most space wasted first. A double-click on a copy shows its folder in the main window; the list
// can be saved as a report.
class DuplicatesDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DuplicatesDialog)

public:
    using ContentsOf = std::function<VolumeContents(const CatalogNode&)>;
    DuplicatesDialog(const Catalog& catalog, ContentsOf contentsOf,
                     std::function<void(const std::string& report)> save,
                     std::function<void(const FileRef& copy)> show, QWidget* parent = nullptr);
    ~DuplicatesDialog() override;

    // Starts the search; the list fills when it ends.
    void start();
    QTreeWidget* list() const { return m_list; }
    QString statusText() const;

signals:
    void finished();

private:
    void showGroups();
    void stop();

    const Catalog& m_catalog;
    ContentsOf m_contentsOf;
    std::function<void(const std::string&)> m_save;
    std::function<void(const FileRef&)> m_show;
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
    std::vector<DuplicateGroup> m_groups;
    std::vector<const DuplicateGroup*> m_itemGroups;
    QTreeWidget* m_list;
    QLabel* m_status;
    QPushButton* m_stopButton;
    QPushButton* m_saveButton;
};

}  // namespace quillon
