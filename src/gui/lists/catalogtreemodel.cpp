/*
 * Presents the catalog as a Qt tree without items of its own: each index holds a CatalogNode
 * pointer, the single top row is the catalog root, and the rows below follow the nodes' shown
 * children. parent() climbs through node->parent() and indexOf, which places a node by its
 * shownRow. Volume changes go through overrides of CatalogChanges that wrap the core change in the
 * matching begin/end calls, so views keep their indexes. Names pass through the active code page
 * both ways.
 */
#include "gui/lists/catalogtreemodel.h"

#include "core/text/codepage.h"
#include "gui/resources/icons.h"
#include "gui/resources/imagelists.h"

namespace quillon {

// m_images is indexed by node->image(): 0 root, 1 volume, 2 folder.
CatalogTreeModel::CatalogTreeModel(Catalog& catalog, QObject* parent)
    : QAbstractItemModel(parent),
      CatalogChanges(catalog),
      m_images{catalogImage(0), catalogImage(1), catalogImage(2)},
      m_onlineVolumeImage(withOnlineMark(catalogImage(1))),
      m_archiveImage(catalogImage(int(CatalogImage::Archive))),
      m_archiveFolderImage(withArchiveMark(catalogImage(int(CatalogImage::Folder)))) {}

// Only the volume rows under the root can change online state; the state itself is read anew in
// data().
void CatalogTreeModel::onlineChanged() {
    const QModelIndex root = rootIndex();
    const int volumes = rowCount(root);
    if (volumes > 0)
        emit dataChanged(index(0, 0, root), index(volumes - 1, 0, root), {Qt::DecorationRole, OnlineRole});
}

CatalogNode* CatalogTreeModel::nodeAt(const QModelIndex& index) const {
    return index.isValid() ? static_cast<CatalogNode*>(index.internalPointer()) : nullptr;
}

QModelIndex CatalogTreeModel::indexOf(const CatalogNode* node) const {
    if (!node) return {};
    // The root's own row field is not a position under a parent: it is the model's single top row.
    const int row = node->level() == 0 ? 0 : node->shownRow();
    return createIndex(row, 0, const_cast<CatalogNode*>(node));
}

// Without a parent, only row 0 exists, and it is the catalog root. Below that, a row past the
// shown children gives an invalid index.
QModelIndex CatalogTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0) return {};
    if (!parent.isValid()) return row == 0 ? indexOf(&catalog().root()) : QModelIndex();
    const CatalogNode* node = nodeAt(parent);
    if (parent.column() != 0 || std::size_t(row) >= node->shownChildCount()) return {};
    return createIndex(row, 0, node->shownChild(std::size_t(row)));
}

QModelIndex CatalogTreeModel::parent(const QModelIndex& child) const {
    const CatalogNode* node = nodeAt(child);
    // A node without a parent maps to an invalid index through indexOf's null check.
    return node ? indexOf(node->parent()) : QModelIndex();
}

int CatalogTreeModel::rowCount(const QModelIndex& parent) const {
    // The invisible top holds exactly one row, the catalog root.
    if (!parent.isValid()) return 1;
    if (parent.column() != 0) return 0;
    return int(nodeAt(parent)->shownChildCount());
}

int CatalogTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CatalogTreeModel::data(const QModelIndex& index, int role) const {
    const CatalogNode* node = nodeAt(index);
    if (!node) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:  // a rename starts from the current name
            return activeCodePage().toUnicode(node->text());
        case Qt::ToolTipRole:
            // A volume's description says more than its name.
            if (node->level() == 1 && !node->volumeData()->description.empty())
                return QString::fromStdString(node->volumeData()->description);
            return activeCodePage().toUnicode(node->text());
        case Qt::DecorationRole:
            // A volume shows as online only when an online test has been set.
            if (node->level() == 1 && m_online && m_online(*node)) return m_onlineVolumeImage;
            if (node->isArchive()) return m_archiveImage;
            if (node->insideArchive()) return m_archiveFolderImage;
            return m_images[std::size_t(node->image())];
        case OnlineRole:
            return node->level() == 1 && m_online && m_online(*node);
        case ImageRole:
            return node->image();
        default:
            return {};
    }
}

Qt::ItemFlags CatalogTreeModel::flags(const QModelIndex& index) const {
    const CatalogNode* node = nodeAt(index);
    if (!node) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editing && node->level() == 1) flags |= Qt::ItemIsEditable;
    return flags;
}

bool CatalogTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    CatalogNode* node = nodeAt(index);
    // The handler sees the typed name first and may change it. If the result encodes to the
    // current bytes, e.g. the same name typed again, nothing is renamed and false is returned.
    if (role != Qt::EditRole || !node || node->level() != 1 || !m_editing) return false;
    QString name = value.toString();
    if (m_edited) m_edited(node, name);
    std::string bytes = activeCodePage().fromUnicode(name);
    if (bytes == node->text()) return false;
    renameVolume(node, std::move(bytes));
    return true;
}

// A rename can move the volume to another row. Each persistent index is therefore remembered as
// its node before the change and placed again by indexOf afterwards.
void CatalogTreeModel::renameVolume(CatalogNode* volume, std::string name) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<CatalogNode*> nodes;
    nodes.reserve(std::size_t(before.size()));
    for (const QModelIndex& index : before) nodes.push_back(nodeAt(index));
    CatalogChanges::renameVolume(volume, std::move(name));
    QModelIndexList after;
    after.reserve(before.size());
    for (CatalogNode* node : nodes) after << indexOf(node);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

CatalogNode* CatalogTreeModel::addVolume(Catalog& loaded) {
    if (loaded.volumeCount() == 0) return nullptr;
    const CatalogNode* root = &catalog().root();
    // The new row must be known before insertion: it is where the last volume of loaded goes by
    // its name. An empty loaded adds nothing and returns nullptr.
    const int row = catalog().volumeRowFor(loaded.root().child(loaded.volumeCount() - 1)->text());
    beginInsertRows(indexOf(root), row, row);
    CatalogNode* volume = CatalogChanges::addVolume(loaded);
    endInsertRows();
    return volume;
}

void CatalogTreeModel::removeVolume(CatalogNode* volume) {
    // The volume's current row under its parent is taken before the core removes it.
    beginRemoveRows(indexOf(volume->parent()), volume->row(), volume->row());
    CatalogChanges::removeVolume(volume);
    endRemoveRows();
}

}  // namespace quillon
