#include "gui/columnsizing/columnsizer.h"

#include <QAbstractItemModel>
#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "gui/columnsizing/celltexts.h"
#include "gui/columnsizing/textadvances.h"

namespace quillon {

namespace {

// Up to this many rows every text is measured.
constexpr int kMeasureAllRows = 20000;
// In longer lists only the texts with the largest estimates are measured.
constexpr std::size_t kMeasuredCandidates = 256;
// Kerning and shaping make a text at most this many pixels, and a sixteenth of its estimate, wider than the
// sum of its characters' advances.
constexpr double kKerningSlack = 2;
// Of the candidates with one and the same estimate this many are measured.
constexpr std::size_t kMeasuredAlike = 8;
// Up to this many estimates within reach of the widest text are gathered at once; more are gathered by
// estimate in up to kGatheringPasses passes over the rows.
constexpr std::size_t kGatheredAtOnce = 2048;
constexpr int kGatheringPasses = 4;
static_assert(std::size_t(kMeasureAllRows) >= kMeasuredCandidates);

}  // namespace

ColumnSizer::ColumnSizer(const QFont& font) : m_metrics(font), m_unitMetrics(font) {}

std::vector<int> ColumnSizer::widestTexts(const QAbstractItemModel& model) const {
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    // Estimates of every text of a long list.
    std::vector<std::vector<double>> sums(static_cast<std::size_t>(columns));
    if (rows > kMeasureAllRows) {
        TextAdvances advances(
            [&](char16_t unit) { return float(m_unitMetrics.horizontalAdvance(QChar(unit))); });
        if (const auto* cells = dynamic_cast<const CellTexts*>(&model)) {
            cells->columnAdvances(advances, sums);
            sums.resize(static_cast<std::size_t>(columns));
        } else {
            for (int c = 0; c < columns; ++c) {
                for (int r = 0; r < rows; ++r)
                    sums[std::size_t(c)].push_back(advances.sum(model.index(r, c).data().toString()));
            }
        }
    }
    std::vector<int> widest(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) widest[std::size_t(c)] = widestText(model, c, sums[std::size_t(c)]);
    return widest;
}

// The width of the widest display text of a column; sums holds the estimates of its texts in a long list.
int ColumnSizer::widestText(const QAbstractItemModel& model, int column,
                            const std::vector<double>& sums) const {
    const int rows = model.rowCount();
    const auto* cells = dynamic_cast<const CellTexts*>(&model);
    auto textAt = [&](int row) {
        return cells ? cells->cellText(row, column) : model.index(row, column).data().toString();
    };
    int widest = 0;
    if (rows <= kMeasureAllRows || sums.size() != std::size_t(rows)) {
        for (int r = 0; r < rows; ++r) widest = std::max(widest, m_metrics.horizontalAdvance(textAt(r)));
        return widest;
    }
    // The rows are measured widest estimate first, ties in row order, among the kMeasuredCandidates widest
    // estimates. Once an estimate is too far below the widest text measured for kerning to make up the
    // difference, no text after it can be wider: so a text of the widest estimate is measured first, and only
    // the estimates that could still make a wider text are gathered. Texts with one and the same estimate
    // (sizes and dates whose digits are all as wide) differ by kerning alone: a few of them stand for the
    // rest.
    auto outOfReach = [](double estimate, int width) {
        return estimate + kKerningSlack + estimate / 16 < width;
    };
    const int first = int(std::max_element(sums.begin(), sums.end()) - sums.begin());
    widest = m_metrics.horizontalAdvance(textAt(first));
    struct Alike {
        double estimate = 0;
        std::size_t count = 0;                   // rows of this estimate among the candidates
        std::array<int, kMeasuredAlike> rows{};  // the first of them

        void take(int row) {
            if (count < kMeasuredAlike) rows[count] = row;
            ++count;
        }
    };
    std::vector<Alike> groups;
    // Few estimates within reach are gathered and put in order. Many are mostly many rows of one estimate
    // each (sizes and dates): those are gathered an estimate a pass over the rows, widest first, which
    // each pass also finds the next of, until the candidates are made up; should that take more than a few
    // passes, the widest candidates are picked out and put in order instead.
    const auto inReach = std::size_t(
        std::count_if(sums.begin(), sums.end(), [&](double sum) { return !outOfReach(sum, widest); }));
    bool gathered = false;
    if (inReach > kGatheredAtOnce) {
        double estimate = sums[std::size_t(first)];
        std::size_t candidates = 0;
        for (int pass = 0; pass < kGatheringPasses && !gathered; ++pass) {
            Alike group{estimate, 0, {}};
            double next = -TextAdvances::kUnknown;
            for (int r = 0; r < rows; ++r) {
                const double sum = sums[std::size_t(r)];
                if (sum == estimate) group.take(r);
                next = sum < estimate && sum > next ? sum : next;
            }
            groups.push_back(group);
            candidates += group.count;
            gathered = candidates >= kMeasuredCandidates || next == -TextAdvances::kUnknown ||
                       outOfReach(next, widest);
            estimate = next;
        }
        if (!gathered) groups.clear();
    }
    if (!gathered) {
        std::vector<std::pair<double, int>> candidates;
        candidates.reserve(inReach);
        for (int r = 0; r < rows; ++r) {
            const double sum = sums[std::size_t(r)];
            if (!outOfReach(sum, widest)) candidates.emplace_back(sum, r);
        }
        auto before = [](const std::pair<double, int>& a, const std::pair<double, int>& b) {
            return a.first > b.first || (a.first == b.first && a.second < b.second);
        };
        const auto top =
            candidates.begin() + std::ptrdiff_t(std::min(candidates.size(), kMeasuredCandidates));
        std::nth_element(candidates.begin(), top, candidates.end(), before);
        std::sort(candidates.begin(), top, before);
        for (auto c = candidates.begin(); c != top; ++c) {
            if (groups.empty() || groups.back().estimate != c->first) groups.push_back({c->first, 0, {}});
            groups.back().take(c->second);
        }
    }
    std::size_t position = 0;  // in the order of measuring, ties counted
    for (const Alike& group : groups) {
        if (position >= kMeasuredCandidates || outOfReach(group.estimate, widest)) break;
        const std::size_t measured = std::min({group.count, kMeasuredAlike, kMeasuredCandidates - position});
        for (std::size_t i = 0; i < measured; ++i) {
            if (group.rows[i] != first)
                widest = std::max(widest, m_metrics.horizontalAdvance(textAt(group.rows[i])));
        }
        position += group.count;
    }
    return widest;
}

}  // namespace quillon
