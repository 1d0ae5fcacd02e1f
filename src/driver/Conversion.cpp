/*
 * Converts between Firebird's binary message buffers and the driver's Value objects. Output reads
 * a statement's output metadata once into per-field offsets and column descriptions; each fetched
 * row is then decoded from its buffer, and blobs are read through the given attachment and
 * transaction. Input records the declared parameter types, then on each bind picks a slot per
 * value, builds new message metadata only when the slot shapes change, and writes the values into
 * a zeroed buffer. Text goes to the engine as Windows-1252 bytes unless the column uses UTF8 or
 * UNICODE_FSS, and characters outside Windows-1252 raise DatabaseError.
 */
#include "driver/Conversion.h"

#include "driver/DatabaseError.h"
#include "driver/Status.h"
#include "platform/Cp1252.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace korvante::driver::detail {

using Firebird::IAttachment;
using Firebird::IBlob;
using Firebird::IMessageMetadata;
using Firebird::IMetadataBuilder;
using Firebird::ITransaction;
using Firebird::ThrowStatusWrapper;

namespace {

// Example: 2000-01-01 is Julian day 2451545, so encodeDate stores 2451545 − 2400001 = 51544.
constexpr int modifiedJulianEpoch = 2400001; // Julian day of 1858-11-17, day 0 of the engine's dates
constexpr unsigned charsetOctets = 1;
constexpr unsigned charsetNone = 0;

// Used to turn a CHAR/VARCHAR byte length into characters, e.g. a UTF8 VARCHAR(10) reports 40
// bytes and becomes length 10; unknown sets count as one byte each.
int bytesPerCharacter(unsigned charset)
{
    switch (charset) {
    case 3: // UNICODE_FSS
        return 3;
    case 4:  // UTF8
    case 69: // GB18030
        return 4;
    case 5:
    case 6:
    case 44:
    case 56:
    case 57:
    case 67:
    case 68: // double-byte Asian sets
        return 2;
    default:
        return 1;
    }
}

// Texts of the single-byte sets are held as the Windows-1252 bytes they are; octets stay bytes.
Value textValue(const char* data, int length, unsigned charset)
{
    if (charset == charsetOctets)
        return Value::bytes(data, length);
    if (charset == 3 || charset == 4)
        return Value::text(QString::fromUtf8(data, length));
    return Value::textFromCp1252(data, length);
}

// memcpy allows reads at any offset regardless of alignment, as message offsets come from the
// engine.
template <typename T> T readAt(const unsigned char* buffer, unsigned offset)
{
    T value;
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

template <typename T> void writeAt(unsigned char* buffer, unsigned offset, T value)
{
    std::memcpy(buffer + offset, &value, sizeof value);
}

ISC_DATE encodeDate(QDate date)
{
    return ISC_DATE(date.toJulianDay() - modifiedJulianEpoch);
}

ISC_TIME encodeTime(QTime time)
{
    // The engine keeps times in tenths of a millisecond: 12:00:00 is 43,200,000 ms, stored as
    // 432,000,000; decodeTime divides by 10, dropping any finer fraction.
    return ISC_TIME(time.msecsSinceStartOfDay()) * 10;
}

QDate decodeDate(ISC_DATE date)
{
    return QDate::fromJulianDay(qint64(date) + modifiedJulianEpoch);
}

QTime decodeTime(ISC_TIME time)
{
    return QTime::fromMSecsSinceStartOfDay(int(time / 10));
}

// A decimal number rounded half away from zero to the given scale; false when it does not fit.
bool decimalToScaled(double number, int scale, qint64& result)
{
    // Infinities and NaN fail, so callers fall back to sending a double.
    if (!std::isfinite(number))
        return false;
    // Fifteen significant digits are what a double holds of a decimal text: 2.675 stays 2.675.
    QString text = QString::number(std::fabs(number), 'e', 14);
    const qsizetype e = text.indexOf(u'e');
    const int exponent = text.mid(e + 1).toInt();
    QString digits = text.left(e).remove(u'.'); // d.dddddddddddddd
    const int pointAt = 1 + exponent;           // digits before the decimal point
    const int keep = pointAt + scale;           // digits that stay
    // With keep below zero the first significant digit lies beyond the rounding digit, e.g. 0.0004
    // at scale 2 gives pointAt −3, keep −1, and the result is 0.
    if (keep < 0) {
        result = 0;
        return true;
    }
    // Padding ensures the rounding digit at index keep exists when the scale asks for more digits
    // than the fifteen held.
    while (digits.size() < keep + 1)
        digits += u'0';
    const bool roundUp = digits.at(keep) >= u'5';
    const QString kept = digits.left(keep);
    bool ok = true;
    // When keep is 0, only the rounding digit decides: 0.005 at scale 2 gives kept empty, digit
    // '5', result 1.
    quint64 magnitude = kept.isEmpty() ? 0 : kept.toULongLong(&ok);
    if (!ok)
        return false;
    if (roundUp)
        ++magnitude;
    // Checked on the magnitude before the sign is applied, so the most negative qint64 is also
    // refused.
    if (magnitude > quint64(std::numeric_limits<qint64>::max()))
        return false;
    result = number < 0 ? -qint64(magnitude) : qint64(magnitude);
    return true;
}

QByteArray readBlob(ThrowStatusWrapper* status, IAttachment* attachment, ITransaction* transaction, ISC_QUAD& id)
{
    // The whole blob is read into memory in 32 KB reads; RESULT_SEGMENT means a segment was larger
    // than the buffer and continues on the next read.
    Ref<IBlob> blob(attachment->openBlob(status, transaction, &id, 0, nullptr));
    QByteArray bytes;
    char segment[32768];
    for (;;) {
        unsigned read = 0;
        const int result = blob->getSegment(status, sizeof segment, segment, &read);
        // Any other result, such as the end-of-data code, stops the loop; errors themselves throw
        // through the status wrapper.
        if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT)
            break;
        bytes.append(segment, int(read));
    }
    blob->close(status);
    blob.take();
    return bytes;
}

bool isExact(unsigned type)
{
    return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
}

bool isText(unsigned type)
{
    return type == SQL_TEXT || type == SQL_VARYING;
}

} // namespace

