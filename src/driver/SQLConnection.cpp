/*
 * Keeps one named connection's parameters, attachment and explicit transaction, and runs
 * statements through them. Parameters are stored by case-insensitive name and turned into
 * AttachParameters when connecting; an existing attachment is reused when the target is unchanged
 * and it still answers a ping. StartTransaction, Commit and Rollback manage one explicit
 * transaction whose started flag, open pointer and number live in a TransactionState. That state
 * is shared with every JoiningStatement, so statements prepared earlier join a transaction started
 * later. When the connection is closed or dropped under a transaction, the transaction becomes
 * lost: statements and Commit are refused until Rollback ends it.
 */
#include "driver/SQLConnection.h"

#include "driver/DatabaseError.h"

namespace korvante::driver {

namespace {

// Compares every field that attachParameters fills, so a change to any of them makes setConnected
// attach afresh.
bool sameTarget(const AttachParameters& a, const AttachParameters& b)
{
    return a.clientLibrary == b.clientLibrary && a.database == b.database && a.user == b.user &&
           a.password == b.password && a.dialect == b.dialect && a.waitOnLocks == b.waitOnLocks;
}

// The counter is incremented before use, so the first transaction is numbered 1 and 0 always means
// none.
quint64 nextTransactionNumber = 0; // numbers never repeat in a process, so none names a later transaction

DatabaseError lostTransaction(const QString& connection)
{
    return DatabaseError(QStringLiteral("A transação da conexão %1 foi desfeita antes do fim (a conexão foi fechada "
                                        "ou perdida). O comando não foi executado.")
                             .arg(connection));
}

// Runs in the connection's explicit transaction when the caller names none.
class JoiningStatement : public PreparedStatement
{
public:
    JoiningStatement(std::unique_ptr<PreparedStatement> statement, std::shared_ptr<detail::TransactionState> state,
                     QString connection)
        : statement_(std::move(statement)), state_(std::move(state)), connection_(std::move(connection))
    {
    }

    void execute(const std::vector<Value>& parameters, Transaction* transaction) override
    {
        statement_->execute(parameters, pick(transaction));
    }

    QueryResult query(const std::vector<Value>& parameters, Transaction* transaction) override
    {
        return statement_->query(parameters, pick(transaction));
    }

private:
    // The order of choice is: a named transaction wins; with no explicit transaction started, the
    // statement runs on its own (nullptr); started but closed or inactive is lost and refused. For
    // example, a statement prepared before StartTransaction and executed after it joins that
    // transaction.
    Transaction* pick(Transaction* given) const
    {
        if (given)
            return given;
        if (!state_->started)
            return nullptr;
        if (!state_->open || !state_->open->active())
            throw lostTransaction(connection_);
        return state_->open;
    }

    std::unique_ptr<PreparedStatement> statement_;
    // Shared with the SQLConnection, so it reflects transactions started or ended after the
    // prepare.
    std::shared_ptr<detail::TransactionState> state_;
    QString connection_;
};

} // namespace

SQLConnection::SQLConnection(QString name) : name_(std::move(name)) {}

SQLConnection::~SQLConnection()
{
    release();
}

void SQLConnection::setTransaction(std::unique_ptr<Transaction> transaction)
{
    // open is cleared before the move destroys the old transaction, so the shared state never
    // points at an object being torn down; it is then set to the new one, or null.
    state_->open = nullptr;
    transaction_ = std::move(transaction); // a replaced transaction still open is rolled back
    state_->open = transaction_.get();
}

bool SQLConnection::TransactionLost() const
{
    // started stays true after a disconnect clears transaction_, and that is what marks the
    // transaction as lost rather than ended.
    return state_->started && !(transaction_ && transaction_->active());
}

Transaction* SQLConnection::currentTransaction() const
{
    return transaction_ && transaction_->active() ? transaction_.get() : nullptr;
}

quint64 SQLConnection::TransactionNumber() const
{
    // Returns 0 whenever no transaction is active, even though state_ still keeps the last number.
    return currentTransaction() ? state_->number : 0;
}

void SQLConnection::refuseLost() const
{
    if (TransactionLost())
        throw lostTransaction(name_);
}

void SQLConnection::setParam(const QString& name, const QString& value)
{
    for (auto& [existing, existingValue] : params_) {
        // The first name that matches regardless of case is replaced in place, so "database"
        // overwrites the value of "DataBase" and the stored name keeps its first spelling.
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            existingValue = value;
            return;
        }
    }
    params_.emplace_back(name, value);
}

