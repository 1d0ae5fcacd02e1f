/*
 * Converts numbers, dates and times between values and text using one process-wide set of regional
 * settings, which is read from the system locale on first use and can be replaced later. The
 * number formatters reduce each value to a string of significant digits plus a decimal point
 * position, then hand it to plainFromDigits. The number parsers first use splitDecimal to break
 * the text into a sign, digits and a power of ten. The date and time parsers follow the order and
 * separator of the configured formats, and they fall back to the current year and to midnight when
 * those parts are missing.
 */
#include "data/dataset/RegionalSettings.h"

#include "platform/System.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <limits>

namespace korvante::data {

namespace {

// The static is built from the system on the first call; setCurrent assigns into the same object,
// so a reference obtained from current() sees every later replacement.
RegionalSettings& processSettings()
{
    static RegionalSettings settings = RegionalSettings::fromSystem();
    return settings;
}

// Drops the time-zone letters Qt's long formats carry; the suite never printed a zone.
QString withoutZone(const QString& format)
{
    // A 't' inside single quotes is literal text and is kept. simplified() then collapses the
    // blank left behind, so "HH:mm:ss t" becomes "HH:mm:ss".
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        result += c;
    }
    return result.simplified();
}

bool numericDateFormat(const QString& format)
{
    // "MMM" and "ddd" would mean month or weekday names, which parseDate cannot read back.
    return format.contains(u'd') && format.contains(u'M') && format.contains(u'y') && !format.contains(u"MMM") &&
           !format.contains(u"ddd");
}

// The order of day, month and year in a date format ("dMy") and the separator between them.
QString dateOrder(const QString& format, QChar* separator)
{
    // Each letter counts once, so "dd/MM/yyyy" gives "dMy" with '/'. Only the first non-letter
    // becomes the separator, and '/' is used when there is none.
    QString order;
    *separator = u'/';
    bool separatorFound = false;
    for (QChar c : format) {
        if (c == u'd' || c == u'M' || c == u'y') {
            if (!order.contains(c))
                order += c;
        } else if (!separatorFound && !c.isLetter()) {
            *separator = c;
            separatorFound = true;
        }
    }
    return order;
}

QString decimalDigits(qint64 unscaled)
{
    // The magnitude of the smallest qint64 does not fit in a qint64.
    const quint64 magnitude = unscaled < 0 ? quint64(0) - quint64(unscaled) : quint64(unscaled);
    return QString::number(magnitude);
}

QString plainFromDigits(bool negative, QString digits, int pointPosition, QChar separator)
{
    // digits are significant digits; the value is 0.digits * 10^pointPosition
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString integerPart;
    QString fraction;
    // Worked case: digits "5" with pointPosition -2 gives "0" and fraction "005", so the result is
    // "0,005".
    if (pointPosition <= 0) {
        integerPart = QStringLiteral("0");
        fraction = QString(-pointPosition, u'0') + digits;
    } else if (pointPosition >= digits.size()) {
        integerPart = digits + QString(pointPosition - digits.size(), u'0');
    } else {
        integerPart = digits.left(pointPosition);
        fraction = digits.mid(pointPosition);
    }
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString result = negative ? QStringLiteral("-") : QString();
    result += integerPart;
    if (!fraction.isEmpty())
        result += separator + fraction;
    return result;
}

struct DecimalText
{
    bool negative = false;
    QString digits;   // mantissa digits without the separator
    int exponent = 0; // value = digits * 10^exponent
};

std::optional<DecimalText> splitDecimal(const QString& text, QChar separator)
{
    const QRegularExpression pattern(QStringLiteral("^\\s*([+-]?)(\\d*)(?:%1(\\d*))?(?:[eE]([+-]?\\d+))?\\s*$")
                                         .arg(QRegularExpression::escape(QString(separator))));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString integerPart = match.captured(2);
    const QString fraction = match.captured(3);
    // Texts such as "", "-" or "," alone carry no digits and are rejected.
    if (integerPart.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    DecimalText result;
    result.negative = match.captured(1) == u"-";
    result.digits = integerPart + fraction;
    bool ok = true;
    const QString exponentText = match.captured(4);
    const int exponent = exponentText.isEmpty() ? 0 : exponentText.toInt(&ok);
    if (!ok || std::abs(exponent) > 400)
        return std::nullopt;
    // Example: "1,5e3" gives digits "15" and exponent 3 - 1 = 2.
    result.exponent = exponent - int(fraction.size());
    return result;
}

} // namespace

RegionalSettings RegionalSettings::fromSystem()
{
    const QLocale locale = QLocale::system();
    RegionalSettings settings;
    const QString point = locale.decimalPoint();
    // Locale values longer than one character, or made of digits, are ignored and the default
    // stays in place.
    if (point.size() == 1 && !point.at(0).isDigit())
        settings.decimalSeparator = point.at(0);
    const QString group = locale.groupSeparator();
    // A group separator equal to the decimal separator would make numbers ambiguous, so the
    // default is kept in that case.
    if (group.size() == 1 && !group.at(0).isDigit() && group.at(0) != settings.decimalSeparator)
        settings.thousandSeparator = group.at(0);
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    if (numericDateFormat(date))
        settings.shortDateFormat = date;
    const QString time = withoutZone(locale.timeFormat(QLocale::LongFormat));
    if (time.contains(u'h') || time.contains(u'H'))
        settings.longTimeFormat = time;
    return settings;
}

RegionalSettings RegionalSettings::brazilian()
{
    RegionalSettings settings;
    settings.decimalSeparator = u',';
    settings.thousandSeparator = u'.';
    settings.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    settings.longTimeFormat = QStringLiteral("hh:mm:ss");
    return settings;
}

const RegionalSettings& RegionalSettings::current()
{
    return processSettings();
}

void RegionalSettings::setCurrent(const RegionalSettings& settings)
{
    processSettings() = settings;
}

QString RegionalSettings::formatFloat(double value) const
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    char buffer[64];
    // Example: 12.5 prints as "1.25000000000000e+01". That gives mantissa "125000000000000" and
    // exponent 1, so the point sits after 2 digits and the result is "12,5".
    std::snprintf(buffer, sizeof buffer, "%.14e", value); // 15 significant digits
    const QString text = QString::fromLatin1(buffer);
    const qsizetype e = text.indexOf(u'e');
    const bool negative = text.startsWith(u'-');
    QString mantissa = text.left(e);
    if (negative)
        mantissa.remove(0, 1);
    mantissa.remove(u'.');
    const int exponent = text.mid(e + 1).toInt();
    return plainFromDigits(negative, mantissa, exponent + 1, decimalSeparator);
}

