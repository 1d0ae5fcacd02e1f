/*
 * Implements Value, a compact tagged value. A kind byte and a form byte come first; data_ holds a
 * 32-bit aux at offset 2 and a 64-bit payload at offset 6. Numbers keep an unscaled integer with
 * its scale, and dates and times keep a Julian day with milliseconds. Short texts and bytes sit
 * inline; longer ones go to a reference-counted heap Block whose pointer takes the payload slot,
 * and copies share it. The as* conversions accept related kinds, parse text and otherwise throw a
 * DatabaseError naming the kind. Equality and qHash agree: numbers match whatever their scale, and
 * texts match by form, which text() picks one way per text.
 */
#include "driver/Value.h"

#include "driver/DatabaseError.h"
#include "platform/Cp1252.h"

#include <QHashFunctions>
#include <QLocale>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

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
    // Multiplies by ten once per step from the smaller scale to the larger. Scale 2 to scale 6
    // multiplies by 10^4. It stops when a further step would overflow 64 bits.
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

// The characters or bytes of a text or binary value, shared by its copies and never changed.
struct Value::Block
{
    // The counter starts at one for the Value that makes the block.
    std::atomic<int> references{1};

    char* data() { return reinterpret_cast<char*>(this) + sizeof(Block); }

    // One allocation holds the header followed by the bytes, so data() starts right after the
    // header. release destroys the header and frees the raw storage to match.
    static Block* make(qsizetype bytes) { return new (::operator new(sizeof(Block) + size_t(bytes))) Block; }
};

// aux, payload, the double and the block pointer are all copied in and out with memcpy, because
// offsets 2 and 6 need not be aligned.
qint32 Value::aux() const
{
    qint32 value;
    std::memcpy(&value, data_ + 2, sizeof value);
    return value;
}

void Value::setAux(qint32 value)
{
    std::memcpy(data_ + 2, &value, sizeof value);
}

qint64 Value::payload() const
{
    qint64 value;
    std::memcpy(&value, data_ + 6, sizeof value);
    return value;
}

void Value::setPayload(qint64 value)
{
    std::memcpy(data_ + 6, &value, sizeof value);
}

double Value::doubleValue() const
{
    double value;
    std::memcpy(&value, data_ + 6, sizeof value);
    return value;
}

Value::Block* Value::block() const
{
    Block* value;
    std::memcpy(&value, data_ + 6, sizeof value);
    return value;
}

const char* Value::byteData() const
{
    // For an inline value, form_ is the byte count itself; only HeapBytes keeps its size in aux.
    return form_ == HeapBytes ? block()->data() : reinterpret_cast<const char*>(data_);
}

qsizetype Value::byteSize() const
{
    return form_ == HeapBytes ? aux() : form_;
}

void Value::release() noexcept
{
    if (onHeap()) {
        Block* shared = block();
        // Only the holder that drops the last reference destroys and frees the block.
        if (shared->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            shared->~Block();
            ::operator delete(shared);
        }
    }
}

Value::Value(const Value& other) noexcept
{
    // A copy shares the block and adds one reference instead of copying its bytes.
    std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
    if (onHeap())
        block()->references.fetch_add(1, std::memory_order_relaxed);
}

Value::Value(Value&& other) noexcept
{
    std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
    // The source gives up its block reference. Clearing its kind and form to an empty inline value
    // keeps its destructor from releasing the block again.
    other.kind_ = 0;
    other.form_ = 0;
}

Value& Value::operator=(const Value& other) noexcept
{
    if (this != &other) {
        // The new block's reference is taken before the old one is released. If both values share
        // one block, that block can then never be freed in between.
        if (other.onHeap())
            other.block()->references.fetch_add(1, std::memory_order_relaxed);
        release();
        std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this != &other) {
        release();
        std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
        other.kind_ = 0;
        other.form_ = 0;
    }
    return *this;
}

Value::~Value()
{
    release();
}

