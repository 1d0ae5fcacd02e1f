/*
 * Exercises SQLConnection, a connection set up through named parameters and a BeforeConnect hook,
 * against scratch databases. The fixture makes a database holding table T and a second one at the
 * Interfac path without it. configure installs a hook that counts its runs and fills the
 * parameters for one folder, and three helpers read the row count, the attachment id and the
 * database file over the connection. The tests cover parameter bookkeeping, implicit and repeated
 * connects, attachment reuse, vanished or swapped files, explicit transactions, refusal after a
 * lost transaction and failed connects. On POSIX, a further test checks the connect timeout
 * against a server that never answers.
 */
#include "driver/SQLConnection.h"
#include "support/ScratchDatabase.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace korvante::driver;
using korvante::test::ScratchDatabase;

namespace {

class SQLConnectionTest : public ::testing::Test
{
protected:
    SQLConnectionTest()
    {
        auto db = scratch.create();
        db->execute(QStringLiteral("CREATE TABLE T (ID INTEGER, S VARCHAR(20))"));
        db->detach();
        // The second database has no tables; it is the other folder's target and the replacement
        // file in the swap test.
        scratch.create(QStringLiteral("C:\\korvante\\Interfac\\KORVANTE.BD"))->detach();
    }

    // Configured the way the program's setup does it, every time it connects.
    void configure(SQLConnection& connection, const QString& folder = QStringLiteral("Dados"))
    {
        // Because folder is captured by value, each configure call replaces the whole hook; the
        // counter lets tests see exactly when a connect happened.
        connection.BeforeConnect = [this, folder](SQLConnection& c) {
            ++beforeConnects;
            c.setConnected(false);
            c.DriverName = QStringLiteral("interbase");
            c.VendorLib = QStringLiteral("gds32.dll");
            c.setParam(QStringLiteral("DataBase"), QStringLiteral(":C:\\korvante\\%1\\KORVANTE.BD").arg(folder));
            c.setParam(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
            c.setParam(QStringLiteral("PassWord"), QStringLiteral("pinecrest"));
            c.setParam(QStringLiteral("SQLDialect"), QStringLiteral("3"));
            c.setParam(QStringLiteral("BlobSize"), QStringLiteral("-1"));
            c.setParam(QStringLiteral("WaitOnlucks"), QStringLiteral("True"));
        };
    }

    static qint64 count(SQLConnection& connection)
    {
        return connection.query(QStringLiteral("SELECT COUNT(*) FROM T")).rows.at(0).at(0).unscaled();
    }

    // CURRENT_CONNECTION identifies the physical attachment, so equal values across a Close show
    // that it was reused.
    static qint64 attachmentId(SQLConnection& connection)
    {
        return connection.query(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))
            .rows.at(0)
            .at(0)
            .unscaled();
    }