// The statement as the engine takes it: Windows-1252 bytes, without the ";" that ends a script line.
QByteArray statementBytes(const QString& sql)
{
    // Trailing whitespace is removed, then one ';' and the whitespace before it: "select 1 ;  "
    // becomes "select 1". A second ';' is kept.
    QString text = sql;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    if (text.endsWith(u';')) {
        text.chop(1);
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
    }
    bool ok = true;
    QByteArray bytes = platform::toCp1252(text, &ok);
    if (!ok) {
        throw DatabaseError(QStringLiteral("O comando contém o caractere \"%1\", que não pode ser gravado no banco de "
                                           "dados (não existe no código de página Windows-1252).")
                                .arg(platform::firstNonCp1252(text)));
    }
    return bytes;
}

QByteArray cp1252Value(const QString& text)
{
    bool ok = true;
    // Shared by every text parameter and text blob, so an unencodable character fails before
    // anything is sent to the engine.
    QByteArray bytes = platform::toCp1252(text, &ok);
    if (!ok) {
        throw DatabaseError(QStringLiteral("O valor contém o caractere \"%1\", que não pode ser gravado no banco de "
                                           "dados (não existe no código de página Windows-1252).")
                                .arg(platform::firstNonCp1252(text)));
    }
    return bytes;
}

Output::Output(ThrowStatusWrapper* status, IMessageMetadata* metadata) : metadata_(metadata)
{
    // Each per-field metadata query runs once here; row only reads the cached offsets and types
    // for every fetched row.
    const unsigned count = metadata->getCount(status);
    for (unsigned i = 0; i < count; ++i) {
        Field field{metadata->getType(status, i),      metadata->getSubType(status, i), metadata->getLength(status, i),
                    metadata->getCharSet(status, i),   metadata->getScale(status, i),   metadata->getOffset(status, i),
                    metadata->getNullOffset(status, i)};
        fields_.push_back(field);

        Column column;
        column.name = QString::fromUtf8(metadata->getAlias(status, i));
        column.field = QString::fromUtf8(metadata->getField(status, i));
        column.relation = QString::fromUtf8(metadata->getRelation(status, i));
        column.nullable = metadata->isNullable(status, i);
        // A scale of −2 from the engine means two decimal places, so column.scale is 2; positive
        // engine scales give 0.
        column.scale = field.scale < 0 ? -field.scale : 0;
        column.length = int(field.length);
        switch (field.type) {
        case SQL_TEXT:
            column.type = ColumnType::Char;
            column.length = int(field.length) / bytesPerCharacter(field.charset);
            break;
        case SQL_VARYING:
            column.type = ColumnType::Varchar;
            column.length = int(field.length) / bytesPerCharacter(field.charset);
            break;
        case SQL_SHORT:
            column.type = ColumnType::SmallInt;
            break;
        case SQL_LONG:
            column.type = ColumnType::Integer;
            break;
        case SQL_INT64:
            column.type = ColumnType::BigInt;
            break;
        case SQL_FLOAT:
            column.type = ColumnType::Float;
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            column.type = ColumnType::Double;
            break;
        case SQL_TYPE_DATE:
            column.type = ColumnType::Date;
            break;
        case SQL_TYPE_TIME:
            column.type = ColumnType::Time;
            break;
        case SQL_TIMESTAMP:
            column.type = ColumnType::Timestamp;
            break;
        case SQL_BLOB:
            column.type = field.subType == 1 ? ColumnType::TextBlob : ColumnType::Blob;
            break;
        case SQL_BOOLEAN:
            column.type = ColumnType::Boolean;
            break;
        // Types without their own case, including arrays, are described as blobs; row returns null
        // for them.
        default:
            column.type = ColumnType::Blob;
            break;
        }
        columns_.push_back(std::move(column));
    }
    // The caller fetches into this buffer, and row decodes whatever it holds at that moment.
    buffer_.resize(metadata->getMessageLength(status));
}

