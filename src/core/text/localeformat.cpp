/*
 * Formats sizes and dates for display. Each QLocale date and time format is compiled once into a
 * list of fields, and a value's parts are then written field by field. A format the compiler
 * refuses, and any date outside four-digit years, goes back to QLocale::toString with the stored
 * format string. The constructor sets the locale's number options, its digit check and its decimal
 * point before compiling. dateText decodes a day count into parts, writes the date, and adds a
 * blank and the time only when the time is not midnight. One function-local LocaleFormat holds the
 * active format, which activeLocaleFormat reads and setActiveLocaleFormat copies over.
 */
#include "core/text/localeformat.h"

#include <utility>

namespace quillon {

namespace {

// Removes the time-zone field ("t", "tt", "ttt", "tttt") and the blank before it from a QLocale time format,
// leaving quoted literal text alone.
QString withoutTimeZone(const QString& format) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A quote switches literal mode and is kept, so an escaped quote ("''") switches twice and
        // leaves the mode as it was.
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            continue;
        }
        // A whole run of t's is dropped together with the blanks already written before it, so
        // "HH:mm:ss t" becomes "HH:mm:ss"; with the zone first, "t HH:mm" leaves " HH:mm", which
        // trimmed() below turns into "HH:mm".
        if (!quoted && c == u't') {
            while (i + 1 < format.size() && format[i + 1] == u't') ++i;
            while (out.endsWith(u' ')) out.chop(1);
            continue;
        }
        out += c;
    }
    return out.trimmed();
}

// True when the format shows AM or PM, which makes "h" count hours 1 to 12. Quoted text does not count.
bool showsAmPm(const QString& format) {
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'a' || c == u'A'))
            return true;
    }
    return false;
}

// Writes the decimal digits of value, padded on the left with zeros to width: 7 with width 2 gives
// "07", and 2024 with width 2 stays "2024". Digits are collected lowest first and appended in
// reverse, and zero writes a single "0" because the do-while runs once.
void appendNumber(QString& out, int value, int width) {
    char16_t digits[12];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 10);
    while (count < width) digits[count++] = u'0';
    while (count > 0) out += QChar(digits[--count]);
}

// Constructed on first use with the system locale, through the default argument of the
// constructor.
LocaleFormat& activeSlot() {
    static LocaleFormat format;
    return format;
}

}  // namespace

LocaleFormat::LocaleFormat(const QLocale& locale)
    : LocaleFormat(locale, locale.dateFormat(QLocale::ShortFormat),
                   withoutTimeZone(locale.timeFormat(QLocale::LongFormat))) {}