QString SQLConnection::param(const QString& name) const
{
    for (const auto& [existing, value] : params_) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    // An absent parameter reads as an empty string, which gives the SQLDialect and WaitOnlucks
    // defaults in attachParameters.
    return {};
}

void SQLConnection::clearParams()
{
    params_.clear();
}

AttachParameters SQLConnection::attachParameters() const
{
    AttachParameters parameters;
    // A blank VendorLib leaves clientLibrary at the default of AttachParameters.
    if (!VendorLib.trimmed().isEmpty())
        parameters.clientLibrary = VendorLib.trimmed();
    parameters.database = param(QStringLiteral("DataBase"));
    parameters.user = param(QStringLiteral("User_Name"));
    parameters.password = param(QStringLiteral("PassWord"));
    bool ok = false;
    // "1" gives dialect 1, while "", "abc" or "0" fall back to 3.
    const int dialect = param(QStringLiteral("SQLDialect")).trimmed().toInt(&ok);
    parameters.dialect = ok && dialect > 0 ? dialect : 3;
    const QString wait = param(QStringLiteral("WaitOnlucks")).trimmed();
    // After trimming, empty or "True" in any case means wait, while "False" or even "1" means no
    // wait.
    parameters.waitOnLocks = wait.isEmpty() || wait.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    // BlobSize needs nothing: blobs are always read whole.
    return parameters;
}

void SQLConnection::setConnected(bool connected)
{
    if (connected == connected_)
        return;
    if (!connected) {
        connected_ = false;
        // A transaction still running is rolled back before letting go, and if that fails the
        // attachment itself is dropped.
        if (transaction_ && transaction_->active()) {
            try {
                transaction_->rollback();
            } catch (const DatabaseError&) {
                // Detaching rolls back what the server still holds; the next connect attaches afresh.
                dropAttachment();
            }
        }
        setTransaction(nullptr); // a caller's transaction is now lost, not ended: its statements are refused
        return;
    }

    // BeforeConnect runs before the parameters are read, so it may set them; it may also connect
    // by itself, hence the second check.
    if (BeforeConnect)
        BeforeConnect(*this);
    if (connected_)
        return;
    const AttachParameters parameters = attachParameters();
    // The old attachment is kept only for the same target and only if it still answers; a failed
    // ping or a changed target drops it, which also discards any transaction.
    if (attachment_ && sameTarget(parameters, attachedWith_)) {
        try {
            attachment_->ping();
        } catch (const DatabaseError&) {
            dropAttachment();
        }
    } else if (attachment_) {
        dropAttachment();
    }
    if (!attachment_) {
        // If attach throws, connected_ stays false and attachment_ stays empty, so the next call
        // tries again.
        attachment_ = attach(parameters);
        attachedWith_ = parameters;
    }
    connected_ = true;
}

Attachment& SQLConnection::attachment()
{
    setConnected(true);
    return *attachment_;
}

Attachment& SQLConnection::statementAttachment()
{
    // Without an explicit transaction the statement may connect as needed.
    if (!state_->started)
        return attachment();
    refuseLost();
    return *attachment_; // a live transaction keeps the connection connected
}

void SQLConnection::trace(const QString& sql) const
{
    if (OnStatement)
        OnStatement(sql);
}

void SQLConnection::ExecuteDirect(const QString& sql)
{
    Attachment& target = statementAttachment();
    // Tracing happens only after the target is settled, so a statement refused for a lost
    // transaction or a failed connect is never traced.
    trace(sql);
    target.execute(sql, currentTransaction());
}

QueryResult SQLConnection::query(const QString& sql)
{
    Attachment& target = statementAttachment();
    trace(sql);
    return target.query(sql, currentTransaction());
}

