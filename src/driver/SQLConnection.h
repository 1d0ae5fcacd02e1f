#pragma once

#include "driver/Attachment.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace korvante::driver {

// The transaction descriptor the program hands over: id 1, read committed, global id 0.
struct TransactionDesc
{
    int transactionId = 1;
    enum class Isolation { ReadCommitted } isolation = Isolation::ReadCommitted;
    int globalId = 0;
};

// A named connection component: driver settings, named text parameters, a BeforeConnect handler, and the
// logical connected state the program sees. Never asks for a login.
//
// While the connection holds an explicit transaction, every statement and query run through it joins that
// transaction; otherwise each one takes effect at once.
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

    // Each connects first when not connected (running BeforeConnect).
    void ExecuteDirect(const QString& sql);
    QueryResult query(const QString& sql);
    // A statement executed without a transaction of its own joins the connection's explicit transaction, when
    // one is open at that moment.
    std::unique_ptr<PreparedStatement> prepare(const QString& sql);

    void StartTransaction(const TransactionDesc& desc = {});
    void Commit(const TransactionDesc& desc = {});
    void Rollback(const TransactionDesc& desc = {});
    bool InTransaction() const;
    Transaction* currentTransaction() const { return transaction_.get(); }

    // Drops the physical attachment as well (used at exit and by tests).
    void release();

private:
    AttachParameters attachParameters() const;
    void trace(const QString& sql) const;
    Attachment& attachment();

    QString name_;
    std::vector<std::pair<QString, QString>> params_;
    bool connected_ = false;
    std::unique_ptr<Attachment> attachment_;
    AttachParameters attachedWith_;
    std::unique_ptr<Transaction> transaction_;
    // The open explicit transaction as the prepared statements see it; emptied when it ends or the connection
    // goes away.
    std::shared_ptr<Transaction*> transactionCell_ = std::make_shared<Transaction*>(nullptr);

    void setTransaction(std::unique_ptr<Transaction> transaction);
};

} // namespace korvante::driver
