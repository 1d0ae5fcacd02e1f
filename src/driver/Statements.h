#pragma once

// Inside the driver only: the physical attachment shared by its transactions and statements, and how
// statements run and cursors are read.

#include "driver/Attachment.h"
#include "driver/ClientLibrary.h"
#include "driver/Conversion.h"
#include "driver/Status.h"

#include <QDateTime>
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
    QDateTime birth;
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

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Read committed, record version. A reserved table is taken for protected write from the start, without
    // waiting for whoever holds it.
    Firebird::ITransaction* start(Firebird::ThrowStatusWrapper* status, bool write,
                                  const QByteArray& reservedTable = {}) const;
    void ensureAttached() const;
    void detach();
    // Forgets an attachment a call still blocks on, and its transactions, without touching them: any call
    // would block as well.
    void abandon();
};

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
    FbPreparedStatement(std::shared_ptr<Connection> connection, Firebird::IStatement* statement);
    ~FbPreparedStatement() override;

    void execute(const std::vector<Value>& parameters, Transaction* transaction) override;
    QueryResult query(const std::vector<Value>& parameters, Transaction* transaction) override;

private:
    QueryResult run(const std::vector<Value>& parameters, Transaction* transaction);

    std::shared_ptr<Connection> connection_;
    Firebird::IStatement* statement_;
    Ref<Firebird::IMessageMetadata> declared_;
    std::unique_ptr<Input> input_;
};

} // namespace korvante::driver::detail
