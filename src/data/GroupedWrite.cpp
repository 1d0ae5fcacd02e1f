/*
 * Commits the save statements queued in the session on a TDM's transaction connection, undoes that
 * connection's work when a save fails, and writes a per-workstation error report.
 * CommitPendingStatements runs each queued statement, commits and clears the queue. On any
 * exception it rolls back and rewrites the report from the session's StatementLog, with the error
 * message put first. RollbackTransactionConnection and ErrorReportPath are the helpers around a
 * failed save.
 */
#include "data/GroupedWrite.h"

#include "platform/Files.h"
#include "session/Session.h"

namespace korvante::data {

namespace {

// Prefers the message a database or dataset error carries; other exceptions fall back to what(),
// read in the local 8-bit encoding.
QString messageOf(const std::exception& error)
{
    if (auto* database = dynamic_cast<const driver::DatabaseError*>(&error))
        return database->message();
    if (auto* data = dynamic_cast<const DataSetError*>(&error))
        return data->message();
    return QString::fromLocal8Bit(error.what());
}

// Every line of the report ends in CR LF, the lines of a multi-line message too.
QString withCrLf(QString text)
{
    // CR LF and lone CR become LF first, so "a\r\nb\rc" ends as "a\r\nb\r\nc" without doubling the
    // CR of an existing pair.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace

QString ErrorReportPath()
{
    return ErrorReportPath(session().ProgramFolder.text(), session().WorkstationCode.text());
}

QString ErrorReportPath(const QString& programFolder, const QString& workstationCode)
{
    // Each step cuts the growing path to a fixed total: folder plus "Interfac" to 68 characters,
    // plus the workstation code to 70, plus the file name to 93. A 70-character folder keeps only
    // its first 68 characters and loses "Interfac".
    QString path = (programFolder + QStringLiteral("Interfac")).left(68);
    path = (path + workstationCode).left(70);
    return (path + QStringLiteral("\\Relatório de Erros.txt")).left(93);
}

void RollbackTransactionConnection(TDM& dm)
{
    SQLConnection& connection = dm.SQLConnection_Transacao;
    try {
        if (connection.InTransaction())
            connection.Rollback(driver::TransactionDesc{});
        // A successful rollback, or no open transaction, ends here; only a throwing check or
        // rollback falls through to the disconnect.
        return;
    } catch (...) {
    }
    try {
        connection.setConnected(false);
    } catch (...) {
    }
}

bool CommitPendingStatements(TDM& dm)
{
    SQLConnection& connection = dm.SQLConnection_Transacao;
    // When not connected, returns false with the queue, the log and the report untouched.
    if (!connection.Connected())
        return false;
    if (!connection.InTransaction())
        connection.StartTransaction(driver::TransactionDesc{});

    Session& s = session();
    // An absent queue is created empty, so a save with nothing queued just commits what the
    // transaction already holds.
    if (!s.PendingStatements)
        s.PendingStatements.emplace();
    try {
        for (const QString& statement : *s.PendingStatements)
            connection.ExecuteDirect(statement);
        connection.Commit(driver::TransactionDesc{});
        // Cleared only after the commit succeeds; on failure the queue keeps every statement.
        s.PendingStatements->clear();
        return true;
    } catch (const std::exception& error) {
        try {
            if (connection.InTransaction())
                connection.Rollback(driver::TransactionDesc{});
        } catch (...) {
        }
        if (!s.StatementLog)
            s.StatementLog.emplace();
        // The message is prepended and stays in the log, so each failure adds one more leading
        // entry to later reports.
        s.StatementLog->prepend(withCrLf(messageOf(error)) + QStringLiteral("\r\n"));
        QStringList report;
        for (const QString& entry : *s.StatementLog)
            report << withCrLf(entry);
        // The whole log, each entry with CR LF line breaks, goes to the report file of this
        // workstation.
        platform::writeTextLines(ErrorReportPath(), report);
        return false;
    }
}

} // namespace korvante::data
