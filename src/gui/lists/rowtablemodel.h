#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/lists/mediacolumns.h"
#include "core/lists/rowsort.h"
#include "gui/columnsizing/celltexts.h"
#include "gui/columnsizing/textadvances.h"
#include "gui/resources/icons.h"
#include "gui/resources/imagelists.h"

namespace quillon {

inline const void* rowKey(const ContentsRow& row) {
    return row.node ? static_cast<const void*>(row.node) : row.file;
}
inline const void* rowKey(const SearchRow& row) {
    return row.file ? static_cast<const void*>(row.file) : row.folder;
}
inline int rowImage(const ContentsRow& row) {
    return row.image;
}
inline int rowImage(const SearchRow& row) {
    return row.image();
}

// A flat list of plain row structs that refer to catalog records. Display texts are made only for the cells a
// view asks for, so a folder of a hundred thousand files costs one vector and one sort.
template <class Row>
class RowTableModel : public QAbstractTableModel, public CellTexts {
public:
    // The row's image index: 1 volume, 2 folder, 4 file.
    static constexpr int ImageRole = Qt::UserRole + 1;

    explicit RowTableModel(QObject* parent)
        : QAbstractTableModel(parent), m_images{catalogImage(0), catalogImage(1), catalogImage(2),
                                                catalogImage(3), catalogImage(4), catalogImage(5)} {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : ownColumnCount() + int(m_media.size());
    }

    // The media columns shown after the list's own columns, in the order of MediaField. Their texts and sort
    // keys are looked up in the volumes' media details only for the cells a view asks for and for a sort by
    // one of them: a list that shows none of them reads no detail at all.
    const std::vector<MediaField>& mediaColumns() const { return m_media; }
    void setMediaColumns(const std::vector<MediaField>& fields) {
        if (fields == m_media) return;
        const int own = ownColumnCount();
        if (!m_media.empty()) {
            beginRemoveColumns({}, own, own + int(m_media.size()) - 1);
            m_media.clear();
            endRemoveColumns();
        }
        if (!fields.empty()) {
            beginInsertColumns({}, own, own + int(fields.size()) - 1);
            m_media = fields;
            endInsertColumns();
        }
    }
    // The media field a column shows; nothing for the list's own columns.
    std::optional<MediaField> mediaFieldAt(int column) const {
        const int at = column - ownColumnCount();
        if (at < 0 || std::size_t(at) >= m_media.size()) return std::nullopt;
        return m_media[std::size_t(at)];
    }

    const std::vector<Row>& rows() const { return m_rows; }
    const Row* rowAt(int row) const {
        return row >= 0 && std::size_t(row) < m_rows.size() ? &m_rows[row] : nullptr;
    }

    // The whole list is replaced at once: one reset instead of a signal per row.
    void setRows(std::vector<Row> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    void clear() {
        setRows({});
        m_folder = nullptr;
    }
    // Rows found while a list fills, one insertion per batch.
    void appendRows(const std::vector<Row>& rows) {
        if (rows.empty()) return;
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        m_rows.insert(m_rows.end(), rows.begin(), rows.end());
        endInsertRows();
    }

    // Orders the rows by the shared comparison; selected and current rows follow their records.
    void sortBy(const SortState& sort) {
        reorder([&](std::vector<Row>& rows) { sortInto(rows, sort); });
    }
    // Sorts rows in the order sortBy makes; reads nothing the views change.
    void sortInto(std::vector<Row>& rows, const SortState& sort) const {
        const std::optional<MediaField> field = mediaFieldAt(sort.column);
        if (!field) {
            sortRows(rows, sort);
            return;
        }
        std::vector<const MediaDetail*> details;
        details.reserve(rows.size());
        for (const Row& row : rows) details.push_back(detailOf(row));
        sortRowsByMedia(rows, details, *field, sort.direction);
    }
    // The same rows in an order made elsewhere (sorted on another thread); selected and current rows follow
    // their records.
    void setOrder(std::vector<Row> ordered) {
        reorder([&](std::vector<Row>& rows) { rows = std::move(ordered); });
    }

    // The total that Space puts in place of "[SUB-DIR]".
    void setTotal(int row, std::int64_t kb) {
        if (!rowAt(row)) return;
        m_rows[std::size_t(row)].totalKB = kb;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole});
    }

