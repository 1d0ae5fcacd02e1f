#include "driver/FirebirdDriver.h"

#include "driver/ClientLibrary.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <firebird/Interface.h>
#include <limits>
#include <optional>
#include <type_traits>

namespace korvante::driver {

namespace {

using Firebird::FbException;
using Firebird::IAttachment;
using Firebird::IBlob;
using Firebird::IMessageMetadata;
using Firebird::IMetadataBuilder;
using Firebird::IResultSet;
using Firebird::IStatement;
using Firebird::IStatus;
using Firebird::ITransaction;
using Firebird::IXpbBuilder;
using Firebird::ThrowStatusWrapper;

constexpr int modifiedJulianEpoch = 2400001; // Julian day of 1858-11-17, day 0 of the engine's dates
constexpr unsigned charsetNone = 0;
constexpr unsigned charsetOctets = 1;

// A status vector for one call, disposed of however the call ends.
class Status
{
public:
    explicit Status(const ClientLibrary& library) : wrapper_(library.master()->getStatus()) {}
    ~Status() { wrapper_.dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    ThrowStatusWrapper* get() { return &wrapper_; }

private:
    ThrowStatusWrapper wrapper_;
};

// Releases a reference-counted interface unless the call that consumes it (commit, close, free) succeeded.
template <typename T> class Ref
{
public:
    explicit Ref(T* pointer = nullptr) : pointer_(pointer) {}
    ~Ref()
    {
        if (pointer_)
            pointer_->release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    T* take() { return std::exchange(pointer_, nullptr); }
    void reset(T* pointer)
    {
        if (pointer_)
            pointer_->release();
        pointer_ = pointer;
    }

private:
    T* pointer_;
};

template <typename F> auto guarded(const ClientLibrary& library, F&& body)
{
    try {
        return body();
    } catch (const FbException& error) {
        throw DatabaseError(library.formatStatus(error.getStatus()), library.sqlCode(error.getStatus()));
    }
}

// The statement as the engine takes it: Windows-1252 bytes, without the ";" that ends a script line.
QByteArray statementBytes(const QString& sql)
{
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
    QByteArray bytes = platform::toCp1252(text, &ok);
    if (!ok) {
        throw DatabaseError(QStringLiteral("O valor contém o caractere \"%1\", que não pode ser gravado no banco de "
                                           "dados (não existe no código de página Windows-1252).")
                                .arg(platform::firstNonCp1252(text)));
    }
    return bytes;
}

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

QString decodeText(const char* data, int length, unsigned charset)
{
    if (charset == 3 || charset == 4)
        return QString::fromUtf8(data, length);
    return platform::fromCp1252(QByteArray(data, length));
}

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
    if (!std::isfinite(number))
        return false;
    // Fifteen significant digits are what a double holds of a decimal text: 2.675 stays 2.675.
    QString text = QString::number(std::fabs(number), 'e', 14);
    const qsizetype e = text.indexOf(u'e');
    const int exponent = text.mid(e + 1).toInt();
    QString digits = text.left(e).remove(u'.'); // d.dddddddddddddd
    const int pointAt = 1 + exponent;           // digits before the decimal point
    const int keep = pointAt + scale;           // digits that stay
    if (keep < 0) {
        result = 0;
        return true;
    }
    while (digits.size() < keep + 1)
        digits += u'0';
    const bool roundUp = digits.at(keep) >= u'5';
    const QString kept = digits.left(keep);
    bool ok = true;
    quint64 magnitude = kept.isEmpty() ? 0 : kept.toULongLong(&ok);
    if (!ok)
        return false;
    if (roundUp)
        ++magnitude;
    if (magnitude > quint64(std::numeric_limits<qint64>::max()))
        return false;
    result = number < 0 ? -qint64(magnitude) : qint64(magnitude);
    return true;
}

std::vector<unsigned char> transactionParameters(bool write, bool wait)
{
    return {isc_tpb_version3, static_cast<unsigned char>(write ? isc_tpb_write : isc_tpb_read), isc_tpb_read_committed,
            isc_tpb_rec_version, static_cast<unsigned char>(wait ? isc_tpb_wait : isc_tpb_nowait)};
}

struct LocalFile
{
    QString path;
    QDateTime birth;
};

// One physical attachment, shared by the transactions and statements made on it so that none outlives it.
struct Connection
{
    ClientLibrary* library = nullptr;
    IAttachment* attachment = nullptr;
    unsigned dialect = 3;
    bool waitOnLocks = true;
    std::optional<LocalFile> localFile;
    std::vector<ITransaction**> openTransactions; // rolled back before a detach, which refuses them