QString RegionalSettings::formatDecimal(qint64 unscaled, int scale) const
{
    if (unscaled == 0)
        return QStringLiteral("0");
    const QString digits = decimalDigits(unscaled);
    // Example: (12500000, 6) gives 8 digits with the point after 8 - 6 = 2 of them, so the result
    // is "12,5".
    return plainFromDigits(unscaled < 0, digits, int(digits.size()) - scale, decimalSeparator);
}

QString RegionalSettings::formatGrouped(double value, int decimals) const
{
    if (!std::isfinite(value))
        return formatFloat(value);
    // Rounded on 15 significant digits, so that a stored 1.005 reads 1,01 and not the 1,00 of its binary value.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", std::fabs(value) * std::pow(10.0, decimals));
    // std::round is applied to the magnitude, so halves round away from zero and the sign is added
    // afterwards.
    std::snprintf(buffer, sizeof buffer, "%.0f", std::round(std::strtod(buffer, nullptr)));
    QString digits = QString::fromLatin1(buffer);
    if (digits.size() <= decimals)
        digits = QString(decimals + 1 - digits.size(), u'0') + digits;
    const QString integerPart = digits.left(digits.size() - decimals);
    QString result;
    for (qsizetype i = 0; i < integerPart.size(); ++i) {
        // Worked grouping: "1234" gets a separator before index 1 because 3 digits remain, which
        // gives "1.234".
        if (i > 0 && (integerPart.size() - i) % 3 == 0)
            result += thousandSeparator;
        result += integerPart.at(i);
    }
    if (decimals > 0)
        result += decimalSeparator + digits.right(decimals);
    // When a small negative value rounds to all zeros, it is printed without a minus sign.
    const bool zero = digits.count(u'0') == digits.size();
    return value < 0 && !zero ? u'-' + result : result;
}

QString RegionalSettings::formatDate(const QDate& date) const
{
    return date.toString(shortDateFormat);
}

QString RegionalSettings::formatTime(const QTime& time) const
{
    return time.toString(longTimeFormat);
}

QString RegionalSettings::formatDateTime(const QDateTime& stamp) const
{
    const QString date = formatDate(stamp.date());
    // Midnight is printed as the date alone; parseDateTime reads a date without a time back as
    // midnight.
    if (stamp.time() == QTime(0, 0))
        return date;
    return date + u' ' + formatTime(stamp.time());
}