Value Value::stored(Kind kind, const char* bytes, qsizetype size)
{
    Value v;
    v.kind_ = quint8(kind);
    // Up to InlineSize bytes are kept inside the value, and form_ records their count.
    if (size <= InlineSize) {
        v.form_ = quint8(size);
        if (size > 0)
            std::memcpy(v.data_, bytes, size_t(size));
        return v;
    }
    // The size of a block lives in the 32-bit aux, so a larger one is refused.
    if (size > std::numeric_limits<qint32>::max())
        throw DatabaseError(QStringLiteral("O valor tem %1 bytes, mais do que um valor comporta.").arg(size));
    Block* shared = Block::make(size);
    std::memcpy(shared->data(), bytes, size_t(size));
    v.form_ = HeapBytes;
    v.setAux(qint32(size));
    std::memcpy(v.data_ + 6, &shared, sizeof shared);
    return v;
}

Value Value::utf16(const QString& text)
{
    const qsizetype bytes = text.size() * qsizetype(sizeof(char16_t));
    // The check limits the byte count to what a qint32 can hold. aux stores the number of UTF-16
    // units, not bytes.
    if (text.size() > std::numeric_limits<qint32>::max() / qsizetype(sizeof(char16_t)))
        throw DatabaseError(
            QStringLiteral("O texto tem %1 caracteres, mais do que um valor comporta.").arg(text.size()));
    Value v;
    v.kind_ = quint8(Kind::Text);
    Block* shared = Block::make(bytes);
    std::memcpy(shared->data(), text.utf16(), size_t(bytes));
    v.form_ = HeapUtf16;
    v.setAux(qint32(text.size()));
    std::memcpy(v.data_ + 6, &shared, sizeof shared);
    return v;
}

Value Value::text(const QString& text)
{
    // Every Windows-1252 text is held as its bytes, so that one text is always held one way.
    bool ok = true;
    const QByteArray bytes = platform::toCp1252(text, &ok);
    // Only a text that Windows-1252 cannot represent is held as UTF-16, so equal texts always end
    // up in the same form.
    if (!ok)
        return utf16(text);
    return stored(Kind::Text, bytes.constData(), bytes.size());
}

Value Value::textFromCp1252(const char* bytes, qsizetype size)
{
    return stored(Kind::Text, bytes, size);
}

Value Value::integer(qint64 unscaled, int scale)
{
    Value v;
    v.kind_ = quint8(Kind::Integer);
    // Scale counts decimal places: 12.50 is held as 1250 with scale 2.
    v.setPayload(unscaled);
    v.setAux(scale);
    return v;
}

Value Value::real(double value)
{
    Value v;
    v.kind_ = quint8(Kind::Double);
    std::memcpy(v.data_ + 6, &value, sizeof value);
    return v;
}

Value Value::date(QDate date)
{
    if (!date.isValid())
        return null();
    Value v;
    v.kind_ = quint8(Kind::Date);
    v.setPayload(date.toJulianDay());
    return v;
}

Value Value::time(QTime time)
{
    if (!time.isValid())
        return null();
    Value v;
    v.kind_ = quint8(Kind::Time);
    // A time keeps the same fixed day in its payload, so two times compare by their milliseconds
    // alone.
    v.setPayload(QDate(1858, 11, 17).toJulianDay());
    v.setAux(time.msecsSinceStartOfDay());
    return v;
}

Value Value::timestamp(const QDateTime& stamp)
{
    // A local stamp in a gap is invalid, yet its date and time are what was typed or stored.
    return timestamp(stamp.date(), stamp.time());
}

Value Value::timestamp(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return null();
    Value v;
    v.kind_ = quint8(Kind::Timestamp);
    v.setPayload(date.toJulianDay());
    v.setAux(time.msecsSinceStartOfDay());
    return v;
}

Value Value::bytes(const QByteArray& bytes)
{
    return stored(Kind::Bytes, bytes.constData(), bytes.size());
}

Value Value::bytes(const char* bytes, qsizetype size)
{
    return stored(Kind::Bytes, bytes, size);
}