    static QString databaseFile(SQLConnection& connection)
    {
        return connection.query(QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE")).rows.at(0).at(0).asText();
    }

    ScratchDatabase scratch;
    int beforeConnects = 0;
};

TEST_F(SQLConnectionTest, ParametersKeepTheirFirstOrderAndIgnoreCase)
{
    SQLConnection connection(QStringLiteral("SQLConnection1"));
    connection.setParam(QStringLiteral("DataBase"), QStringLiteral("a"));
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("b"));
    connection.setParam(QStringLiteral("DATABASE"), QStringLiteral("c"));
    // DATABASE only replaced the value of the entry first named DataBase, so two entries remain
    // and the first keeps its spelling.
    ASSERT_EQ(connection.params().size(), 2u);
    EXPECT_EQ(connection.params()[0].first, QStringLiteral("DataBase"));
    EXPECT_EQ(connection.param(QStringLiteral("database")), QStringLiteral("c"));
    // An unset name yields an empty string rather than throwing.
    EXPECT_EQ(connection.param(QStringLiteral("WaitOnlucks")), QString());
    connection.clearParams();
    EXPECT_TRUE(connection.params().empty());
}

TEST_F(SQLConnectionTest, EveryConnectRunsTheSetupAndDisconnectingTwiceDoesNothing)
{
    SQLConnection connection(QStringLiteral("SQLConnection1"));
    configure(connection);
    // Disconnecting a connection that was never connected runs no hook.
    connection.setConnected(false);
    EXPECT_EQ(beforeConnects, 0);
    // The statement connects on demand, which runs the hook once.
    connection.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (1, 'Ação')"));
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(beforeConnects, 1);
    connection.Close();
    connection.Close();
    EXPECT_FALSE(connection.Connected());
    // Counting after Close reconnects, so the hook has now run twice; the row inserted before was
    // already committed.
    EXPECT_EQ(count(connection), 1);
    EXPECT_EQ(beforeConnects, 2);
}

// A logical reconnect keeps the physical attachment while it still answers for the same database.
TEST_F(SQLConnectionTest, ReconnectingReusesTheAttachmentOnlyForTheSameDatabase)
{
    SQLConnection connection(QStringLiteral("SQLConnection1"));
    configure(connection);
    const qint64 first = attachmentId(connection);
    connection.Close();
    EXPECT_EQ(attachmentId(connection), first);

    // With the hook now naming Interfac, the reconnect after Close must reach that file rather
    // than reuse the attachment to the first database.
    configure(connection, QStringLiteral("Interfac"));
    connection.Close();
    EXPECT_TRUE(databaseFile(connection).endsWith(QStringLiteral("/Interfac/KORVANTE.BD")));

    // release drops the connection entirely and leaves it disconnected.
    connection.release();
    EXPECT_FALSE(connection.Connected());
}

TEST_F(SQLConnectionTest, ConnectingFailsOnceTheDatabaseFileIsGone)
{
    SQLConnection connection(QStringLiteral("SQLConnection1"));
    configure(connection);
    connection.Open();
    connection.Close();
    // Another attachment keeps the engine holding the removed file open.
    SQLConnection other(QStringLiteral("SQLConnection_Transacao"));
    configure(other);
    other.Open();
    // The file is removed while other still holds it, so the engine could still serve the old
    // file; Open must throw anyway.
    ASSERT_TRUE(QFile::remove(scratch.nativeFile()));
    EXPECT_THROW(connection.Open(), DatabaseError);
    EXPECT_FALSE(connection.Connected());
}

TEST_F(SQLConnectionTest, ConnectingFailsOnceTheDatabaseFileIsReplaced)
{
    SQLConnection connection(QStringLiteral("SQLConnection1"));
    configure(connection);
    connection.Open();
    connection.Close();
    ASSERT_TRUE(QFile::remove(scratch.nativeFile()));
    // Another database under the same name, one without table T.
    ASSERT_TRUE(
        QFile::copy(scratch.nativeFile(QStringLiteral("C:\\korvante\\Interfac\\KORVANTE.BD")), scratch.nativeFile()));
    EXPECT_THROW(count(connection), DatabaseError);
}

TEST_F(SQLConnectionTest, StatementsJoinTheExplicitTransaction)
{
    SQLConnection writer(QStringLiteral("SQLConnection_Transacao"));
    SQLConnection reader(QStringLiteral("SQLConnection1"));
    configure(writer);
    configure(reader);
    // The hook runs once by hand to load the parameters and is then removed, so no later connect
    // overwrites the WaitOnlucks change below.
    reader.BeforeConnect(reader);
    reader.BeforeConnect = nullptr;
    // Not waiting on locks, a conflict with the writer would raise here rather than hang.
    reader.setParam(QStringLiteral("WaitOnlucks"), QStringLiteral("False"));

    writer.StartTransaction(TransactionDesc{});
    EXPECT_TRUE(writer.InTransaction());
    writer.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (1, 'pendente')"));
    auto insert = writer.prepare(QStringLiteral("INSERT INTO T VALUES (?, ?)"));
    insert->execute({Value::integer(2), Value::text(QStringLiteral("também"))});
    EXPECT_EQ(count(writer), 2);
    // The writer sees its two pending rows; the reader sees none.
    EXPECT_EQ(count(reader), 0);
    writer.Rollback();
    EXPECT_FALSE(writer.InTransaction());
    EXPECT_EQ(count(writer), 0);

    writer.StartTransaction();
    writer.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (3, 'confirmada')"));
    writer.Commit();
    EXPECT_EQ(count(reader), 1);

    // Outside a transaction each statement takes effect at once.
    writer.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (4, 'direta')"));
    // The statement prepared inside the rolled-back transaction still works afterwards, now taking
    // effect at once; the reader counts rows 3, 4 and 5.
    insert->execute({Value::integer(5), Value::text(QStringLiteral("preparada"))});
    EXPECT_EQ(count(reader), 3);
}

TEST_F(SQLConnectionTest, TransactionMisuseIsRefusedInPortuguese)
{
    SQLConnection connection(QStringLiteral("SQLConnection_Transacao"));
    configure(connection);
    EXPECT_THROW(connection.Commit(), DatabaseError);
    EXPECT_THROW(connection.Rollback(), DatabaseError);
    connection.StartTransaction();
    try {
        // A second StartTransaction while one is open is refused.
        connection.StartTransaction();
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("transação"))) << error.what();
    }
    connection.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (1, 'perdida')"));
    connection.Close(); // rolls the open transaction back
    // After Close the transaction is only lost, not ended, so InTransaction stays true until this
    // Rollback clears it; the Rollback does not throw.
    connection.Rollback();
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(count(connection), 0);
}

