/*
 * Converts between driver values and the typed views a dataset field offers. Setters pass typed
 * text through Parse and other values through Convert, then through store, which checks read-only
 * and hands the converted value to the owner. Getters read the owner's current value and
 * reinterpret whatever kind it holds. Texts are read and written under the current
 * RegionalSettings, exact decimals travel as unscaled integers with a scale, and dates travel as
 * UTC wall-clock values or as day numbers counted from the epoch. Adopt brings database values in
 * without throwing, and sameValue and fieldTypeOf serve comparisons and column mapping.
 */
#include "data/dataset/Field.h"

#include "data/dataset/RegionalSettings.h"
#include "platform/Cp1252.h"

#include <cmath>
#include <limits>

namespace korvante::data {

using DV = driver::Value;

namespace {

// The suite's date-time numbers count days from 30 December 1899.
const QDate dateTimeEpoch(1899, 12, 30);

double powerOfTen(int exponent)
{
    return std::pow(10.0, exponent);
}

// Turns an exact decimal into a double by dividing out its scale: unscaled 12345 at scale 2 gives
// 123.45, with whatever rounding a double brings.
double decimalToDouble(const DV& value)
{
    return double(value.unscaled()) / powerOfTen(value.scale());
}

std::optional<qint64> roundToInteger(double value)
{
    // Refuses NaN, infinities and magnitudes from 9.2e18 up, which lie at or beyond the qint64
    // range, so llround never overflows; halves round away from zero, 2.5 giving 3 and -2.5 giving
    // -3.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return std::nullopt;
    return qint64(std::llround(value));
}

// An exact decimal brought to another scale, rounding half away from zero.
std::optional<qint64> rescale(qint64 unscaled, int from, int to)
{
    if (from == to)
        return unscaled;
    // Raising the scale multiplies by ten per step and gives nullopt once the next step would
    // overflow: 125 at scale 2 brought to scale 4 is 12500.
    if (to > from) {
        qint64 result = unscaled;
        for (int i = from; i < to; ++i) {
            if (result > std::numeric_limits<qint64>::max() / 10 || result < std::numeric_limits<qint64>::min() / 10)
                return std::nullopt;
            result *= 10;
        }
        return result;
    }
    qint64 divisor = 1;
    for (int i = to; i < from; ++i) {
        // A divisor past the qint64 range makes the result 0.
        if (divisor > std::numeric_limits<qint64>::max() / 10)
            return 0;
        divisor *= 10;
    }
    const qint64 quotient = unscaled / divisor;
    // The remainder is taken as a magnitude so the half test is the same for both signs: 12345 at
    // scale 3 to scale 2 has divisor 10, quotient 1234 and remainder 5, and 2*5 >= 10 gives 1235;
    // -12345 gives -1235.
    const qint64 remainder = unscaled % divisor < 0 ? -(unscaled % divisor) : unscaled % divisor;
    if (2 * remainder >= divisor)
        return quotient + (unscaled < 0 ? -1 : 1);
    return quotient;
}

// Days from the epoch plus the elapsed fraction of the day; before the epoch the fraction is
// subtracted, so six in the morning of the day before the epoch is -1.25, not -0.75, and the whole
// part alone names the day.
double toDateTimeNumber(const QDateTime& stamp)
{
    const double days = double(dateTimeEpoch.daysTo(stamp.date()));
    const double fraction = stamp.time().msecsSinceStartOfDay() / 86400000.0;
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime fromDateTimeNumber(double number)
{
    // The inverse of toDateTimeNumber: the truncated part picks the day and the absolute fraction
    // the time, so -1.25 is six in the morning of the day before the epoch. The modulo puts a
    // fraction that rounds up to a full day at 00:00 of the same day.
    const double whole = std::trunc(number);
    const double fraction = std::fabs(number - whole);
    const QDate date = dateTimeEpoch.addDays(qint64(whole));
    return wallClock(date, QTime::fromMSecsSinceStartOfDay(int(std::llround(fraction * 86400000.0)) % 86400000));
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

Field::Field(FieldOwner* owner, QString fieldName, FieldType type, int size, int scale)
    : owner_(owner), name_(std::move(fieldName)), type_(type), size_(size), scale_(scale)
{
}

void Field::SetOrigin(const QString& table, const QString& column)
{
    originTable_ = table;
    originColumn_ = column;
}

bool Field::IsText() const
{
    return type_ == FieldType::String || type_ == FieldType::FixedChar || type_ == FieldType::Memo;
}

bool Field::IsNumeric() const
{
    switch (type_) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::FmtBCD:
        return true;
    default:
        return false;
    }
}

// Empty when firstNonCp1252 finds no character outside Windows-1252; otherwise the message quotes
// the first such character.
QString UnwritableCharacterMessage(const QString& text)
{
    const QString bad = platform::firstNonCp1252(text);
    if (bad.isNull())
        return {};
    return QStringLiteral("O caractere \"") + bad +
           QStringLiteral("\" não pode ser gravado. Use apenas letras, números e símbolos do teclado português.");
}

bool Field::IsDateTime() const
{
    return type_ == FieldType::Date || type_ == FieldType::Time || type_ == FieldType::DateTime;
}

void Field::refuse(const QString& message) const
{
    throw DataSetError(message);
}

// Every setter ends here, so a read-only field refuses before the owner sees the value; the owner
// gets a value already converted to the field's type and may still throw.
void Field::store(DV value)
{
    if (readOnly_)
        refuse(QStringLiteral("O campo '%1' não pode ser alterado.").arg(name_));
    owner_->setFieldValue(*this, std::move(value));
}

void Field::SetValue(const DV& value)
{
    store(Convert(value));
}

void Field::Clear()
{
    store(DV::null());
}

void Field::SetAsString(const QString& text)
{
    store(Parse(text));
}

void Field::SetAsInteger(qint64 value)
{
    store(Convert(DV::integer(value)));
}

void Field::SetAsFloat(double value)
{
    store(Convert(DV::real(value)));
}

void Field::SetAsDateTime(const QDateTime& value)
{
    // An invalid QDateTime stores null instead of going through Convert.
    store(value.isValid() ? Convert(DV::timestamp(value)) : DV::null());
}

void Field::SetAsBoolean(bool value)
{
    store(Convert(DV::boolean(value)));
}

qint64 Field::AsInteger() const
{
    const DV& value = Value();
    switch (value.kind()) {
    case DV::Kind::Null:
        return 0;
    case DV::Kind::Integer:
        if (value.scale() == 0)
            return value.unscaled();
        // A scaled decimal rounds half away from zero: 250 at scale 2 reads as 3, -250 as -3.
        return rescale(value.unscaled(), value.scale(), 0).value_or(0);
    case DV::Kind::Double:
        // A double is rounded the same way; NaN, infinities and values outside the qint64 range
        // are refused rather than read as 0.
        if (const auto rounded = roundToInteger(value.asDouble()))
            return *rounded;
        refuse(QStringLiteral("O valor do campo '%1' não cabe em um número inteiro.").arg(name_));
    case DV::Kind::Boolean:
        return value.asBoolean() ? 1 : 0;
    case DV::Kind::Text:
    case DV::Kind::Bytes: {
        const QString text = Text(value);
        // Texts and bytes are read through the regional integer parser, bytes first decoded by
        // Text.
        if (const auto number = RegionalSettings::current().parseInteger(text))
            return *number;
        refuse(QStringLiteral("'%1' não é um número inteiro válido.").arg(text));
    }
    // Date, time and timestamp values are refused here, unlike AsFloat, which turns them into day
    // numbers.
    default:
        refuse(QStringLiteral("O campo '%1' não pode ser lido como número inteiro.").arg(name_));
    }
}

double Field::AsFloat() const
{
    const DV& value = Value();
    switch (value.kind()) {
    case DV::Kind::Null:
        return 0;
    case DV::Kind::Integer:
        return decimalToDouble(value);
    case DV::Kind::Double:
        return value.asDouble();
    case DV::Kind::Boolean:
        return value.asBoolean() ? 1 : 0;
    case DV::Kind::Date:
    case DV::Kind::Timestamp:
        // Dates and timestamps become day numbers: noon of the second day after the epoch reads as
        // 2.5.
        return toDateTimeNumber(wallClockOf(value));
    case DV::Kind::Time:
        // A time alone is the fraction of a day: 06:00 reads as 0.25.
        return value.asTime().msecsSinceStartOfDay() / 86400000.0;
    case DV::Kind::Text:
    case DV::Kind::Bytes: {
        const QString text = Text(value);
        if (const auto number = RegionalSettings::current().parseFloat(text))
            return *number;
        refuse(QStringLiteral("'%1' não é um número válido.").arg(text));
    }
    }
    return 0;
}

QDateTime Field::AsDateTime() const
{
    const DV& value = Value();
    switch (value.kind()) {
    case DV::Kind::Null:
        return {};
    case DV::Kind::Date:
    case DV::Kind::Timestamp:
        return wallClockOf(value);
    case DV::Kind::Time:
        // A time alone is placed on the epoch day, day number 0.
        return wallClock(dateTimeEpoch, value.asTime());
    case DV::Kind::Integer:
    case DV::Kind::Double:
        // Numbers are taken as day counts through AsFloat, so an exact decimal 2.50 becomes noon
        // of the second day after the epoch.
        return fromDateTimeNumber(AsFloat());
    case DV::Kind::Text:
    case DV::Kind::Bytes: {
        const QString text = Text(value);
        if (const auto stamp = RegionalSettings::current().parseDateTime(text))
            return *stamp;
        refuse(QStringLiteral("'%1' não é uma data válida.").arg(text));
    }
    // Booleans fall here and are refused.
    default:
        refuse(QStringLiteral("O campo '%1' não pode ser lido como data.").arg(name_));
    }
}

bool Field::AsBoolean() const
{
    const DV& value = Value();
    switch (value.kind()) {
    case DV::Kind::Null:
        return false;
    case DV::Kind::Boolean:
        return value.asBoolean();
    case DV::Kind::Integer:
        // An exact decimal is true when its unscaled digits are not zero, whatever its scale.
        return value.unscaled() != 0;
    case DV::Kind::Double:
        return value.asDouble() != 0;
    default:
        // Texts, bytes and date kinds go through Convert to this field's type before asBoolean
        // reads them, so in a Boolean field a stored text reads through the same words Parse
        // accepts.
        return Convert(value).asBoolean();
    }
}

QString Field::Text(const DV& value) const
{
    const RegionalSettings& settings = RegionalSettings::current();
    switch (value.kind()) {
    case DV::Kind::Null:
        return {};
    case DV::Kind::Text:
        return value.asText();
    case DV::Kind::Integer:
        // Whole numbers are written without regional formatting; only scaled decimals and doubles
        // go through the regional formatter.
        if (value.scale() == 0)
            return QString::number(value.unscaled());
        return settings.formatDecimal(value.unscaled(), value.scale());
    case DV::Kind::Double:
        return settings.formatFloat(value.asDouble());
    case DV::Kind::Date:
        return settings.formatDate(value.asDate());
    case DV::Kind::Time:
        return settings.formatTime(value.asTime());
    case DV::Kind::Timestamp:
        return settings.formatDateTime(wallClockOf(value));
    case DV::Kind::Bytes:
        // Blob bytes are decoded as Windows-1252, the inverse of what Parse stores for a Blob.
        return platform::fromCp1252(value.asBytes());
    case DV::Kind::Boolean:
        return booleanText(value.asBoolean());
    }
    return {};
}

DV Field::Parse(const QString& text) const
{
    const RegionalSettings& settings = RegionalSettings::current();
    // Text-like fields, Blob included, refuse a character Windows-1252 cannot hold before anything
    // else, even in a text that would later be cut to the width.
    if (IsText() || type_ == FieldType::Blob) {
        const QString refusal = UnwritableCharacterMessage(text);
        if (!refusal.isEmpty())
            refuse(refusal);
        // An empty text leaves the field without a value, as the suite's datasets always stored it.
        if (text.isEmpty())
            return DV::null();
        if (type_ == FieldType::Blob)
            return DV::bytes(platform::toCp1252(text));
        // A String or FixedChar text longer than the field's size is cut to it rather than
        // refused; a Memo keeps its whole length, and a size of 0 sets no limit.
        if (type_ != FieldType::Memo && size_ > 0 && text.size() > size_)
            return DV::text(text.left(size_));
        return DV::text(text);
    }
    // For the other types, blank or whitespace-only text means null; a non-blank text is handed to
    // the parsers as typed.
    if (text.trimmed().isEmpty())
        return DV::null();
    switch (type_) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        const auto number = settings.parseInteger(text);
        if (!number)
            refuse(QStringLiteral("'%1' não é um número inteiro válido.").arg(text));
        // Convert applies the range of the integer type, so '40000' typed into a SmallInt is
        // refused as out of range.
        return Convert(DV::integer(*number));
    }
    case FieldType::Float: {
        const auto number = settings.parseFloat(text);
        if (!number)
            refuse(QStringLiteral("'%1' não é um número válido.").arg(text));
        return DV::real(*number);
    }
    case FieldType::FmtBCD: {
        const auto unscaled = settings.parseDecimal(text, scale_);
        // When the text fails as a decimal at the field's scale but still parses as a number, the
        // refusal speaks of the field's limits; a text that is no number at all is called invalid.
        if (!unscaled) {
            if (settings.parseFloat(text))
                refuse(QStringLiteral("O valor %1 está fora dos limites do campo '%2'.").arg(text.trimmed(), name_));
            refuse(QStringLiteral("'%1' não é um número válido.").arg(text));
        }
        return DV::integer(*unscaled, scale_);
    }
    case FieldType::Date: {
        const auto date = settings.parseDate(text);
        if (!date)
            refuse(QStringLiteral("'%1' não é uma data válida.").arg(text));
        return DV::date(*date);
    }
    case FieldType::Time: {
        const auto time = settings.parseTime(text);
        if (!time)
            refuse(QStringLiteral("'%1' não é uma hora válida.").arg(text));
        return DV::time(*time);
    }
    case FieldType::DateTime: {
        const auto stamp = settings.parseDateTime(text);
        if (!stamp)
            refuse(QStringLiteral("'%1' não é uma data e hora válida.").arg(text));
        return DV::timestamp(*stamp);
    }
    case FieldType::Boolean: {
        // Words are matched after trimming and upper-casing, so ' sim ' is true and 'não' or 'nao'
        // false; anything else is refused.
        const QString word = text.trimmed().toUpper();
        if (word == u"TRUE" || word == u"S" || word == u"SIM" || word == u"1")
            return DV::boolean(true);
        if (word == u"FALSE" || word == u"N" || word == u"NÃO" || word == u"NAO" || word == u"0")
            return DV::boolean(false);
        refuse(QStringLiteral("'%1' não é um valor lógico válido.").arg(text));
    }
    default:
        break;
    }
    return DV::text(text);
}

DV Field::Convert(const DV& value) const
{
    // Null passes through untouched for every field type.
    if (value.isNull())
        return value;
    const RegionalSettings& settings = RegionalSettings::current();
    const auto outOfRange = [&](const QString& shown) {
        refuse(QStringLiteral("O valor %1 está fora dos limites do campo '%2'.").arg(shown, name_));
    };
    switch (type_) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
    case FieldType::Blob:
        // Only Blob keeps bytes as they are; every other value goes through its text and Parse, so
        // the Windows-1252 check and the width cut apply as for typed text.
        if (value.kind() == DV::Kind::Bytes && type_ == FieldType::Blob)
            return value;
        return Parse(Text(value));
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        std::optional<qint64> number;
        switch (value.kind()) {
        case DV::Kind::Integer:
            number = rescale(value.unscaled(), value.scale(), 0);
            break;
        case DV::Kind::Double:
            number = roundToInteger(value.asDouble());
            break;
        case DV::Kind::Boolean:
            number = value.asBoolean() ? 1 : 0;
            break;
        case DV::Kind::Text:
            // A text value is parsed under the regional settings like typed text.
            return Parse(value.asText());
        default:
            refuse(QStringLiteral("O campo '%1' não aceita o valor '%2'.").arg(name_, Text(value)));
        }
        if (!number)
            outOfRange(Text(value));
        // The bounds follow the field's own width, so 40000 converted for a SmallInt is refused
        // showing 40000, while a LargeInt takes the whole qint64 range.
        const qint64 low = type_ == FieldType::SmallInt  ? -32768
                           : type_ == FieldType::Integer ? qint64(std::numeric_limits<qint32>::min())
                                                         : std::numeric_limits<qint64>::min();
        const qint64 high = type_ == FieldType::SmallInt  ? 32767
                            : type_ == FieldType::Integer ? qint64(std::numeric_limits<qint32>::max())
                                                          : std::numeric_limits<qint64>::max();
        if (*number < low || *number > high)
            outOfRange(QString::number(*number));
        return DV::integer(*number);
    }
    case FieldType::Float:
        switch (value.kind()) {
        case DV::Kind::Integer:
            return DV::real(decimalToDouble(value));
        case DV::Kind::Double:
            // The database keeps no such value, so it is refused where it is given.
            if (!std::isfinite(value.asDouble()))
                refuse(QStringLiteral("'%1' não é um número válido.").arg(Text(value)));
            return value;
        case DV::Kind::Boolean:
            return DV::real(value.asBoolean() ? 1 : 0);
        case DV::Kind::Text:
            return Parse(value.asText());
        default:
            refuse(QStringLiteral("O campo '%1' não aceita o valor '%2'.").arg(name_, Text(value)));
        }
    case FieldType::FmtBCD: {
        std::optional<qint64> unscaled;
        switch (value.kind()) {
        case DV::Kind::Integer:
            // Exact decimals are brought to the field's scale with half-away-from-zero rounding:
            // 1.235 (1235 at scale 3) into a scale-2 field stores 124 at scale 2.
            unscaled = rescale(value.unscaled(), value.scale(), scale_);
            break;
        case DV::Kind::Double: {
            // Through 15 significant digits, so 12.345 does not become 12.34499999.
            RegionalSettings point = settings;
            // A copy of the settings with a point separator reads the text that QString::number
            // writes, leaving the current settings as they are.
            point.decimalSeparator = u'.';
            unscaled = point.parseDecimal(QString::number(value.asDouble(), 'g', 15), scale_);
            break;
        }
        case DV::Kind::Boolean:
            // A boolean becomes 1 or 0 at the field's scale: true in a scale-2 field is 100.
            unscaled = rescale(value.asBoolean() ? 1 : 0, 0, scale_);
            break;
        case DV::Kind::Text:
            return Parse(value.asText());
        default:
            refuse(QStringLiteral("O campo '%1' não aceita o valor '%2'.").arg(name_, Text(value)));
        }
        if (!unscaled)
            outOfRange(Text(value));
        return DV::integer(*unscaled, scale_);
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        QDateTime stamp;
        switch (value.kind()) {
        case DV::Kind::Date:
        case DV::Kind::Timestamp:
            stamp = wallClockOf(value);
            break;
        case DV::Kind::Time:
            // A time alone lands on the epoch day, and numbers count days from the epoch, as in
            // AsDateTime.
            stamp = wallClock(dateTimeEpoch, value.asTime());
            break;
        case DV::Kind::Integer:
            stamp = fromDateTimeNumber(decimalToDouble(value));
            break;
        case DV::Kind::Double:
            stamp = fromDateTimeNumber(value.asDouble());
            break;
        case DV::Kind::Text:
            return Parse(value.asText());
        default:
            refuse(QStringLiteral("O campo '%1' não aceita o valor '%2'.").arg(name_, Text(value)));
        }
        // The result keeps only the part the field holds: a timestamp given to a Date field loses
        // its time, and a number given to a Time field keeps only its fraction of a day.
        if (type_ == FieldType::Date)
            return DV::date(stamp.date());
        if (type_ == FieldType::Time)
            return DV::time(stamp.time());
        return DV::timestamp(stamp);
    }
    case FieldType::Boolean:
        switch (value.kind()) {
        case DV::Kind::Boolean:
            return value;
        case DV::Kind::Integer:
            return DV::boolean(value.unscaled() != 0);
        case DV::Kind::Double:
            return DV::boolean(value.asDouble() != 0);
        case DV::Kind::Text:
            return Parse(value.asText());
        default:
            refuse(QStringLiteral("O campo '%1' não aceita o valor '%2'.").arg(name_, Text(value)));
        }
    }
    return value;
}