void Output::row(ThrowStatusWrapper* status, IAttachment* attachment, ITransaction* transaction,
                 std::vector<Value>& values) const
{
    values.clear();
    values.reserve(fields_.size());
    const unsigned char* data = buffer_.data();
    for (const Field& field : fields_) {
        // A nonzero null indicator means SQL NULL; the data bytes are then not read.
        if (readAt<short>(data, field.nullOffset)) {
            values.emplace_back();
            continue;
        }
        const unsigned char* at = data + field.offset;
        switch (field.type) {
        case SQL_TEXT:
            values.push_back(textValue(reinterpret_cast<const char*>(at), int(field.length), field.charset));
            break;
        case SQL_VARYING: {
            // VARCHAR data starts with a two-byte length followed by that many bytes; the rest of
            // the declared length is ignored.
            const auto length = int(readAt<unsigned short>(at, 0));
            values.push_back(
                textValue(reinterpret_cast<const char*>(at + sizeof(unsigned short)), length, field.charset));
            break;
        }
        case SQL_SHORT:
            // The raw integer keeps its engine scale as decimal places: NUMERIC(9,2) holding 12.34
            // arrives as 1234 with scale −2 and becomes integer(1234, 2).
            values.push_back(Value::integer(readAt<qint16>(at, 0), -field.scale));
            break;
        case SQL_LONG:
            values.push_back(Value::integer(readAt<qint32>(at, 0), -field.scale));
            break;
        case SQL_INT64:
            values.push_back(Value::integer(readAt<qint64>(at, 0), -field.scale));
            break;
        case SQL_FLOAT:
            values.push_back(Value::real(readAt<float>(at, 0)));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            values.push_back(Value::real(readAt<double>(at, 0)));
            break;
        case SQL_TYPE_DATE:
            values.push_back(Value::date(decodeDate(readAt<ISC_DATE>(at, 0))));
            break;
        case SQL_TYPE_TIME:
            values.push_back(Value::time(decodeTime(readAt<ISC_TIME>(at, 0))));
            break;
        case SQL_TIMESTAMP: {
            const auto stamp = readAt<ISC_TIMESTAMP>(at, 0);
            values.push_back(Value::timestamp(decodeDate(stamp.timestamp_date), decodeTime(stamp.timestamp_time)));
            break;
        }
        case SQL_BOOLEAN:
            values.push_back(Value::boolean(readAt<FB_BOOLEAN>(at, 0) != 0));
            break;
        case SQL_BLOB: {
            auto id = readAt<ISC_QUAD>(at, 0);
            // Blobs are read while the row is decoded, so the attachment and transaction must
            // still be open; subtype 1 is text and is decoded by charset like the string columns.
            const QByteArray bytes = readBlob(status, attachment, transaction, id);
            if (field.subType != 1)
                values.push_back(Value::bytes(bytes));
            else if (field.charset == 3 || field.charset == 4)
                values.push_back(Value::text(QString::fromUtf8(bytes)));
            else
                values.push_back(Value::textFromCp1252(bytes.constData(), bytes.size()));
            break;
        }
        default:
            values.emplace_back();
            break;
        }
    }
}

