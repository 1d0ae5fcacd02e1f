/*
 * Keeps one physical attachment, shared through shared_ptr by the transactions and prepared
 * statements made on it. Each FbTransaction registers the address of its native pointer in
 * openTransactions, so that detach can roll it back and null it and abandon can null it without
 * any call. A prepared statement that has text is offered back to an idle pool of at most
 * MostIdleStatements while a transaction is open, and prepare reuses it for the same text. The
 * pool is emptied when any transaction finishes and before a detach. Running a statement binds its
 * parameters and executes inside the caller's transaction or one of its own, then collects the
 * rows.
 */
#include "driver/Statements.h"

#include "driver/DatabaseError.h"

#include <algorithm>

namespace korvante::driver::detail {

using Firebird::FbException;
using Firebird::IAttachment;
using Firebird::IMessageMetadata;
using Firebird::IResultSet;
using Firebird::IStatement;
using Firebird::ITransaction;
using Firebird::ThrowStatusWrapper;

namespace {

// Builds the transaction parameter block: read or write, read committed with record version, then
// wait or nowait. With a reserved table it appends a write lock on that table, its length and
// name, and the protected mode, and it always uses nowait then, even when waiting was asked for.
std::vector<unsigned char> transactionParameters(bool write, bool wait, const QByteArray& reservedTable)
{
    std::vector<unsigned char> tpb = {
        isc_tpb_version3, static_cast<unsigned char>(write ? isc_tpb_write : isc_tpb_read), isc_tpb_read_committed,
        isc_tpb_rec_version,
        static_cast<unsigned char>(wait && reservedTable.isEmpty() ? isc_tpb_wait : isc_tpb_nowait)};
    if (!reservedTable.isEmpty()) {
        tpb.push_back(isc_tpb_lock_write);
        // The name's length takes one byte, so at most 255 bytes of it are sent. A 300-byte name
        // gives length 255 followed by its first 255 bytes.
        tpb.push_back(static_cast<unsigned char>(std::min<qsizetype>(reservedTable.size(), 255)));
        tpb.insert(tpb.end(), reservedTable.begin(),
                   reservedTable.begin() + std::min<qsizetype>(reservedTable.size(), 255));
        tpb.push_back(isc_tpb_protected);
    }
    return tpb;
}

} // namespace

// detach has already dropped the attachment when it throws, so its error is swallowed here.
Connection::~Connection()
{
    try {
        detach();
    } catch (const DatabaseError&) {
    }
}

// Whether to wait on locks comes from this connection's waitOnLocks, not from the caller.
ITransaction* Connection::start(ThrowStatusWrapper* status, bool write, const QByteArray& reservedTable) const
{
    const auto tpb = transactionParameters(write, waitOnLocks, reservedTable);
    return attachment->startTransaction(status, unsigned(tpb.size()), tpb.data());
}

// The attachment is null after detach or abandon, so every later statement fails here before it
// makes any call.
void Connection::ensureAttached() const
{
    if (!attachment)
        throw DatabaseError(QStringLiteral("A conexão com o banco de dados foi encerrada."));
}

namespace {
// The idle pool's cap. keepIdle frees the oldest statement first once the pool would hold more
// than this.
constexpr size_t MostIdleStatements = 16;

// If the server refuses the free, release still drops the local reference, so the interface is not
// leaked.
void freeStatement(const ClientLibrary& library, IStatement* statement)
{
    Status status(library);
    try {
        statement->free(status.get());
    } catch (const FbException&) {
        statement->release();
    }
}
} // namespace

// Matches on the exact text bytes. The statement is removed from the pool, so two users never hold
// the same one.
IStatement* Connection::takeIdle(const QByteArray& text)
{
    const auto found = std::find_if(idleStatements.begin(), idleStatements.end(),
                                    [&](const IdleStatement& idle) { return idle.text == text; });
    if (found == idleStatements.end())
        return nullptr;
    IStatement* statement = found->statement;
    idleStatements.erase(found);
    return statement;
}

void Connection::keepIdle(const QByteArray& text, IStatement* statement)
{
    if (abandoned)
        return; // freeing it would talk to a server that no longer answers
    // With no attachment only the local reference can be released. With no open transaction, or
    // with no text to match it by, the statement is not kept and is freed at once.
    if (!attachment || openTransactions.empty() || text.isEmpty()) {
        if (attachment)
            freeStatement(*library, statement);
        else
            statement->release();
        return;
    }
    idleStatements.push_back({text, statement});
    // The 17th statement kept pushes out the front one, the oldest.
    if (idleStatements.size() > MostIdleStatements) {
        freeStatement(*library, idleStatements.front().statement);
        idleStatements.erase(idleStatements.begin());
    }
}

void Connection::freeIdle()
{
    // The pool is swapped out first, so it is empty afterwards whichever way each statement is
    // disposed of.
    for (const IdleStatement& idle : std::exchange(idleStatements, {})) {
        if (abandoned)
            continue;
        if (attachment)
            freeStatement(*library, idle.statement);
        else
            idle.statement->release();
    }
}

IStatement* Connection::prepare(ThrowStatusWrapper* status, ITransaction* transaction, const QByteArray& text,
                                bool reusable)
{
    if (reusable) {
        // An idle statement was prepared earlier and is given back without the transaction passed
        // in.
        if (IStatement* idle = takeIdle(text))
            return idle;
    }
    return attachment->prepare(status, transaction, unsigned(text.size()), text.constData(), dialect,
                               IStatement::PREPARE_PREFETCH_METADATA);
}

bool reusableStatement(ThrowStatusWrapper* status, IStatement* statement)
{
    // Only reads and row changes: a statement that changes the metadata is not run twice.
    switch (statement->getType(status)) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update:
    case isc_info_sql_stmt_delete:
        return true;
    default:
        return false;
    }
}