std::optional<double> RegionalSettings::parseFloat(const QString& text) const
{
    const auto decimal = splitDecimal(text, decimalSeparator);
    if (!decimal)
        return std::nullopt;
    QString normalized = decimal->negative ? QStringLiteral("-") : QString();
    normalized +=
        (decimal->digits.isEmpty() ? QStringLiteral("0") : decimal->digits) + u'e' + QString::number(decimal->exponent);
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> RegionalSettings::parseDecimal(const QString& text, int scale) const
{
    const auto decimal = splitDecimal(text, decimalSeparator);
    if (!decimal)
        return std::nullopt;
    QString digits = decimal->digits;
    // Leading zeros are dropped so that the 19-digit limit below counts only significant digits.
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    const int shift = decimal->exponent + scale;
    bool roundUp = false;
    if (shift >= 0) {
        // Padding a zero with zeros would only make the 19-digit check fail for a large shift.
        if (digits != u"0")
            digits += QString(shift, u'0');
    } else {
        const int drop = -shift;
        if (drop > digits.size()) {
            digits = QStringLiteral("0");
        } else {
            // Worked rounding: "12,345" at scale 2 gives digits "12345" with shift -1. The dropped
            // '5' sets roundUp, the digits become 1234 and then 1235.
            roundUp = digits.at(digits.size() - drop) >= u'5';
            digits.chop(drop);
            if (digits.isEmpty())
                digits = QStringLiteral("0");
        }
    }
    // 19 digits always fit in a quint64, so toULongLong only fails on malformed text.
    if (digits.size() > 19)
        return std::nullopt;
    bool ok = false;
    quint64 magnitude = digits.toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (roundUp)
        ++magnitude;
    // The negative range reaches one further than the positive range, so -9223372036854775808 is
    // accepted.
    const quint64 limit = decimal->negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                            : quint64(std::numeric_limits<qint64>::max());
    if (magnitude > limit)
        return std::nullopt;
    return decimal->negative ? qint64(quint64(0) - magnitude) : qint64(magnitude);
}

std::optional<qint64> RegionalSettings::parseInteger(const QString& text) const
{
    // The pattern admits only an optional sign and digits; toLongLong still rejects values beyond
    // the qint64 range.
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QDate> RegionalSettings::parseDate(const QString& text) const
{
    QChar separator;
    const QString order = dateOrder(shortDateFormat, &separator);
    // A short date format lacking day, month or year cannot be parsed.
    if (order.size() != 3)
        return std::nullopt;
    const QStringList parts = text.trimmed().split(separator);
    if (parts.size() != 2 && parts.size() != 3)
        return std::nullopt;
    int day = 0;
    int month = 0;
    // The current year comes from the platform clock and is used when the text has only two parts.
    int year = platform::clock().now().date().year();
    int position = 0;
    for (QChar which : order) {
        if (which == u'y' && parts.size() == 2)
            continue; // day and month alone mean this year, as the suite's old runtime took them
        const QString part = parts.at(position++).trimmed();
        static const QRegularExpression digits(QStringLiteral("^\\d+$"));
        if (!digits.match(part).hasMatch())
            return std::nullopt;
        const int number = part.toInt();
        if (which == u'd') {
            if (part.size() > 2)
                return std::nullopt;
            day = number;
        } else if (which == u'M') {
            if (part.size() > 2)
                return std::nullopt;
            month = number;
        } else {
            // Two-digit years pivot at 50: "49" becomes 2049 and "50" becomes 1950. Three-digit
            // years are rejected.
            if (part.size() <= 2)
                year = number < 50 ? 2000 + number : 1900 + number;
            else if (part.size() == 4)
                year = number;
            else
                return std::nullopt;
        }
    }
    const QDate date(year, month, day);
    // QDate rejects impossible dates such as 31/02, and 0 in any part.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> RegionalSettings::parseTime(const QString& text) const
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:[.,](\\d{1,3}))?)?\\s*(AM|PM|am|pm|A|P|a|p)?\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const int second = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    const QString milliText = match.captured(4);
    // The fraction is right-padded to milliseconds, so ".5" means 500 ms.
    const int millisecond = milliText.isEmpty() ? 0 : (milliText + QString(3 - milliText.size(), u'0')).toInt();
    const QString meridiem = match.captured(5).toUpper();
    if (!meridiem.isEmpty()) {
        // With AM/PM the hour must be between 1 and 12. Then 12 AM maps to 0 and 1 PM maps to 13.
        if (hour < 1 || hour > 12)
            return std::nullopt;
        if (meridiem.startsWith(u'P') && hour != 12)
            hour += 12;
        else if (meridiem.startsWith(u'A') && hour == 12)
            hour = 0;
    }
    // Without AM/PM, QTime's own validity check rejects hour 24 or minute 60.
    const QTime time(hour, minute, second, millisecond);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<QDateTime> RegionalSettings::parseDateTime(const QString& text) const
{
    const QString trimmed = text.trimmed();
    // Only the first blank splits date from time; parseTime accepts the blanks that follow it.
    const qsizetype blank = trimmed.indexOf(u' ');
    if (blank < 0) {
        const auto date = parseDate(trimmed);
        if (!date)
            return std::nullopt;
        return QDateTime(*date, QTime(0, 0), Qt::UTC);
    }
    const auto date = parseDate(trimmed.left(blank));
    const auto time = parseTime(trimmed.mid(blank + 1));
    if (!date || !time)
        return std::nullopt;
    return QDateTime(*date, *time, Qt::UTC);
}

} // namespace korvante::data
