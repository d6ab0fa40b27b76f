/*
 * Builds the search pane: the name box, the Look in list, the Search Now and Stop Search buttons
 * and a hidden options panel of media, date and size filters, and reads them back as a
 * SearchCriteria. The click handlers chain one into the next, MediaInfoClick into DateCBClick into
 * SizeCBClick, so calling the first brings every option row's visibility in line with its check
 * box. Every edit, box, radio and picker emits criteriaChanged(), so a listener can follow the
 * criteria while a run goes on. The Look in list holds the selected node, the catalog root and
 * then one entry per volume carrying its id; lookInScope() turns the current entry back into a
 * SearchScope.
 */
#include "gui/search/searchpane.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <limits>

#include "core/catalog/catalog.h"
#include "core/text/codepage.h"
#include "core/text/localeformat.h"
#include "gui/resources/findfileanimation.h"
#include "gui/resources/imagelists.h"

namespace quillon {

namespace {

// Where the pickers start: 22 July 2002, 20:44:56.978 and 20:44:21.777.
constexpr DateTime kSecondDateStart = 37459.8645483565;
constexpr DateTime kFirstDateStart = 37459.8641409375;

// The volumes of "Look in:" stand one level in from "My Catalogs".
class IndentDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Moves the item's left edge 10 pixels per level of IndentRole; entries without that role read
    // as 0 and stay flush, while the volumes' 1 moves them 10 pixels in.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        indented.rect.adjust(10 * index.data(SearchPane::IndentRole).toInt(), 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }
};

// Lays the widgets side by side from the left, indent pixels in; the closing stretch takes the
// spare width so they keep their own sizes.
QWidget* row(std::initializer_list<QWidget*> widgets, int indent, int spacing = 7) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(indent, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets) layout->addWidget(w);
    layout->addStretch(1);
    return holder;
}

// A fixed-width spin box that starts at 0, whatever its range.
QSpinBox* spinEdit(int minimum, int maximum, int step) {
    auto* spin = new QSpinBox;
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    spin->setValue(0);
    spin->setFixedWidth(52);
    return spin;
}

// The whole number written in the edit; anything else reads as 0.
std::int64_t spinValue(const QSpinBox* spin) {
    bool ok = false;
    // The text without prefix or suffix is parsed; a text that is not a whole number gives 0.
    const qlonglong value = spin->cleanText().toLongLong(&ok);
    return ok ? value : 0;
}

// A label showing the pointing hand; the clicks on it come through eventFilter() once it is
// installed there.
QLabel* clickText(const QString& text) {
    auto* label = new QLabel(text);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

}  // namespace

