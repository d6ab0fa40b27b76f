/*
 * Sums the advances of the pieces that size and date texts are made of once, then adds table
 * entries for each value instead of building the text. The number and date tables are filled on
 * first use behind their flags, so sizeText and dateText may be called in any order. Sizes of
 * other kinds, dates the format does not build by fields and formats without time fields fall back
 * to summing the formatted text.
 */
#include "gui/columnsizing/localeformatadvances.h"

#include <QString>

#include "gui/columnsizing/textadvances.h"

namespace quillon {

LocaleFormatAdvances::LocaleFormatAdvances(const LocaleFormat& format, TextAdvances& advances)
    : m_format(format), m_advances(advances) {}

void LocaleFormatAdvances::sumNumbers() {
    if (m_numbersSummed) return;
    m_numbersSummed = true;
    std::array<double, 10> digit{};
    for (int d = 0; d < 10; ++d) digit[std::size_t(d)] = m_advances.unit(char16_t(u'0' + d));
    for (std::size_t n = 0; n < 1000; ++n) {
        // Each number builds on a shorter one: 47 is m_number[4] plus the advance of 7.
        // m_threeDigits keeps leading zeros, so 5 sums "0", "0" and "5".
        m_number[n] = n < 10 ? digit[n] : m_number[n / 10] + digit[n % 10];
        m_threeDigits[n] = digit[n / 100] + digit[n / 10 % 10] + digit[n % 10];
        if (n < 100) m_twoDigits[n] = digit[n / 10] + digit[n % 10];
    }
    m_kbSuffix = m_advances.sum(u" KB");
    m_mbSuffix = m_advances.sum(u" MB");
    m_decimalPoint = m_advances.sum(m_format.decimalPoint());
}

double LocaleFormatAdvances::fieldSum(const Field& field, const DateTimeParts& p) {
    return m_advances.sum(LocaleFormat::fieldText(field, p));
}

void LocaleFormatAdvances::sumDateFields() {
    using Kind = Field::Kind;
    if (m_datesSummed) return;
    m_datesSummed = true;
    // The 16384 slots are allocated here rather than in the constructor, so only once a date is
    // asked for.
    m_daySums.resize(kDaySlots);
    sumNumbers();
    m_blank = m_advances.unit(u' ');
    if (m_format.dateFields()) {
        for (const Field& field : *m_format.dateFields()) {
            DateTimeParts p;
            switch (field.kind) {
                case Kind::Day:
                case Kind::Day2:
                    // Adds rather than assigns, so a day shown by more than one field gets the sum
                    // of all its fields.
                    for (p.day = 1; p.day <= 31; ++p.day) m_day[std::size_t(p.day)] += fieldSum(field, p);
                    break;
                case Kind::Month:
                case Kind::Month2:
                case Kind::MonthName:
                    for (p.month = 1; p.month <= 12; ++p.month)
                        m_month[std::size_t(p.month)] += fieldSum(field, p);
                    break;
                case Kind::Year2:
                    for (std::size_t n = 0; n < 100; ++n) m_yearOfCentury[n] += m_twoDigits[n];
                    break;
                case Kind::Year4:
                    // Years 1000 to 9999: the century and the year of the century, two digits each.
                    for (std::size_t n = 0; n < 100; ++n) {
                        m_century[n] += m_twoDigits[n];
                        m_yearOfCentury[n] += m_twoDigits[n];
                    }
                    break;
                default:
                    // Any other field is summed once with default parts and the same sum is added
                    // to every date.
                    m_dateText += fieldSum(field, p);
                    break;
            }
        }
    }
    if (m_format.timeFields()) {
        for (const Field& field : *m_format.timeFields()) {
            DateTimeParts p;
            switch (field.kind) {
                case Kind::Hour:
                case Kind::Hour2:
                case Kind::Hour12:
                case Kind::Hour12Two:
                case Kind::AmPm:
                    for (p.hour = 0; p.hour < 24; ++p.hour) m_hour[std::size_t(p.hour)] += fieldSum(field, p);
                    break;
                case Kind::Minute:
                case Kind::Minute2:
                    for (p.minute = 0; p.minute < 60; ++p.minute)
                        m_minute[std::size_t(p.minute)] += fieldSum(field, p);
                    break;
                case Kind::Second:
                case Kind::Second2:
                    for (p.second = 0; p.second < 60; ++p.second)
                        m_second[std::size_t(p.second)] += fieldSum(field, p);
                    break;
                default:
                    m_timeText += fieldSum(field, p);
                    break;
            }
        }
    }
}

double LocaleFormatAdvances::sizeText(std::int64_t kb) {
    sumNumbers();
    const LocaleFormat::SizeFigures figures = m_format.sizeFigures(kb);
    switch (figures.kind) {
        case LocaleFormat::SizeFigures::Kind::Kilobytes:
            // Depends on sizeFigures keeping whole and thousandths below 1000, the size of these
            // tables.
            return m_number[std::size_t(figures.whole)] + m_kbSuffix;
        case LocaleFormat::SizeFigures::Kind::Megabytes:
            return m_number[std::size_t(figures.whole)] + m_decimalPoint +
                   m_threeDigits[std::size_t(figures.thousandths)] + m_mbSuffix;
        case LocaleFormat::SizeFigures::Kind::Other:
            break;
    }
    return m_advances.sum(m_format.sizeText(kb));
}

double LocaleFormatAdvances::dateSum(const DateTimeParts& p) {
    // The year 2023 adds m_century[20] and m_yearOfCentury[23]; years the format does not build by
    // fields go through the formatted date part.
    if (m_format.datesByFields(p.year))
        return m_dateText + m_day[std::size_t(p.day)] + m_month[std::size_t(p.month)] +
               m_century[std::size_t(p.year / 100)] + m_yearOfCentury[std::size_t(p.year % 100)];
    return m_advances.sum(m_format.datePart(p));
}

double LocaleFormatAdvances::dateText(DateTime value) {
    sumDateFields();
    // The calendar date costs more than the rest of the sum; the files of a folder share few days.
    std::int64_t days = 0;
    std::int64_t msOfDay = 0;
    splitDateTime(value, days, msOfDay);
    // A slot holds only the last day count that fell in it; another day landing in the same slot
    // recomputes the sum and replaces it.
    DaySum& slot = m_daySums[std::size_t(days) % kDaySlots];
    if (slot.sum < 0 || slot.days != days) {
        slot.days = days;
        slot.sum = dateSum(decodeDateTime(value));
    }
    // A time of exactly midnight is summed as the date alone, with no blank and no time part.
    if (msOfDay == 0) return slot.sum;
    const double sum = slot.sum + m_blank;
    if (m_format.timeFields()) {
        const auto ms = int(msOfDay);
        // For 13:05:09, msOfDay is 47,109,000, which gives hour 13, minute 5 and second 9.
        return sum + m_timeText + m_hour[std::size_t(ms / 3'600'000)] +
               m_minute[std::size_t(ms / 60'000 % 60)] + m_second[std::size_t(ms / 1000 % 60)];
    }
    // Without time fields the time part is formatted and summed as text.
    return sum + m_advances.sum(m_format.timePart(decodeDateTime(value)));
}

}  // namespace quillon
