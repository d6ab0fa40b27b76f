/*
 * Shows a folder tree as a Qt item model that is filled only as it is opened. A hidden root node
 * holds one node per place, and each node owns its children and lists its sub-folders only on its
 * first load. Indexes carry a raw Node pointer, and the stored parent pointer and row let parent()
 * answer without searching. Views start loading through hasChildren, canFetchMore and fetchMore,
 * while index(path) loads each folder along the way itself.
 */
#include "gui/dialogs/placesmodel.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace quillon {

// row is the node's position in its parent's children; it stays right because children are only
// ever appended.
struct PlacesModel::Node {
    QString label;
    QString path;
    Node* parent = nullptr;
    int row = 0;
    bool loaded = false;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

// Avoids a doubled slash at the root: "/" and "usr" give "/usr", and "/home" and "x" give
// "/home/x".
QString childPath(const QString& folder, const QString& name) {
    return folder == u'/' ? u'/' + name : folder + u'/' + name;
}

}  // namespace

PlacesModel::PlacesModel(const std::vector<Place>& places, const QFileIconProvider& icons, QObject* parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>()), m_icons(icons) {
    // The root stands for the list of places, so it is never read from disk.
    m_root->loaded = true;
    for (const Place& place : places) {
        auto node = std::make_unique<Node>();
        node->label = place.label;
        node->path = place.path;
        node->parent = m_root.get();
        node->row = int(m_root->children.size());
        m_root->children.push_back(std::move(node));
    }
}

PlacesModel::~PlacesModel() = default;

PlacesModel::Node* PlacesModel::nodeAt(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex PlacesModel::indexOf(const Node* node) const {
    // Null and the root both map to the invalid index, which Qt uses for the top level.
    if (!node || node == m_root.get()) return {};
    return createIndex(node->row, 0,
                       const_cast<Node*>(node));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
}

void PlacesModel::load(Node& node) {
    if (node.loaded) return;
    // Set before listing, so an unreadable or empty folder is not read again on later calls.
    node.loaded = true;
    QFileInfoList entries = QDir(node.path).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                                          QDir::Name | QDir::IgnoreCase);
    // Nothing to insert; a row range from 0 to -1 is not a valid insertion.
    if (entries.isEmpty()) return;
    // Hidden folders after the others: they are seldom what is cataloged.
    std::stable_partition(entries.begin(), entries.end(),
                          [](const QFileInfo& entry) { return !entry.isHidden(); });
    // Views are told before the children are added and again after, as the model rules require.
    beginInsertRows(indexOf(&node), 0, int(entries.size()) - 1);
    for (const QFileInfo& entry : entries) {
        auto child = std::make_unique<Node>();
        child->label = entry.fileName();
        child->path = childPath(node.path, entry.fileName());
        child->parent = &node;
        child->row = int(node.children.size());
        node.children.push_back(std::move(child));
    }
    endInsertRows();
}

QString PlacesModel::filePath(const QModelIndex& index) const {
    return index.isValid() ? nodeAt(index)->path : QString();
}

QModelIndex PlacesModel::index(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    if (!QFileInfo(clean).isDir()) return {};
    // The place that holds the folder most closely.
    Node* best = nullptr;
    for (const auto& place : m_root->children) {
        const QString& root = place->path;
        // "/" holds every path. Any other place must equal the path or be followed by a "/", so
        // "/home/a" does not hold "/home/ab".
        const bool holds = root == u'/' || clean == root || clean.startsWith(root + u'/');
        // The longest holding path wins: for "/home/u/docs", a place at "/home/u" beats "/".
        if (holds && (!best || root.size() > best->path.size())) best = place.get();
    }
    if (!best) return {};
    Node* node = best;
    // For place "/home/u" and path "/home/u/docs", mid(8) leaves "docs"; for place "/", only the
    // leading slash is dropped.
    const QString rest = clean.mid(best->path == u'/' ? 1 : best->path.size() + 1);
    for (const QString& name : rest.split(u'/', Qt::SkipEmptyParts)) {
        // Each folder on the way is listed first, so every parent of the returned index already
        // has its rows in the model.
        load(*node);
        Node* next = nullptr;
        for (const auto& child : node->children) {
            if (child->label == name) next = child.get();
        }
        // A name not among the listed sub-folders, such as one made after its folder was first
        // listed, gives an invalid index.
        if (!next) return {};
        node = next;
    }
    return indexOf(node);
}

QModelIndex PlacesModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* node = nodeAt(parent);
    if (column != 0 || row < 0 || row >= int(node->children.size())) return {};
    return indexOf(node->children[std::size_t(row)].get());
}

QModelIndex PlacesModel::parent(const QModelIndex& child) const {
    return child.isValid() ? indexOf(nodeAt(child)->parent) : QModelIndex();
}

int PlacesModel::rowCount(const QModelIndex& parent) const {
    return int(nodeAt(parent)->children.size());
}

int PlacesModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant PlacesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Node* node = nodeAt(index);
    if (role == Qt::DisplayRole) return node->label;
    // Asked of the provider on every call; nothing is cached here.
    if (role == Qt::DecorationRole) return m_icons.icon(QFileInfo(node->path));
    if (role == Qt::ToolTipRole) return QDir::toNativeSeparators(node->path);
    return {};
}

bool PlacesModel::hasChildren(const QModelIndex& parent) const {
    const Node* node = nodeAt(parent);
    // Not listed yet: a folder is taken to have sub-folders until it is opened.
    return !node->loaded || !node->children.empty();
}

bool PlacesModel::canFetchMore(const QModelIndex& parent) const {
    return !nodeAt(parent)->loaded;
}

void PlacesModel::fetchMore(const QModelIndex& parent) {
    load(*nodeAt(parent));
}

}  // namespace quillon
