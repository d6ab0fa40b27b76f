#pragma once

#include <QFont>
#include <QFontMetrics>
#include <vector>

class QAbstractItemModel;

namespace quillon {

// Finds the widest display text of every column of a list in one font, for the automatic column resize. A
// short list is measured text by text. Measuring costs microseconds a text, which over a hundred thousand
// rows costs several times more than filling the list: so in a long list every text is first estimated from
// the sum of its characters' advances (measured once per character, and summed by the model from its records
// where it is a CellTexts), and only the widest estimates are measured. Kerning and shaping move a width by a
// pixel or two at most, so the widest text is among them; should a font kern some text wider than the sum of
// its characters, its column comes out that pixel or two narrower.
class ColumnSizer final {
public:
    explicit ColumnSizer(const QFont& font);

    // The pixel width of the widest display text of each column of model, in column order; 0 for a column of
    // a list without rows. Headers are not measured.
    std::vector<int> widestTexts(const QAbstractItemModel& model) const;

private:
    int widestText(const QAbstractItemModel& model, int column, const std::vector<double>& sums) const;

    QFontMetrics m_metrics;
    QFontMetricsF m_unitMetrics;
};

}  // namespace quillon
