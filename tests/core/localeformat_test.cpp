/*
 * Checks that LocaleFormat writes dates and sizes exactly as QLocale does when given the same
 * formats. The helpers byQLocale and sizeByQLocale build the expected text straight from QLocale,
 * and each test compares LocaleFormat's dateText or sizeText with them. Dates are checked for
 * every installed locale, for chosen format pairs under US English, and for the C locale. Sizes
 * are checked over dense kilobyte ranges in four locales and over a sparse sweep of every locale.
 */
#include "core/text/localeformat.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QTime>
#include <array>
#include <cstdint>
#include <vector>

#include "support/localeformatsamples.h"

namespace quillon {
namespace {

using test::chosenFormats;
using test::sampleDates;

// The date text as QLocale writes it from the same formats.
QString byQLocale(const LocaleFormat& format, DateTime value) {
    const DateTimeParts p = decodeDateTime(value);
    QString text = format.locale().toString(QDate(p.year, p.month, p.day), format.shortDateFormat());
    // The time is added only when some time part is non-zero, so a value at exactly midnight
    // yields the date alone.
    if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.msec != 0)
        text += u' ' + format.locale().toString(QTime(p.hour, p.minute, p.second), format.longTimeFormat());
    return text;
}

TEST(LocaleFormatFields, DateTextsMatchQLocaleInEveryLocale) {
    const std::vector<DateTime> dates = sampleDates();
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    ASSERT_FALSE(locales.isEmpty());
    for (const QLocale& locale : locales) {
        const LocaleFormat format(locale);
        for (const DateTime date : dates) {
            ASSERT_EQ(format.dateText(date), byQLocale(format, date))
                << locale.name().toStdString() << " " << format.shortDateFormat().toStdString() << " "
                << format.longTimeFormat().toStdString();
        }
    }
}

TEST(LocaleFormatFields, DateTextsMatchQLocaleForChosenFormats) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const auto& pair : chosenFormats()) {
        const LocaleFormat format(english, pair[0], pair[1]);
        for (const DateTime date : sampleDates())
            ASSERT_EQ(format.dateText(date), byQLocale(format, date)) << pair[0].toStdString();
    }
    // The C locale is checked on its own default formats, since the loop above uses only US
    // English with explicit formats.
    const LocaleFormat c(QLocale::c());
    for (const DateTime date : sampleDates()) ASSERT_EQ(c.dateText(date), byQLocale(c, date));
}

QString sizeByQLocale(const QLocale& locale, std::int64_t kb) {
    QLocale grouped(locale);
    // Clearing OmitGroupSeparator forces grouping, so 1'026'000 KB in en_US becomes 1'026'000 /
    // 1024 = 1001.953, written "1,001.953 MB".
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    // Counts up to 999 are written as whole KB. From 1000 on, the value is shown in MB with three
    // decimals, for example 1536 gives "1.500 MB".
    if (kb <= 999) return grouped.toString(qlonglong(kb)) + QStringLiteral(" KB");
    return grouped.toString(double(kb) / 1024.0, 'f', 3) + QStringLiteral(" MB");
}

TEST(LocaleFormatFields, SizeTextsMatchQLocale) {
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::Hindi, QLocale::India), QLocale(QLocale::Arabic, QLocale::Egypt)}) {
        const LocaleFormat format(locale);
        for (std::int64_t kb = 0; kb <= 300'000; ++kb)
            ASSERT_EQ(format.sizeText(kb), sizeByQLocale(locale, kb))
                << kb << " " << locale.name().toStdString();
        // This range straddles 1'024'000 KB, which is 1000 MB. That is where the MB value gains a
        // fourth digit and a group separator.
        for (std::int64_t kb = 1'022'000; kb <= 1'026'000; ++kb)
            ASSERT_EQ(format.sizeText(kb), sizeByQLocale(locale, kb))
                << kb << " " << locale.name().toStdString();
        // 2'147'483'647 is the largest 32-bit signed value.
        for (const std::int64_t kb : {std::int64_t(2'000'000'000), std::int64_t(2'147'483'647)})
            ASSERT_EQ(format.sizeText(kb), sizeByQLocale(locale, kb))
                << kb << " " << locale.name().toStdString();
    }
}

TEST(LocaleFormatFields, SizeTextsMatchQLocaleInEveryLocale) {
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale& locale : locales) {
        const LocaleFormat format(locale);
        // The step of 997 samples the whole range while still visiting every locale.
        for (std::int64_t kb = 0; kb <= 1'100'000; kb += 997)
            ASSERT_EQ(format.sizeText(kb), sizeByQLocale(locale, kb))
                << kb << " " << locale.name().toStdString();
    }
}

TEST(LocaleFormatFields, DatesOutsideFourDigitYearsGoThroughQLocale) {
    const LocaleFormat format(QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("M/d/yyyy"),
                              QStringLiteral("h:mm:ss AP"));
    // A three-digit year is formatted with "yyyy" and must still match QLocale's output.
    const DateTime early = encodeDateTime({999, 3, 4, 0, 0, 0});
    EXPECT_EQ(format.dateText(early), byQLocale(format, early));
}

}  // namespace
}  // namespace quillon
