/*
 * Fills SQLConnection settings from the program folder and an optional file naming the client
 * library's folder, tests connections, and prepares a second connection that copies another's
 * settings and opens a transaction, optionally reserving a table. ReadTransaction groups a block
 * of reads in one transaction, started on construction and committed on destruction. Each
 * disconnect on a failure path sits in its own try, so an error while disconnecting never replaces
 * the result already decided.
 */
#include "data/Connections.h"

#include "driver/DatabaseError.h"
#include "platform/Files.h"
#include "session/Session.h"

namespace korvante::data {

namespace {
const QString CaminhoGDS = QStringLiteral("c:\\korvante\\CaminhoGDS.txt");
// The parameters PrepareTransactionConnection copies from the source; these are the names
// SetupConnection sets.
const QStringList ParameterNames = {QStringLiteral("DataBase"), QStringLiteral("User_Name"),
                                    QStringLiteral("PassWord"), QStringLiteral("SQLDialect"),
                                    QStringLiteral("BlobSize"), QStringLiteral("WaitOnlucks")};
} // namespace

QString BuildDatabaseString(const QString& folder, const QString& name)
{
    const QString tail = QStringLiteral(":C:\\korvante\\") + name + QStringLiteral("\\KORVANTE.BD");
    if (folder.left(3).toUpper() == QStringLiteral("C:\\"))
        return QStringLiteral("127.0.0.1") + tail;
    QString host;
    if (folder.startsWith(QStringLiteral("\\\\"))) {
        const int end = folder.indexOf(QLatin1Char('\\'), 2);
        // "\\HOST\share" finds its next backslash at index 6, so mid(2, 4) gives "HOST"; with no
        // further backslash, the whole rest is the host.
        host = end < 0 ? folder.mid(2) : folder.mid(2, end - 2);
    }
    // For any other folder the host is empty and the result begins with ":".
    return host + tail;
}

QString ClientLibraryName()
{
    QString line;
    if (platform::fileExists(CaminhoGDS)) {
        // Only the first line counts, cut to 100 characters; a missing, unreadable or empty file
        // falls back to the bare name.
        if (const auto lines = platform::readTextLines(CaminhoGDS); lines && !lines->isEmpty())
            line = lines->first().left(100);
    }
    if (line.isEmpty())
        return QStringLiteral("gds32.dll");
    if (!line.endsWith(QLatin1Char('\\')))
        line += QLatin1Char('\\');
    // The folder always ends with a backslash before the file name, and the whole result is capped
    // at 109 characters.
    return (line + QStringLiteral("GDS32.DLL")).left(109);
}

void SetupConnection(SQLConnection& connection, const QString& databaseFolder)
{
    const QString vendorLib = ClientLibraryName();
    const QString database = BuildDatabaseString(session().ProgramFolder, databaseFolder);
    connection.setConnected(false);
    connection.DriverName = QStringLiteral("interbase");
    connection.GetDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
    connection.LibraryName = QStringLiteral("dbexpint.dll");
    connection.VendorLib = vendorLib;
    connection.setParam(QStringLiteral("DataBase"), database);
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    connection.setParam(QStringLiteral("PassWord"), QStringLiteral("pinecrest"));
    connection.setParam(QStringLiteral("SQLDialect"), QStringLiteral("3"));
    connection.setParam(QStringLiteral("BlobSize"), QStringLiteral("-1"));
    connection.setParam(QStringLiteral("WaitOnlucks"), QStringLiteral("True"));
}

bool TestConnection(SQLConnection& connection)
{
    // Stays true only when the connect and both disconnects in this try succeed.
    bool ok = true;
    try {
        connection.setConnected(false);
        connection.setConnected(true);
        connection.setConnected(false);
    } catch (...) {
        ok = false;
    }
    try {
        // Repeated in its own try, so the connection ends disconnected even when the connect
        // threw; its error is ignored.
        connection.setConnected(false);
    } catch (...) {
    }
    return ok;
}

bool PrepareTransactionConnection(SQLConnection& transaction, SQLConnection& source)
{
    // With no table nothing is reserved, so TableHeld cannot arise and only Ready counts as
    // success.
    return PrepareTransactionConnection(transaction, source, QString()) == Preparation::Ready;
}

Preparation PrepareTransactionConnection(SQLConnection& transaction, SQLConnection& source, const QString& table)
{
    bool connected = false;
    try {
        // Disconnecting rolls back what an earlier failure left open (or drops an attachment that can no longer
        // roll back), so none of it is ever committed with this save.
        transaction.setConnected(false);
        transaction.DriverName = source.DriverName;
        transaction.GetDriverFunc = source.GetDriverFunc;
        transaction.LibraryName = source.LibraryName;
        transaction.VendorLib = source.VendorLib;
        for (const QString& name : ParameterNames)
            transaction.setParam(name, source.param(name));
        driver::TransactionDesc desc; // id 1, read committed
        desc.reservedTable = table;
        transaction.setConnected(false);
        transaction.setConnected(true);
        // Marks that the connect succeeded, so a lock conflict counts as TableHeld only when it
        // came from starting the transaction that reserves the table.
        connected = true;
        transaction.StartTransaction(desc);
        return Preparation::Ready;
    } catch (const driver::DatabaseError& error) {
        try {
            transaction.setConnected(false);
        } catch (...) {
        }
        // Only a lock conflict after connecting, with a table named, gives TableHeld; every other
        // failure gives Failed, and each path leaves the connection disconnected.
        return connected && !table.isEmpty() && error.errorCode() == driver::DatabaseError::LockConflict
                   ? Preparation::TableHeld
                   : Preparation::Failed;
    } catch (...) {
        try {
            transaction.setConnected(false);
        } catch (...) {
        }
        return Preparation::Failed;
    }
}

ReadTransaction::ReadTransaction(SQLConnection& connection) : connection_(connection)
{
    // A transaction the caller already has open is left alone; started_ stays false, so the
    // destructor does not commit it.
    if (connection_.InTransaction())
        return;
    try {
        connection_.StartTransaction();
        started_ = true;
    } catch (const std::exception&) {
    }
}

ReadTransaction::~ReadTransaction()
{
    if (!started_)
        return;
    try {
        // Commit first, rolling back only when the commit throws; the errors of both are
        // swallowed, so the destructor never throws.
        connection_.Commit();
    } catch (...) {
        try {
            connection_.Rollback();
        } catch (...) {
        }
    }
}

} // namespace korvante::data
