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

// A typed column value. Exact numerics keep their unscaled integer and their scale.
class Value
{
public:
    enum class Kind { Null, Text, Integer, Double, Date, Time, Timestamp, Bytes, Boolean };

    Value() = default;
    static Value null() { return {}; }
    static Value text(QString text);
    static Value integer(qint64 unscaled, int scale = 0);
    static Value real(double value);
    static Value date(QDate date);
    static Value time(QTime time);
    // Only the stamp's date and time count, whatever its time zone: a local time in a daylight-saving gap is
    // kept as it reads.
    static Value timestamp(QDateTime stamp);
    static Value timestamp(QDate date, QTime time);
    static Value bytes(QByteArray bytes);
    static Value boolean(bool value);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }

    QString asText() const;  // text values (also text blobs)
    qint64 unscaled() const; // exact numerics
    int scale() const { return scale_; }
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

private:
    Kind kind_ = Kind::Null;
    QString text_;
    QByteArray bytes_;
    qint64 integer_ = 0;
    int scale_ = 0;
    double double_ = 0;
    QDateTime stamp_; // dates and times keep their part here
};

struct QueryResult
{
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;

    // The position of a column by name, ignoring case; -1 when there is none.
    int columnIndex(const QString& name) const;
};

} // namespace korvante::driver