void SQLConnection::query(const QString& sql, RowReceiver& receiver)
{
    Attachment& target = statementAttachment();
    trace(sql);
    target.query(sql, currentTransaction(), receiver);
}

std::unique_ptr<PreparedStatement> SQLConnection::prepare(const QString& sql)
{
    Attachment& target = statementAttachment();
    trace(sql);
    // The wrapper makes later executions without a named transaction use whichever explicit
    // transaction is active at that time.
    return std::make_unique<JoiningStatement>(target.prepare(sql, currentTransaction()), state_, name_);
}

void SQLConnection::ExecuteWithin(quint64 transactionNumber, const QString& sql)
{
    // A number taken from TransactionNumber earlier must still match: after a commit and a new
    // start, 7 against 8 is refused as lost, and so is any caller holding 0.
    if (transactionNumber == 0 || transactionNumber != TransactionNumber())
        throw lostTransaction(name_);
    ExecuteDirect(sql);
}

QueryResult SQLConnection::queryWithin(quint64 transactionNumber, const QString& sql)
{
    if (transactionNumber == 0 || transactionNumber != TransactionNumber())
        throw lostTransaction(name_);
    return query(sql);
}

void SQLConnection::StartTransaction(const TransactionDesc& desc)
{
    // Only an active transaction blocks a new one; a lost one does not.
    if (currentTransaction())
        throw DatabaseError(QStringLiteral("Já existe uma transação ativa na conexão %1.").arg(name_));
    // A lost one stays pending until the new one has started, so a failed start leaves nothing to autocommit.
    Attachment& target = attachment();
    setTransaction(target.startTransaction(desc.reservedTable));
    state_->started = true;
    // The number is assigned only after a successful start, so a failed start changes no number.
    state_->number = ++nextTransactionNumber;
}

void SQLConnection::Commit(const TransactionDesc&)
{
    if (!InTransaction())
        throw DatabaseError(QStringLiteral("Não há transação ativa na conexão %1 para confirmar.").arg(name_));
    // A lost transaction is reported but not ended here, and started stays true until Rollback
    // clears it.
    if (TransactionLost()) {
        throw DatabaseError(QStringLiteral("A transação da conexão %1 foi desfeita antes da confirmação (a conexão "
                                           "foi fechada ou perdida). Nada foi gravado.")
                                .arg(name_));
    }
    transaction_->commit(); // a failed commit leaves the transaction open for the caller's rollback
    endTransaction();
}

void SQLConnection::Rollback(const TransactionDesc&)
{
    if (!InTransaction())
        throw DatabaseError(QStringLiteral("Não há transação ativa na conexão %1 para desfazer.").arg(name_));
    if (TransactionLost()) {
        endTransaction(); // the server already dropped its work
        return;
    }
    try {
        // If the rollback fails, the transaction is ended first, then the connection is marked
        // closed and the attachment dropped, and the error is rethrown to the caller.
        transaction_->rollback();
    } catch (const DatabaseError&) {
        // Detaching rolls back what the server still holds.
        endTransaction();
        connected_ = false;
        dropAttachment();
        throw;
    }
    endTransaction();
}

void SQLConnection::endTransaction()
{
    // Destroying transaction_ here rolls back one still open, and clearing started means it no
    // longer counts as lost.
    setTransaction(nullptr);
    state_->started = false;
}

void SQLConnection::dropAttachment()
{
    // The transaction goes first, while the attachment it belongs to still exists.
    setTransaction(nullptr);
    if (attachment_) {
        try {
            attachment_->detach();
        } catch (const DatabaseError&) {
            // A dead attachment is dropped all the same.
        }
        attachment_.reset();
    }
}

void SQLConnection::release()
{
    // Unlike dropAttachment, this also marks the connection closed and ends the explicit
    // transaction, so nothing is left lost; the destructor relies on this.
    connected_ = false;
    endTransaction(); // rolls back what was left open
    if (attachment_) {
        try {
            attachment_->detach();
        } catch (const DatabaseError&) {
            // A dead attachment is dropped all the same.
        }
        attachment_.reset();
    }
}

} // namespace korvante::driver