// Only type, length, scale and charset are kept; bind builds its own message from these and from
// each value's kind.
Input::Input(ThrowStatusWrapper* status, IMessageMetadata* declared) : declared_(declared)
{
    const unsigned count = declared->getCount(status);
    for (unsigned i = 0; i < count; ++i)
        parameters_.push_back({declared->getType(status, i), declared->getLength(status, i),
                               declared->getScale(status, i), declared->getCharSet(status, i)});
}

Input::~Input()
{
    if (built_)
        built_->release();
}

void Input::bind(ThrowStatusWrapper* status, IAttachment* attachment, ITransaction* transaction,
                 const std::vector<Value>& values)
{
    // The count must match exactly; no parameter is filled from a default.
    if (values.size() != parameters_.size()) {
        throw DatabaseError(QStringLiteral("O comando espera %1 parâmetro(s), mas recebeu %2.")
                                .arg(parameters_.size())
                                .arg(values.size()));
    }
    std::vector<Slot> slots;
    QString signature;
    for (size_t i = 0; i < values.size(); ++i) {
        slots.push_back(slotFor(parameters_[i], values[i]));
        const Slot& slot = slots.back();
        // The signature records each slot's type, length, scale and charset, so a new metadata and
        // buffer are built only when the shape changes, e.g. when a longer text widens a VARCHAR
        // slot.
        signature += QStringLiteral("%1/%2/%3/%4;").arg(slot.type).arg(slot.length).arg(slot.scale).arg(slot.charset);
    }
    if (!built_ || signature != signature_) {
        // The builder starts from the statement's declared metadata and overrides each parameter
        // with its slot's shape.
        Ref<IMetadataBuilder> builder(declared_->getBuilder(status));
        for (unsigned i = 0; i < slots.size(); ++i) {
            builder->setType(status, i, slots[i].type);
            builder->setLength(status, i, slots[i].length);
            builder->setScale(status, i, slots[i].scale);
            builder->setCharSet(status, i, slots[i].charset);
            // Subtypes are cleared except for blobs, so a blob keeps its declared subtype, such as
            // text.
            if (slots[i].type != SQL_BLOB)
                builder->setSubType(status, i, 0);
        }
        if (built_)
            built_->release();
        built_ = builder->getMetadata(status);
        signature_ = signature;
        offsets_.clear();
        for (unsigned i = 0; i < slots.size(); ++i)
            offsets_.push_back({built_->getOffset(status, i), built_->getNullOffset(status, i)});
        buffer_.assign(built_->getMessageLength(status), 0);
    }
    // Zeroing before every bind clears the previous values and the unused tail of each VARCHAR.
    std::fill(buffer_.begin(), buffer_.end(), 0);
    for (unsigned i = 0; i < slots.size(); ++i)
        write(status, attachment, transaction, slots[i], values[i], offsets_[i].first, offsets_[i].second);
}

Input::Slot Input::slotFor(const Declared& declared, const Value& value)
{
    Slot slot{declared.type, declared.length, declared.scale, declared.charset, {}, 0};
    // Blob parameters keep their declared shape, and any non-null value is sent as bytes, text
    // being encoded to Windows-1252.
    if (declared.type == SQL_BLOB) {
        if (!value.isNull())
            slot.bytes = value.kind() == Value::Kind::Bytes ? value.asBytes() : cp1252Value(value.asText());
        return slot;
    }
    switch (value.kind()) {
    case Value::Kind::Null:
        break;
    case Value::Kind::Text:
    case Value::Kind::Bytes: {
        slot.bytes = value.kind() == Value::Kind::Text ? cp1252Value(value.asText()) : value.asBytes();
        // 32765 bytes is the limit this driver allows for a VARCHAR parameter; longer values must
        // go through a blob column.
        if (slot.bytes.size() > 32765) {
            throw DatabaseError(
                QStringLiteral("O valor de texto tem %1 caracteres, mais do que um parâmetro comporta (32765).")
                    .arg(slot.bytes.size()));
        }
        // The declared length keeps the message shape steady; a longer value is left to the engine to
        // refuse as a truncation.
        const unsigned declaredLength = isText(declared.type) ? declared.length : 0;
        slot.type = SQL_VARYING;
        // The length is at least 1, so an empty string still makes a valid VARCHAR slot; e.g.
        // "abc" bound to a VARCHAR(10) gets length max(10, 3, 1) = 10.
        slot.length = std::max<unsigned>({declaredLength, unsigned(slot.bytes.size()), 1u});
        slot.scale = 0;
        // Bytes go as OCTETS, text for a text column keeps its declared charset, and text for any
        // other column type goes as NONE and is left to the engine to convert.
        slot.charset = value.kind() == Value::Kind::Bytes ? charsetOctets
                       : isText(declared.type)            ? declared.charset
                                                          : charsetNone;
        break;
    }
    case Value::Kind::Integer:
        slot.type = SQL_INT64;
        slot.length = sizeof(qint64);
        // The value's decimal places become a negative engine scale, so integer(1234, 2) is sent
        // as 1234 at scale −2.
        slot.scale = -value.scale();
        slot.charset = 0;
        break;
    case Value::Kind::Double:
        // A double bound to SMALLINT, INTEGER or BIGINT, including NUMERIC columns, is sent as an
        // exact integer at the declared scale, e.g. 2.675 to NUMERIC(9,2) becomes 268 at scale −2.
        // When it does not fit, it is sent as a double.
        if (isExact(declared.type) && decimalToScaled(value.asDouble(), -declared.scale, slot.scaled)) {
            slot.type = SQL_INT64;
            slot.length = sizeof(qint64);
            slot.scale = declared.scale;
        } else {
            slot.type = SQL_DOUBLE;
            slot.length = sizeof(double);
            slot.scale = 0;
        }
        slot.charset = 0;
        break;
    case Value::Kind::Date:
        slot = {SQL_TYPE_DATE, sizeof(ISC_DATE), 0, 0, {}, 0};
        break;
    case Value::Kind::Time:
        slot = {SQL_TYPE_TIME, sizeof(ISC_TIME), 0, 0, {}, 0};
        break;
    case Value::Kind::Timestamp:
        slot = {SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP), 0, 0, {}, 0};
        break;
    case Value::Kind::Boolean:
        slot = {SQL_BOOLEAN, sizeof(FB_BOOLEAN), 0, 0, {}, 0};
        break;
    }
    return slot;
}

