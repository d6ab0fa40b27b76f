#include "gui/lists/itemlistview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <algorithm>
#include <vector>

#include "gui/columnsizing/celltexts.h"
#include "gui/columnsizing/columnsizer.h"

namespace quillon {

namespace {

constexpr int kColumnMargin = 16;
constexpr int kPictureSpacing = 4;
constexpr int kWidestGrid = 320;

void setUpCommon(QAbstractItemView* view) {
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFrameShape(QFrame::NoFrame);
}

// The details style: a table whose rows each hold one record, kept in the list's ways. A table lays out a
// long list at once from its uniform row height, where a tree view places every row. Home and End go to the
// first and last row, and Left and Right scroll the columns instead of moving from cell to cell.
class DetailsView final : public QTableView {
public:
    explicit DetailsView(QWidget* parent) : QTableView(parent) {}

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex current = currentIndex();
        switch (action) {
            case MoveHome:
            case MoveEnd: {
                const int rows = model() ? model()->rowCount(rootIndex()) : 0;
                if (rows == 0) return current;
                return model()->index(action == MoveHome ? 0 : rows - 1, 0, rootIndex());
            }
            case MoveLeft:
            case MoveRight: {
                QScrollBar* bar = horizontalScrollBar();
                bar->setValue(bar->value() + (action == MoveLeft ? -1 : 1) * bar->singleStep());
                return current;
            }
            default: {
                const QModelIndex moved = QTableView::moveCursor(action, modifiers);
                return moved.isValid() ? moved.siblingAtColumn(0) : moved;
            }
        }
    }
};

// Names under large icons: as much as fits on a first line, broken between words where it can be, and the
// rest on a second line that loses its middle when still too long. The style's own wrapping would cut every
// line short on its own and leave two ellipses.
class TwoLineNames final : public QStyledItemDelegate {
public:
    explicit TwoLineNames(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_view->viewMode() != QListView::IconMode) return;
        // The text's own width in the item: the style keeps a margin on either side.
        const int width = option->rect.width() - 2 * kTextMargin - 2;
        option->text = twoLines(option->text, option->font, width);
    }

private:
    static constexpr int kTextMargin = 3;

    static QString twoLines(const QString& text, const QFont& font, int width) {
        const QFontMetrics metrics(font);
        if (width <= 0 || metrics.horizontalAdvance(text) <= width) return text;
        QTextLayout layout(text, font);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(width);
        layout.endLayout();
        const int cut = std::max(1, first.textLength());
        const QString rest = text.mid(cut).trimmed();
        if (rest.isEmpty()) return text;
        return text.left(cut).trimmed() + QChar::LineSeparator +
               metrics.elidedText(rest, Qt::ElideMiddle, width);
    }

    QListView* m_view;
};

}  // namespace

ItemListView::ItemListView(QWidget* parent)
    : QStackedWidget(parent), m_icons(new QListView(this)), m_details(new DetailsView(this)) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setUpCommon(m_icons);
    setUpCommon(m_details);
    m_icons->setUniformItemSizes(true);
    m_icons->setMovement(QListView::Static);
    m_icons->setResizeMode(QListView::Adjust);
    // Lays out a large folder in steps so the window answers while a hundred thousand icons are placed.
    m_icons->setLayoutMode(QListView::Batched);
    m_icons->setBatchSize(2000);
    m_icons->setTextElideMode(Qt::ElideMiddle);
    m_icons->setItemDelegate(new TwoLineNames(m_icons));

    m_details->setShowGrid(false);
    m_details->setWordWrap(false);
    m_details->setTabKeyNavigation(false);
    m_details->setCornerButtonEnabled(false);
    m_details->setIconSize({16, 16});
    QHeaderView* rows = m_details->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // As high as the style makes an item of a line of text beside a picture, as a tree view's rows are.
    QStyleOptionViewItem item;
    item.initFrom(m_details);
    item.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    item.text = QStringLiteral("Xg");
    item.decorationSize = m_details->iconSize();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(
        m_details->style()->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), m_details).height());
    m_details->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_details->horizontalHeader()->setHighlightSections(false);
    m_details->setSortingEnabled(false);
    m_details->horizontalHeader()->setSectionsClickable(true);
    m_details->horizontalHeader()->setSectionsMovable(false);
    // The last column reaches the view's edge by fillToEdge, not by the header's stretch, which would also
    // narrow it below its texts in a narrow window.
    m_details->horizontalHeader()->setStretchLastSection(false);
    m_details->horizontalHeader()->setSortIndicatorShown(true);
    m_details->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Columns as narrow as an empty list's 16 pixels.
    m_details->horizontalHeader()->setMinimumSectionSize(kColumnMargin);

    addWidget(m_icons);
    addWidget(m_details);
    setCurrentWidget(m_details);

    connect(m_details->horizontalHeader(), &QHeaderView::sectionClicked, this, &ItemListView::columnClicked);
    connect(m_icons, &QAbstractItemView::doubleClicked, this, &ItemListView::rowDoubleClicked);
    connect(m_details, &QAbstractItemView::doubleClicked, this, &ItemListView::rowDoubleClicked);
    m_icons->installEventFilter(this);
    m_details->installEventFilter(this);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_icons), static_cast<QAbstractItemView*>(m_details)}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
            const QModelIndex index = view->indexAt(pos);
            if (!index.isValid()) return;
            selectRow(index.row());
            emit rowMenuRequested(view->viewport()->mapToGlobal(pos));
        });
    }
    m_details->viewport()->installEventFilter(this);
    QHeaderView* header = m_details->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint& pos) { emit headerMenuRequested(header->mapToGlobal(pos)); });
    connect(m_details->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                // A width the user dragged becomes the column's own.
                if (!m_filling && column == m_details->model()->columnCount() - 1) m_lastColumnWidth = width;
            });
}