SearchPane::SearchPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SearchPane"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    // The pane was laid out for a small dialog font in a 225 pixel wide panel; a tenth smaller than the
    // desktop's usual font keeps the options panel within that width.
    QFont compact = font();
    // pointSizeF() is -1 for a font sized in pixels, which is left as it is.
    if (compact.pointSizeF() > 0) compact.setPointSizeF(compact.pointSizeF() * 0.9);
    setFont(compact);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 5, 6, 8);
    column->setSpacing(0);

    FindFile = new FindFileAnimation;
    FindFile->setObjectName(QStringLiteral("FindFile"));
    auto* title = new QLabel(QStringLiteral("Search for Files and Folders"));
    QFont bold = font();
    bold.setBold(true);
    title->setFont(bold);
    // A wide desktop font would have the title cut at the pane's usual width.
    title->setWordWrap(true);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(2);
    // The animation keeps to the top while the title wraps below its first line.
    titleRow->addWidget(FindFile, 0, Qt::AlignTop);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addSpacing(3);

    auto* rule = new QFrame;
    rule->setObjectName(QStringLiteral("Shape2"));
    // The style's own sunken line: a silver fill vanishes on the light grey of most desktop themes.
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setFixedHeight(2);
    rule->setMinimumWidth(155);
    column->addWidget(rule);
    column->addSpacing(8);

    column->addWidget(new QLabel(QStringLiteral("Search for files or folders named:")));
    column->addSpacing(3);
    FileNames = new QLineEdit;
    FileNames->setObjectName(QStringLiteral("FileNames"));
    FileNames->setMinimumWidth(155);
    column->addWidget(FileNames);
    column->addSpacing(8);

    column->addWidget(new QLabel(QStringLiteral("Look in:")));
    column->addSpacing(2);
    LookIn = new QComboBox;
    LookIn->setObjectName(QStringLiteral("LookIn"));
    LookIn->setIconSize({16, 16});
    LookIn->setItemDelegate(new IndentDelegate(LookIn));
    // The list keeps room for 12 characters and the icon, however long the volume names.
    LookIn->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    LookIn->setMinimumContentsLength(12);
    column->addWidget(LookIn);
    column->addSpacing(10);

    SearchNow = new QPushButton(QStringLiteral("Search Now"));
    SearchNow->setObjectName(QStringLiteral("SearchNow"));
    StopSearch = new QPushButton(QStringLiteral("Stop Search"));
    StopSearch->setObjectName(QStringLiteral("StopSearch"));
    // Disabled until setRunning(true).
    StopSearch->setEnabled(false);
    for (QPushButton* button : {SearchNow, StopSearch}) button->setMinimumWidth(70);
    column->addWidget(row({SearchNow, StopSearch}, 0, 9));
    column->addSpacing(9);

    SOptHiden = clickText(QStringLiteral(" Search Options >>"));
    SOptHiden->setObjectName(QStringLiteral("SOptHiden"));
    QFont underlined = font();
    underlined.setUnderline(true);
    SOptHiden->setFont(underlined);
    SOptHiden->setStyleSheet(QStringLiteral("color: blue;"));
    SOptHiden->installEventFilter(this);
    column->addWidget(SOptHiden);

    // The panel is built, then hidden; SOptHiden stays shown as the way to open it.
    buildOptionsPanel();
    column->addWidget(Panel2);
    Panel2->hide();
    column->addStretch(1);

    // The pickers show only a date, so each start's time of day is kept in m_secondTime and
    // m_firstTime for pickerValue() to join back in.
    setPicker(SecondDate, m_secondTime, kSecondDateStart);
    setPicker(FirstDate, m_firstTime, kFirstDateStart);

    connect(MediaInfo, &QCheckBox::toggled, this, &SearchPane::MediaInfoClick);
    connect(DateCB, &QCheckBox::toggled, this, &SearchPane::DateCBClick);
    connect(SizeCB, &QCheckBox::toggled, this, &SearchPane::SizeCBClick);
    connect(m_dateKinds, &QButtonGroup::buttonToggled, this, &SearchPane::RadioButClick);

    // Every input that feeds criteria() announces its change, so the controller can hand the new
    // criteria to a run going on.
    const auto changed = [this] { emit criteriaChanged(); };
    for (QLineEdit* edit : {FileNames, Artist, Title}) connect(edit, &QLineEdit::textChanged, this, changed);
    for (QCheckBox* box : {MediaInfo, DateCB, SizeCB}) connect(box, &QCheckBox::toggled, this, changed);
    connect(m_dateKinds, &QButtonGroup::buttonToggled, this, changed);
    for (QSpinBox* spin : {Months, Days, SizeEdit}) connect(spin, &QSpinBox::textChanged, this, changed);
    for (QDateTimeEdit* picker : {FirstDate, SecondDate})
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, changed);
    connect(LeastMost, &QComboBox::currentIndexChanged, this, changed);

    // The captions in the pane's own font, never cut by the columns beside them.
    for (QRadioButton* radio : {LastMonths, LastDays, Between})
        radio->setMinimumWidth(radio->sizeHint().width());

    // With every box unchecked, this chain hides the artist, title, date and size rows;
    // RadioButClick then enables only the Between pickers, as Between starts checked. FileNames
    // keeps its text, since the unchecked box matches the enabled name box.
    MediaInfoClick();
    RadioButClick();
}

