#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <vector>

namespace korvante::driver {

enum class ColumnType {
    Char,
    Varchar,
    SmallInt,
    Integer,
    BigInt,
    Float,
    Double,
    Date,
    Time,
    Timestamp,
    TextBlob,
    Blob,
    Boolean
};

// One column of a result: its alias (what a query names it), its table and its declared shape.
struct Column
{
    QString name;     // alias, upper-case as the server reports it
    QString field;    // the underlying column name, empty for expressions
    QString relation; // the table, empty for expressions
    ColumnType type = ColumnType::Varchar;
    int length = 0; // characters for text columns, bytes otherwise
    int scale = 0;  // digits after the decimal point of an exact numeric (0 for plain integers)
    bool nullable = true;
};

class Value;
// Equal values hash alike (12.50 and 12.500000 included), so values can key a QHash or a QSet.
size_t qHash(const Value& value, size_t seed = 0);

// A typed column value, held in 16 bytes so that a client dataset of many rows stays close to the size of its
// data: nulls, numbers, dates and times inline; texts as their Windows-1252 bytes (inline up to 14 bytes,
// otherwise in one shared block), and only a text Windows-1252 cannot write as UTF-16. Copies share the block.
// Exact numerics keep their unscaled integer and their scale.
class alignas(8) Value
{
public:
    enum class Kind : quint8 { Null, Text, Integer, Double, Date, Time, Timestamp, Bytes, Boolean };

    Value() noexcept = default;
    Value(const Value& other) noexcept;
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other) noexcept;
    Value& operator=(Value&& other) noexcept;
    ~Value();

    static Value null() { return {}; }
    static Value text(const QString& text);
    // A text from the Windows-1252 bytes the database gives, held as they are.
    static Value textFromCp1252(const char* bytes, qsizetype size);
    static Value integer(qint64 unscaled, int scale = 0);
    static Value real(double value);
    static Value date(QDate date);
    static Value time(QTime time);
    // Only the stamp's date and time count, whatever its time zone: a local time in a daylight-saving gap is
    // kept as it reads.
    static Value timestamp(const QDateTime& stamp);
    static Value timestamp(QDate date, QTime time);
    static Value bytes(const QByteArray& bytes);
    static Value bytes(const char* bytes, qsizetype size);
    static Value boolean(bool value);

    Kind kind() const { return Kind(kind_); }
    bool isNull() const { return kind() == Kind::Null; }

    QString asText() const;  // text values (also text blobs)
    qint64 unscaled() const; // exact numerics
    int scale() const { return kind() == Kind::Integer ? aux() : 0; }
    double asDouble() const;     // any number
    QString decimalText() const; // exact numerics in plain notation with a point: "12.500000"
    QDate asDate() const;        // dates, and the date of a timestamp
    QTime asTime() const;        // times, and the time of a timestamp
    // Timestamps, and a date at midnight. Dates and times carry no time zone: the result is in UTC, so that no
    // daylight-saving gap of the local zone can shift or void it; read its date() and time().
    QDateTime asTimestamp() const;
    QByteArray asBytes() const; // binary blobs
    bool asBoolean() const;

    bool operator==(const Value& other) const;
    friend size_t qHash(const Value& value, size_t seed);
    // A text or bytes longer than what is held inline, kept in a block its copies share.
    bool heldApart() const { return onHeap(); }

private:
    struct Block; // shared characters or bytes

    // Texts and bytes: 0 to InlineSize bytes held inline, or a block of bytes or of UTF-16 code units.
    static constexpr quint8 InlineSize = 14;
    static constexpr quint8 HeapBytes = 15;
    static constexpr quint8 HeapUtf16 = 16;

    static Value stored(Kind kind, const char* bytes, qsizetype size);
    static Value utf16(const QString& text);

    // The 32 bits at offset 4: the scale, the milliseconds of a time, the size of a block.
    qint32 aux() const;
    void setAux(qint32 value);
    // The 64 bits at offset 8: the unscaled integer, the double, the Julian day, the block.
    qint64 payload() const;
    void setPayload(qint64 value);
    double doubleValue() const;
    Block* block() const;
    bool onHeap() const { return form_ >= HeapBytes && (kind() == Kind::Text || kind() == Kind::Bytes); }
    // The bytes of a text held as Windows-1252, or of a binary value.
    const char* byteData() const;
    qsizetype byteSize() const;
    void release() noexcept;

    quint8 kind_ = 0;
    quint8 form_ = 0;
    unsigned char data_[14] = {};
};

static_assert(sizeof(Value) == 16);

// Takes the rows of a result one by one as they are read, so that whoever keeps them never holds the whole
// result twice.
class RowReceiver
{
public:
    virtual ~RowReceiver() = default;
    // Once, before the first row.
    virtual void columns(const std::vector<Column>& columns) = 0;
    // The values may be moved away: the vector is filled again for the next row.
    virtual void row(std::vector<Value>& values) = 0;
};

struct QueryResult
{
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;

    // The position of a column by name, ignoring case; -1 when there is none.
    int columnIndex(const QString& name) const;
};

} // namespace korvante::driver
