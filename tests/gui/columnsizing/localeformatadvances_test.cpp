/*
 * Checks that LocaleFormatAdvances sums the widths of size and date-time texts exactly as if the
 * fake advances were added up over the texts LocaleFormat itself writes. Each test builds a
 * TextAdvances over the fake font, pairs it with a LocaleFormat in a LocaleFormatAdvances, and
 * compares every sum with fakeSum of the formatted text. Sizes, dates, locales and format strings
 * are sampled around the places where the texts change shape. Because nearly every unit has its
 * own fake width, a sum built from a wrong character, a missing one or one counted twice fails the
 * comparison. A character outside the basic plane makes both sides infinite.
 */
#include "gui/columnsizing/localeformatadvances.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "fakeadvances.h"
#include "gui/columnsizing/textadvances.h"
#include "support/localeformatsamples.h"

namespace quillon {
namespace {

using test::chosenFormats;
using test::fakeAdvance;
using test::fakeSum;
using test::sampleDates;

// Sizes around every boundary of the size texts: the last KB text, the first MB texts, thousandths that round
// up into the next whole megabyte, values exactly halfway between two thousandths (left to QLocale), 1,000 MB
// and more, and values no file has.
std::vector<std::int64_t> sampleSizes() {
    std::vector<std::int64_t> sizes;
    // Every size up to 5000 KB covers the last KB texts, the switch at 1000 KB to "0.977 MB" and
    // the first MB texts.
    for (std::int64_t kb = 0; kb <= 5000; ++kb) sizes.push_back(kb);
    // 1,024,000 KB is 1000 MB, so this run crosses into the texts that need a group separator in
    // the megabytes.
    for (std::int64_t kb = 1'022'000; kb <= 1'026'000; ++kb) sizes.push_back(kb);
    // A step of 1009 rather than 1000 keeps the coarse samples from landing on the same fractions
    // again and again.
    for (std::int64_t kb = 5000; kb <= 3'000'000; kb += 1009) sizes.push_back(kb);
    for (std::int64_t kb = 1024; kb <= 600'000; kb += 1024) {
        // One KB either side of each whole megabyte: 1023 KB shows as "0.999 MB" and 1025 KB as
        // "1.001 MB".
        sizes.push_back(kb - 1);
        sizes.push_back(kb + 1);
    }
    int halfway = 0;
    for (std::int64_t kb = 1000; halfway < 200; ++kb) {
        // Thousandths of a megabyte are (kb % 1024) * 125 / 128, so a remainder of 64 out of 128
        // puts the value exactly halfway. This happens only when kb % 1024 is 64, 192, ..., 960;
        // the first match from 1000 is 1088 KB, which is 1.0625 MB.
        if ((kb % 1024) * 125 % 128 != 64) continue;
        sizes.push_back(kb);
        sizes.push_back(kb + 1023 * 1024);  // the same fraction at 1,000 MB and over
        ++halfway;
    }
    // Negative and very large sizes are still formatted, and their sums must match whatever text
    // comes out.
    for (const std::int64_t kb :
         {std::int64_t(-1), std::int64_t(-999), std::int64_t(-1000), std::int64_t(-123'456),
          std::int64_t(2'147'483'647), std::int64_t(1) << 40, std::numeric_limits<std::int64_t>::min() / 2})
        sizes.push_back(kb);
    return sizes;
}

TEST(LocaleFormatAdvances, SizeSumsEqualTheSumsOverTheSizeTexts) {
    const std::vector<std::int64_t> sizes = sampleSizes();
    // Six locales, the C locale among them, so the separators and unit texts are not all written
    // the US way.
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::French, QLocale::France), QLocale(QLocale::Hindi, QLocale::India),
          QLocale(QLocale::Arabic, QLocale::Egypt), QLocale::c()}) {
        const LocaleFormat format(locale);
        TextAdvances advances(fakeAdvance);
        LocaleFormatAdvances sums(format, advances);
        for (const std::int64_t kb : sizes)
            ASSERT_EQ(sums.sizeText(kb), fakeSum(format.sizeText(kb)))
                << kb << " " << locale.name().toStdString();
    }
}

TEST(LocaleFormatAdvances, SizeSumsDifferWhereTheTextsDo) {
    // A fixed US English format, so the exact texts can be written out here.
    const LocaleFormat format(QLocale(QLocale::English, QLocale::UnitedStates));
    TextAdvances advances(fakeAdvance);
    LocaleFormatAdvances sums(format, advances);
    // "1,000 KB" is never written: 1000 KB is "0.977 MB".
    EXPECT_EQ(sums.sizeText(999), fakeSum(QStringLiteral("999 KB")));
    EXPECT_EQ(sums.sizeText(1000), fakeSum(QStringLiteral("0.977 MB")));
    EXPECT_EQ(sums.sizeText(1024), fakeSum(QStringLiteral("1.000 MB")));
    EXPECT_EQ(sums.sizeText(1024 * 1024), fakeSum(QStringLiteral("1,024.000 MB")));
    EXPECT_EQ(sums.sizeText(1024 * 1024 - 1), fakeSum(QStringLiteral("1,023.999 MB")));
    // 1023 KB is "0.999 MB" and 1024 KB is "1.000 MB", so texts of equal length must still give
    // different sums.
    EXPECT_NE(sums.sizeText(1023), sums.sizeText(1024));
}

std::vector<DateTime> sampleDateTimes() {
    std::vector<DateTime> dates = sampleDates();
    // Years with one to five digits, so short and four-digit year fields meet every width.
    for (const int year : {1, 999, 1000, 1999, 2000, 2099, 9999, 10000}) {
        dates.push_back(encodeDateTime({year, 2, 28, 0, 0, 0}));
        dates.push_back(encodeDateTime({year, 10, 31, 12, 0, 0}));
        dates.push_back(encodeDateTime({year, 6, 15, 23, 59, 59}));
    }
    // Midnight, and a time that is midnight but for its milliseconds: the time shows, its msec do not.
    dates.push_back(encodeDateTime({2003, 5, 17, 0, 0, 0, 0}));
    dates.push_back(encodeDateTime({2003, 5, 17, 0, 0, 0, 500}));
    dates.push_back(encodeDateTime({2003, 5, 17, 0, 0, 1, 0}));
    dates.push_back(encodeDateTime({2003, 5, 17, 12, 0, 0, 0}));
    // Hours, minutes and seconds that change from day to day, with one and two digits in every
    // field.
    for (int day = 1; day <= 31; ++day)
        dates.push_back(encodeDateTime({2024, 1, day, day % 24, day, 59 - day}));
    for (int month = 1; month <= 12; ++month) dates.push_back(encodeDateTime({1985, month, 9, 7, 5, 3}));
    // Every minute of an hour, with the hour cycling through 0 to 23, so that AM and PM both
    // appear.
    for (int minute = 0; minute < 60; ++minute)
        dates.push_back(encodeDateTime({2010, 4, 1, minute % 24, minute, minute}));
    return dates;
}

// On failure the message shows the formatted text, the locale name and both format strings, so the
// failing case can be rebuilt.
void expectDateSums(const LocaleFormat& format, const std::vector<DateTime>& dates) {
    TextAdvances advances(fakeAdvance);
    LocaleFormatAdvances sums(format, advances);
    for (const DateTime date : dates) {
        ASSERT_EQ(sums.dateText(date), fakeSum(format.dateText(date)))
            << format.dateText(date).toStdString() << " " << format.locale().name().toStdString() << " "
            << format.shortDateFormat().toStdString() << " " << format.longTimeFormat().toStdString();
    }
}

TEST(LocaleFormatAdvances, DateSumsEqualTheSumsOverTheDateTextsInEveryLocale) {
    const std::vector<DateTime> dates = sampleDateTimes();
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // Keeps an empty locale list from letting the test pass without checking anything.
    ASSERT_FALSE(locales.isEmpty());
    for (const QLocale& locale : locales) expectDateSums(LocaleFormat(locale), dates);
}

TEST(LocaleFormatAdvances, DateSumsEqualTheSumsOverTheDateTextsForChosenFormats) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    std::vector<std::array<QString, 2>> formats = chosenFormats();
    // Repeated fields, short and long years together, "A" and "a" side by side, full month names,
    // a time zone field and non-ASCII separators.
    formats.push_back({QStringLiteral("yy yyyy d d MM"), QStringLiteral("s h m ss A hh a")});
    formats.push_back({QStringLiteral("dd MMMM yy"), QStringLiteral("hh:mm:ss t")});
    formats.push_back({QStringLiteral(u"d·M·yyyy"), QStringLiteral(u"HH∶mm")});
    for (const auto& pair : formats)
        expectDateSums(LocaleFormat(english, pair[0], pair[1]), sampleDateTimes());
    for (const QLocale& locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Japanese, QLocale::Japan),
          QLocale(QLocale::Russian, QLocale::Russia), QLocale(QLocale::Arabic, QLocale::Egypt)}) {
        // The same custom formats under other locales, so that month names and AM/PM markers come
        // from those locales.
        expectDateSums(LocaleFormat(locale, QStringLiteral("d MMMM yyyy"), QStringLiteral("h:mm:ss ap")),
                       sampleDateTimes());
        expectDateSums(LocaleFormat(locale), sampleDateTimes());
    }
}