void SearchPane::buildOptionsPanel() {
    Panel2 = new QFrame;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel2->setAutoFillBackground(true);
    QPalette white = Panel2->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel2->setPalette(white);
    auto* stack = new QVBoxLayout(Panel2);
    stack->setContentsMargins(1, 1, 1, 8);
    stack->setSpacing(6);

    SOptShown = clickText(QStringLiteral(" Search Options <<"));
    SOptShown->setObjectName(QStringLiteral("SOptShown"));
    SOptShown->setFixedHeight(15);
    SOptShown->setStyleSheet(QStringLiteral("color: white; background-color: navy;"));
    SOptShown->installEventFilter(this);
    stack->addWidget(SOptShown);

    MediaInfo = new QCheckBox(QStringLiteral("&Media Info (mp3 only)"));
    MediaInfo->setObjectName(QStringLiteral("MediaInfo"));
    stack->addWidget(row({MediaInfo}, 10));
    Artist = new QLineEdit;
    Artist->setObjectName(QStringLiteral("Artist"));
    Title = new QLineEdit;
    Title->setObjectName(QStringLiteral("Title"));
    for (QLineEdit* edit : {Artist, Title}) edit->setMinimumWidth(120);
    // The artist and title rows sit 15 pixels in, under their check box at 10.
    m_artistRow = row({Artist, new QLabel(QStringLiteral("Artist"))}, 15, 3);
    m_titleRow = row({Title, new QLabel(QStringLiteral("Title"))}, 15, 3);
    stack->addWidget(m_artistRow);
    stack->addWidget(m_titleRow);

    DateCB = new QCheckBox(QStringLiteral("&Date"));
    DateCB->setObjectName(QStringLiteral("DateCB"));
    stack->addWidget(row({DateCB}, 10));
    LastMonths = new QRadioButton(QStringLiteral("in the last"));
    LastMonths->setObjectName(QStringLiteral("LastMonths"));
    LastDays = new QRadioButton(QStringLiteral("in the last"));
    LastDays->setObjectName(QStringLiteral("LastDays"));
    Between = new QRadioButton(QStringLiteral("between"));
    Between->setObjectName(QStringLiteral("Between"));
    Between->setChecked(true);
    m_dateKinds = new QButtonGroup(this);
    for (QRadioButton* radio : {LastMonths, LastDays, Between}) {
        radio->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_dateKinds->addButton(radio);
    }
    // No limits: the numbers are read as typed, negative ones included.
    constexpr int kNoLimit = std::numeric_limits<int>::max();
    Months = spinEdit(-kNoLimit, kNoLimit, 1);
    Months->setObjectName(QStringLiteral("Months"));
    Days = spinEdit(-kNoLimit, kNoLimit, 1);
    Days->setObjectName(QStringLiteral("Days"));
    const auto picker = [](const char* name) {
        auto* edit = new QDateTimeEdit;
        edit->setObjectName(QLatin1StringView(name));
        // The short date format shows no time; the time of day is kept beside the picker (see
        // setPicker).
        edit->setDisplayFormat(activeLocaleFormat().shortDateFormat());
        edit->setCalendarPopup(true);
        edit->setMinimumWidth(90);
        return edit;
    };
    FirstDate = picker("FirstDate");
    SecondDate = picker("SecondDate");
    // One grid keeps the numbers and the dates in one column, whatever the width of the radio captions.
    m_dateRows = new QWidget;
    auto* grid = new QGridLayout(m_dateRows);
    // Narrow margins: with every option shown and the vertical scroll bar beside it, the panel still fits
    // the pane's first width.
    grid->setContentsMargins(6, 0, 0, 0);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(6);
    grid->addWidget(LastMonths, 0, 0);
    grid->addWidget(Months, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("months")), 0, 2);
    grid->addWidget(LastDays, 1, 0);
    grid->addWidget(Days, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("days")), 1, 2);
    grid->addWidget(Between, 2, 0);
    // Each picker spans the number and unit columns, so the dates are as wide as both.
    grid->addWidget(FirstDate, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("and")), 3, 0, Qt::AlignRight);
    grid->addWidget(SecondDate, 3, 1, 1, 2);
    // The empty fourth column takes the spare width, keeping the others at their own sizes.
    grid->setColumnStretch(3, 1);
    stack->addWidget(m_dateRows);

    SizeCB = new QCheckBox(QStringLiteral("&Size (files only)"));
    SizeCB->setObjectName(QStringLiteral("SizeCB"));
    stack->addWidget(row({SizeCB}, 10));
    LeastMost = new QComboBox;
    LeastMost->setObjectName(QStringLiteral("LeastMost"));
    LeastMost->addItems({QStringLiteral("at least"), QStringLiteral("at most")});
    LeastMost->setCurrentIndex(0);
    SizeEdit = spinEdit(0, 5250000, 10);
    SizeEdit->setObjectName(QStringLiteral("SizeEdit"));
    m_sizeRow = row({LeastMost, SizeEdit, new QLabel(QStringLiteral("KB"))}, 15, 4);
    stack->addWidget(m_sizeRow);
}

