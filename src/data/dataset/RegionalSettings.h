#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

namespace korvante::data {

// The user's number and date settings, through which fields turn values into text and back. Formats use
// Qt's letters ("dd/MM/yyyy", "hh:mm:ss").
struct RegionalSettings
{
    QChar decimalSeparator = u'.';
    QChar thousandSeparator = u',';
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString longTimeFormat = QStringLiteral("hh:mm:ss");

    // The settings of the system locale.
    static RegionalSettings fromSystem();
    // ',' ; "dd/MM/yyyy" ; "hh:mm:ss".
    static RegionalSettings brazilian();

    // The process-wide settings: the system's until replaced.
    static const RegionalSettings& current();
    static void setCurrent(const RegionalSettings& settings);

    // A double in plain notation with up to 15 significant digits and no trailing zeros: 12.5 -> "12,5".
    QString formatFloat(double value) const;
    // An exact decimal held as an unscaled integer: (12500000, 6) -> "12,5".
    QString formatDecimal(qint64 unscaled, int scale) const;
    // The pattern "#,###,##0" followed by the decimals ("#,###,##0.00" for two): thousands grouped, at least one
    // integer digit, rounded half away from zero. 1234.5 -> "1.234,50".
    QString formatGrouped(double value, int decimals) const;
    QString formatDate(const QDate& date) const;
    QString formatTime(const QTime& time) const;
    // The date, then a blank and the time unless the time is exactly midnight.
    QString formatDateTime(const QDateTime& stamp) const;

    // Blanks around the text are allowed; only the regional decimal separator is; no thousands separators.
    std::optional<double> parseFloat(const QString& text) const;
    // The unscaled integer of the text at the given scale, rounded half away from zero; nullopt when the text
    // is no number or does not fit.
    std::optional<qint64> parseDecimal(const QString& text, int scale) const;
    std::optional<qint64> parseInteger(const QString& text) const;
    // Day, month and year in the order of the short date format, with its separator; one or two digits for
    // day and month, two or four for the year.
    std::optional<QDate> parseDate(const QString& text) const;
    // Hours, optional minutes and seconds with ':', and an optional AM/PM.
    std::optional<QTime> parseTime(const QString& text) const;
    // A date, optionally followed by blanks and a time; the wall-clock value, in UTC (see wallClock).
    std::optional<QDateTime> parseDateTime(const QString& text) const;
};

// Installs settings for the lifetime of the scope (tests), bringing the previous ones back after.
class RegionalSettingsScope
{
public:
    explicit RegionalSettingsScope(const RegionalSettings& settings) : saved_(RegionalSettings::current())
    {
        RegionalSettings::setCurrent(settings);
    }
    ~RegionalSettingsScope() { RegionalSettings::setCurrent(saved_); }
    RegionalSettingsScope(const RegionalSettingsScope&) = delete;
    RegionalSettingsScope& operator=(const RegionalSettingsScope&) = delete;

private:
    RegionalSettings saved_;
};

} // namespace korvante::data