// A group written in one transaction is all or nothing even when the transaction disappears half-way (the
// connection closed or tested again): what follows is refused without reconnecting, never committed on its
// own, and the caller's rollback ends the group.
TEST_F(SQLConnectionTest, StatementsAfterALostTransactionAreRefusedAndNothingIsCommitted)
{
    SQLConnection reader(QStringLiteral("SQLConnection1"));
    configure(reader);
    const struct
    {
        const char* loss;
        // Each lose leaves the writer's transaction gone, whether the connection ends up closed or
        // connected again.
        std::function<void(SQLConnection&)> lose;
    } losses[] = {
        {"closed", [](SQLConnection& c) { c.Close(); }},
        {"tested again",
         [](SQLConnection& c) {
             c.Close();
             c.Open();
             c.Close();
         }},
        {"tested and left connected",
         [](SQLConnection& c) {
             c.Close();
             c.Open();
         }},
    };
    for (const auto& loss : losses) {
        SCOPED_TRACE(loss.loss);
        SQLConnection writer(QStringLiteral("SQLConnection_Transacao"));
        configure(writer);
        writer.StartTransaction();
        // Taken before the loss, so ExecuteWithin can be tried with the old number later.
        const quint64 number = writer.TransactionNumber();
        auto insert = writer.prepare(QStringLiteral("INSERT INTO T VALUES (?, 'preparada')"));
        writer.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (1, 'primeira')"));
        loss.lose(writer);
        // Snapshot of the hook runs; any reconnect made by the refused calls below would raise it.
        const int connectsBefore = beforeConnects;

        // The lost state: still in a transaction as far as callers know, but with no number.
        EXPECT_TRUE(writer.InTransaction());
        EXPECT_TRUE(writer.TransactionLost());
        EXPECT_EQ(writer.TransactionNumber(), 0u);
        try {
            writer.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (2, 'segunda')"));
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("A transação da conexão SQLConnection_Transacao foi desfeita "
                                                      "antes do fim (a conexão foi fechada ou perdida). O comando não "
                                                      "foi executado."));
        }
        // Prepared statements, queries, statements tied to the old number, and Commit are all
        // refused alike.
        EXPECT_THROW(insert->execute({Value::integer(3)}), DatabaseError);
        EXPECT_THROW(writer.query(QStringLiteral("SELECT COUNT(*) FROM T")), DatabaseError);
        EXPECT_THROW(writer.ExecuteWithin(number, QStringLiteral("INSERT INTO T VALUES (4, 'quarta')")), DatabaseError);
        EXPECT_THROW(writer.Commit(), DatabaseError);
        EXPECT_EQ(beforeConnects, connectsBefore) << "reconnected";
        // Row 1 never reached a commit, so the reader still counts zero.
        EXPECT_EQ(count(reader), 0);

        writer.Rollback(); // the caller's rollback after the report
        EXPECT_FALSE(writer.InTransaction());
        // Counting now reconnects and finds nothing, since the first row went with the lost
        // transaction.
        EXPECT_EQ(count(writer), 0);
    }
}