TEST(LocaleFormatAdvances, DateSumsFollowTheTextsOutsideTheBasicPlane) {
    // A clef quoted into the date format appears in every text, so every date sum must be
    // infinite.
    const LocaleFormat format(QLocale(QLocale::English, QLocale::UnitedStates),
                              QStringLiteral(u"d/M/yyyy '𝄞'"), QStringLiteral("HH:mm"));
    TextAdvances advances(fakeAdvance);
    LocaleFormatAdvances sums(format, advances);
    EXPECT_EQ(sums.dateText(encodeDateTime({2003, 5, 17, 1, 2, 3})), std::numeric_limits<double>::infinity());
    // The clef is in the time format only. Exact midnight shows the date alone, as in "17/5/2003",
    // while 1:00 shows the time and with it the clef.
    const LocaleFormat plain(QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("d/M/yyyy"),
                             QStringLiteral(u"HH:mm '𝄞'"));
    LocaleFormatAdvances plainSums(plain, advances);
    EXPECT_EQ(plainSums.dateText(encodeDateTime({2003, 5, 17, 0, 0, 0})),
              fakeSum(QStringLiteral("17/5/2003")));
    EXPECT_EQ(plainSums.dateText(encodeDateTime({2003, 5, 17, 1, 0, 0})),
              std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace quillon
