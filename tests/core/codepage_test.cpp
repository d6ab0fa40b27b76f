/*
 * Tests text code pages, locale formatting and the day-count date type. Utf8CodePage and the
 * Windows single-byte tables are checked for character length, upper case, collation and
 * conversion; ScopedCodePage for restoring the active page; LocaleFormat for size and date text;
 * and the DateTime functions for day counts and packed DOS date-times.
 */
#include "core/text/codepage.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/text/datetime.h"
#include "core/text/localeformat.h"

using namespace quillon;

namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

TEST(Utf8CodePage, CharacterLengthsNeverRunPastTheText) {
    const Utf8CodePage cp(kEnglish);
    const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5";  // a é € 🎵
    // charLength(s, i) gives the byte count of the character that starts at i: 1, 2, 3 and 4 at
    // offsets 0, 1, 3 and 6.
    EXPECT_EQ(cp.charLength(s, 0), 1u);
    EXPECT_EQ(cp.charLength(s, 1), 2u);
    EXPECT_EQ(cp.charLength(s, 3), 3u);
    EXPECT_EQ(cp.charLength(s, 6), 4u);
    // A sequence cut short by the end of the text, a stray continuation byte, overlong forms and surrogates
    // are single bytes.
    EXPECT_EQ(cp.charLength(std::string_view("\xE2\x82"), 0), 1u);
    EXPECT_EQ(cp.charLength(std::string_view("\x82"), 0), 1u);
    EXPECT_EQ(cp.charLength(std::string_view("\xC0\x80"), 0), 1u);
    EXPECT_EQ(cp.charLength(std::string_view("\xE0\x80\x80"), 0), 1u);
    EXPECT_EQ(cp.charLength(std::string_view("\xED\xA0\x80"), 0), 1u);
    EXPECT_EQ(cp.charLength(std::string_view("\xF4\x90\x80\x80"), 0), 1u);
}

TEST(Utf8CodePage, UpperCaseKeepsBytePositions) {
    const Utf8CodePage cp(kEnglish);
    // Every result keeps the input's byte length, so an offset found in the upper-case text points
    // at the same character in the original.
    EXPECT_EQ(cp.upper("abc \xC3\xA9t\xC3\xA9"), "ABC \xC3\x89T\xC3\x89");  // été
    EXPECT_EQ(cp.upper("\xD0\xB0\xD0\xB1"), "\xD0\x90\xD0\x91");            // аб
    EXPECT_EQ(cp.upper("stra\xC3\x9F"
                       "e"),
              "STRA\xC3\x9F"
              "E");                               // ß has no one-letter capital
    EXPECT_EQ(cp.upper("\xC4\xB1"), "\xC4\xB1");  // dotless ı would shrink to one byte: kept
    // Bytes that begin no valid character are copied unchanged while the ASCII letters around them
    // are raised.
    EXPECT_EQ(cp.upper("x\xFFy\xC3"), "X\xFFY\xC3");
    // upperAscii raises only a to z and leaves every byte above 127 alone.
    EXPECT_EQ(CodePage::upperAscii("abc\xC3\xA9z"), "ABC\xC3\xA9Z");
}

TEST(Utf8CodePage, CollationIsLocaleAwareAndCaseSensitive) {
    const Utf8CodePage cp(kEnglish);
    // b has a higher code than G, so this order holds only because compare collates by the locale.
    EXPECT_LT(cp.compare("beta", "Gamma"), 0);  // not by character codes
    EXPECT_GT(cp.compare("Gamma", "beta"), 0);
    EXPECT_NE(cp.compare("abc", "ABC"), 0);
    EXPECT_EQ(cp.compare("abc", "abc"), 0);
    EXPECT_LT(cp.compare("\xC3\xA9t\xC3\xA9", "f"), 0);  // é sorts with e
    // equalsNoCase folds case for letters beyond ASCII too, while compare keeps case apart.
    EXPECT_TRUE(cp.equalsNoCase("My Disk", "my DISK"));
    EXPECT_TRUE(cp.equalsNoCase("\xC3\xA9T\xC3\xA9", "\xC3\x89t\xC3\x89"));
    EXPECT_FALSE(cp.equalsNoCase("Disk1", "Disk2"));
}

