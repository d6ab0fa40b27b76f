/*
 * Decides whether a file record or a folder entry meets a SearchCriteria: name by mask or
 * contained text, then media artist and title, date and size. setCriteria rebuilds only the
 * matchers whose inputs changed, and a mask that fails to compile is kept as an error and rethrown
 * by each name test. The constructors prepare the matchers from the default criteria first.
 */
#include "core/search/searchengine.h"

#include <cmath>

namespace quillon {

namespace {

// The average length of a month in days (a year of 365.25 days over twelve).
constexpr double kDaysPerMonth = 30.4375;

}  // namespace

SearchEngine::SearchEngine(const CodePage& codePage)
    : m_codePage(&codePage), m_artist({}, codePage), m_title({}, codePage) {
    // m_prepared is still false here, so every matcher is built.
    setCriteria(m_criteria);
}

SearchEngine::SearchEngine(const SearchCriteria& criteria, const CodePage& codePage)
    : SearchEngine(codePage) {
    setCriteria(criteria);
}

bool SearchEngine::ChooseNameMode(std::string& pattern) {
    if (pattern.empty()) {
        // An empty pattern becomes the mask "*", which matches every name.
        pattern = "*";
        return true;
    }
    return pattern.find_first_of("*?") != std::string::npos;
}

void SearchEngine::setCriteria(const SearchCriteria& criteria) {
    const bool patternChanged =
        !m_prepared || criteria.pattern != m_criteria.pattern || criteria.useMask != m_preparedUseMask;
    // Compared with the needle the matcher holds, not with the old criteria.
    const bool artistChanged = !m_prepared || criteria.artist != m_artist.needle();
    const bool titleChanged = !m_prepared || criteria.title != m_title.needle();
    m_criteria = criteria;
    if (patternChanged) preparePattern();
    if (artistChanged) m_artist = ContainedText(m_criteria.artist, *m_codePage);
    if (titleChanged) m_title = ContainedText(m_criteria.title, *m_codePage);
    m_prepared = true;
}

void SearchEngine::preparePattern() {
    m_mask.reset();
    m_maskError.reset();
    m_nameText.reset();
    m_preparedUseMask = m_criteria.useMask;
    if (m_criteria.useMask) {
        try {
            m_mask = std::make_unique<TMask>(m_criteria.pattern, *m_codePage);
        } catch (const EMaskException& e) {
            // The error is kept so that setCriteria never throws; nameFits throws it on every
            // call.
            m_maskError = e;
        }
    } else {
        m_nameText.emplace(m_criteria.pattern, *m_codePage);
    }
}

bool SearchEngine::nameFits(std::string_view name) const {
    if (m_mask) return m_mask->matches(name);
    if (m_maskError) throw *m_maskError;
    return m_nameText->foundIn(name);
}

bool SearchEngine::dateFits(DateTime date) const {
    // The absolute difference, in days, so dates after today count as well. For example, with
    // months = 1, a span of 45 days gives trunc(1.48) = 1 and fits, while 62 days gives 2 and does
    // not.
    const double span = std::fabs(m_criteria.today - date);
    switch (m_criteria.dateKind) {
        case DateKind::LastMonths:
            return std::trunc(span / kDaysPerMonth) <= double(m_criteria.months);
        case DateKind::LastDays:
            return std::trunc(span) <= double(m_criteria.days);
        case DateKind::Between:
            // Both ends are inclusive and compared as full date-times.
            return m_criteria.firstDate <= date && date <= m_criteria.secondDate;
    }
    // Reached only for a value outside the enum, which then fits.
    return true;
}

bool SearchEngine::MatchFileEntry(const TFileData& file) const {
    if (!nameFits(file.Name())) return false;
    // Artist and title apply only to files that carry media info; other files pass these checks.
    if (m_criteria.mediaInfo && file.MediaInfo) {
        const TMediaInfo& media = *file.MediaInfo;
        const bool artistHolds = m_criteria.artist.empty() || m_artist.foundIn(media.Artist);
        // An untagged file has no title; its artist field holds the file name, which the title is looked for
        // in.
        const std::string_view titleSource = media.Title.empty() ? media.Artist : media.Title;
        const bool titleHolds = m_criteria.title.empty() || m_title.foundIn(titleSource);
        if (!artistHolds || !titleHolds) return false;
    }
    if (m_criteria.dateOn && !dateFits(file.Date)) return false;
    if (m_criteria.sizeOn) {
        switch (m_criteria.sizeSense) {
            case SizeSense::AtLeast:
                if (file.SizeKB < m_criteria.sizeKB) return false;
                break;
            case SizeSense::AtMost:
                if (file.SizeKB > m_criteria.sizeKB) return false;
                break;
            case SizeSense::Unselected:
                break;
        }
    }
    return true;
}

bool SearchEngine::MatchFolderEntry(DateTime date, std::string_view name) const {
    if (!nameFits(name)) return false;
    if (m_criteria.dateOn && !dateFits(date)) return false;
    // A folder has no size, so it never fits while the size criterion is on.
    return !m_criteria.sizeOn;
}

bool FitsMask(std::string_view name, std::string_view mask, const CodePage& codePage) {
    // Builds the mask on each call, so an invalid mask throws EMaskException here.
    return TMask(mask, codePage).matches(name);
}

}  // namespace quillon
