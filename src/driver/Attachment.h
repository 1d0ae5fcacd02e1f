#pragma once

#include "driver/DatabaseError.h"
#include "driver/Value.h"

#include <QString>
#include <memory>
#include <vector>

namespace korvante::driver {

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
    // How long a server may take to accept the attachment, and to answer a ping, before it counts as
    // unreachable; a server that takes the connection but never answers would otherwise hold the caller for
    // minutes.
    int timeoutSeconds = 5;
};

// One physical attachment to a database through the Firebird client library, character set NONE: texts
// travel as Windows-1252 bytes and are converted here. Statements run outside an explicit transaction take
// effect at once. Read transactions are read committed with record versions.
class Attachment
{
public:
    virtual ~Attachment() = default;

    // Read committed, record version.
    std::unique_ptr<Transaction> startTransaction() { return startTransaction(QString()); }
    // The same, also taking the table (when one is named) for protected write from the start: others may read it
    // but not write it until this one ends. Refused at once, as a lock conflict, while another transaction holds
    // it or has written to it.
    virtual std::unique_ptr<Transaction> startTransaction(const QString& reservedTable) = 0;
    virtual void execute(const QString& sql, Transaction* transaction = nullptr) = 0;
    virtual QueryResult query(const QString& sql, Transaction* transaction = nullptr) = 0;
    // The same, handing each row over as it is read.
    virtual void query(const QString& sql, Transaction* transaction, RowReceiver& receiver) = 0;
    // Prepared inside the given transaction when there is one; otherwise in a read transaction of its own, which
    // costs the engine a transaction start.
    virtual std::unique_ptr<PreparedStatement> prepare(const QString& sql, Transaction* transaction = nullptr) = 0;
    // Asks the server something cheap, so a dead attachment is noticed; a server that does not answer within
    // the attachment's timeout fails it, and the attachment is given up.
    virtual void ping() = 0;
    virtual void detach() = 0;
};

// Opens an attachment; throws DatabaseError (a client library that cannot be loaded gives a message naming it).
std::unique_ptr<Attachment> attach(const AttachParameters& parameters);

// Creates a database (page size 8192, dialect 3, default character set NONE) and returns it attached.
std::unique_ptr<Attachment> createDatabase(const AttachParameters& parameters);

} // namespace korvante::driver