TEST(Utf8CodePage, ConvertsToAndFromUnicode) {
    const Utf8CodePage cp(kEnglish);
    const QString s = QStringLiteral(u"Caf\u00e9 \u20ac");
    EXPECT_EQ(cp.fromUnicode(s), "Caf\xC3\xA9 \xE2\x82\xAC");
    // Converting out and back gives the same QString.
    EXPECT_EQ(cp.toUnicode(cp.fromUnicode(s)), s);
}

TEST(Windows1252CodePage, MapsTheWesternTable) {
    const Windows1252CodePage cp(kEnglish);
    EXPECT_EQ(cp.toUnicode("\x80\xE9\x9F"), QStringLiteral(u"\u20ac\u00e9\u0178"));
    // A character with no place in the table becomes a question mark.
    EXPECT_EQ(cp.fromUnicode(QStringLiteral(u"\u20ac\u00e9\u0416")), "\x80\xE9?");
    EXPECT_EQ(cp.upper("\xE9\x9A\xFF\xDF\xB5"), "\xC9\x8A\x9F\xDF\xB5");  // é š ÿ → É Š Ÿ; ß µ stay
    // Each byte is a whole character in a single-byte table.
    EXPECT_EQ(cp.charLength("\xE9\xE9", 0), 1u);
    EXPECT_TRUE(cp.equalsNoCase("\xC9t\xC9", "\xE9T\xE9"));
}

TEST(Windows1251CodePage, MapsTheCyrillicTable) {
    const Windows1251CodePage cp(kEnglish);
    EXPECT_EQ(cp.toUnicode("\xC0\xFF\xA8\xB8"), QStringLiteral(u"\u0410\u044f\u0401\u0451"));
    EXPECT_EQ(cp.upper("\xE0\xFF\xB8"), "\xC0\xDF\xA8");  // а я ё → А Я Ё
    EXPECT_EQ(cp.fromUnicode(QStringLiteral(u"\u0416")), "\xC6");
}

TEST(ActiveCodePage, ScopedReplacementIsUndone) {
    const std::string before(activeCodePage().name());
    {
        // The replacement holds only while the scoped object lives; afterwards the earlier page's
        // name is back.
        ScopedCodePage scoped(std::make_shared<Windows1252CodePage>(kEnglish));
        EXPECT_EQ(activeCodePage().name(), "windows-1252");
    }
    EXPECT_EQ(activeCodePage().name(), before);
}

TEST(LocaleFormat, SizeTextUsesTheKbThresholdAndSeparators) {
    const LocaleFormat us(kEnglish);
    // Sizes are passed in KB; below 1000 they stay KB, from 1000 up they are divided by 1024 and
    // shown with three decimals: 1000 gives 0.977 MB and 1048576 gives 1,024.000 MB.
    EXPECT_EQ(us.sizeText(0), QStringLiteral("0 KB"));
    EXPECT_EQ(us.sizeText(999), QStringLiteral("999 KB"));
    EXPECT_EQ(us.sizeText(1000), QStringLiteral("0.977 MB"));
    EXPECT_EQ(us.sizeText(1024), QStringLiteral("1.000 MB"));
    EXPECT_EQ(us.sizeText(1048576), QStringLiteral("1,024.000 MB"));
    const LocaleFormat german(QLocale(QLocale::German, QLocale::Germany));
    // The German locale swaps the group and decimal separators.
    EXPECT_EQ(german.sizeText(1048576), QStringLiteral("1.024,000 MB"));
}