void Input::write(ThrowStatusWrapper* status, IAttachment* attachment, ITransaction* transaction, const Slot& slot,
                  const Value& value, unsigned offset, unsigned nullOffset)
{
    unsigned char* data = buffer_.data();
    const bool isNull = value.isNull();
    // The indicator is −1 for NULL and 0 otherwise; a NULL leaves its data bytes at the zeros bind
    // wrote.
    writeAt<short>(data, nullOffset, isNull ? -1 : 0);
    if (isNull)
        return;
    unsigned char* at = data + offset;
    switch (slot.type) {
    case SQL_BLOB: {
        ISC_QUAD id{};
        // A new blob is created in the bind's transaction and filled in pieces of at most 32767
        // bytes; only its id goes into the message.
        Ref<IBlob> blob(attachment->createBlob(status, transaction, &id, 0, nullptr));
        for (qsizetype done = 0; done < slot.bytes.size();) {
            const auto piece = unsigned(std::min<qsizetype>(slot.bytes.size() - done, 32767));
            blob->putSegment(status, piece, slot.bytes.constData() + done);
            done += piece;
        }
        blob->close(status);
        blob.take();
        writeAt(data, offset, id);
        break;
    }
    case SQL_VARYING:
        // The two-byte length comes first, then the bytes; slotFor has already capped the size at
        // 32765.
        writeAt<unsigned short>(at, 0, static_cast<unsigned short>(slot.bytes.size()));
        std::memcpy(at + sizeof(unsigned short), slot.bytes.constData(), size_t(slot.bytes.size()));
        break;
    case SQL_INT64:
        // Double values use the integer slotFor computed; Integer values go as their raw digits at
        // their own scale.
        writeAt<qint64>(at, 0, value.kind() == Value::Kind::Double ? slot.scaled : value.unscaled());
        break;
    case SQL_DOUBLE:
        writeAt<double>(at, 0, value.asDouble());
        break;
    case SQL_TYPE_DATE:
        writeAt(at, 0, encodeDate(value.asDate()));
        break;
    case SQL_TYPE_TIME:
        writeAt(at, 0, encodeTime(value.asTime()));
        break;
    case SQL_TIMESTAMP: {
        // Both halves come from the same Value: its date and its time of day.
        ISC_TIMESTAMP stamp{encodeDate(value.asDate()), encodeTime(value.asTime())};
        writeAt(at, 0, stamp);
        break;
    }
    case SQL_BOOLEAN:
        // FB_TRUE and FB_FALSE are the engine's own boolean bytes.
        writeAt<FB_BOOLEAN>(at, 0, value.asBoolean() ? FB_TRUE : FB_FALSE);
        break;
    default:
        break;
    }
}

} // namespace korvante::driver::detail