void ItemListView::fillToEdge() {
    const QAbstractItemModel* model = m_details->model();
    if (!model || model->columnCount() == 0 || m_lastColumnWidth < 0) return;
    const int last = model->columnCount() - 1;
    const QHeaderView* header = m_details->horizontalHeader();
    // Shared columns fill the width themselves.
    if (header->stretchSectionCount() > 0) return;
    const int others = header->length() - header->sectionSize(last);
    const int width = std::max(m_lastColumnWidth, m_details->viewport()->width() - others);
    if (width == header->sectionSize(last)) return;
    m_filling = true;
    m_details->setColumnWidth(last, width);
    m_filling = false;
}

void ItemListView::showSortIndicator(int column, bool ascending) {
    const QAbstractItemModel* model = m_details->model();
    const bool exists = model && column >= 0 && column < model->columnCount();
    m_details->horizontalHeader()->setSortIndicator(exists ? column : -1,
                                                    ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void ItemListView::setModel(QAbstractItemModel* model) {
    m_details->setModel(model);
    // The grid of the small icons and list styles follows the names after every fill.
    connect(model, &QAbstractItemModel::modelReset, this, &ItemListView::fitGridToNames);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ItemListView::fitGridToNames);
    connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this, &ItemListView::keepLastColumnWidth);
    connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, &ItemListView::keepLastColumnWidth);
    connect(model, &QAbstractItemModel::columnsInserted, this, &ItemListView::takeLastColumnWidth);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &ItemListView::takeLastColumnWidth);
    m_icons->setModel(model);
    QItemSelectionModel* old = m_icons->selectionModel();
    m_icons->setSelectionModel(m_details->selectionModel());
    // The view leaves a replaced selection model to its owner.
    if (old && old != m_icons->selectionModel()) old->deleteLater();
}

void ItemListView::keepLastColumnWidth() {
    const QAbstractItemModel* model = m_details->model();
    if (!model || model->columnCount() == 0 || m_lastColumnWidth < 0) return;
    m_filling = true;
    m_details->setColumnWidth(model->columnCount() - 1, m_lastColumnWidth);
    m_filling = false;
}

void ItemListView::takeLastColumnWidth() {
    const QAbstractItemModel* model = m_details->model();
    if (!model || model->columnCount() == 0) return;
    m_lastColumnWidth = m_details->columnWidth(model->columnCount() - 1);
    fillToEdge();
}

void ItemListView::setColumnWidths(const std::vector<int>& widths) {
    m_filling = true;
    for (std::size_t c = 0; c < widths.size(); ++c) m_details->setColumnWidth(int(c), widths[c]);
    m_filling = false;
    if (!widths.empty()) m_lastColumnWidth = widths.back();
    fillToEdge();
}

void ItemListView::setSharedColumns(const std::vector<int>& columns, int minimumWidth) {
    QHeaderView* header = m_details->horizontalHeader();
    header->setMinimumSectionSize(std::max(header->minimumSectionSize(), minimumWidth));
    for (const int c : columns) header->setSectionResizeMode(c, QHeaderView::Stretch);
}

QAbstractItemView* ItemListView::currentView() const {
    return m_style == ViewStyle::Details ? static_cast<QAbstractItemView*>(m_details) : m_icons;
}

