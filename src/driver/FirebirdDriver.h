#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <memory>
#include <stdexcept>
#include <vector>

namespace korvante::driver {

// Every failure of the client library or the server, with Firebird's own message text.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString& message, int sqlCode = 0);
    const QString& message() const { return message_; }
    int sqlCode() const { return sqlCode_; }

private:
    QString message_;
    int sqlCode_;
};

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
    static Value timestamp(QDateTime stamp);
    static Value bytes(QByteArray bytes);
    static Value boolean(bool value);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }

    QString asText() const;  // text values (also text blobs)
    qint64 unscaled() const; // exact numerics
    int scale() const { return scale_; }
    double asDouble() const;       // any number
    QString decimalText() const;   // exact numerics in plain notation with a point: "12.500000"
    QDate asDate() const;          // dates, and the date of a timestamp
    QTime asTime() const;          // times, and the time of a timestamp
    QDateTime asTimestamp() const; // timestamps, and a date at midnight
    QByteArray asBytes() const;    // binary blobs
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

class Attachment;
class Transaction;

// A statement prepared once and executed many times with positional parameters ("?").
class PreparedStatement
{
public:
    virtual ~PreparedStatement() = default;
    // Runs inside the given transaction, or in one of its own committed at once when transaction is null.
    virtual void execute(const std::vector<Value>& parameters, Transaction* transaction = nullptr) = 0;
    virtual QueryResult query(const std::vector<Value>& parameters, Transaction* transaction = nullptr) = 0;
};

class Transaction
{
public:
    virtual ~Transaction() = default;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool active() const = 0;
};

// Where a database is and who opens it.
struct AttachParameters
{
    QString clientLibrary = QStringLiteral("gds32.dll"); // "gds32.dll" or a path ending in GDS32.DLL
    QString database;                                    // "host:path"; an empty host opens the file embedded
    QString user;
    QString password;
    int dialect = 3;
    bool waitOnLocks = true;
};

// One physical attachment to a database through the Firebird client library, character set NONE: texts
// travel as Windows-1252 bytes and are converted here. Statements run outside an explicit transaction take
// effect at once. Read transactions are read committed with record versions.
class Attachment
{
public:
    virtual ~Attachment() = default;

    virtual std::unique_ptr<Transaction> startTransaction() = 0; // read committed, record version
    virtual void execute(const QString& sql, Transaction* transaction = nullptr) = 0;
    virtual QueryResult query(const QString& sql, Transaction* transaction = nullptr) = 0;
    virtual std::unique_ptr<PreparedStatement> prepare(const QString& sql) = 0;
    // Asks the server something cheap, so a dead attachment is noticed.
    virtual void ping() = 0;
    virtual void detach() = 0;
};

// Opens an attachment; throws DatabaseError (a client library that cannot be loaded gives a message naming it).
std::unique_ptr<Attachment> attach(const AttachParameters& parameters);

// Creates a database (page size 8192, dialect 3, default character set NONE) and returns it attached.
std::unique_ptr<Attachment> createDatabase(const AttachParameters& parameters);

// The native file the client library is loaded from for a library name of the connection settings:
// "gds32.dll" in any case is the platform's Firebird client; a path ending in GDS32.DLL is the platform's
// client file in that folder, mapped to a native folder.
QString clientLibraryFile(const QString& libraryName);

// The database string as the client library takes it: with a host it is sent as it stands; an empty host
// (":C:\...") is replaced by the mapped native path, opened by the embedded engine.
QString clientDatabaseString(const QString& database);

// Several processes may share one database file only when the embedded engine runs SuperClassic. An
// installation keeps a configuration root of its own for that: a folder with a firebird.conf
// ("ServerMode = SuperClassic") and links to the system's plugins, intl, lib, UDF and firebird.msg.
// writeFirebirdRoot makes (or refreshes) such a folder.
void writeFirebirdRoot(const QString& nativeFolder);

// Before the client library is first loaded, the FIREBIRD environment variable is pointed at
// "<executable folder>/firebird" when that folder holds a firebird.conf and FIREBIRD is not set already.
// useFirebirdRoot does the same for an explicit folder (tools and tests); it has no effect once the library
// is loaded or when FIREBIRD is set.
void useFirebirdRoot(const QString& nativeFolder);

} // namespace korvante::driver
