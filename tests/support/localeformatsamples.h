#pragma once

// Dates and formats that the tests of the size and date texts and the tests of their width sums share.

#include <QString>
#include <array>
#include <vector>

#include "core/text/datetime.h"

namespace quillon::test {

// Days in three years, each at midnight exactly and at times in seven hours of the day.
inline std::vector<DateTime> sampleDates() {
    std::vector<DateTime> dates;
    const int hours[] = {0, 1, 9, 11, 12, 13, 23};
    for (const int year : {1980, 2003, 2107}) {
        for (const int month : {1, 9, 12}) {
            for (const int day : {1, 7, 28}) {
                for (const int hour : hours) {
                    dates.push_back(
                        encodeDateTime({year, month, day, hour, hour == 0 ? 0 : 5, hour == 0 ? 0 : 8}));
                    dates.push_back(encodeDateTime({year, month, day, hour, 59, 58}));
                }
            }
        }
    }
    return dates;
}

// Short date and long time formats of every kind the fields take apart: names, literals with quotes,
// two-digit years, AM/PM in both cases, and parts the fields leave to QLocale.
inline std::vector<std::array<QString, 2>> chosenFormats() {
    return {
        {QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP")},
        {QStringLiteral("dd.MM.yy"), QStringLiteral("HH:mm:ss")},
        {QStringLiteral("d 'de' MMMM yyyy"), QStringLiteral("h 'o''clock' ap")},
        {QStringLiteral("yyyy'-'MM''dd"), QStringLiteral("hh.mm.ss a")},
        {QStringLiteral("dddd d"), QStringLiteral("H:m:s zzz")},
        {QStringLiteral("'It''s' d/M"), QStringLiteral("h:mm A")},
        {QStringLiteral("d MMM yyyy"), QStringLiteral("HH:mm:ss")},
    };
}

}  // namespace quillon::test
