#pragma once

#include "driver/Attachment.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace korvante::driver {

namespace detail {
// What a connection's prepared statements share with it about its explicit transaction.
struct TransactionState
{
    Transaction* open = nullptr; // null when there is none or it was lost
    bool started = false;        // a caller started one and has not ended it yet
    quint64 number = 0;
};
} // namespace detail

// The transaction descriptor the program hands over: id 1, read committed, global id 0.
struct TransactionDesc
{
    int transactionId = 1;
    enum class Isolation { ReadCommitted } isolation = Isolation::ReadCommitted;
    int globalId = 0;
    // A table the transaction takes for itself from its start (see Attachment::startTransaction).
    QString reservedTable;
};

// A named connection component: driver settings, named text parameters, a BeforeConnect handler, and the
// logical connected state the program sees. Never asks for a login.
//
// While the connection holds an explicit transaction, every statement and query run through it joins that
// transaction; otherwise each one takes effect at once. A transaction a caller started stays the connection's
// until the caller commits or rolls it back: when it is lost before that (a disconnect, a dead attachment),
// every statement is refused, without reconnecting, until the caller rolls back or starts another one, so
// that nothing of an all-or-nothing group is ever committed on its own.
//
// The physical attachment may outlive a logical disconnect, to be reused by the next connect as long as the
// client library, database, user and password stay the same; connecting then still runs BeforeConnect and
// asks the server whether the attachment answers.
class SQLConnection
{
public:
    explicit SQLConnection(QString name);
    ~SQLConnection();
    SQLConnection(const SQLConnection&) = delete;
    SQLConnection& operator=(const SQLConnection&) = delete;

    const QString& name() const { return name_; }

    QString DriverName;
    QString GetDriverFunc;
    QString LibraryName;
    QString VendorLib = QStringLiteral("gds32.dll");
    bool LoginPrompt = false;
    std::function<void(SQLConnection&)> BeforeConnect;
    // Told every statement text sent through this connection, before it runs (a monitor for tests and
    // diagnostics).
    std::function<void(const QString&)> OnStatement;

    // Named parameters in the order they were first set; names compared ignoring case.
    void setParam(const QString& name, const QString& value);
    QString param(const QString& name) const;
    const std::vector<std::pair<QString, QString>>& params() const { return params_; }
    void clearParams();

    bool Connected() const { return connected_; }
    void setConnected(bool connected);
    void Open() { setConnected(true); }
    void Close() { setConnected(false); }

    // Each connects first when not connected (running BeforeConnect), unless a caller's transaction is
    // pending: then they run inside it, or are refused when it was lost.
    void ExecuteDirect(const QString& sql);
    QueryResult query(const QString& sql);
    // The same, handing each row over as it is read.
    void query(const QString& sql, RowReceiver& receiver);
    // A statement executed without a transaction of its own joins the connection's explicit transaction, when
    // one was started at that moment (and is refused when that one was lost).
    std::unique_ptr<PreparedStatement> prepare(const QString& sql);

    // For statements that must run inside one given transaction and nowhere else: the number of the
    // transaction open now (0 when none is), and running a statement only while that same transaction is
    // still the connection's open one; otherwise it is refused, without reconnecting.
    quint64 TransactionNumber() const;
    void ExecuteWithin(quint64 transactionNumber, const QString& sql);
    QueryResult queryWithin(quint64 transactionNumber, const QString& sql);

    // Starting is refused while a started transaction is still open; a lost one is replaced. Committing a
    // lost transaction fails (nothing was stored) and leaves it pending for the caller's rollback; rolling
    // back a lost one just ends it.
    void StartTransaction(const TransactionDesc& desc = {});
    void Commit(const TransactionDesc& desc = {});
    void Rollback(const TransactionDesc& desc = {});
    // True from StartTransaction until Commit or Rollback, also when the transaction was lost meanwhile.
    bool InTransaction() const { return state_->started; }
    // A started transaction that no longer exists (rolled back by a disconnect or with its attachment).
    bool TransactionLost() const;
    // The open transaction, null when there is none (also when it was lost).
    Transaction* currentTransaction() const;

    // Drops the physical attachment as well (used at exit and by tests).
    void release();

private:
    AttachParameters attachParameters() const;
    void trace(const QString& sql) const;
    Attachment& attachment();
    // The attachment a statement runs on: the live transaction's, never a new one while a transaction is
    // pending.
    Attachment& statementAttachment();
    void refuseLost() const;
    void endTransaction();
    // Drops the physical attachment, leaving a caller's transaction pending as lost.
    void dropAttachment();

    QString name_;
    std::vector<std::pair<QString, QString>> params_;
    bool connected_ = false;
    std::unique_ptr<Attachment> attachment_;
    AttachParameters attachedWith_;
    std::unique_ptr<Transaction> transaction_;
    std::shared_ptr<detail::TransactionState> state_ = std::make_shared<detail::TransactionState>();

    void setTransaction(std::unique_ptr<Transaction> transaction);
};

} // namespace korvante::driver