// Stores the value's time of day in time for pickerValue(); a date the user picks later keeps that
// time.
void SearchPane::setPicker(QDateTimeEdit* picker, QTime& time, DateTime value) {
    const QDateTime full = toQDateTime(value);
    time = full.time();
    picker->setDateTime(full);
}

DateTime SearchPane::pickerValue(const QDateTimeEdit* picker, QTime time) const {
    // Joins the picker's date to the stored time of day.
    return fromQDateTime(QDateTime(picker->date(), time));
}

SearchCriteria SearchPane::criteria() const {
    SearchCriteria c;
    const CodePage& codePage = activeCodePage();
    c.pattern = codePage.fromUnicode(FileNames->text());
    c.mediaInfo = MediaInfo->isChecked();
    c.artist = codePage.fromUnicode(Artist->text());
    c.title = codePage.fromUnicode(Title->text());
    c.dateOn = DateCB->isChecked();
    // Between is the fallback when neither "in the last" radio is checked.
    c.dateKind = LastMonths->isChecked() ? DateKind::LastMonths
                 : LastDays->isChecked() ? DateKind::LastDays
                                         : DateKind::Between;
    c.months = spinValue(Months);
    c.days = spinValue(Days);
    c.firstDate = pickerValue(FirstDate, m_firstTime);
    c.secondDate = pickerValue(SecondDate, m_secondTime);
    c.sizeOn = SizeCB->isChecked();
    // An index outside the two items, as -1 with no current item, gives Unselected.
    c.sizeSense = LeastMost->currentIndex() == 0   ? SizeSense::AtLeast
                  : LeastMost->currentIndex() == 1 ? SizeSense::AtMost
                                                   : SizeSense::Unselected;
    c.sizeKB = spinValue(SizeEdit);
    return c;
}

bool SearchPane::optionsShown() const {
    // isHidden() answers from the panel's own flag, so the result holds even while the pane itself
    // is not shown.
    return !Panel2->isHidden();
}

void SearchPane::ToggleSearchOptions() {
    const bool show = Panel2->isHidden();
    Panel2->setVisible(show);
    SOptHiden->setVisible(!show);
    // DateCBClick also runs SizeCBClick, so the rows match their boxes once the panel shows.
    DateCBClick();
    // Each toggle puts the first picker ten days before the second, at the second's time of day: a
    // second date of 22 July 2002 makes the first 12 July 2002.
    setPicker(FirstDate, m_firstTime, pickerValue(SecondDate, m_secondTime) - 10);
    if (!show) {
        // A hidden panel never restricts a search.
        MediaInfo->setChecked(false);
        DateCB->setChecked(false);
        SizeCB->setChecked(false);
    }
}

