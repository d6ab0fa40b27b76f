// The search commands: a search over the loaded catalogs, and a mask tested against names.
#include <QDate>
#include <QTime>
#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>

#include "cli/clicontext.h"
#include "cli/json.h"
#include "cli/mediajson.h"
#include "core/catalog/nodepath.h"
#include "core/lists/rowsort.h"
#include "core/search/masks.h"
#include "core/search/searchengine.h"
#include "core/search/searchreport.h"
#include "core/search/searchrun.h"
#include "core/text/codepage.h"
#include "core/text/localeformat.h"
#include "core/volumedata/mediadetails.h"

namespace quillon::cli {

namespace {

constexpr const char* kSearchUsage =
    "usage: quillon-cli search [--in SCOPE] [--name PATTERN] [--artist TEXT] [--title TEXT]\n"
    "       [--last-months N | --last-days N | --between FROM TO] [--at-least KB | --at-most KB]\n"
    "       [--sort name|volume|path|size|modified|media] [--desc] [--json] [--report FILE]";

// The whole text must be an integer that fits in int64. For example, "12x" fails because ptr stops
// short of end, and "" fails too. from_chars accepts a leading minus, so "-3" parses.
std::optional<std::int64_t> parseInteger(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// "YYYY-MM-DDTHH:MM:SS", or "YYYY-MM-DD" for 00:00:00 of that day.
std::optional<DateTime> parseDateTime(const std::string& text) {
    DateTimeParts p;
    // Reads exactly length characters starting at at as a number. It fails when the field runs
    // past the end of the text or holds a character that from_chars does not take.
    const auto number = [&](std::size_t at, std::size_t length, int& out) {
        if (at + length > text.size()) return false;
        const auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + at + length, out);
        return ec == std::errc() && ptr == text.data() + at + length;
    };
    // Only the two fixed widths are accepted, so a date written with one-digit month or day is
    // refused.
    if (text.size() != 10 && text.size() != 19) return std::nullopt;
    if (!number(0, 4, p.year) || text[4] != '-' || !number(5, 2, p.month) || text[7] != '-' ||
        !number(8, 2, p.day)) {
        return std::nullopt;
    }
    if (text.size() == 19 && (text[10] != 'T' || !number(11, 2, p.hour) || text[13] != ':' ||
                              !number(14, 2, p.minute) || text[16] != ':' || !number(17, 2, p.second))) {
        return std::nullopt;
    }
    // Qt checks the ranges that the digit parsing cannot, such as month 13, a day past the month's
    // end, or hour 24.
    if (!QDate(p.year, p.month, p.day).isValid() || !QTime(p.hour, p.minute, p.second).isValid()) {
        return std::nullopt;
    }
    return encodeDateTime(p);
}

// The position in kNames is the column number: "size" gives 3. Names are matched exactly,
// including case.
std::optional<int> sortColumn(const std::string& name) {
    static constexpr const char* kNames[] = {"name", "volume", "path", "size", "modified", "media"};
    for (int i = 0; i < kSearchColumnCount; ++i) {
        if (name == kNames[i]) return i;
    }
    return std::nullopt;
}

// "My Catalogs", a volume's name, or a path string as the path box takes it.
std::optional<SearchScope> resolveScope(Catalog& catalog, const std::string& scope) {
    // The catalog root text is checked first, then volume names (the first match wins), and only
    // then a node path.
    if (scope == Catalog::kRootText) return SearchScope::allVolumes();
    for (std::size_t i = 0; i < catalog.volumeCount(); ++i) {
        if (catalog.root().child(i)->text() == scope) return SearchScope::volume(catalog, int(i));
    }
    if (const CatalogNode* node = resolveNodePath(catalog, scope)) return SearchScope::selectedNode(*node);
    return std::nullopt;
}

// Builds one JSON line per search row. Folders get null for kb and media, and null info, because
// only files have them.
std::string jsonRow(const SearchRow& row) {
    std::string out = "{\"kind\":";
    out += row.file ? "\"file\"" : "\"folder\"";
    out += ",\"name\":" + jsonString(row.name());
    out += ",\"volume\":" + jsonString(row.volumeName());
    out += ",\"path\":" + jsonString(pathText(row));
    out += ",\"kb\":" + (row.file ? std::to_string(row.file->SizeKB) : std::string("null"));
    out += ",\"modified\":\"" + isoText(row.date()) + '"';
    // The media text is written only for a file that has MediaInfo; otherwise it is null.
    out += ",\"media\":" + (row.file && row.file->MediaInfo ? jsonString(mediaText(*row.file)) : "null");
    out += ",\"info\":" + jsonMediaInfo(row.file ? mediaDetailOf(*row.folder, *row.file) : nullptr);
    const RowMark mark = rowMark(row);
    // The archive and in_archive keys appear only when true; otherwise they are left out.
    if (mark == RowMark::Archive) out += ",\"archive\":true";
    if (mark == RowMark::Member) out += ",\"in_archive\":true";
    out += "}\n";
    return out;
}

}  // namespace

// All options are taken before the leftover check, and the criteria are built from them. The mask
// is checked before any catalog is loaded. After that the search runs, its hits are sorted, and
// each row is printed as text or JSON. A report is written only when asked for.
int runSearch(CliContext& context) {
    const auto usage = [&] { return context.fail(kUsage, kSearchUsage); };
    SearchCriteria criteria;
    std::string scopeText(Catalog::kRootText);
    context.takeOption("--in", scopeText);
    const bool nameGiven = context.takeOption("--name", criteria.pattern);
    criteria.mediaInfo = context.takeOption("--artist", criteria.artist);
    // takeOption comes first in the ||, so --title is always taken even when --artist was given.
    // This way neither option is left behind for checkNoUnknownOptions.
    criteria.mediaInfo = context.takeOption("--title", criteria.title) || criteria.mediaInfo;
    // Checking Media Info puts "*.mp3" in the name box.
    if (criteria.mediaInfo && !nameGiven) criteria.pattern = "*.mp3";

    std::string months, days, from, to, atLeast, atMost, sortName, reportPath;
    const bool byMonths = context.takeOption("--last-months", months);
    const bool byDays = context.takeOption("--last-days", days);
    const bool between = context.takeOptionPair("--between", from, to);
    // At most one of the three date options may be given.
    if (int(byMonths) + int(byDays) + int(between) > 1) return usage();
    criteria.dateOn = byMonths || byDays || between;
    if (byMonths || byDays) {
        const auto n = parseInteger(byMonths ? months : days);
        if (!n) return usage();
        criteria.dateKind = byMonths ? DateKind::LastMonths : DateKind::LastDays;
        (byMonths ? criteria.months : criteria.days) = *n;
    } else if (between) {
        const auto first = parseDateTime(from);
        const auto second = parseDateTime(to);
        if (!first || !second) return usage();
        criteria.dateKind = DateKind::Between;
        criteria.firstDate = *first;
        criteria.secondDate = *second;
    }

    const bool least = context.takeOption("--at-least", atLeast);
    const bool most = context.takeOption("--at-most", atMost);
    // --at-least and --at-most cannot both be given.
    if (least && most) return usage();
    if (least || most) {
        const auto kb = parseInteger(least ? atLeast : atMost);
        if (!kb) return usage();
        criteria.sizeOn = true;
        criteria.sizeSense = least ? SizeSense::AtLeast : SizeSense::AtMost;
        criteria.sizeKB = *kb;
    }

    SortState sort;
    if (context.takeOption("--sort", sortName)) {
        const auto column = sortColumn(sortName);
        if (!column) return usage();
        sort.column = *column;
    }
    // A direction of -1 sorts in descending order.
    if (context.takeFlag("--desc")) sort.direction = -1;
    const bool json = context.takeFlag("--json");
    const bool report = context.takeOption("--report", reportPath);
    // Runs after every option has been taken, so any option not known here, or a stray argument,
    // leads to the usage text.
    if (!context.checkNoUnknownOptions() || !context.args().empty()) return usage();

    // The pattern decides whether names are tested by mask; the mask is only built when that is
    // the case.
    criteria.useMask = SearchEngine::ChooseNameMode(criteria.pattern);
    // A script learns of a bad mask even when the scope holds nothing to test it on.
    if (criteria.useMask) {
        try {
            // The mask is built only to test it; an EMaskException gives its message as the error.
            TMask mask(criteria.pattern);
        } catch (const EMaskException& e) {
            return context.fail(kError, e.what());
        }
    }
    criteria.today = std::floor(currentDateTime());

    Catalog& catalog = context.loadCatalogs();
    const std::optional<SearchScope> scope = resolveScope(catalog, scopeText);
    if (!scope) return context.fail(kError, std::string(kPathNotFound));

    SearchEngine engine(criteria);
    std::vector<SearchRow> rows;
    SearchHooks hooks;
    // Each batch of hits is appended in the order it comes. All sorting happens after the run.
    hooks.hits = [&rows](const std::vector<SearchRow>& batch) {
        rows.insert(rows.end(), batch.begin(), batch.end());
    };
    SearchRun run(engine, std::move(hooks));
    const SearchOutcome outcome = run.run(catalog, *scope);
    // Only a failed run stops here; any other end prints the rows that were found.
    if (outcome.end == SearchEnd::Failed) return context.fail(kError, outcome.error);
    sortRows(rows, sort);

    const LocaleFormat& format = activeLocaleFormat();
    std::string out;
    for (const SearchRow& row : rows) {
        if (json) {
            out += jsonRow(row);
            continue;
        }
        // In text output, the row's locale-formatted column texts are joined by tabs.
        const auto texts = searchRowTexts(row, format);
        for (std::size_t c = 0; c < texts.size(); ++c) {
            if (c) out += '\t';
            out += texts[c];
        }
        out += '\n';
    }
    std::cout << out << std::flush;

    // As in the window, a report of no rows is not written.
    if (report && !rows.empty()) {
        std::vector<SearchReport::RowTexts> texts;
        texts.reserve(rows.size());
        // The report uses the same column texts as the text output.
        for (const SearchRow& row : rows) texts.push_back(searchRowTexts(row, format));
        const auto lines =
            SearchReport::lines(criteria, scopeText, texts, catalogsText(catalog.volumeCount()),
                                matchesFoundText(rows.size()), format);
        // A failed write gives its status message and kError, after the rows have already been
        // printed.
        if (Status s = SearchReport::write(reportPath, lines); !s) return context.fail(kError, s.message);
    }
    return kSuccess;
}

// The first argument is the mask and each further argument a name. Each name gets "fits" or "no",
// in the order given. A bad mask gives the error and prints no lines, because the output is
// written only after the loop.
int runMatch(CliContext& context) {
    // Names are taken as they come, also ones that begin with "--".
    if (context.args().size() < 2) {
        return context.fail(kUsage, "usage: quillon-cli match MASK NAME...");
    }
    const std::vector<std::string>& args = context.args();
    try {
        const TMask mask(args[0]);
        std::string out;
        for (std::size_t i = 1; i < args.size(); ++i) out += mask.matches(args[i]) ? "fits\n" : "no\n";
        std::cout << out << std::flush;
    } catch (const EMaskException& e) {
        return context.fail(kError, e.what());
    }
    return kSuccess;
}

}  // namespace quillon::cli