    ~Connection()
    {
        try {
            detach();
        } catch (const DatabaseError&) {
        }
    }

    ITransaction* start(ThrowStatusWrapper* status, bool write) const
    {
        const auto tpb = transactionParameters(write, waitOnLocks);
        return attachment->startTransaction(status, unsigned(tpb.size()), tpb.data());
    }

    void ensureAttached() const
    {
        if (!attachment)
            throw DatabaseError(QStringLiteral("A conexão com o banco de dados foi encerrada."));
    }

    void detach()
    {
        if (!attachment)
            return;
        for (ITransaction** transaction : std::vector(openTransactions)) {
            if (*transaction) {
                Status status(*library);
                try {
                    (*transaction)->rollback(status.get());
                } catch (const FbException&) {
                    (*transaction)->release();
                }
                *transaction = nullptr;
            }
        }
        openTransactions.clear();
        IAttachment* detaching = std::exchange(attachment, nullptr);
        guarded(*library, [&] {
            Status status(*library);
            try {
                detaching->detach(status.get());
            } catch (const FbException&) {
                detaching->release();
                throw;
            }
        });
    }
};

class FbTransaction : public Transaction
{
public:
    FbTransaction(std::shared_ptr<Connection> connection, ITransaction* transaction)
        : connection_(std::move(connection)), transaction_(transaction)
    {
        connection_->openTransactions.push_back(&transaction_);
    }

    ~FbTransaction() override
    {
        if (transaction_) {
            try {
                rollback();
            } catch (const DatabaseError&) {
            }
        }
        if (transaction_)
            transaction_->release();
        forget();
    }

    void commit() override { finish(true); }
    void rollback() override { finish(false); }
    bool active() const override { return transaction_ != nullptr; }

    ITransaction* native(const Connection& connection) const
    {
        if (connection_.get() != &connection)
            throw DatabaseError(QStringLiteral("A transação pertence a outra conexão."));
        if (!transaction_)
            throw DatabaseError(QStringLiteral("A transação não está ativa."));
        return transaction_;
    }

private:
    void finish(bool commit)
    {
        if (!transaction_)
            throw DatabaseError(QStringLiteral("A transação não está ativa."));
        guarded(*connection_->library, [&] {
            Status status(*connection_->library);
            if (commit)
                transaction_->commit(status.get());
            else
                transaction_->rollback(status.get());
        });
        transaction_ = nullptr; // a finished transaction releases itself
        forget();
    }

    void forget()
    {
        auto& open = connection_->openTransactions;
        open.erase(std::remove(open.begin(), open.end(), &transaction_), open.end());
    }

