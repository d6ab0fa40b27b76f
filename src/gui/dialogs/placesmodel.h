#pragma once

#include <QAbstractItemModel>
#include <QFileIconProvider>
#include <QString>
#include <memory>
#include <vector>

namespace quillon {

// The folders of the New Catalog dialog as a Linux user looks for them: the home folder first, then the
// drives and discs mounted for the user (under /media, /run/media and /mnt, and optical discs anywhere), then
// the whole file system. Each place is a folder tree whose sub-folders are listed when it is opened.
class PlacesModel final : public QAbstractItemModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlacesModel)

public:
    struct Place {
        QString label;
        QString path;  // absolute, without a trailing "/" except for "/" itself
    };
    // The places in order; the icons come from icons, which must outlive the model.
    PlacesModel(const std::vector<Place>& places, const QFileIconProvider& icons, QObject* parent = nullptr);
    ~PlacesModel() override;

    // The folder's path, empty for an invalid index.
    QString filePath(const QModelIndex& index) const;
    // The folder below the place whose path holds it most closely (the home folder rather than the file
    // system), its parents listed on the way; invalid when it is in no place or no longer exists.
    QModelIndex index(const QString& path);
    using QAbstractItemModel::index;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Node;
    Node* nodeAt(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    void load(Node& node);

    std::unique_ptr<Node> m_root;
    const QFileIconProvider& m_icons;
};

}  // namespace quillon