void SearchPane::MediaInfoClick() {
    const bool on = MediaInfo->isChecked();
    // The name box's enabled state records whether it was last set for media, so the text changes
    // only when that differs from the box: checking fills in *.mp3, unchecking empties it, and a
    // repeated call with the same state leaves the user's text.
    const bool was = !FileNames->isEnabled();
    FileNames->setEnabled(!on);
    if (on != was) FileNames->setText(on ? QStringLiteral("*.mp3") : QString());
    m_artistRow->setVisible(on);
    m_titleRow->setVisible(on);
    // Chained on so the date and size rows follow their boxes too.
    DateCBClick();
}

void SearchPane::DateCBClick() {
    const bool on = DateCB->isChecked();
    m_dateRows->setVisible(on);
    SizeCBClick();
}

void SearchPane::SizeCBClick() {
    m_sizeRow->setVisible(SizeCB->isChecked());
}

void SearchPane::RadioButClick() {
    Months->setEnabled(LastMonths->isChecked());
    Days->setEnabled(LastDays->isChecked());
    FirstDate->setEnabled(Between->isChecked());
    SecondDate->setEnabled(Between->isChecked());
}

void SearchPane::FillLookIn(const Catalog& catalog, const CatalogNode* selected) {
    const CodePage& codePage = activeCodePage();
    LookIn->clear();
    // Entry 0 is the selected node, or the catalog root when none is; entry 1 is always the root,
    // so lookInScope() reads entries below 2 by position.
    const CatalogNode& first = selected ? *selected : catalog.root();
    LookIn->addItem(catalogImage(first.image()), codePage.toUnicode(first.text()));
    LookIn->addItem(catalogImage(0), codePage.toUnicode(Catalog::kRootText));
    for (const auto& volume : catalog.root().children()) {
        LookIn->addItem(catalogImage(1), codePage.toUnicode(volume->text()));
        // Entries from 2 on carry their volume's id and one level of indent.
        const int entry = LookIn->count() - 1;
        LookIn->setItemData(entry, QVariant::fromValue<qulonglong>(volume->id()), VolumeIdRole);
        LookIn->setItemData(entry, 1, IndentRole);
    }
    LookIn->setCurrentIndex(0);
}

void SearchPane::setLookInLocation(const QString& path, int image) {
    // Nothing to update before FillLookIn() has filled the list.
    if (LookIn->count() == 0) return;
    LookIn->setItemText(0, path);
    LookIn->setItemIcon(0, catalogImage(image));
}

std::uint64_t SearchPane::lookInVolume(int entry) const {
    // Entries 0 and 1 and any index past the list name no volume and give 0.
    if (entry < 2 || entry >= LookIn->count()) return 0;
    return LookIn->itemData(entry, VolumeIdRole).toULongLong();
}

SearchScope SearchPane::lookInScope(const Catalog& catalog, const CatalogNode* selected) const {
    const int entry = LookIn->currentIndex();
    if (entry < 2) return SearchScope::lookInEntry(catalog, entry, selected);
    // The entry names its volume by id, so a list not yet rebuilt after a rename never searches another.
    const std::uint64_t id = lookInVolume(entry);
    for (const auto& volume : catalog.root().children())
        if (volume->id() == id) return SearchScope::selectedNode(*volume);
    // A volume no longer in the catalog gives an empty scope.
    return {};
}

void SearchPane::setRunning(bool running) {
    StopSearch->setEnabled(running);
    // Exactly one of the two buttons is enabled, which keyPressEvent() relies on to choose what
    // Enter does.
    SearchNow->setEnabled(!running);
    if (running)
        FindFile->start();
    else
        FindFile->stop();
}

bool SearchPane::eventFilter(QObject* watched, QEvent* event) {
    // A release on either label toggles the panel, and the event is consumed so the label does
    // nothing more with it.
    if ((watched == SOptHiden || watched == SOptShown) && event->type() == QEvent::MouseButtonRelease) {
        ToggleSearchOptions();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchPane::keyPressEvent(QKeyEvent* event) {
    // Enter in the name, the lists, the numbers or the dates acts on whichever of the two buttons is enabled:
    // it starts a run when none is going on and stops the one that is.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (SearchNow->isEnabled())
            SearchNow->click();
        else if (StopSearch->isEnabled())
            StopSearch->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillon
