/*
 * Implements the Firebird attachment behind the driver's Attachment interface, and the entry
 * points that open or create a database. open decides from the database string whether the
 * embedded engine serves a local file. It then loads the client library, builds the connection
 * parameter block, and attaches or creates before handing the shared Connection to an
 * FbAttachment. Each FbAttachment operation encodes the statement text, makes sure the connection
 * is attached, and runs the engine calls inside throwOnError with a Status from the connection's
 * library. Those calls run either in the caller's transaction or in one that inTransaction
 * provides. Statements prepared in a caller's transaction may be kept idle on the connection for
 * reuse, and ping checks both the engine and, for a local file, that the file is still the one
 * opened.
 */
#include "driver/FirebirdDriver.h"

#include "driver/Attachment.h"
#include "driver/ClientLibrary.h"
#include "driver/Conversion.h"
#include "driver/DatabaseError.h"
#include "driver/Statements.h"
#include "driver/Status.h"
#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <chrono>
#include <condition_variable>
#include <firebird/Interface.h>
#include <mutex>
#include <optional>
#include <thread>

namespace korvante::driver {

namespace {

using namespace detail;
using Firebird::IAttachment;
using Firebird::IStatement;
using Firebird::ITransaction;
using Firebird::IXpbBuilder;
using Firebird::ThrowStatusWrapper;

// Holds a share of the Connection, and transactions and prepared statements created here are given
// the same shared Connection.
class FbAttachment : public Attachment
{
public:
    explicit FbAttachment(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}

    ~FbAttachment() override
    {
        // Detach errors are swallowed because an exception must not escape a destructor.
        try {
            connection_->detach();
        } catch (const DatabaseError&) {
        }
    }

    using Attachment::startTransaction;
    std::unique_ptr<Transaction> startTransaction(const QString& reservedTable) override
    {
        connection_->ensureAttached();
        // The reserved table name is encoded before any engine call; the native transaction that
        // Connection::start returns is wrapped in an FbTransaction sharing this connection.
        const QByteArray table = platform::toCp1252(reservedTable);
        return throwOnError(*connection_->library, [&] {
            Status status(*connection_->library);
            return std::make_unique<FbTransaction>(connection_, connection_->start(status.get(), true, table));
        });
    }

    void execute(const QString& sql, Transaction* transaction) override
    {
        // Encoding comes before ensureAttached, so a failure in statementBytes leaves the
        // connection as it was.
        const QByteArray text = statementBytes(sql);
        connection_->ensureAttached();
        throwOnError(*connection_->library, [&] {
            Status status(*connection_->library);
            // inTransaction receives the caller's transaction, which may be null, and true for a
            // writing transaction; the statement runs with no input or output message.
            inTransaction(status.get(), *connection_, transaction, true, [&](ITransaction* native) {
                connection_->attachment->execute(status.get(), native, unsigned(text.size()), text.constData(),
                                                 connection_->dialect, nullptr, nullptr, nullptr, nullptr);
            });
        });
    }

    QueryResult query(const QString& sql, Transaction* transaction) override
    {
        // The receiver overload does the work, and a ResultCollector gathers its rows so that both
        // overloads share one path.
        ResultCollector collector;
        query(sql, transaction, collector);
        return std::move(collector.result);
    }

    void query(const QString& sql, Transaction* transaction, RowReceiver& receiver) override
    {
        const QByteArray text = statementBytes(sql);
        connection_->ensureAttached();
        throwOnError(*connection_->library, [&] {
            Status status(*connection_->library);
            // With a caller's transaction everything runs there and the statement may be kept for
            // reuse; the type test below applies only when no transaction is named.
            if (transaction) {
                prepareAndCollect(status.get(), nativeTransaction(transaction, *connection_), text, receiver, true);
                return;
            }
            // A plain read needs no write transaction; anything else (a procedure, a RETURNING) gets one.
            bool isSelect = false;
            // The first pass runs in a read-only transaction: the statement is prepared with its
            // metadata prefetched so its type is at hand, and a SELECT is fetched right there.
            inTransaction(status.get(), *connection_, nullptr, false, [&](ITransaction* reading) {
                Ref<IStatement> statement(connection_->attachment->prepare(status.get(), reading, unsigned(text.size()),
                                                                           text.constData(), connection_->dialect,
                                                                           IStatement::PREPARE_PREFETCH_METADATA));
                isSelect = statement->getType(status.get()) == isc_info_sql_stmt_select;
                if (isSelect)
                    collect(status.get(), connection_->attachment, statement.get(), reading, nullptr, nullptr,
                            receiver);
                // free ends the statement on the server and releases the interface on success;
                // take then leaves the Ref holding nothing so it is not released again.
                statement->free(status.get());
                statement.take();
            });
            if (isSelect)
                return;
            // Anything other than a SELECT is prepared a second time in a writing transaction, and
            // its output, such as from RETURNING or a procedure, goes to the receiver; reusable is
            // false because no caller's transaction holds it.
            inTransaction(status.get(), *connection_, nullptr, true, [&](ITransaction* native) {
                prepareAndCollect(status.get(), native, text, receiver, false);
            });
        });
    }

    // In a caller's transaction the FbPreparedStatement gets the text only when reusableStatement
    // accepts the statement, and an empty QByteArray otherwise; without a transaction it is
    // prepared in a read-only one and gets no text.
    std::unique_ptr<PreparedStatement> prepare(const QString& sql, Transaction* transaction) override
    {
        const QByteArray text = statementBytes(sql);
        connection_->ensureAttached();
        return throwOnError(*connection_->library, [&] {
            Status status(*connection_->library);
            if (transaction) {
                Ref<IStatement> statement(
                    connection_->prepare(status.get(), nativeTransaction(transaction, *connection_), text, true));
                const bool reusable = reusableStatement(status.get(), statement.get());
                return std::unique_ptr<PreparedStatement>(std::make_unique<FbPreparedStatement>(
                    connection_, statement.take(), reusable ? text : QByteArray()));
            }
            // inTransaction passes on the lambda's result, here the prepared statement pointer,
            // which is then handed to FbPreparedStatement.
            IStatement* statement =
                inTransaction(status.get(), *connection_, nullptr, false, [&](ITransaction* native) {
                    return connection_->prepare(status.get(), native, text, false);
                });
            return std::unique_ptr<PreparedStatement>(std::make_unique<FbPreparedStatement>(connection_, statement));
        });
    }

    void ping() override
    {
        connection_->ensureAttached();
        // A local file is pinged directly with no time limit, since the embedded engine runs in
        // this process; a server is pinged on a separate thread bounded by timeoutSeconds.
        if (connection_->localFile) {
            throwOnError(*connection_->library, [&] {
                Status status(*connection_->library);
                connection_->attachment->ping(status.get());
            });
        } else {
            pingWithinTimeout();
        }
        // The embedded engine keeps working on a file removed or replaced under it; the database is gone all
        // the same.
        if (const auto& local = connection_->localFile) {
            const platform::FileIdentity now = platform::fileIdentity(local->path);
            // A recorded birth of 0 skips the comparison, so only existence is checked; otherwise
            // a file replaced under the same path, for example with birth 100 at attach and 250
            // now, counts as gone.
            if (!now.exists || (local->birth != 0 && now.birth != local->birth)) {
                throw DatabaseError(
                    QStringLiteral("O arquivo do banco de dados \"%1\" não existe mais.").arg(local->path));
            }
        }
    }

    void detach() override { connection_->detach(); }

private:
    // A server that keeps the connection but stops answering would hold the caller without end: the ping waits
    // on a thread of its own, and past the timeout the attachment is given up to that thread.
    void pingWithinTimeout()
    {
        // This state is shared between the caller and the ping thread; error is written by the
        // thread before it sets finished under the mutex, and the caller reads error only after
        // seeing finished.
        struct Wait
        {
            std::mutex mutex;
            std::condition_variable done;
            bool finished = false;
            bool abandoned = false;
            QString error;
        };
        // It is held by shared_ptr so it stays alive for whichever side finishes last, since the
        // detached thread may outlive this call.
        auto wait = std::make_shared<Wait>();
        ClientLibrary& library = *connection_->library;
        IAttachment* attachment = connection_->attachment;
        // The extra reference keeps the attachment alive for the thread even if the connection
        // gives up its own reference on timeout.
        attachment->addRef(); // the thread's own reference
        std::thread([&library, attachment, wait] {
            {
                Status status(library);
                try {
                    attachment->ping(status.get());
                } catch (const Firebird::FbException& error) {
                    // When the status yields no text, a generic message is used instead, because
                    // the caller treats an empty error as success.
                    wait->error = library.formatStatus(error.getStatus());
                    if (wait->error.isEmpty())
                        wait->error = QStringLiteral("A conexão com o banco de dados foi perdida.");
                }
            }
            bool abandoned = false;
            {
                // finished and abandoned are handled under the same lock as the caller's timeout
                // path, so exactly one outcome holds: either the caller saw finished, or the
                // thread sees abandoned and also drops the connection's reference.
                std::lock_guard lock(wait->mutex);
                wait->finished = true;
                abandoned = wait->abandoned;
            }
            wait->done.notify_all();
            attachment->release();
            // On timeout, connection_->abandon hands the connection's reference to this thread,
            // which releases it once the stuck ping finally returns.
            if (abandoned)
                attachment->release(); // the reference the connection gave up
        }).detach();

        std::unique_lock lock(wait->mutex);
        // wait_for with a predicate returns false only if finished is still false when the timeout
        // passes, for example after 5 seconds with the default; the lock is held at that point, so
        // setting abandoned cannot miss the thread's check.
        if (!wait->done.wait_for(lock, std::chrono::seconds(connection_->timeoutSeconds),
                                 [&] { return wait->finished; })) {
            wait->abandoned = true;
            lock.unlock();
            connection_->abandon();
            throw DatabaseError(QStringLiteral("O servidor do banco de dados não respondeu em %1 segundos.")
                                    .arg(connection_->timeoutSeconds));
        }
        // Reaching here means the ping finished, and an empty error means it succeeded.
        if (!wait->error.isEmpty())
            throw DatabaseError(wait->error);
    }

    // Inside a caller's transaction (reusable) the statement is kept for the same text run again before it ends.
    void prepareAndCollect(ThrowStatusWrapper* status, ITransaction* transaction, const QByteArray& text,
                           RowReceiver& receiver, bool reusable)
    {
        Ref<IStatement> statement(connection_->prepare(status, transaction, text, reusable));
        collect(status, connection_->attachment, statement.get(), transaction, nullptr, nullptr, receiver);
        // The statement is kept idle only when reuse is asked for and reusableStatement accepts
        // it, and keepIdle receives the pointer through take; otherwise the statement is freed on
        // the server now.
        if (reusable && reusableStatement(status, statement.get())) {
            connection_->keepIdle(text, statement.take());
            return;
        }
        statement->free(status);
        statement.take();
    }

    std::shared_ptr<Connection> connection_;
};

// Splits "host:path"; an empty host or a drive path without host means a file opened by the embedded engine.
std::optional<QString> localDatabaseFile(const QString& database)
{
    // For example, ":C:\data\sales.fdb" yields the native path of "C:\data\sales.fdb", while
    // "srv:C:\data\sales.fdb" matches neither test and goes to the server as written.
    if (database.startsWith(u':'))
        return platform::nativePath(database.mid(1));
    // A bare drive path such as "C:/data/sales.fdb" has no host either; a one-letter host followed
    // by a slash cannot be told apart from a drive and is taken as local.
    static const QRegularExpression drivePath(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    if (drivePath.match(database).hasMatch())
        return platform::nativePath(database);
    return std::nullopt;
}

// Unset options get their defaults here: dialect 3 and a 5-second timeout used by ping, while the
// connect timeout is sent only when the caller set one.
std::unique_ptr<Attachment> open(const AttachParameters& parameters, bool create)
{
    const std::optional<QString> local = localDatabaseFile(parameters.database);
    // The client library is loaded knowing whether a local file is about to be opened.
    ClientLibrary& library = ClientLibrary::load(parameters.clientLibrary, local.has_value());
    auto connection = std::make_shared<Connection>();
    connection->library = &library;
    connection->dialect = unsigned(parameters.dialect > 0 ? parameters.dialect : 3);
    connection->waitOnLocks = parameters.waitOnLocks;
    connection->timeoutSeconds = parameters.timeoutSeconds > 0 ? parameters.timeoutSeconds : 5;
    const QString database = local ? *local : parameters.database;
    // The engine still serves a removed file to new attachments while another one holds it open.
    if (local && !create && !QFileInfo::exists(*local))
        throw DatabaseError(QStringLiteral("O arquivo do banco de dados \"%1\" não existe.").arg(*local));

    throwOnError(library, [&] {
        Status status(library);
        IXpbBuilder* builder = library.util()->getXpbBuilder(status.get(), IXpbBuilder::DPB, nullptr, 0);
        // The Disposer disposes the builder on every exit from the lambda, including a throw from
        // a later insert or from the attach itself.
        struct Disposer
        {
            IXpbBuilder* builder;
            ~Disposer() { builder->dispose(); }
        } disposer{builder};
        // The file name is sent as UTF-8 (name below), while the connection character set is NONE
        // and user and password travel as Windows-1252 bytes.
        builder->insertTag(status.get(), isc_dpb_utf8_filename);
        if (!parameters.user.isEmpty())
            builder->insertString(status.get(), isc_dpb_user_name, cp1252Value(parameters.user).constData());
        if (!parameters.password.isEmpty())
            builder->insertString(status.get(), isc_dpb_password, cp1252Value(parameters.password).constData());
        builder->insertString(status.get(), isc_dpb_lc_ctype, "NONE");
        builder->insertInt(status.get(), isc_dpb_sql_dialect, int(connection->dialect));
        // Only an explicit positive timeout reaches the engine; the default of 5 set above serves
        // ping alone.
        if (parameters.timeoutSeconds > 0)
            builder->insertInt(status.get(), isc_dpb_connect_timeout, parameters.timeoutSeconds);
        const QByteArray name = database.toUtf8();
        const KeepTerminationSignals keep; // the engine starts on the first attach
        if (create) {
            // A new database always gets 8192-byte pages, SQL dialect 3 and character set NONE,
            // whatever dialect this connection uses.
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
        // The file's birth is recorded only after a successful attach or create, so that ping can
        // compare it later.
        connection->localFile = LocalFile{*local, platform::fileIdentity(*local).birth};
    }
    return std::make_unique<FbAttachment>(std::move(connection));
}

} // namespace

// It applies the same local test as open, so it returns the path open would use for a local file.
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
