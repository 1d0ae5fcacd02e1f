#include "driver/Value.h"

#include "driver/DatabaseError.h"
#include "platform/Cp1252.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace korvante::driver {

namespace {

QString kindName(Value::Kind kind)
{
    switch (kind) {
    case Value::Kind::Null:
        return QStringLiteral("nulo");
    case Value::Kind::Text:
        return QStringLiteral("texto");
    case Value::Kind::Integer:
    case Value::Kind::Double:
        return QStringLiteral("número");
    case Value::Kind::Date:
        return QStringLiteral("data");
    case Value::Kind::Time:
        return QStringLiteral("hora");
    case Value::Kind::Timestamp:
        return QStringLiteral("data e hora");
    case Value::Kind::Bytes:
        return QStringLiteral("binário");
    case Value::Kind::Boolean:
        return QStringLiteral("lógico");
    }
    return {};
}

[[noreturn]] void cannotConvert(const Value& value, const QString& target)
{
    throw DatabaseError(QStringLiteral("Não é possível converter o valor \"%1\" (%2) em %3.")
                            .arg(value.asText(), kindName(value.kind()), target));
}

qint64 powerOfTen(int exponent)
{
    qint64 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// False when the value does not fit at the larger scale (and so equals no value that does).
bool rescale(qint64& value, int from, int to)
{
    for (int i = from; i < to; ++i) {
        if (value > std::numeric_limits<qint64>::max() / 10 || value < std::numeric_limits<qint64>::min() / 10)
            return false;
        value *= 10;
    }
    return true;
}

// Wall-clock values keep no time zone: they are stored as UTC so that no daylight-saving gap can move them.
QDateTime wallClock(QDate date, QTime time)
{
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

Value Value::text(QString text)
{
    Value v;
    v.kind_ = Kind::Text;
    v.text_ = std::move(text);
    return v;
}

Value Value::integer(qint64 unscaled, int scale)
{
    Value v;
    v.kind_ = Kind::Integer;
    v.integer_ = unscaled;
    v.scale_ = scale;
    return v;
}

Value Value::real(double value)
{
    Value v;
    v.kind_ = Kind::Double;
    v.double_ = value;
    return v;
}

Value Value::date(QDate date)
{
    if (!date.isValid())
        return null();
    Value v;
    v.kind_ = Kind::Date;
    v.stamp_ = wallClock(date, QTime(0, 0));
    return v;
}

Value Value::time(QTime time)
{
    if (!time.isValid())
        return null();
    Value v;
    v.kind_ = Kind::Time;
    v.stamp_ = wallClock(QDate(1858, 11, 17), time);
    return v;
}

Value Value::timestamp(QDateTime stamp)
{
    // A local stamp in a gap is invalid, yet its date and time are what was typed or stored.
    return timestamp(stamp.date(), stamp.time());
}

Value Value::timestamp(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return null();
    Value v;
    v.kind_ = Kind::Timestamp;
    v.stamp_ = wallClock(date, time);
    return v;
}

Value Value::bytes(QByteArray bytes)
{
    Value v;
    v.kind_ = Kind::Bytes;
    v.bytes_ = std::move(bytes);
    return v;
}

Value Value::boolean(bool value)
{
    Value v;
    v.kind_ = Kind::Boolean;
    v.integer_ = value ? 1 : 0;
    return v;
}

QString Value::asText() const
{
    switch (kind_) {
    case Kind::Null:
        return {};
    case Kind::Text:
        return text_;
    case Kind::Integer:
        return decimalText();
    case Kind::Double:
        return QString::number(double_, 'g', QLocale::FloatingPointShortest);
    case Kind::Date:
        return stamp_.date().toString(Qt::ISODate);
    case Kind::Time:
        return stamp_.time().toString(QStringLiteral("HH:mm:ss.zzz"));
    case Kind::Timestamp:
        return stamp_.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case Kind::Bytes:
        return platform::fromCp1252(bytes_);
    case Kind::Boolean:
        return integer_ ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    return {};
}

qint64 Value::unscaled() const
{
    switch (kind_) {
    case Kind::Null:
        return 0;
    case Kind::Integer:
    case Kind::Boolean:
        return integer_;
    case Kind::Double:
        return std::llround(double_);
    case Kind::Text: {
        bool ok = false;
        const qint64 number = text_.trimmed().toLongLong(&ok);
        if (!ok)
            cannotConvert(*this, QStringLiteral("número inteiro"));
        return number;
    }
    default:
        cannotConvert(*this, QStringLiteral("número inteiro"));
    }
}

double Value::asDouble() const
{
    switch (kind_) {
    case Kind::Null:
        return 0;
    case Kind::Integer:
        return scale_ > 0 ? double(integer_) / double(powerOfTen(scale_)) : double(integer_);
    case Kind::Boolean:
        return double(integer_);
    case Kind::Double:
        return double_;
    case Kind::Text: {
        bool ok = false;
        const double number = text_.trimmed().toDouble(&ok);
        if (!ok)
            cannotConvert(*this, QStringLiteral("número"));
        return number;
    }
    default:
        cannotConvert(*this, QStringLiteral("número"));
    }
}

QString Value::decimalText() const
{
    if (kind_ != Kind::Integer)
        return asText();
    const bool negative = integer_ < 0;
    // Through the unsigned type, so that the lowest 64-bit value has a magnitude too.
    const quint64 magnitude = negative ? quint64(0) - quint64(integer_) : quint64(integer_);
    QString digits = QString::number(magnitude);
    if (scale_ > 0) {
        if (digits.size() <= scale_)
            digits = QString(scale_ - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - scale_, u'.');
    }
    return negative ? u'-' + digits : digits;
}

QDate Value::asDate() const
{
    switch (kind_) {
    case Kind::Null:
        return {};
    case Kind::Date:
    case Kind::Timestamp:
        return stamp_.date();
    case Kind::Text: {
        const QDate date = QDate::fromString(text_.trimmed().left(10), Qt::ISODate);
        if (!date.isValid())
            cannotConvert(*this, QStringLiteral("data"));
        return date;
    }
    default:
        cannotConvert(*this, QStringLiteral("data"));
    }
}

QTime Value::asTime() const
{
    switch (kind_) {
    case Kind::Null:
        return {};
    case Kind::Time:
    case Kind::Timestamp:
        return stamp_.time();
    case Kind::Date:
        return QTime(0, 0);
    case Kind::Text: {
        const QTime time = QTime::fromString(text_.trimmed(), Qt::ISODateWithMs);
        if (!time.isValid())
            cannotConvert(*this, QStringLiteral("hora"));
        return time;
    }
    default:
        cannotConvert(*this, QStringLiteral("hora"));
    }
}

QDateTime Value::asTimestamp() const
{
    switch (kind_) {
    case Kind::Null:
        return {};
    case Kind::Date:
    case Kind::Timestamp:
        return stamp_;
    case Kind::Text: {
        // Date and time parsed apart: a parsed QDateTime would be local and void in a daylight-saving gap.
        const QString text = text_.trimmed();
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        const QString rest = text.mid(10);
        QTime time = rest.isEmpty() ? QTime(0, 0) : QTime();
        if (rest.size() > 1 && (rest.front() == u'T' || rest.front() == u' '))
            time = QTime::fromString(rest.mid(1), Qt::ISODateWithMs);
        if (!date.isValid() || !time.isValid())
            cannotConvert(*this, QStringLiteral("data e hora"));
        return wallClock(date, time);
    }
    default:
        cannotConvert(*this, QStringLiteral("data e hora"));
    }
}

QByteArray Value::asBytes() const
{
    switch (kind_) {
    case Kind::Null:
        return {};
    case Kind::Bytes:
        return bytes_;
    case Kind::Text:
        return platform::toCp1252(text_);
    default:
        cannotConvert(*this, QStringLiteral("binário"));
    }
}

bool Value::asBoolean() const
{
    switch (kind_) {
    case Kind::Null:
        return false;
    case Kind::Boolean:
    case Kind::Integer:
        return integer_ != 0;
    case Kind::Double:
        return double_ != 0;
    default:
        cannotConvert(*this, QStringLiteral("lógico"));
    }
}

bool Value::operator==(const Value& other) const
{
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case Kind::Null:
        return true;
    case Kind::Text:
        return text_ == other.text_;
    case Kind::Integer: {
        // 12.50 and 12.500000 are the same number.
        qint64 left = integer_, right = other.integer_;
        return rescale(left, scale_, std::max(scale_, other.scale_)) &&
               rescale(right, other.scale_, std::max(scale_, other.scale_)) && left == right;
    }
    case Kind::Double:
        return double_ == other.double_;
    case Kind::Date:
    case Kind::Time:
    case Kind::Timestamp:
        return stamp_ == other.stamp_;
    case Kind::Bytes:
        return bytes_ == other.bytes_;
    case Kind::Boolean:
        return integer_ == other.integer_;
    }
    return false;
}

int QueryResult::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace korvante::driver