LocaleFormat::LocaleFormat(const QLocale& locale, const QString& shortDateFormat,
                           const QString& longTimeFormat)
    : m_locale(locale), m_shortDate(shortDateFormat), m_longTime(longTimeFormat) {
    // Clearing OmitGroupSeparator makes the QLocale path of sizeText write thousands separators.
    m_locale.setNumberOptions(m_locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    // When this is false, sizeFigures returns Other for every size, so all sizes are written by
    // QLocale.
    m_plainDigits = m_locale.zeroDigit() == QStringLiteral("0");
    m_decimalPoint = m_locale.decimalPoint();
    // An empty optional here means appendDate and appendTime use QLocale with the stored format
    // string.
    m_dateFields = compile(m_shortDate, m_locale, true);
    m_timeFields = compile(m_longTime, m_locale, false);
}

// Walks the format once. Each run of one repeated letter becomes one field, and everything else
// collects in a pending literal, which addField flushes as a Text field before the next field so
// the order is kept. Returns nothing when the locale's zero is not '0' or when a letter is not
// handled: "ddd", "yyy" or a single "y", "zzz", "t", a mixed-case AM/PM, or time letters in a date
// format and date letters in a time format.
std::optional<LocaleFormat::Fields> LocaleFormat::compile(const QString& format, const QLocale& locale,
                                                          bool date) {
    using Kind = Field::Kind;
    if (locale.zeroDigit() != QStringLiteral("0")) return std::nullopt;
    // "h" counts 1 to 12 only when an AM/PM letter appears anywhere outside quotes: "h:mm AP"
    // gives Hour12, while "h:mm" gives Hour (0 to 23).
    const bool twelveHours = !date && showsAmPm(format);
    Fields fields;
    QString literal;
    auto addField = [&](Kind kind, QString text = {}, QString pm = {}, std::vector<QString> names = {}) {
        if (!literal.isEmpty()) fields.push_back({Kind::Text, std::exchange(literal, {}), {}, {}});
        fields.push_back({kind, std::move(text), std::move(pm), std::move(names)});
    };
    const qsizetype size = format.size();
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = format[i].unicode();
        if (c == u'\'') {
            // '' is a quote; other quoted text is copied as it stands, with '' inside it a quote too.
            if (i + 1 < size && format[i + 1] == u'\'') {
                literal += u'\'';
                i += 2;
                continue;
            }
            // Stops just past the closing quote; an unclosed quote makes the rest of the format
            // literal text.
            for (++i; i < size; ++i) {
                if (format[i] != u'\'') {
                    literal += format[i];
                } else if (i + 1 < size && format[i + 1] == u'\'') {
                    literal += u'\'';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            continue;
        }
        // Counts the run of one character, so "dd" gives 2 and "MMMM" gives 4; a run such as "--"
        // is copied as one piece at the literal branch.
        qsizetype repeat = 1;
        while (i + repeat < size && format[i + repeat] == format[i]) ++repeat;
        const bool one = repeat == 1;
        const bool oneOrTwo = repeat <= 2;
        if (date && c == u'd' && oneOrTwo) {
            addField(one ? Kind::Day : Kind::Day2);
        } else if (date && c == u'M' && oneOrTwo) {
            addField(one ? Kind::Month : Kind::Month2);
        } else if (date && c == u'M' && (repeat == 3 || repeat == 4)) {
            // The month names are fetched once here: short names for "MMM", long names for "MMMM".
            std::vector<QString> names;
            for (int month = 1; month <= 12; ++month)
                names.push_back(
                    locale.monthName(month, repeat == 3 ? QLocale::ShortFormat : QLocale::LongFormat));
            addField(Kind::MonthName, {}, {}, std::move(names));
        } else if (date && c == u'y' && (repeat == 2 || repeat == 4)) {
            addField(repeat == 2 ? Kind::Year2 : Kind::Year4);
        } else if (!date && c == u'h' && oneOrTwo) {
            addField(twelveHours ? (one ? Kind::Hour12 : Kind::Hour12Two) : (one ? Kind::Hour : Kind::Hour2));
        } else if (!date && c == u'H' && oneOrTwo) {
            addField(one ? Kind::Hour : Kind::Hour2);
        } else if (!date && c == u'm' && oneOrTwo) {
            addField(one ? Kind::Minute : Kind::Minute2);
        } else if (!date && c == u's' && oneOrTwo) {
            addField(one ? Kind::Second : Kind::Second2);
        } else if (!date && (c == u'A' || c == u'a')) {
            // "A" or "AP" upper case, "a" or "ap" lower case; mixed cases are left to QLocale.
            const bool upper = c == u'A';
            // The run counter counted only identical characters, so "AP" is measured here as one
            // or two characters instead.
            repeat = 1;
            if (i + 1 < size && (format[i + 1] == u'P' || format[i + 1] == u'p')) {
                // "Ap" or "aP" returns nothing, so QLocale writes mixed-case formats.
                if ((format[i + 1] == u'P') != upper) return std::nullopt;
                repeat = 2;
            }
            addField(Kind::AmPm, upper ? locale.amText().toUpper() : locale.amText().toLower(),
                     upper ? locale.pmText().toUpper() : locale.pmText().toLower());
        } else if (QStringView(u"dMyhHmszaAtP").contains(QChar(c)) || c == u'p') {
            return std::nullopt;
        } else {
            literal += QStringView(format).mid(i, repeat);
        }
        i += repeat;
    }
    if (!literal.isEmpty()) fields.push_back({Kind::Text, literal, {}, {}});
    return fields;
}

void LocaleFormat::append(QString& out, const Fields& fields, const DateTimeParts& parts) {
    for (const Field& field : fields) append(out, field, parts);
}

// hour12 maps 0 to 12, 12 to 12 and 13 to 1. AmPm picks the AM text below hour 12. Year2 writes
// 2005 as "05". MonthName expects a month from 1 to 12.
void LocaleFormat::append(QString& out, const Field& field, const DateTimeParts& p) {
    using Kind = Field::Kind;
    const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    switch (field.kind) {
        case Kind::Text:
            out += field.text;
            break;
        case Kind::Day:
            appendNumber(out, p.day, 1);
            break;
        case Kind::Day2:
            appendNumber(out, p.day, 2);
            break;
        case Kind::Month:
            appendNumber(out, p.month, 1);
            break;
        case Kind::Month2:
            appendNumber(out, p.month, 2);
            break;
        case Kind::Year2:
            appendNumber(out, p.year % 100, 2);
            break;
        case Kind::Year4:
            appendNumber(out, p.year, 4);
            break;
        case Kind::Hour:
            appendNumber(out, p.hour, 1);
            break;
        case Kind::Hour2:
            appendNumber(out, p.hour, 2);
            break;
        case Kind::Hour12:
            appendNumber(out, hour12, 1);
            break;
        case Kind::Hour12Two:
            appendNumber(out, hour12, 2);
            break;
        case Kind::Minute:
            appendNumber(out, p.minute, 1);
            break;
        case Kind::Minute2:
            appendNumber(out, p.minute, 2);
            break;
        case Kind::Second:
            appendNumber(out, p.second, 1);
            break;
        case Kind::Second2:
            appendNumber(out, p.second, 2);
            break;
        case Kind::AmPm:
            out += p.hour < 12 ? field.text : field.pm;
            break;
        case Kind::MonthName:
            out += field.names[std::size_t(p.month - 1)];
            break;
    }
}

// Kilobytes writes "N KB" with no separator, since the value is at most 999. Megabytes writes the
// whole part, the decimal point and three-digit thousandths: 1536 KB gives 1 and 512 * 125 / 128 =
// 500, so "1.500 MB".
QString LocaleFormat::sizeText(std::int64_t kb) const {
    const SizeFigures figures = sizeFigures(kb);
    QString text;
    switch (figures.kind) {
        case SizeFigures::Kind::Kilobytes:
            appendNumber(text, figures.whole, 1);
            text += QStringLiteral(" KB");
            return text;
        case SizeFigures::Kind::Megabytes:
            appendNumber(text, figures.whole, 1);
            text += m_decimalPoint;
            appendNumber(text, figures.thousandths, 3);
            text += QStringLiteral(" MB");
            return text;
        case SizeFigures::Kind::Other:
            break;
    }
    // Reached only for Other: a negative size or a locale without 0-9 digits up to 999 KB, or a
    // larger, halfway or negative value, which QLocale writes with its own rounding.
    if (kb <= 999) return m_locale.toString(qlonglong(kb)) + QStringLiteral(" KB");
    return m_locale.toString(double(kb) / 1024.0, 'f', 3) + QStringLiteral(" MB");
}

// Dates with years from 1000 to 9999 use the fields; year 999, for example, goes to QLocale.
void LocaleFormat::appendDate(QString& out, const DateTimeParts& p) const {
    if (datesByFields(p.year))
        append(out, *m_dateFields, p);
    else
        out += m_locale.toString(QDate(p.year, p.month, p.day), m_shortDate);
}

// Milliseconds reach only the QLocale path, because the fields have no millisecond kind.
void LocaleFormat::appendTime(QString& out, const DateTimeParts& p) const {
    if (m_timeFields)
        append(out, *m_timeFields, p);
    else
        out += m_locale.toString(QTime(p.hour, p.minute, p.second, p.msec), m_longTime);
}

// The midnight test uses the decoded parts, which are rounded to the millisecond, so a time under
// half a millisecond after midnight shows no time.
QString LocaleFormat::dateText(DateTime value) const {
    const DateTimeParts p = decodeDateTime(value);
    QString text;
    text.reserve(24);
    appendDate(text, p);
    if (showsTime(p)) {
        text += u' ';
        appendTime(text, p);
    }
    return text;
}

QString LocaleFormat::fieldText(const Field& field, const DateTimeParts& p) {
    QString text;
    append(text, field, p);
    return text;
}

QString LocaleFormat::datePart(const DateTimeParts& p) const {
    QString text;
    appendDate(text, p);
    return text;
}

QString LocaleFormat::timePart(const DateTimeParts& p) const {
    QString text;
    appendTime(text, p);
    return text;
}

// The returned reference is always the same object, so a later setActiveLocaleFormat changes what
// earlier callers see through it.
const LocaleFormat& activeLocaleFormat() {
    return activeSlot();
}

void setActiveLocaleFormat(const LocaleFormat& format) {
    activeSlot() = format;
}

}  // namespace quillon