bool Field::keepsAsRead(const DV& value) const
{
    DV::Kind expected = DV::Kind::Text;
    switch (type_) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        expected = DV::Kind::Text;
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (value.kind() == DV::Kind::Integer && value.scale() == 0)
            return true;
        // An integer field keeps only unscaled whole numbers: expected becomes Null, which no
        // non-null value matches, so every other non-null kind goes to Convert.
        expected = DV::Kind::Null;
        break;
    case FieldType::FmtBCD:
        if (value.kind() == DV::Kind::Integer && value.scale() == scale_)
            return true;
        expected = DV::Kind::Null;
        break;
    case FieldType::Float:
        expected = DV::Kind::Double;
        break;
    case FieldType::Date:
        expected = DV::Kind::Date;
        break;
    case FieldType::Time:
        expected = DV::Kind::Time;
        break;
    case FieldType::DateTime:
        expected = DV::Kind::Timestamp;
        break;
    case FieldType::Blob:
        expected = DV::Kind::Bytes;
        break;
    case FieldType::Boolean:
        expected = DV::Kind::Boolean;
        break;
    }
    return value.isNull() || value.kind() == expected;
}

DV Field::Adopt(const DV& value) const
{
    // A value already of the field's kind is returned untouched, so ordinary reads skip the
    // regional parsing and range checks of Convert.
    if (keepsAsRead(value))
        return value;
    try {
        return Convert(value);
    } catch (const DataSetError&) {
        // A value Convert refuses is kept in its read form rather than thrown, so reading a row
        // never fails over a value the field's type cannot take.
        return value;
    }
}