    // The text of one cell as the list shows it.
    virtual QString text(const Row& row, int column) const = 0;
    QString cellText(int row, int column) const override {
        const Row* r = rowAt(row);
        return r ? text(*r, column) : QString();
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        const Row* row = index.isValid() ? rowAt(index.row()) : nullptr;
        if (!row) return {};
        switch (role) {
            case Qt::DisplayRole:
                return text(*row, index.column());
            case Qt::DecorationRole:
                if (index.column() == 0 && rowImage(*row) >= 0 &&
                    std::size_t(rowImage(*row)) < m_images.size())
                    return decoration(*row, std::size_t(rowImage(*row)));
                return {};
            case Qt::TextAlignmentRole:
                return index.column() == sizeColumn() ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                      : QVariant();
            case ImageRole:
                return rowImage(*row);
            default:
                return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
        if (orientation != Qt::Horizontal) return {};
        if (role == Qt::DisplayRole) return columnTitle(section);
        if (role == Qt::TextAlignmentRole && section == sizeColumn())
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        // A media column was asked for by name: sized to its contents, it still shows its title.
        if (role == kKeepsTitleRole) return mediaFieldAt(section).has_value();
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

protected:
    virtual int ownColumnCount() const = 0;
    virtual QString columnTitle(int column) const = 0;
    virtual int sizeColumn() const = 0;

    // The folder whose files the rows of a contents list are: the media details are found through it.
    void setFolder(const CatalogNode* folder) { m_folder = folder; }
    const MediaDetail* detailOf(const ContentsRow& row) const { return rowMediaDetail(row, m_folder); }
    const MediaDetail* detailOf(const SearchRow& row) const { return rowMediaDetail(row); }
    // The text of a media column's cell, or of its header; empty for any other column.
    QString mediaCellText(const Row& row, int column) const {
        const std::optional<MediaField> field = mediaFieldAt(column);
        return field ? mediaFieldText(detailOf(row), *field, activeLocaleFormat()) : QString();
    }
    QString mediaColumnTitle(int column) const {
        const std::optional<MediaField> field = mediaFieldAt(column);
        return field ? mediaFieldTitle(*field) : QString();
    }
    // Appends the advance sums of the media columns' texts to those of the list's own columns.
    void mediaColumnAdvances(TextAdvances& advances, std::vector<std::vector<double>>& sums) const {
        for (std::size_t m = 0; m < m_media.size(); ++m) {
            std::vector<double> column;
            column.reserve(m_rows.size());
            for (const Row& row : m_rows)
                column.push_back(
                    advances.sum(mediaFieldText(detailOf(row), m_media[m], activeLocaleFormat())));
            sums.push_back(std::move(column));
        }
    }

private:
    // The row's image; archives show theirs, and members carry the archive mark.
    QIcon decoration(const Row& row, std::size_t image) const {
        switch (rowMark(row)) {
            case RowMark::Archive:
                return m_archiveImage;
            case RowMark::Member:
                if (m_markedImages[image].isNull()) m_markedImages[image] = withArchiveMark(m_images[image]);
                return m_markedImages[image];
            case RowMark::Plain:
                break;
        }
        return m_images[image];
    }

    // Lets order(rows) put the rows in a new order, telling the views, whose persistent indexes follow the
    // records they refer to.
    template <class Order>
    void reorder(Order order) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        std::vector<const void*> keys;
        keys.reserve(std::size_t(before.size()));
        for (const QModelIndex& index : before) keys.push_back(rowKey(m_rows[std::size_t(index.row())]));
        order(m_rows);
        if (!before.isEmpty()) {
            // Only the few rows that persistent indexes refer to are looked for, in one pass over the new
            // order.
            std::unordered_map<const void*, int> rowOf;
            for (const void* key : keys) rowOf.emplace(key, -1);
            for (std::size_t i = 0; i < m_rows.size(); ++i) {
                const auto found = rowOf.find(rowKey(m_rows[i]));
                if (found != rowOf.end() && found->second < 0) found->second = int(i);
            }
            QModelIndexList after;
            after.reserve(before.size());
            for (qsizetype i = 0; i < before.size(); ++i) {
                const int row = rowOf.at(keys[std::size_t(i)]);
                after.push_back(row < 0 ? QModelIndex() : index(row, before[i].column()));
            }
            changePersistentIndexList(before, after);
        }
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    std::vector<Row> m_rows;
    std::vector<MediaField> m_media;
    const CatalogNode* m_folder = nullptr;
    std::array<QIcon, 6> m_images;
    QIcon m_archiveImage{catalogImage(int(CatalogImage::Archive))};
    mutable std::array<QIcon, 6> m_markedImages;
};

}  // namespace quillon