// A new transaction that cannot start leaves the lost one pending: nothing runs on its own meanwhile.
TEST_F(SQLConnectionTest, AFailedStartAfterALostTransactionStillRefusesStatements)
{
    SQLConnection writer(QStringLiteral("SQLConnection_Transacao"));
    configure(writer);
    writer.StartTransaction();
    writer.Close();
    // Nada names a folder with no database, so the next start fails.
    configure(writer, QStringLiteral("Nada")); // the database cannot be reached now
    EXPECT_THROW(writer.StartTransaction(), DatabaseError);
    configure(writer);
    // The failed start did not replace the lost transaction, so the statement is refused even with
    // a reachable configuration.
    EXPECT_THROW(writer.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (1, 'solta')")), DatabaseError);
    writer.Rollback();
    EXPECT_EQ(count(writer), 0);
}

// The statement builder's check: a statement runs only inside the transaction it was given, not in a later
// one nor without any.
TEST_F(SQLConnectionTest, StatementsWithinAGivenTransactionRunOnlyThere)
{
    SQLConnection writer(QStringLiteral("SQLConnection_Transacao"));
    configure(writer);
    EXPECT_EQ(writer.TransactionNumber(), 0u);
    // With no transaction the number is 0, and 0 is not accepted as a given transaction.
    EXPECT_THROW(writer.ExecuteWithin(0, QStringLiteral("INSERT INTO T VALUES (1, 'sem')")), DatabaseError);

    writer.StartTransaction();
    const quint64 given = writer.TransactionNumber();
    writer.ExecuteWithin(given, QStringLiteral("INSERT INTO T VALUES (1, 'dentro')"));
    EXPECT_EQ(writer.queryWithin(given, QStringLiteral("SELECT COUNT(*) FROM T")).rows[0][0].unscaled(), 1);
    writer.Close();
    writer.StartTransaction(); // a new transaction replaces the lost one
    EXPECT_NE(writer.TransactionNumber(), given);
    // The old number belongs to the lost transaction, so it is refused although a transaction is
    // open.
    EXPECT_THROW(writer.ExecuteWithin(given, QStringLiteral("INSERT INTO T VALUES (2, 'outra')")), DatabaseError);
    writer.Commit();
    // Row 1 was written only in the lost transaction, so the commit leaves zero rows.
    EXPECT_EQ(count(writer), 0);
}

TEST_F(SQLConnectionTest, AFailedConnectLeavesTheConnectionDisconnected)
{
    SQLConnection connection(QStringLiteral("SQLConnection1"));
    configure(connection, QStringLiteral("Nada"));
    EXPECT_THROW(connection.Open(), DatabaseError);
    EXPECT_FALSE(connection.Connected());
    // The hook ran once before the failed attach, and the connection stays disconnected.
    EXPECT_EQ(beforeConnects, 1);
}

} // namespace

#ifndef _WIN32
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A server on loopback that takes connections and never says a word.
class SilentServer
{
public:
    // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname reads back.
    // The socket listens but never accepts or writes, so connects complete through the backlog and
    // no reply ever comes.
    SilentServer()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(socket_, 8) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no listening socket";
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(socket_); }
    // Not copyable, so only one destructor closes the descriptor.
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

// Testing whether the database can be reached takes seconds, not the minutes the client would wait by itself.
TEST(ReachabilityTest, AServerThatNeverAnswersIsUnreachableWithinSeconds)
{
    ScratchDatabase scratch;
    SilentServer server;
    SQLConnection connection(QStringLiteral("SQLConnection1"));
    // The host and the server's port come before the path, so the attach is aimed at the silent
    // socket.
    connection.setParam(QStringLiteral("DataBase"),
                        QStringLiteral("127.0.0.1/%1:C:\\korvante\\Dados\\KORVANTE.BD").arg(server.port()));
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    connection.setParam(QStringLiteral("PassWord"), QStringLiteral("pinecrest"));
    QElapsedTimer clock;
    clock.start();
    try {
        connection.Open();
        ADD_FAILURE() << "connected";
    } catch (const DatabaseError& error) {
        EXPECT_FALSE(error.message().isEmpty());
    }
    // Fifteen seconds bound the whole failed attempt.
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_FALSE(connection.Connected());
}

} // namespace
#endif