Value Value::boolean(bool value)
{
    Value v;
    v.kind_ = quint8(Kind::Boolean);
    v.setPayload(value ? 1 : 0);
    return v;
}

QString Value::asText() const
{
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Text:
        // The UTF-16 form keeps its number of units in aux, which becomes the QString's length.
        if (form_ == HeapUtf16)
            return QString(reinterpret_cast<const QChar*>(block()->data()), aux());
        return platform::fromCp1252(byteData(), byteSize());
    case Kind::Integer:
        return decimalText();
    case Kind::Double:
        return QString::number(doubleValue(), 'g', QLocale::FloatingPointShortest);
    case Kind::Date:
        return asDate().toString(Qt::ISODate);
    case Kind::Time:
        return asTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case Kind::Timestamp:
        return asTimestamp().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case Kind::Bytes:
        return platform::fromCp1252(byteData(), byteSize());
    case Kind::Boolean:
        return payload() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    return {};
}

qint64 Value::unscaled() const
{
    switch (kind()) {
    case Kind::Null:
        return 0;
    // An Integer is returned without its scale, so 12.50 gives 1250.
    case Kind::Integer:
    case Kind::Boolean:
        return payload();
    case Kind::Double:
        // Rounds half away from zero: 2.5 gives 3.
        return std::llround(doubleValue());
    case Kind::Text: {
        bool ok = false;
        const qint64 number = asText().trimmed().toLongLong(&ok);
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
    switch (kind()) {
    case Kind::Null:
        return 0;
    case Kind::Integer:
        // Scale 2 with 1250 gives 1250 / 100 = 12.5. A scale of zero or below returns the payload
        // as it is.
        return aux() > 0 ? double(payload()) / double(powerOfTen(aux())) : double(payload());
    case Kind::Boolean:
        return double(payload());
    case Kind::Double:
        return doubleValue();
    case Kind::Text: {
        bool ok = false;
        const double number = asText().trimmed().toDouble(&ok);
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
    if (kind() != Kind::Integer)
        return asText();
    const qint64 integer = payload();
    const int scale = aux();
    const bool negative = integer < 0;
    // Through the unsigned type, so that the lowest 64-bit value has a magnitude too.
    const quint64 magnitude = negative ? quint64(0) - quint64(integer) : quint64(integer);
    // For 5 at scale 3, "5" has no more digits than the scale, so it is padded to "0005"; the
    // point then goes three from the end, giving "0.005". For -1250 at scale 2, the magnitude
    // gives "12.50" and the sign is added after.
    QString digits = QString::number(magnitude);
    if (scale > 0) {
        if (digits.size() <= scale)
            digits = QString(scale - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - scale, u'.');
    }
    return negative ? u'-' + digits : digits;
}

QDate Value::asDate() const
{
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Date:
    case Kind::Timestamp:
        return QDate::fromJulianDay(payload());
    case Kind::Text: {
        // Only the first ten characters are read, so a text holding a date and a time gives its
        // date.
        const QDate date = QDate::fromString(asText().trimmed().left(10), Qt::ISODate);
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
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Time:
    case Kind::Timestamp:
        return QTime::fromMSecsSinceStartOfDay(aux());
    case Kind::Date:
        return QTime(0, 0);
    case Kind::Text: {
        // The whole trimmed text must be a time, with optional milliseconds.
        const QTime time = QTime::fromString(asText().trimmed(), Qt::ISODateWithMs);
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
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Date:
    case Kind::Timestamp:
        return wallClock(QDate::fromJulianDay(payload()), QTime::fromMSecsSinceStartOfDay(aux()));
    case Kind::Text: {
        // Date and time parsed apart: a parsed QDateTime would be local and void in a daylight-saving gap.
        const QString text = asText().trimmed();
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        const QString rest = text.mid(10);
        // A date alone gives midnight. Anything after the date must be a 'T' or a space followed
        // by a time; otherwise the time stays invalid and the conversion throws.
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
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Bytes:
        return QByteArray(byteData(), byteSize());
    case Kind::Text:
        // The UTF-16 form holds no Windows-1252 bytes, so the text is converted to them.
        if (form_ == HeapUtf16)
            return platform::toCp1252(asText());
        return QByteArray(byteData(), byteSize());
    default:
        cannotConvert(*this, QStringLiteral("binário"));
    }
}

bool Value::asBoolean() const
{
    switch (kind()) {
    case Kind::Null:
        return false;
    case Kind::Boolean:
    case Kind::Integer:
        return payload() != 0;
    case Kind::Double:
        return doubleValue() != 0;
    default:
        cannotConvert(*this, QStringLiteral("lógico"));
    }
}

bool Value::operator==(const Value& other) const
{
    // Values of different kinds are never equal, not even 1 and 1.0.
    if (kind_ != other.kind_)
        return false;
    switch (kind()) {
    case Kind::Null:
        return true;
    case Kind::Text:
    case Kind::Bytes:
        // One text is always held one way: inline, as bytes in a block, or as UTF-16.
        if (form_ != other.form_)
            return false;
        if (form_ == HeapUtf16)
            return aux() == other.aux() &&
                   std::memcmp(block()->data(), other.block()->data(), size_t(aux()) * sizeof(char16_t)) == 0;
        return byteSize() == other.byteSize() && std::memcmp(byteData(), other.byteData(), size_t(byteSize())) == 0;
    case Kind::Integer: {
        // 12.50 and 12.500000 are the same number.
        const int scale = aux(), otherScale = other.aux();
        qint64 left = payload(), right = other.payload();
        // Both sides are brought to the larger scale: 1250 at scale 2 becomes 12500000 at scale 6,
        // which equals 12.500000. A side that overflows on the way cannot equal the other.
        return rescale(left, scale, std::max(scale, otherScale)) &&
               rescale(right, otherScale, std::max(scale, otherScale)) && left == right;
    }
    case Kind::Double:
        return doubleValue() == other.doubleValue();
    case Kind::Date:
    case Kind::Time:
    case Kind::Timestamp:
        return payload() == other.payload() && aux() == other.aux();
    case Kind::Boolean:
        return payload() == other.payload();
    }
    return false;
}

size_t qHash(const Value& value, size_t seed)
{
    switch (value.kind()) {
    case Value::Kind::Null:
        return seed;
    case Value::Kind::Text:
    case Value::Kind::Bytes:
        if (value.form_ == Value::HeapUtf16)
            return qHashBits(value.block()->data(), size_t(value.aux()) * sizeof(char16_t), seed);
        // The kind is mixed into the seed, so text and bytes with the same content usually hash
        // apart, just as they compare unequal.
        return qHashBits(value.byteData(), size_t(value.byteSize()), seed ^ size_t(value.kind_));
    case Value::Kind::Integer: {
        // In its shortest form, as the equality compares numbers whatever their scale.
        qint64 unscaled = value.payload();
        int scale = value.aux();
        // Trailing zeros are stripped, each one lowering the scale, so every scale of a number
        // hashes alike. 1250 at scale 2 and 12500000 at scale 6 both become 125 at scale 1. Zero
        // always hashes with scale 0.
        if (unscaled == 0)
            scale = 0;
        while (unscaled != 0 && unscaled % 10 == 0) {
            unscaled /= 10;
            --scale;
        }
        return qHashMulti(seed, unscaled, scale);
    }
    case Value::Kind::Double:
        return ::qHash(value.doubleValue() == 0 ? 0.0 : value.doubleValue(), seed); // -0 equals 0
    default:
        // Dates, times, timestamps and booleans hash on the kind, the payload and aux, the fields
        // their equality compares.
        return qHashMulti(seed, value.kind_, value.payload(), value.aux());
    }
}

int QueryResult::columnIndex(const QString& name) const
{
    // Returns the first column whose name matches ignoring case, or -1 when none does.
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace korvante::driver
