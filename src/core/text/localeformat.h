#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/text/datetime.h"

namespace quillon {

// The user's number, date and time formats, as the contents and search views show sizes and dates.
class LocaleFormat final {
public:
    // The locale's short date format and its long time format without any time-zone name.
    explicit LocaleFormat(const QLocale& locale = QLocale::system());
    // Explicit formats (QLocale format strings), for tests and for users who want their own.
    LocaleFormat(const QLocale& locale, const QString& shortDateFormat, const QString& longTimeFormat);

    // Up to 999 KB: "N KB" with thousands separators; more: KB / 1024 as "N.NNN MB".
    QString sizeText(std::int64_t kb) const;
    // Short date, a blank and the long time; the time is left out at exactly midnight.
    QString dateText(DateTime value) const;

    const QLocale& locale() const { return m_locale; }
    const QString& shortDateFormat() const { return m_shortDate; }
    const QString& longTimeFormat() const { return m_longTime; }

    // The parts that sizeText() and dateText() make their texts of, for work that reads the texts without
    // making them.

    // What sizeText() writes, as whole numbers: "whole KB" below 1,000 KB, else "whole.thousandths MB" up to
    // 999.999 MB; Other for a text that QLocale writes (larger sizes, values exactly halfway between two
    // thousandths, negative values, digits other than 0-9).
    struct SizeFigures {
        enum class Kind : std::uint8_t { Kilobytes, Megabytes, Other } kind = Kind::Other;
        int whole = 0;
        int thousandths = 0;
    };
    SizeFigures sizeFigures(std::int64_t kb) const;
    // The decimal point of the MB sizes.
    const QString& decimalPoint() const { return m_decimalPoint; }

    // A date or time format made into its fields once. Formatting through QLocale reads the format string
    // again for every value, which costs more than the rest of showing a row; a format that uses names of
    // days, time zones, milliseconds or digits other than 0-9 is left to QLocale.
    struct Field {
        enum class Kind : std::uint8_t {
            Text,
            Day,
            Day2,
            Month,
            Month2,
            Year2,
            Year4,
            Hour,
            Hour2,
            Hour12,
            Hour12Two,
            Minute,
            Minute2,
            Second,
            Second2,
            AmPm,
            MonthName
        };
        Kind kind = Kind::Text;
        QString text;  // the literal text, or the AM text of an AM/PM field
        QString pm;
        std::vector<QString> names;  // the twelve month names, January first
    };
    using Fields = std::vector<Field>;
    // The fields of the short date format; none when QLocale writes every date. They write the dates of
    // four-digit years only (datesByFields): QLocale pads and signs other years in ways the fields do not
    // copy.
    const std::optional<Fields>& dateFields() const { return m_dateFields; }
    bool datesByFields(int year) const { return m_dateFields && year >= 1000 && year <= 9999; }
    // The fields of the long time format; none when QLocale writes the times.
    const std::optional<Fields>& timeFields() const { return m_timeFields; }
    // The text of one field for a date and time.
    static QString fieldText(const Field& field, const DateTimeParts& p);
    // The two halves of dateText(): the date alone and the time alone.
    QString datePart(const DateTimeParts& p) const;
    QString timePart(const DateTimeParts& p) const;

private:
    static std::optional<Fields> compile(const QString& format, const QLocale& locale, bool date);
    static void append(QString& out, const Fields& fields, const DateTimeParts& parts);
    static void append(QString& out, const Field& field, const DateTimeParts& p);
    void appendDate(QString& out, const DateTimeParts& p) const;
    void appendTime(QString& out, const DateTimeParts& p) const;
    static bool showsTime(const DateTimeParts& p) {
        return p.hour != 0 || p.minute != 0 || p.second != 0 || p.msec != 0;
    }

    QLocale m_locale;
    QString m_shortDate;
    QString m_longTime;
    bool m_plainDigits = false;
    QString m_decimalPoint;
    std::optional<Fields> m_dateFields;
    std::optional<Fields> m_timeFields;
};

// In the header because it runs once a row wherever sizes are shown or measured: callers in other libraries
// inline it.
inline LocaleFormat::SizeFigures LocaleFormat::sizeFigures(std::int64_t kb) const {
    // Sizes below 1,000 MB need no thousands separator and are written from whole numbers: kb / 1024 is exact
    // in binary, so its thousandths round up above half and down below it. A value exactly halfway is left to
    // QLocale, and so is any locale whose digits are not 0-9.
    SizeFigures figures;
    if (!m_plainDigits || kb < 0) return figures;
    if (kb <= 999) {
        figures.kind = SizeFigures::Kind::Kilobytes;
        figures.whole = int(kb);
        return figures;
    }
    auto whole = kb / 1024;
    auto thousandths = (kb % 1024) * 125 / 128;
    const auto remainder = (kb % 1024) * 125 % 128;
    if (remainder > 64) ++thousandths;
    if (thousandths == 1000) {
        thousandths = 0;
        ++whole;
    }
    if (remainder != 64 && whole <= 999) {
        figures.kind = SizeFigures::Kind::Megabytes;
        figures.whole = int(whole);
        figures.thousandths = int(thousandths);
    }
    return figures;
}

const LocaleFormat& activeLocaleFormat();
void setActiveLocaleFormat(const LocaleFormat& format);

}  // namespace quillon