TEST(LocaleFormat, DateTextLeavesOutMidnightAndTheTimeZone) {
    const LocaleFormat german(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("dd.MM.yyyy"),
                              QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(german.dateText(encodeDateTime({2003, 5, 17, 14, 3, 8})),
              QStringLiteral("17.05.2003 14:03:08"));
    // A time of exactly midnight is left out of the text.
    EXPECT_EQ(german.dateText(encodeDateTime({2003, 5, 17, 0, 0, 0})), QStringLiteral("17.05.2003"));
    const LocaleFormat us(kEnglish);
    // In QLocale formats t is the time-zone letter, and dateText shows none.
    EXPECT_FALSE(us.longTimeFormat().contains(u't'));
    const QString text = us.dateText(encodeDateTime({2003, 5, 17, 14, 3, 8}));
    // The US locale uses a 12-hour clock, so 14:03:08 reads as 2:03:08 PM.
    EXPECT_TRUE(text.contains(QStringLiteral("2:03:08"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("PM"))) << text.toStdString();
}

TEST(DateTime, DayCountsStartAt18991230) {
    // Day 0 is 1899-12-30 and the fraction is the time of day: 1900-01-01 is 2 days on and noon
    // adds 0.5, giving 2.5.
    EXPECT_DOUBLE_EQ(encodeDateTime({1899, 12, 30}), 0.0);
    EXPECT_DOUBLE_EQ(encodeDateTime({1900, 1, 1, 12}), 2.5);
    const DateTimeParts p = decodeDateTime(encodeDateTime({2024, 2, 29, 23, 59, 58}));
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.minute, 59);
    EXPECT_EQ(p.second, 58);
}

TEST(DateTime, DosDateTimesRoundTripAndAreValidated) {
    const std::uint32_t dos = dateTimeToDos(encodeDateTime({2003, 5, 17, 14, 3, 8}));
    // DOS packing puts the year minus 1980 in the top seven bits, then month, day, hour, minute,
    // and the seconds halved: 2003 gives 23 and 8 seconds give 4.
    EXPECT_EQ(dos, (23u << 25) | (5u << 21) | (17u << 16) | (14u << 11) | (3u << 5) | 4u);
    EXPECT_TRUE(isValidDosDateTime(dos));
    EXPECT_EQ(dateTimeToDos(dosToDateTime(dos)), dos);
    EXPECT_EQ(isoText(dosToDateTime(dos)), "2003-05-17T14:03:08");
    // Odd seconds go down to the even second below.
    EXPECT_EQ(dateTimeToDos(encodeDateTime({2003, 5, 17, 14, 3, 9})), dos);

    EXPECT_FALSE(isValidDosDateTime(0));                                       // month 0
    EXPECT_FALSE(isValidDosDateTime((23u << 25) | (2u << 21) | (30u << 16)));  // 30 February
    // Hour 24 is rejected.
    EXPECT_FALSE(isValidDosDateTime((23u << 25) | (1u << 21) | (1u << 16) | (24u << 11)));
    // Minute 60 is rejected.
    EXPECT_FALSE(isValidDosDateTime((23u << 25) | (1u << 21) | (1u << 16) | (60u << 5)));
    EXPECT_FALSE(isValidDosDateTime((23u << 25) | (1u << 21) | (1u << 16) | 30u));  // 60 seconds
    // 29 stands for 58 seconds, the largest valid value.
    EXPECT_TRUE(isValidDosDateTime((23u << 25) | (1u << 21) | (1u << 16) | 29u));
}

TEST(DateTime, OutOfRangeDatesAreClampedWhenWritten) {
    const std::uint32_t first = dateTimeToDos(encodeDateTime({1975, 6, 1, 10, 0, 0}));
    EXPECT_TRUE(isValidDosDateTime(first));
    // A date before 1980 is clamped to the first moment DOS can hold.
    EXPECT_EQ(isoText(dosToDateTime(first)), "1980-01-01T00:00:00");
    const std::uint32_t last = dateTimeToDos(encodeDateTime({2200, 1, 1}));
    EXPECT_TRUE(isValidDosDateTime(last));
    // The seven-bit year ends at 1980 + 127 = 2107, and the seconds, stored in twos, end at 58.
    EXPECT_EQ(isoText(dosToDateTime(last)), "2107-12-31T23:59:58");
}

}  // namespace