    std::shared_ptr<Connection> connection_;
    ITransaction* transaction_;
};

ITransaction* nativeTransaction(Transaction* transaction, const Connection& connection)
{
    auto* own = dynamic_cast<FbTransaction*>(transaction);
    if (!own)
        throw DatabaseError(QStringLiteral("A transação não pertence a esta conexão."));
    return own->native(connection);
}

// The shape of one result column, read once per statement.
struct OutputField
{
    unsigned type;
    int subType;
    unsigned length;
    unsigned charset;
    int scale;
    unsigned offset;
    unsigned nullOffset;
};

class Output
{
public:
    Output(ThrowStatusWrapper* status, IMessageMetadata* metadata) : metadata_(metadata)
    {
        const unsigned count = metadata->getCount(status);
        for (unsigned i = 0; i < count; ++i) {
            OutputField field{metadata->getType(status, i),      metadata->getSubType(status, i),
                              metadata->getLength(status, i),    metadata->getCharSet(status, i),
                              metadata->getScale(status, i),     metadata->getOffset(status, i),
                              metadata->getNullOffset(status, i)};
            fields_.push_back(field);

            Column column;
            column.name = QString::fromUtf8(metadata->getAlias(status, i));
            column.field = QString::fromUtf8(metadata->getField(status, i));
            column.relation = QString::fromUtf8(metadata->getRelation(status, i));
            column.nullable = metadata->isNullable(status, i);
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
            default:
                column.type = ColumnType::Blob;
                break;
            }
            columns_.push_back(std::move(column));
        }
        buffer_.resize(metadata->getMessageLength(status));
    }

    IMessageMetadata* metadata() const { return metadata_; }
    unsigned char* buffer() { return buffer_.data(); }
    const std::vector<Column>& columns() const { return columns_; }

    std::vector<Value> row(ThrowStatusWrapper* status, IAttachment* attachment, ITransaction* transaction) const
    {
        std::vector<Value> values;
        values.reserve(fields_.size());
        const unsigned char* data = buffer_.data();
        for (const OutputField& field : fields_) {
            if (readAt<short>(data, field.nullOffset)) {
                values.push_back(Value::null());
                continue;
            }
            const unsigned char* at = data + field.offset;
            switch (field.type) {
            case SQL_TEXT:
                values.push_back(
                    field.charset == charsetOctets
                        ? Value::bytes(QByteArray(reinterpret_cast<const char*>(at), int(field.length)))
                        : Value::text(decodeText(reinterpret_cast<const char*>(at), int(field.length), field.charset)));
                break;
            case SQL_VARYING: {
                const auto length = int(readAt<unsigned short>(at, 0));
                const char* text = reinterpret_cast<const char*>(at + sizeof(unsigned short));
                values.push_back(field.charset == charsetOctets ? Value::bytes(QByteArray(text, length))
                                                                : Value::text(decodeText(text, length, field.charset)));
                break;
            }
            case SQL_SHORT:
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
                values.push_back(
                    Value::timestamp(QDateTime(decodeDate(stamp.timestamp_date), decodeTime(stamp.timestamp_time))));
                break;
            }
            case SQL_BOOLEAN:
                values.push_back(Value::boolean(readAt<FB_BOOLEAN>(at, 0) != 0));
                break;
            case SQL_BLOB: {
                auto id = readAt<ISC_QUAD>(at, 0);
                const QByteArray bytes = readBlob(status, attachment, transaction, id);
                values.push_back(field.subType == 1
                                     ? Value::text(decodeText(bytes.constData(), int(bytes.size()), field.charset))
                                     : Value::bytes(bytes));
                break;
            }
            default:
                values.push_back(Value::null());
                break;
            }
        }
        return values;
    }

private:
    static QByteArray readBlob(ThrowStatusWrapper* status, IAttachment* attachment, ITransaction* transaction,
                               ISC_QUAD& id)
    {
        Ref<IBlob> blob(attachment->openBlob(status, transaction, &id, 0, nullptr));
        QByteArray bytes;
        char segment[32768];
        for (;;) {
            unsigned read = 0;
            const int result = blob->getSegment(status, sizeof segment, segment, &read);
            if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT)
                break;
            bytes.append(segment, int(read));
        }
        blob->close(status);
        blob.take();
        return bytes;
    }

    IMessageMetadata* metadata_;
    std::vector<OutputField> fields_;
    std::vector<Column> columns_;
    std::vector<unsigned char> buffer_;
};