void ItemListView::setViewStyle(ViewStyle style) {
    const bool hadFocus = currentView()->hasFocus();
    m_style = style;
    switch (style) {
        case ViewStyle::LargeIcons: {
            m_icons->setViewMode(QListView::IconMode);
            m_icons->setFlow(QListView::LeftToRight);
            m_icons->setWrapping(true);
            m_icons->setWordWrap(true);
            m_icons->setIconSize({32, 32});
            // Room for two lines of a name under the picture; a longer name loses its middle, where the
            // numbers and dates that tell names apart are least often found.
            const int line = m_icons->fontMetrics().lineSpacing();
            m_icons->setGridSize(
                {std::max(84, 12 * m_icons->fontMetrics().averageCharWidth()), 32 + 10 + 2 * line + 6});
            break;
        }
        case ViewStyle::SmallIcons:
            m_icons->setViewMode(QListView::ListMode);
            m_icons->setFlow(QListView::LeftToRight);
            m_icons->setWrapping(true);
            m_icons->setWordWrap(false);
            m_icons->setIconSize({16, 16});
            m_icons->setGridSize({gridWidthForNames(128), std::max(20, m_icons->fontMetrics().height() + 4)});
            break;
        case ViewStyle::List:
            m_icons->setViewMode(QListView::ListMode);
            m_icons->setFlow(QListView::TopToBottom);
            m_icons->setWrapping(true);
            m_icons->setWordWrap(false);
            m_icons->setIconSize({16, 16});
            m_icons->setGridSize({gridWidthForNames(180), std::max(18, m_icons->fontMetrics().height() + 2)});
            break;
        case ViewStyle::Details:
            break;
    }
    setCurrentWidget(currentView());
    if (hadFocus) currentView()->setFocus();
}

int ItemListView::gridWidthForNames(int least) const {
    const QAbstractItemModel* model = m_icons->model();
    if (!model || model->rowCount() == 0) return least;
    const int widest = ColumnSizer(m_icons->font()).widestTexts(*model).front();
    // Picture, spacing, the name and a margin; a very long name is cut in its middle rather than making
    // every cell as wide as the view.
    return std::clamp(16 + kPictureSpacing + widest + 12, least, kWidestGrid);
}

void ItemListView::fitGridToNames() {
    if (m_style == ViewStyle::SmallIcons || m_style == ViewStyle::List) setViewStyle(m_style);
}

int ItemListView::selectedRow() const {
    const QModelIndexList rows =
        m_details->selectionModel() ? m_details->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ItemListView::selectRow(int row) {
    QAbstractItemModel* model = m_details->model();
    if (!model) return;
    m_details->selectionModel()->setCurrentIndex(
        model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ItemListView::adjustColumns() {
    if (m_style != ViewStyle::Details) return;
    QAbstractItemModel* model = m_details->model();
    if (!model) return;
    const std::vector<int> widest = ColumnSizer(m_details->font()).widestTexts(*model);
    // The details view draws the row's picture inside the first column, before the caption; an empty list
    // has no picture to make room for.
    const int picture = model->rowCount() > 0 ? m_details->iconSize().width() + kPictureSpacing : 0;
    m_details->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_filling = true;
    const QFontMetrics titles = m_details->horizontalHeader()->fontMetrics();
    int width = 0;
    for (std::size_t c = 0; c < widest.size(); ++c) {
        width = widest[c] + kColumnMargin + (c == 0 ? picture : 0);
        // Columns the user added show their titles whole, with room for the sort mark.
        if (model->headerData(int(c), Qt::Horizontal, kKeepsTitleRole).toBool()) {
            const QString title = model->headerData(int(c), Qt::Horizontal).toString();
            width = std::max(width, titles.horizontalAdvance(title) + titles.height() + kColumnMargin);
        }
        m_details->setColumnWidth(int(c), width);
    }
    m_filling = false;
    if (!widest.empty()) m_lastColumnWidth = width;
    fillToEdge();
}

int ItemListView::columnWidth(int column) const {
    const QAbstractItemModel* model = m_details->model();
    if (model && column == model->columnCount() - 1 && m_lastColumnWidth >= 0 &&
        m_details->horizontalHeader()->stretchSectionCount() == 0)
        return m_lastColumnWidth;
    return m_details->columnWidth(column);
}

bool ItemListView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == m_details->viewport()) fillToEdge();
    if (event->type() == QEvent::KeyPress && watched == currentView()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space) emit spacePressed();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) emit enterPressed();
    }
    return QStackedWidget::eventFilter(watched, event);
}

}  // namespace quillon
