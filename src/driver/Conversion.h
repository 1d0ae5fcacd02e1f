#pragma once

// Inside the driver only: texts, numbers, dates and blobs between Values and the engine's message buffers.

#include "driver/Value.h"

#include <QByteArray>
#include <QString>
#include <firebird/Interface.h>
#include <utility>
#include <vector>

namespace korvante::driver::detail {

// The statement as the engine takes it: Windows-1252 bytes, without the ";" that ends a script line.
QByteArray statementBytes(const QString& sql);

// A text value as Windows-1252 bytes; refused when a character has no code there.
QByteArray cp1252Value(const QString& text);

// The columns of a result and the conversion of each fetched row into Values.
class Output
{
public:
    Output(Firebird::ThrowStatusWrapper* status, Firebird::IMessageMetadata* metadata);

    Firebird::IMessageMetadata* metadata() const { return metadata_; }
    unsigned char* buffer() { return buffer_.data(); }
    const std::vector<Column>& columns() const { return columns_; }

    // The row in the buffer, into values (refilled); blobs are read whole in the transaction.
    void row(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
             Firebird::ITransaction* transaction, std::vector<Value>& values) const;

private:
    struct Field
    {
        unsigned type;
        int subType;
        unsigned length;
        unsigned charset;
        int scale;
        unsigned offset;
        unsigned nullOffset;
    };

    Firebird::IMessageMetadata* metadata_;
    std::vector<Field> fields_;
    std::vector<Column> columns_;
    std::vector<unsigned char> buffer_;
};

// A prepared statement's parameters as this call gives them: each value travels in its own type and the
// engine converts it to the parameter's, except blobs (made here) and doubles for exact numerics (rounded
// here, half away from zero on the decimal digits).
class Input
{
public:
    Input(Firebird::ThrowStatusWrapper* status, Firebird::IMessageMetadata* declared);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Builds the message for one execution; blobs are created in the transaction.
    void bind(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
              Firebird::ITransaction* transaction, const std::vector<Value>& values);

    Firebird::IMessageMetadata* metadata() const { return built_; }
    unsigned char* buffer() { return buffer_.data(); }

private:
    struct Declared
    {
        unsigned type;
        unsigned length;
        int scale;
        unsigned charset;
    };

    struct Slot
    {
        unsigned type;
        unsigned length;
        int scale;
        unsigned charset;
        QByteArray bytes; // text and blob contents
        qint64 scaled = 0;
    };

    static Slot slotFor(const Declared& declared, const Value& value);
    void write(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
               Firebird::ITransaction* transaction, const Slot& slot, const Value& value, unsigned offset,
               unsigned nullOffset);

    Firebird::IMessageMetadata* declared_;
    std::vector<Declared> parameters_;
    Firebird::IMessageMetadata* built_ = nullptr;
    QString signature_;
    std::vector<std::pair<unsigned, unsigned>> offsets_;
    std::vector<unsigned char> buffer_;
};

} // namespace korvante::driver::detail
