#include "driver/SQLConnection.h"

#include "driver/DatabaseError.h"

namespace korvante::driver {

namespace {

bool sameTarget(const AttachParameters& a, const AttachParameters& b)
{
    return a.clientLibrary == b.clientLibrary && a.database == b.database && a.user == b.user &&
           a.password == b.password && a.dialect == b.dialect && a.waitOnLocks == b.waitOnLocks;
}

// Runs in the connection's explicit transaction when the caller names none.
class JoiningStatement : public PreparedStatement
{
public:
    JoiningStatement(std::unique_ptr<PreparedStatement> statement, std::shared_ptr<Transaction*> transaction)
        : statement_(std::move(statement)), transaction_(std::move(transaction))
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
    Transaction* pick(Transaction* given) const
    {
        if (given)
            return given;
        Transaction* open = *transaction_;
        return open && open->active() ? open : nullptr;
    }

    std::unique_ptr<PreparedStatement> statement_;
    std::shared_ptr<Transaction*> transaction_;
};

} // namespace

SQLConnection::SQLConnection(QString name) : name_(std::move(name)) {}

SQLConnection::~SQLConnection()
{
    release();
}

void SQLConnection::setTransaction(std::unique_ptr<Transaction> transaction)
{
    *transactionCell_ = nullptr;
    transaction_ = std::move(transaction); // a replaced transaction still open is rolled back
    *transactionCell_ = transaction_.get();
}

void SQLConnection::setParam(const QString& name, const QString& value)
{
    for (auto& [existing, existingValue] : params_) {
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
    return {};
}

void SQLConnection::clearParams()
{
    params_.clear();
}

AttachParameters SQLConnection::attachParameters() const
{
    AttachParameters parameters;
    if (!VendorLib.trimmed().isEmpty())
        parameters.clientLibrary = VendorLib.trimmed();
    parameters.database = param(QStringLiteral("DataBase"));
    parameters.user = param(QStringLiteral("User_Name"));
    parameters.password = param(QStringLiteral("PassWord"));
    bool ok = false;
    const int dialect = param(QStringLiteral("SQLDialect")).trimmed().toInt(&ok);
    parameters.dialect = ok && dialect > 0 ? dialect : 3;
    const QString wait = param(QStringLiteral("WaitOnlucks")).trimmed();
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
        if (transaction_ && transaction_->active()) {
            try {
                transaction_->rollback();
            } catch (const DatabaseError&) {
                // Detaching rolls back what the server still holds; the next connect attaches afresh.
                release();
            }
        }
        setTransaction(nullptr);
        return;
    }

    if (BeforeConnect)
        BeforeConnect(*this);
    if (connected_)
        return;
    const AttachParameters parameters = attachParameters();
    if (attachment_ && sameTarget(parameters, attachedWith_)) {
        try {
            attachment_->ping();
        } catch (const DatabaseError&) {
            release();
        }
    } else if (attachment_) {
        release();
    }
    if (!attachment_) {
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

void SQLConnection::trace(const QString& sql) const
{
    if (OnStatement)
        OnStatement(sql);
}

void SQLConnection::ExecuteDirect(const QString& sql)
{
    Attachment& target = attachment();
    trace(sql);
    target.execute(sql, InTransaction() ? transaction_.get() : nullptr);
}

QueryResult SQLConnection::query(const QString& sql)
{
    Attachment& target = attachment();
    trace(sql);
    return target.query(sql, InTransaction() ? transaction_.get() : nullptr);
}

std::unique_ptr<PreparedStatement> SQLConnection::prepare(const QString& sql)
{
    trace(sql);
    return std::make_unique<JoiningStatement>(attachment().prepare(sql), transactionCell_);
}

void SQLConnection::StartTransaction(const TransactionDesc&)
{
    if (InTransaction())
        throw DatabaseError(QStringLiteral("Já existe uma transação ativa na conexão %1.").arg(name_));
    Attachment& target = attachment();
    setTransaction(target.startTransaction());
}

void SQLConnection::Commit(const TransactionDesc&)
{
    if (!InTransaction())
        throw DatabaseError(QStringLiteral("Não há transação ativa na conexão %1 para confirmar.").arg(name_));
    transaction_->commit();
    setTransaction(nullptr);
}

void SQLConnection::Rollback(const TransactionDesc&)
{
    if (!InTransaction())
        throw DatabaseError(QStringLiteral("Não há transação ativa na conexão %1 para desfazer.").arg(name_));
    transaction_->rollback();
    setTransaction(nullptr);
}

bool SQLConnection::InTransaction() const
{
    return transaction_ && transaction_->active();
}

void SQLConnection::release()
{
    connected_ = false;
    setTransaction(nullptr); // rolls back what was left open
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