DV Field::Adopt(DV&& value) const
{
    // The same rule as the copying overload, moving the value instead when it is kept.
    if (keepsAsRead(value))
        return std::move(value);
    try {
        return Convert(value);
    } catch (const DataSetError&) {
        return std::move(value);
    }
}

QDateTime wallClock(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

QDateTime wallClockOf(const DV& value)
{
    if (value.isNull())
        return {};
    return wallClock(value.asDate(), value.asTime());
}

bool sameValue(const DV& a, const DV& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const auto numeric = [](const DV& v) { return v.kind() == DV::Kind::Integer || v.kind() == DV::Kind::Double; };
    if (numeric(a) && numeric(b)) {
        if (a.kind() == DV::Kind::Integer && b.kind() == DV::Kind::Integer) {
            // Two exact decimals are compared at the larger scale: 15 at scale 1 and 150 at scale
            // 2 both become 150 and are equal; if either cannot be raised without overflow, they
            // count as different.
            const int scale = std::max(a.scale(), b.scale());
            const auto x = rescale(a.unscaled(), a.scale(), scale);
            const auto y = rescale(b.unscaled(), b.scale(), scale);
            return x && y && *x == *y;
        }
        // An exact decimal meets a double as a double, through the same division decimalToDouble
        // uses.
        const double x = a.kind() == DV::Kind::Integer ? decimalToDouble(a) : a.asDouble();
        const double y = b.kind() == DV::Kind::Integer ? decimalToDouble(b) : b.asDouble();
        return x == y;
    }
    // Outside numbers, values of different kinds are never equal: a date and a timestamp at
    // midnight of that day differ.
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case DV::Kind::Text:
    case DV::Kind::Bytes:
        return a == b;
    case DV::Kind::Date:
        return a.asDate() == b.asDate();
    case DV::Kind::Time:
        return a.asTime() == b.asTime();
    case DV::Kind::Timestamp:
        return a.asDate() == b.asDate() && a.asTime() == b.asTime();
    case DV::Kind::Boolean:
        return a.asBoolean() == b.asBoolean();
    default:
        return false;
    }
}

FieldType fieldTypeOf(const driver::Column& column)
{
    using driver::ColumnType;
    switch (column.type) {
    case ColumnType::Char:
        return FieldType::FixedChar;
    case ColumnType::Varchar:
        return FieldType::String;
    case ColumnType::SmallInt:
        // An integer column with a non-zero scale becomes FmtBCD, whatever its storage width.
        return column.scale != 0 ? FieldType::FmtBCD : FieldType::SmallInt;
    case ColumnType::Integer:
        return column.scale != 0 ? FieldType::FmtBCD : FieldType::Integer;
    case ColumnType::BigInt:
        return column.scale != 0 ? FieldType::FmtBCD : FieldType::LargeInt;
    case ColumnType::Float:
    case ColumnType::Double:
        return FieldType::Float;
    case ColumnType::Date:
        return FieldType::Date;
    case ColumnType::Time:
        return FieldType::Time;
    case ColumnType::Timestamp:
        return FieldType::DateTime;
    case ColumnType::TextBlob:
        return FieldType::Memo;
    case ColumnType::Blob:
        return FieldType::Blob;
    case ColumnType::Boolean:
        return FieldType::Boolean;
    }
    // A column type not listed maps to String.
    return FieldType::String;
}

} // namespace korvante::data