// Runs a prepared statement and collects what it gives: every row of a cursor, or the one row of an
// EXECUTE PROCEDURE or RETURNING.
QueryResult collect(ThrowStatusWrapper* status, IAttachment* attachment, IStatement* statement,
                    ITransaction* transaction, IMessageMetadata* inMetadata, void* inBuffer)
{
    Ref<IMessageMetadata> outMetadata(statement->getOutputMetadata(status));
    Output output(status, outMetadata.get());
    QueryResult result;
    result.columns = output.columns();
    if (statement->getFlags(status) & IStatement::FLAG_HAS_CURSOR) {
        Ref<IResultSet> cursor(statement->openCursor(status, transaction, inMetadata, inBuffer, outMetadata.get(), 0));
        while (cursor->fetchNext(status, output.buffer()) == Firebird::IStatus::RESULT_OK)
            result.rows.push_back(output.row(status, attachment, transaction));
        cursor->close(status);
        cursor.take();
    } else {
        const bool hasOutput = !result.columns.empty();
        statement->execute(status, transaction, inMetadata, inBuffer, hasOutput ? outMetadata.get() : nullptr,
                           hasOutput ? output.buffer() : nullptr);
        if (hasOutput)
            result.rows.push_back(output.row(status, attachment, transaction));
    }
    return result;
}

// Runs the body in the given transaction, or in one of its own that is committed when the body ends well and
// rolled back otherwise.
template <typename F>
auto inTransaction(ThrowStatusWrapper* status, const Connection& connection, Transaction* given, bool write, F&& body)
{
    if (given)
        return body(nativeTransaction(given, connection));
    Ref<ITransaction> own(connection.start(status, write));
    using Result = decltype(body(own.get()));
    auto finishWith = [&](auto&& run) {
        try {
            run();
            own->commit(status);
            own.take();
        } catch (...) {
            Status rollbackStatus(*connection.library);
            try {
                own->rollback(rollbackStatus.get());
                own.take();
            } catch (const FbException&) {
            }
            throw;
        }
    };
    if constexpr (std::is_void_v<Result>) {
        finishWith([&] { body(own.get()); });
    } else {
        Result result;
        finishWith([&] { result = body(own.get()); });
        return result;
    }
}

// A prepared statement's parameters as this call gives them: each value travels in its own type and the
// engine converts it to the parameter's, except blobs (made here) and doubles for exact numerics (rounded
// here, half away from zero on the decimal digits).
class Input
{
public:
    Input(ThrowStatusWrapper* status, IMessageMetadata* declared) : declared_(declared)
    {
        const unsigned count = declared->getCount(status);
        for (unsigned i = 0; i < count; ++i)
            parameters_.push_back({declared->getType(status, i), declared->getLength(status, i),
                                   declared->getScale(status, i), declared->getCharSet(status, i)});
    }

    ~Input()
    {
        if (built_)
            built_->release();
    }

