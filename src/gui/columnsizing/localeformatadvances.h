#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/text/datetime.h"
#include "core/text/localeformat.h"

namespace quillon {

class TextAdvances;

// The advance sums of a format's size and date texts (TextAdvances::sum over LocaleFormat::sizeText() and
// dateText()), mostly without making the texts: the advances of the numbers, month names and literal text
// that the texts are made of are summed once, so a size costs a table look-up or two and a date one per field
// kind. Both the format and the advances must outlive it.
class LocaleFormatAdvances final {
public:
    LocaleFormatAdvances(const LocaleFormat& format, TextAdvances& advances);
    LocaleFormatAdvances(const LocaleFormatAdvances&) = delete;
    LocaleFormatAdvances& operator=(const LocaleFormatAdvances&) = delete;

    double sizeText(std::int64_t kb);
    double dateText(DateTime value);

private:
    using Field = LocaleFormat::Field;

    // Sums of 0 to 999 without leading zeros and with them to two and three digits, of the decimal point and
    // of the units; made on the first size or date.
    void sumNumbers();
    // Sums of the date and time fields' texts by the one value each field shows (day, month, year, hour,
    // minute or second); made on the first date.
    void sumDateFields();
    double fieldSum(const Field& field, const DateTimeParts& p);
    double dateSum(const DateTimeParts& p);

    const LocaleFormat& m_format;
    TextAdvances& m_advances;
    bool m_numbersSummed = false;
    bool m_datesSummed = false;
    std::array<double, 1000> m_number{};
    std::array<double, 1000> m_threeDigits{};
    std::array<double, 100> m_twoDigits{};
    double m_kbSuffix = 0;
    double m_mbSuffix = 0;
    double m_decimalPoint = 0;
    double m_blank = 0;
    // Date fields: literal text, then by day, month and the year's first and last two digits.
    double m_dateText = 0;
    std::array<double, 32> m_day{};
    std::array<double, 13> m_month{};
    std::array<double, 100> m_century{};
    std::array<double, 100> m_yearOfCentury{};
    // Sums of the dates without their times, kept for the last day count that fell in each slot: a slot a day
    // for some 45 years, as many as the files of an old archive span.
    struct DaySum {
        std::int64_t days = 0;
        double sum = -1;  // none yet
    };
    static constexpr std::size_t kDaySlots = 16384;
    std::vector<DaySum> m_daySums;
    // Time fields: literal text, then by hour (AM and PM included), minute and second.
    double m_timeText = 0;
    std::array<double, 24> m_hour{};
    std::array<double, 60> m_minute{};
    std::array<double, 60> m_second{};
};

}  // namespace quillon