void Connection::detach()
{
    // Idle statements are freed while the attachment can still be asked to free them.
    freeIdle();
    if (!attachment)
        return;
    // Each registered slot is rolled back, or only released when the rollback fails, and then
    // nulled. Its FbTransaction then reads as inactive and makes no call later.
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
    // The attachment is nulled before the detach call, so the connection counts as detached even
    // when the detach fails. On failure the interface is released and the error rethrown as a
    // DatabaseError.
    IAttachment* detaching = std::exchange(attachment, nullptr);
    throwOnError(*library, [&] {
        Status status(*library);
        try {
            detaching->detach(status.get());
        } catch (const FbException&) {
            detaching->release();
            throw;
        }
    });
}

// Nothing is freed, released or rolled back, because any call would block. The abandoned flag
// makes keepIdle, freeIdle and the statement destructor skip their calls from then on.
void Connection::abandon()
{
    idleStatements.clear();
    for (ITransaction** transaction : openTransactions)
        *transaction = nullptr;
    openTransactions.clear();
    attachment = nullptr;
    abandoned = true;
}

FbTransaction::FbTransaction(std::shared_ptr<Connection> connection, ITransaction* transaction)
    : connection_(std::move(connection)), transaction_(transaction)
{
    // The address of transaction_ is registered, so detach and abandon can null it in place.
    connection_->openTransactions.push_back(&transaction_);
}