    // Builds the message for one execution; blobs are created in the transaction.
    void bind(ThrowStatusWrapper* status, IAttachment* attachment, ITransaction* transaction,
              const std::vector<Value>& values)
    {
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
            signature +=
                QStringLiteral("%1/%2/%3/%4;").arg(slot.type).arg(slot.length).arg(slot.scale).arg(slot.charset);
        }
        if (!built_ || signature != signature_) {
            Ref<IMetadataBuilder> builder(declared_->getBuilder(status));
            for (unsigned i = 0; i < slots.size(); ++i) {
                builder->setType(status, i, slots[i].type);
                builder->setLength(status, i, slots[i].length);
                builder->setScale(status, i, slots[i].scale);
                builder->setCharSet(status, i, slots[i].charset);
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
        std::fill(buffer_.begin(), buffer_.end(), 0);
        for (unsigned i = 0; i < slots.size(); ++i)
            write(status, attachment, transaction, slots[i], values[i], offsets_[i].first, offsets_[i].second);
    }

    IMessageMetadata* metadata() const { return built_; }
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

    static bool isExact(unsigned type) { return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64; }

    static bool isText(unsigned type) { return type == SQL_TEXT || type == SQL_VARYING; }

    static Slot slotFor(const Declared& declared, const Value& value)
    {
        Slot slot{declared.type, declared.length, declared.scale, declared.charset, {}, 0};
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
            if (slot.bytes.size() > 32765) {
                throw DatabaseError(
                    QStringLiteral("O valor de texto tem %1 caracteres, mais do que um parâmetro comporta (32765).")
                        .arg(slot.bytes.size()));
            }
            // The declared length keeps the message shape steady; a longer value is left to the engine to
            // refuse as a truncation.
            const unsigned declaredLength = isText(declared.type) ? declared.length : 0;
            slot.type = SQL_VARYING;
            slot.length = std::max<unsigned>({declaredLength, unsigned(slot.bytes.size()), 1u});
            slot.scale = 0;
            slot.charset = value.kind() == Value::Kind::Bytes ? charsetOctets
                           : isText(declared.type)            ? declared.charset
                                                              : charsetNone;
            break;
        }
        case Value::Kind::Integer:
            slot.type = SQL_INT64;
            slot.length = sizeof(qint64);
            slot.scale = -value.scale();
            slot.charset = 0;
            break;
        case Value::Kind::Double:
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

    void write(ThrowStatusWrapper* status, IAttachment* attachment, ITransaction* transaction, const Slot& slot,
               const Value& value, unsigned offset, unsigned nullOffset)
    {
        unsigned char* data = buffer_.data();
        const bool isNull = value.isNull();
        writeAt<short>(data, nullOffset, isNull ? -1 : 0);
        if (isNull)
            return;
        unsigned char* at = data + offset;
        switch (slot.type) {
        case SQL_BLOB: {
            ISC_QUAD id{};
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
            writeAt<unsigned short>(at, 0, static_cast<unsigned short>(slot.bytes.size()));
            std::memcpy(at + sizeof(unsigned short), slot.bytes.constData(), size_t(slot.bytes.size()));
            break;
        case SQL_INT64:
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
            ISC_TIMESTAMP stamp{encodeDate(value.asDate()), encodeTime(value.asTime())};
            writeAt(at, 0, stamp);
            break;
        }
        case SQL_BOOLEAN:
            writeAt<FB_BOOLEAN>(at, 0, value.asBoolean() ? FB_TRUE : FB_FALSE);
            break;
        default:
            break;
        }
    }

    IMessageMetadata* declared_;
    std::vector<Declared> parameters_;
    IMessageMetadata* built_ = nullptr;
    QString signature_;
    std::vector<std::pair<unsigned, unsigned>> offsets_;
    std::vector<unsigned char> buffer_;
};

class FbPreparedStatement : public PreparedStatement
{
public:
    FbPreparedStatement(std::shared_ptr<Connection> connection, IStatement* statement)
        : connection_(std::move(connection)), statement_(statement)
    {
    }

    ~FbPreparedStatement() override
    {
        input_.reset();
        if (connection_->attachment) {
            Status status(*connection_->library);
            try {
                statement_->free(status.get());
                return;
            } catch (const FbException&) {
            }
        }
        statement_->release();
    }

    void execute(const std::vector<Value>& parameters, Transaction* transaction) override
    {
        run(parameters, transaction);
    }

    QueryResult query(const std::vector<Value>& parameters, Transaction* transaction) override
    {
        return run(parameters, transaction);
    }

private:
    QueryResult run(const std::vector<Value>& parameters, Transaction* transaction)
    {
        connection_->ensureAttached();
        const ClientLibrary& library = *connection_->library;
        return guarded(library, [&] {
            Status status(library);
            if (!input_) {
                Ref<IMessageMetadata> declared(statement_->getInputMetadata(status.get()));
                input_ = std::make_unique<Input>(status.get(), declared.get());
                declared_.reset(declared.take());
            }
            const bool write = !(statement_->getFlags(status.get()) & IStatement::FLAG_HAS_CURSOR) ||
                               statement_->getType(status.get()) != isc_info_sql_stmt_select;
            return inTransaction(status.get(), *connection_, transaction, write, [&](ITransaction* native) {
                input_->bind(status.get(), connection_->attachment, native, parameters);
                return collect(status.get(), connection_->attachment, statement_, native, input_->metadata(),
                               input_->buffer());
            });
        });
    }

