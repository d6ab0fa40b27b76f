#pragma once

#include <QElapsedTimer>
#include <functional>
#include <memory>

#include "core/cataloging/scanobserver.h"

class QProgressDialog;
class QTreeView;
class QWidget;

namespace quillon {

class CatalogTreeModel;
class MessageBoxes;

// The window's side of a volume update: a progress box with a Cancel button that shows after a moment, the
// tree model reset around the change of volumes, messages in boxes.
class UpdateProgress final : public ScanObserver {
public:
    UpdateProgress(CatalogTreeModel& model, QTreeView* tree, MessageBoxes& boxes, QWidget* parent,
                   std::function<void()> cancel);
    ~UpdateProgress() override;
    UpdateProgress(const UpdateProgress&) = delete;
    UpdateProgress& operator=(const UpdateProgress&) = delete;

    bool ask(Question question, std::string_view text) override;
    void error(std::string_view message) override;
    void progress(const ScanProgress& where) override;
    void beginTreeUpdate() override;
    void endTreeUpdate() override;

private:
    CatalogTreeModel& m_model;
    QTreeView* m_tree;
    MessageBoxes& m_boxes;
    QWidget* m_parent;
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_sinceEvents;
    int m_treeUpdates = 0;
};

}  // namespace quillon
