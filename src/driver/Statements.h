#pragma once

// Inside the driver only: the physical attachment shared by its transactions and statements, and how
// statements run and cursors are read.

#include "driver/Attachment.h"
#include "driver/ClientLibrary.h"
#include "driver/Conversion.h"
#include "driver/Status.h"

#include <QString>
#include <firebird/Interface.h>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace korvante::driver::detail {

struct LocalFile
{
    QString path;
    qint64 birth = 0; // platform::FileIdentity::birth
};

// One physical attachment, shared by the transactions and statements made on it so that none outlives it.
struct Connection
{
    ClientLibrary* library = nullptr;
    Firebird::IAttachment* attachment = nullptr;
    unsigned dialect = 3;
    bool waitOnLocks = true;
    int timeoutSeconds = 5;
    bool abandoned = false;
    std::optional<LocalFile> localFile;
    std::vector<Firebird::ITransaction**> openTransactions; // rolled back before a detach, which refuses them
    // Statements prepared inside a caller's transaction, kept for the same text sent again before it ends (the
    // order datasets insert each row and read their rows again, the listing inserts line after line): a new
    // prepare costs the engine more than the run. Freed when any caller's transaction ends and before a detach,
    // so none holds the tables it names for longer.
    struct IdleStatement
    {
        QByteArray text;
        Firebird::IStatement* statement;
    };
    std::vector<IdleStatement> idleStatements;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Read committed, record version. A reserved table is taken for protected write from the start, without
    // waiting for whoever holds it.
    Firebird::ITransaction* start(Firebird::ThrowStatusWrapper* status, bool write,
                                  const QByteArray& reservedTable = {}) const;
    void ensureAttached() const;
    // An idle statement of that text, taken out of the pool, or null.
    Firebird::IStatement* takeIdle(const QByteArray& text);
    // Keeps a statement that ran and may run again while a caller's transaction is open; frees it otherwise.
    void keepIdle(const QByteArray& text, Firebird::IStatement* statement);
    void freeIdle();
    // Prepares inside the given transaction, reusing an idle statement of the same text there is one.
    Firebird::IStatement* prepare(Firebird::ThrowStatusWrapper* status, Firebird::ITransaction* transaction,
                                  const QByteArray& text, bool reusable);
    void detach();
    // Forgets an attachment a call still blocks on, and its transactions, without touching them: any call
    // would block as well.
    void abandon();
};

// Whether a statement may be kept to run again: reads and row changes.
bool reusableStatement(Firebird::ThrowStatusWrapper* status, Firebird::IStatement* statement);

class FbTransaction : public Transaction
{
public:
    FbTransaction(std::shared_ptr<Connection> connection, Firebird::ITransaction* transaction);
    ~FbTransaction() override;

    void commit() override { finish(true); }
    void rollback() override { finish(false); }
    bool active() const override { return transaction_ != nullptr; }

    Firebird::ITransaction* native(const Connection& connection) const;

private:
    void finish(bool commit);
    void forget();

    std::shared_ptr<Connection> connection_;
    Firebird::ITransaction* transaction_;
};

// The engine's transaction behind one of ours, which must belong to this connection and be active.
Firebird::ITransaction* nativeTransaction(Transaction* transaction, const Connection& connection);

// Runs a prepared statement and hands over what it gives as it is read: every row of a cursor, or the one row
// of an EXECUTE PROCEDURE or RETURNING.
void collect(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment, Firebird::IStatement* statement,
             Firebird::ITransaction* transaction, Firebird::IMessageMetadata* inMetadata, void* inBuffer,
             RowReceiver& receiver);

// Keeps every row of a result.
class ResultCollector : public RowReceiver
{
public:
    void columns(const std::vector<Column>& columns) override { result.columns = columns; }
    void row(std::vector<Value>& values) override { result.rows.push_back(std::move(values)); }

    QueryResult result;
};

// Runs the body in the given transaction, or in one of its own that is committed when the body ends well and
// rolled back otherwise.
template <typename F>
auto inTransaction(Firebird::ThrowStatusWrapper* status, const Connection& connection, Transaction* given, bool write,
                   F&& body)
{
    if (given)
        return body(nativeTransaction(given, connection));
    Ref<Firebird::ITransaction> own(connection.start(status, write));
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
            } catch (const Firebird::FbException&) {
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

class FbPreparedStatement : public PreparedStatement
{
public:
    // A statement with its text is given back to the connection's idle ones when done with, if still wanted.
    FbPreparedStatement(std::shared_ptr<Connection> connection, Firebird::IStatement* statement, QByteArray text = {});
    ~FbPreparedStatement() override;

    void execute(const std::vector<Value>& parameters, Transaction* transaction) override;
    QueryResult query(const std::vector<Value>& parameters, Transaction* transaction) override;

private:
    QueryResult run(const std::vector<Value>& parameters, Transaction* transaction);

    std::shared_ptr<Connection> connection_;
    Firebird::IStatement* statement_;
    QByteArray text_;
    Ref<Firebird::IMessageMetadata> declared_;
    std::unique_ptr<Input> input_;
};

} // namespace korvante::driver::detail