    std::shared_ptr<Connection> connection_;
    IStatement* statement_;
    Ref<IMessageMetadata> declared_;
    std::unique_ptr<Input> input_;
};

class FbAttachment : public Attachment
{
public:
    explicit FbAttachment(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}

    ~FbAttachment() override
    {
        try {
            connection_->detach();
        } catch (const DatabaseError&) {
        }
    }

    std::unique_ptr<Transaction> startTransaction() override
    {
        connection_->ensureAttached();
        return guarded(*connection_->library, [&] {
            Status status(*connection_->library);
            return std::make_unique<FbTransaction>(connection_, connection_->start(status.get(), true));
        });
    }

    void execute(const QString& sql, Transaction* transaction) override
    {
        const QByteArray text = statementBytes(sql);
        connection_->ensureAttached();
        guarded(*connection_->library, [&] {
            Status status(*connection_->library);
            inTransaction(status.get(), *connection_, transaction, true, [&](ITransaction* native) {
                connection_->attachment->execute(status.get(), native, unsigned(text.size()), text.constData(),
                                                 connection_->dialect, nullptr, nullptr, nullptr, nullptr);
            });
        });
    }

    QueryResult query(const QString& sql, Transaction* transaction) override
    {
        const QByteArray text = statementBytes(sql);
        connection_->ensureAttached();
        return guarded(*connection_->library, [&] {
            Status status(*connection_->library);
            if (transaction)
                return prepareAndCollect(status.get(), nativeTransaction(transaction, *connection_), text);
            // A plain read needs no write transaction; anything else (a procedure, a RETURNING) gets one.
            bool isSelect = false;
            QueryResult result = inTransaction(status.get(), *connection_, nullptr, false, [&](ITransaction* reading) {
                Ref<IStatement> statement(connection_->attachment->prepare(status.get(), reading, unsigned(text.size()),
                                                                           text.constData(), connection_->dialect,
                                                                           IStatement::PREPARE_PREFETCH_METADATA));
                isSelect = statement->getType(status.get()) == isc_info_sql_stmt_select;
                QueryResult read;
                if (isSelect)
                    read = collect(status.get(), connection_->attachment, statement.get(), reading, nullptr, nullptr);
                statement->free(status.get());
                statement.take();
                return read;
            });
            if (isSelect)
                return result;
            return inTransaction(status.get(), *connection_, nullptr, true,
                                 [&](ITransaction* native) { return prepareAndCollect(status.get(), native, text); });
        });
    }

    std::unique_ptr<PreparedStatement> prepare(const QString& sql) override
    {
        const QByteArray text = statementBytes(sql);
        connection_->ensureAttached();
        return guarded(*connection_->library, [&] {
            Status status(*connection_->library);
            IStatement* statement =
                inTransaction(status.get(), *connection_, nullptr, false, [&](ITransaction* native) {
                    return connection_->attachment->prepare(status.get(), native, unsigned(text.size()),
                                                            text.constData(), connection_->dialect,
                                                            IStatement::PREPARE_PREFETCH_METADATA);
                });
            return std::unique_ptr<PreparedStatement>(std::make_unique<FbPreparedStatement>(connection_, statement));
        });
    }

    void ping() override
    {
        connection_->ensureAttached();
        guarded(*connection_->library, [&] {
            Status status(*connection_->library);
            connection_->attachment->ping(status.get());
        });
        // The embedded engine keeps working on a file removed or replaced under it; the database is gone all
        // the same.
        if (const auto& local = connection_->localFile) {
            const QFileInfo now(local->path);
            if (!now.exists() || (local->birth.isValid() && now.birthTime() != local->birth)) {
                throw DatabaseError(
                    QStringLiteral("O arquivo do banco de dados \"%1\" não existe mais.").arg(local->path));
            }
        }
    }