FbTransaction::~FbTransaction()
{
    // When the rollback fails, transaction_ stays set and is only released. forget still
    // unregisters it and empties the idle pool.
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

ITransaction* FbTransaction::native(const Connection& connection) const
{
    // The check is by identity: only the Connection object this transaction was started on is
    // accepted.
    if (connection_.get() != &connection)
        throw DatabaseError(QStringLiteral("A transação pertence a outra conexão."));
    if (!transaction_)
        throw DatabaseError(QStringLiteral("A transação não está ativa."));
    return transaction_;
}

void FbTransaction::finish(bool commit)
{
    if (!transaction_)
        throw DatabaseError(QStringLiteral("A transação não está ativa."));
    // A failed commit or rollback throws before the pointer is nulled. The transaction then stays
    // active and registered, so the caller can still roll it back.
    throwOnError(*connection_->library, [&] {
        Status status(*connection_->library);
        if (commit)
            transaction_->commit(status.get());
        else
            transaction_->rollback(status.get());
    });
    transaction_ = nullptr; // a finished transaction releases itself
    forget();
}

void FbTransaction::forget()
{
    auto& open = connection_->openTransactions;
    // Erasing an address that is no longer listed changes nothing. Emptying the idle pool here
    // ends the kept statements with any transaction.
    open.erase(std::remove(open.begin(), open.end(), &transaction_), open.end());
    connection_->freeIdle();
}

ITransaction* nativeTransaction(Transaction* transaction, const Connection& connection)
{
    // A Transaction of any other type is refused, even one of this driver's interface.
    auto* own = dynamic_cast<FbTransaction*>(transaction);
    if (!own)
        throw DatabaseError(QStringLiteral("A transação não pertence a esta conexão."));
    return own->native(connection);
}

void collect(ThrowStatusWrapper* status, IAttachment* attachment, IStatement* statement, ITransaction* transaction,
             IMessageMetadata* inMetadata, void* inBuffer, RowReceiver& receiver)
{
    Ref<IMessageMetadata> outMetadata(statement->getOutputMetadata(status));
    Output output(status, outMetadata.get());
    // The columns are reported before any row, so the receiver knows their shape first.
    receiver.columns(output.columns());
    std::vector<Value> values;
    if (statement->getFlags(status) & IStatement::FLAG_HAS_CURSOR) {
        Ref<IResultSet> cursor(statement->openCursor(status, transaction, inMetadata, inBuffer, outMetadata.get(), 0));
        while (cursor->fetchNext(status, output.buffer()) == Firebird::IStatus::RESULT_OK) {
            // The same values vector is refilled for each row fetched.
            output.row(status, attachment, transaction, values);
            receiver.row(values);
        }
        cursor->close(status);
        // A successful close releases the cursor itself, so the Ref lets go without releasing it.
        // If close throws, the Ref releases it.
        cursor.take();
    } else {
        // Without a cursor, an output buffer is passed only when the statement declares columns
        // (EXECUTE PROCEDURE, RETURNING), and that single row is delivered.
        const bool hasOutput = !output.columns().empty();
        statement->execute(status, transaction, inMetadata, inBuffer, hasOutput ? outMetadata.get() : nullptr,
                           hasOutput ? output.buffer() : nullptr);
        if (hasOutput) {
            output.row(status, attachment, transaction, values);
            receiver.row(values);
        }
    }
}

FbPreparedStatement::FbPreparedStatement(std::shared_ptr<Connection> connection, IStatement* statement, QByteArray text)
    : connection_(std::move(connection)), statement_(statement), text_(std::move(text))
{
}

FbPreparedStatement::~FbPreparedStatement()
{
    // The input is destroyed first, whichever way the statement is disposed of below.
    input_.reset();
    if (connection_->abandoned)
        return; // releasing it would talk to the server that no longer answers
    // A statement with text goes to keepIdle, which decides whether to keep it or free it.
    if (!text_.isEmpty()) {
        connection_->keepIdle(text_, statement_);
        return;
    }
    if (connection_->attachment) {
        Status status(*connection_->library);
        try {
            statement_->free(status.get());
            return;
        } catch (const FbException&) {
        }
    }
    // Reached when there is no attachment or the free failed; only the local reference is dropped.
    statement_->release();
}

void FbPreparedStatement::execute(const std::vector<Value>& parameters, Transaction* transaction)
{
    // The collected result is discarded.
    run(parameters, transaction);
}

QueryResult FbPreparedStatement::query(const std::vector<Value>& parameters, Transaction* transaction)
{
    return run(parameters, transaction);
}

QueryResult FbPreparedStatement::run(const std::vector<Value>& parameters, Transaction* transaction)
{
    connection_->ensureAttached();
    const ClientLibrary& library = *connection_->library;
    return throwOnError(library, [&] {
        Status status(library);
        // The input message is built on the first run from the declared metadata and kept for
        // later runs. declared_ keeps that metadata referenced as long as the statement.
        if (!input_) {
            Ref<IMessageMetadata> declared(statement_->getInputMetadata(status.get()));
            input_ = std::make_unique<Input>(status.get(), declared.get());
            declared_.reset(declared.take());
        }
        // Only a cursor statement of the plain select type counts as a read. Everything else
        // counts as a write, which matters only when no transaction is given and one is started
        // here.
        const bool write = !(statement_->getFlags(status.get()) & IStatement::FLAG_HAS_CURSOR) ||
                           statement_->getType(status.get()) != isc_info_sql_stmt_select;
        return inTransaction(status.get(), *connection_, transaction, write, [&](ITransaction* native) {
            input_->bind(status.get(), connection_->attachment, native, parameters);
            ResultCollector collector;
            collect(status.get(), connection_->attachment, statement_, native, input_->metadata(), input_->buffer(),
                    collector);
            return std::move(collector.result);
        });
    });
}

} // namespace korvante::driver::detail
