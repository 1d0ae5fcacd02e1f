#pragma once

#include "data/dataset/DataSetError.h"
#include "driver/Value.h"

#include <QDateTime>
#include <QString>

namespace korvante::data {

enum class FieldType {
    String,    // VARCHAR
    FixedChar, // CHAR, kept with its padding
    SmallInt,
    Integer,
    LargeInt,
    Float,  // DOUBLE PRECISION and FLOAT
    FmtBCD, // NUMERIC/DECIMAL with a scale
    Date,
    Time,
    DateTime, // TIMESTAMP
    Memo,     // text blob
    Blob,     // binary blob
    Boolean,
};

class Field;

// The longest text literal the server takes in a statement (bytes, that is Windows-1252 characters): the
// statement builder refuses a longer value with a message, and a memo bound to a large text is capped to it.
inline constexpr int MaxLiteralLength = 65535;

// The refusal of a typed text that holds a character Windows-1252 has no code for (an emoji, "Ω", "→"), naming
// that character; empty when the text has none. Stored, such a character would come back as "?", so it is refused
// where it is typed, with the same words for every field and search text.
QString UnwritableCharacterMessage(const QString& text);

// What a field reads and writes through: the current row (or edit buffer) of its dataset.
class FieldOwner
{
public:
    virtual ~FieldOwner() = default;
    virtual const QString& ownerName() const = 0;
    // The value of the field in the current row; a null value when there is no row or the dataset is closed.
    virtual const driver::Value& fieldValue(const Field& field) const = 0;
    // Stores a value already converted to the field's type; throws when the dataset cannot take it now.
    virtual void setFieldValue(Field& field, driver::Value value) = 0;
};

// One column of a dataset: its name, type and width, and typed access to its value in the current row.
// Values travel as driver values: texts as QString (Windows-1252 characters only), exact decimals as an
// unscaled integer with the field's scale.
class Field
{
public:
    Field(FieldOwner* owner, QString fieldName, FieldType type, int size = 0, int scale = 0);

    const QString& FieldName() const { return name_; }
    FieldType DataType() const { return type_; }
    // Characters of a text field; 0 for the other types.
    int Size() const { return size_; }
    // Digits after the decimal point of an FmtBCD field.
    int Scale() const { return scale_; }
    int Index() const { return index_; }

    bool Required() const { return required_; }
    void SetRequired(bool required) { required_ = required; }
    bool InKey() const { return inKey_; }
    void SetInKey(bool inKey) { inKey_ = inKey; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    // The title a grid shows for the field: the field name unless set.
    QString DisplayLabel() const { return displayLabel_.isEmpty() ? name_ : displayLabel_; }
    void SetDisplayLabel(const QString& label) { displayLabel_ = label; }

    // The table and column the field was read from; empty for computed columns.
    const QString& OriginTable() const { return originTable_; }
    const QString& OriginColumn() const { return originColumn_.isEmpty() ? name_ : originColumn_; }
    void SetOrigin(const QString& table, const QString& column);

    bool IsText() const;
    bool IsNumeric() const;
    bool IsDateTime() const;

    bool IsNull() const { return Value().isNull(); }
    const driver::Value& Value() const { return owner_->fieldValue(*this); }
    // Converts the value to the field's type first (texts are cut to the width); throws DataSetError.
    void SetValue(const driver::Value& value);
    void Clear();
    void SetNull() { Clear(); }

    QString AsString() const { return Text(Value()); }
    void SetAsString(const QString& text);
    // Null reads as 0; decimals are rounded.
    qint64 AsInteger() const;
    void SetAsInteger(qint64 value);
    double AsFloat() const;
    void SetAsFloat(double value);
    // Dates and timestamps as wall-clock values in UTC (see wallClock); an invalid QDateTime for null.
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);

    // The text of a value of this field under the regional settings (what AsString gives for it).
    QString Text(const driver::Value& value) const;
    // The value a text stands for in this field, as SetAsString would store it; throws DataSetError with a
    // Portuguese message when the field cannot take the text.
    driver::Value Parse(const QString& text) const;
    // Converts a value of any kind to this field's type; throws DataSetError when it cannot.
    driver::Value Convert(const driver::Value& value) const;
    // A value read from the database, converted only when its kind is not the field's own.
    driver::Value Adopt(const driver::Value& value) const;
    driver::Value Adopt(driver::Value&& value) const;

private:
    friend class DataSet;
    void store(driver::Value value);
    // Null, or already of the field's own kind.
    bool keepsAsRead(const driver::Value& value) const;
    [[noreturn]] void refuse(const QString& message) const;

    FieldOwner* owner_;
    QString name_;
    FieldType type_;
    int size_;
    int scale_;
    int index_ = -1;
    bool required_ = false;
    bool inKey_ = false;
    bool readOnly_ = false;
    bool visible_ = true;
    QString displayLabel_;
    QString originTable_;
    QString originColumn_;
};

// Equal values of one field: numbers compared by value, texts exactly, nulls equal to nulls only.
bool sameValue(const driver::Value& a, const driver::Value& b);

// The wall-clock date and time of a date or timestamp value (a date at midnight). Kept in UTC, which has no
// daylight-saving gaps: a time the local clock skipped (00:00 of a day summer time began) stays valid.
QDateTime wallClockOf(const driver::Value& value);
QDateTime wallClock(const QDate& date, const QTime& time);

// The field type of a result column.
FieldType fieldTypeOf(const driver::Column& column);

} // namespace korvante::data