    void detach() override { connection_->detach(); }

private:
    QueryResult prepareAndCollect(ThrowStatusWrapper* status, ITransaction* transaction, const QByteArray& text)
    {
        Ref<IStatement> statement(connection_->attachment->prepare(status, transaction, unsigned(text.size()),
                                                                   text.constData(), connection_->dialect,
                                                                   IStatement::PREPARE_PREFETCH_METADATA));
        QueryResult result = collect(status, connection_->attachment, statement.get(), transaction, nullptr, nullptr);
        statement->free(status);
        statement.take();
        return result;
    }

    std::shared_ptr<Connection> connection_;
};

// Splits "host:path"; an empty host or a drive path without host means a file opened by the embedded engine.
std::optional<QString> localDatabaseFile(const QString& database)
{
    if (database.startsWith(u':'))
        return platform::nativePath(database.mid(1));
    static const QRegularExpression drivePath(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    if (drivePath.match(database).hasMatch())
        return platform::nativePath(database);
    return std::nullopt;
}

std::unique_ptr<Attachment> open(const AttachParameters& parameters, bool create)
{
    ClientLibrary& library = ClientLibrary::load(parameters.clientLibrary);
    auto connection = std::make_shared<Connection>();
    connection->library = &library;
    connection->dialect = unsigned(parameters.dialect > 0 ? parameters.dialect : 3);
    connection->waitOnLocks = parameters.waitOnLocks;
    const std::optional<QString> local = localDatabaseFile(parameters.database);
    const QString database = local ? *local : parameters.database;
    // The engine still serves a removed file to new attachments while another one holds it open.
    if (local && !create && !QFileInfo::exists(*local))
        throw DatabaseError(QStringLiteral("O arquivo do banco de dados \"%1\" não existe.").arg(*local));

    guarded(library, [&] {
        Status status(library);
        IXpbBuilder* builder = library.util()->getXpbBuilder(status.get(), IXpbBuilder::DPB, nullptr, 0);
        struct Disposer
        {
            IXpbBuilder* builder;
            ~Disposer() { builder->dispose(); }
        } disposer{builder};
        builder->insertTag(status.get(), isc_dpb_utf8_filename);
        if (!parameters.user.isEmpty())
            builder->insertString(status.get(), isc_dpb_user_name, cp1252Value(parameters.user).constData());
        if (!parameters.password.isEmpty())
            builder->insertString(status.get(), isc_dpb_password, cp1252Value(parameters.password).constData());
        builder->insertString(status.get(), isc_dpb_lc_ctype, "NONE");
        builder->insertInt(status.get(), isc_dpb_sql_dialect, int(connection->dialect));
        const QByteArray name = database.toUtf8();
        const KeepTerminationSignals keep; // the engine starts on the first attach
        if (create) {
            builder->insertInt(status.get(), isc_dpb_page_size, 8192);
            builder->insertInt(status.get(), isc_dpb_set_db_sql_dialect, 3);
            builder->insertString(status.get(), isc_dpb_set_db_charset, "NONE");
            connection->attachment = library.provider()->createDatabase(status.get(), name.constData(),
                                                                        builder->getBufferLength(status.get()),
                                                                        builder->getBuffer(status.get()));
        } else {
            connection->attachment = library.provider()->attachDatabase(status.get(), name.constData(),
                                                                        builder->getBufferLength(status.get()),
                                                                        builder->getBuffer(status.get()));
        }
    });
    if (local) {
        const QFileInfo file(*local);
        connection->localFile = LocalFile{*local, file.birthTime()};
    }
    return std::make_unique<FbAttachment>(std::move(connection));
}

} // namespace

QString clientDatabaseString(const QString& database)
{
    const std::optional<QString> local = localDatabaseFile(database);
    return local ? *local : database;
}

std::unique_ptr<Attachment> attach(const AttachParameters& parameters)
{
    return open(parameters, false);
}

std::unique_ptr<Attachment> createDatabase(const AttachParameters& parameters)
{
    return open(parameters, true);
}

} // namespace korvante::driver
