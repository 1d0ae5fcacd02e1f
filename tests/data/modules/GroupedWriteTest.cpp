/*
 * Tests CommitPendingStatements and ErrorReportPath together. A save first calls
 * PrepareTransactionConnection, writes rows through StatementBuilder, and queues more statements
 * in session().PendingStatements; CommitPendingStatements then runs the queue and commits
 * everything as one unit. When a queued statement is refused, the whole save is undone, the queue
 * is kept and the statement log is written to a report file. Without a prepared transaction
 * nothing runs, and a report that cannot be written throws after the rollback. A last test checks
 * how ErrorReportPath shortens the folder part of the path.
 */
#include "data/GroupedWrite.h"
#include "data/StatementBuilder.h"
#include "platform/Files.h"
#include "support/ModulesFixture.h"

using namespace korvante;
using namespace korvante::data;

class GroupedWriteTest : public korvante::test::ModulesTest
{
protected:
    // Turns the report path built from the session into the real file on the test drive, so QFile
    // can open it.
    QString reportFile() const { return db.drive.native(ErrorReportPath()); }
    // Queries the central database outside the transaction, so only committed rows are counted;
    // the first cell of the first row is the count.
    int count(const QString& sql) { return int(centralQuery(sql).rows[0][0].asDouble()); }
};

TEST_F(GroupedWriteTest, ARefusedStatementUndoesTheWholeSaveAndIsReported)
{
    // A committed item that the queued delete removes; because the save fails, it must still be
    // there afterwards.
    central(u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP) values (5, 1, 'X')"_qs);
    // Workstation code "01" puts the report in the Interfac01 folder, which the next line creates
    // so the report can be written.
    session().WorkstationCode = QStringLiteral("01");
    QDir().mkpath(db.drive.drive('D') + QStringLiteral("/k/Interfac01"));

    ASSERT_TRUE(dm->PrepareTransactionConnection());
    dm->SQLDS_Formulas.SetCommandText(u"Select * from FORMULAS"_qs);
    dm->Formulas.Open();
    dm->Formulas.Append();
    dm->Formulas.FieldByName(u"CODIGOFORM"_qs).SetAsInteger(9);
    dm->Formulas.FieldByName(u"FORMULA"_qs).SetAsString(u"Loção"_qs);
    dm->Formulas.Post();
    // The insert runs inside the transaction and is added to StatementLog; its text is what the
    // report ends with.
    ASSERT_TRUE(StatementBuilder(*dm).WriteRowsToTable(dm->Formulas, u"Formulas"_qs, dm->SQLConnection1));

    *session().PendingStatements = QStringList{u"Delete from COMPFORM where (CODIGOCF = 5) ;"_qs,
                                               u"Delete from TABELA_QUE_NAO_EXISTE where (X = 1) ;"_qs};
    // The second queued delete names a table that does not exist, so the commit fails after the
    // first delete has run.
    EXPECT_FALSE(CommitPendingStatements(*dm));

    // Both the formula insert and the first delete are undone, and the queue still holds both
    // statements for a retry.
    EXPECT_EQ(count(u"select count(*) from FORMULAS"_qs), 0);
    EXPECT_EQ(count(u"select count(*) from COMPFORM"_qs), 1);
    EXPECT_EQ(session().PendingStatements->size(), 2);

    EXPECT_EQ(reportFile(), db.drive.drive('D') + u"/k/Interfac01/Relatório de Erros.txt"_qs);
    QFile file(reportFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Latin-1 decoding maps each Windows-1252 byte of the accented letters to the same code point,
    // so the expected text can use the letters as they are.
    const QString text = QString::fromLatin1(bytes);
    EXPECT_TRUE(text.contains(u"TABELA_QUE_NAO_EXISTE"_qs)) << text.toStdString();
    // The report ends with a blank line and then the logged insert, which lists every column of
    // FORMULAS with empty texts as '' and unset numbers and dates as null.
    EXPECT_TRUE(
        text.endsWith(u"\r\n\r\nINSERT INTO Formulas ( CODIGOFORM, FORMULA, USO, PRECO, POSOLOGIA, VOLUMETOTAL, "
                      u"QDECAPSULAS, UNIDADE, VALIDADE, CODIGO, OBSERVACAO, PROCED_MANIP, PROCED_MANIP2, GRUPO, "
                      u"FORMAFARMA, ROTULO, DATAHORA) VALUES ( 9, 'Lo\u00e7\u00e3o', '', null, '', null, null, '', '', "
                      u"'', '', '', '', '', '', '', null)\r\n"_qs))
        << text.toStdString();
    EXPECT_FALSE(bytes.contains("\n\n")) << "every line ends in CR LF";
    EXPECT_TRUE(bytes.contains("'Lo\xe7\xe3o'")) << "Windows-1252 bytes";

    // A second failure puts its message above the first one; a line break inside an entry ends in CR LF too.
    const QString first = session().StatementLog->first();
    // The log now holds the first failure's message followed by the insert; this adds an update
    // whose text contains a bare LF, and the same queue is committed again.
    session().StatementLog->append(u"UPDATE Formulas set  ROTULO = 'Agite\nantes' where (CODIGOFORM = 9) ;"_qs);
    ASSERT_TRUE(dm->PrepareTransactionConnection());
    EXPECT_FALSE(CommitPendingStatements(*dm));
    // Trace: after the first failure the log has 2 entries, the append makes 3, and the second
    // message is put at the front, making 4 with the first message moved to index 1.
    EXPECT_EQ(session().StatementLog->size(), 4);
    EXPECT_EQ(session().StatementLog->at(1), first);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray second = file.readAll();
    // The LF inside the logged update is written as CR LF, like every other line break.
    EXPECT_TRUE(second.endsWith("'Agite\r\nantes' where (CODIGOFORM = 9) ;\r\n")) << second.toStdString();
    EXPECT_EQ(second.count('\n'), second.count("\r\n"));
}

TEST_F(GroupedWriteTest, CommitsEverythingOfTheSaveTogether)
{
    central(u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP) values (5, 1, 'X')"_qs);
    ASSERT_TRUE(dm->PrepareTransactionConnection());
    // A change made directly on the transaction connection is committed together with the queued
    // delete.
    dm->SQLConnection_Transacao.ExecuteDirect(u"update FORMULAS set FORMULA = 'x'"_qs);
    *session().PendingStatements = QStringList{u"Delete from COMPFORM where (CODIGOCF = 5) ;"_qs};
    EXPECT_TRUE(CommitPendingStatements(*dm));
    // A successful commit empties the queue.
    EXPECT_TRUE(session().PendingStatements->isEmpty());
    EXPECT_EQ(count(u"select count(*) from COMPFORM"_qs), 0);

    // An empty queue still commits.
    ASSERT_TRUE(dm->PrepareTransactionConnection());
    // The queue is already empty from the previous commit, yet the direct insert is still
    // committed.
    dm->SQLConnection_Transacao.ExecuteDirect(u"insert into USO (USO) values ('Oral')"_qs);
    EXPECT_TRUE(CommitPendingStatements(*dm));
    EXPECT_EQ(count(u"select count(*) from USO where USO = 'Oral'"_qs), 1);
}

TEST_F(GroupedWriteTest, DoesNothingWithoutTheTransactionConnection)
{
    *session().PendingStatements = QStringList{u"Delete from COMPFORM"_qs};
    // PrepareTransactionConnection was not called, so nothing runs: the queue keeps its statement
    // and nothing is logged.
    EXPECT_FALSE(CommitPendingStatements(*dm));
    EXPECT_EQ(session().PendingStatements->size(), 1);
    EXPECT_TRUE(session().StatementLog->isEmpty());
}

TEST_F(GroupedWriteTest, AReportThatCannotBeWrittenReachesTheCallerAfterTheRollBack)
{
    // The Interfac07 folder is never created, so writing the report fails.
    session().WorkstationCode = QStringLiteral("07"); // no such interface folder
    ASSERT_TRUE(dm->PrepareTransactionConnection());
    dm->SQLConnection_Transacao.ExecuteDirect(u"insert into USO (USO) values ('Oral')"_qs);
    *session().PendingStatements = QStringList{u"Delete from TABELA_QUE_NAO_EXISTE"_qs};
    // The FileError reaches the caller only after the transaction has been rolled back, so the
    // direct insert is gone and the log keeps its single entry.
    EXPECT_THROW(CommitPendingStatements(*dm), platform::FileError);
    EXPECT_FALSE(dm->SQLConnection_Transacao.InTransaction());
    EXPECT_EQ(count(u"select count(*) from USO"_qs), 0);
    EXPECT_EQ(session().StatementLog->size(), 1);
}

// Each bound cuts exactly where the suite cut the path: after "Interfac" at 68 characters, after the
// workstation code at 70.
TEST(ErrorReportPath, IsBoundedAsTheSuiteBuildsIt)
{
    // The file name is appended after the folder part, which is the only part that gets shortened.
    const QString name = u"\\Relatório de Erros.txt"_qs;
    // Worked case: 63 characters plus "Inter" makes 68, and the code "01" ends at 70; with 60
    // characters, "Interfac" also ends at 68, and the code "0123" is cut to "01".
    const struct
    {
        QString folder;
        QString code;
        QString path;
    } cases[] = {
        {u"D:\\k\\"_qs, QString(), u"D:\\k\\Interfac"_qs + name},
        {u"D:\\k\\"_qs, u"01"_qs, u"D:\\k\\Interfac01"_qs + name},
        {QString(63, u'x'), u"01"_qs, QString(63, u'x') + u"Inter01"_qs + name},
        {QString(60, u'x'), u"0123"_qs, QString(60, u'x') + u"Interfac01"_qs + name},
    };
    // On failure, the folder length and the code are printed, since the cut depends on them.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorReportPath(c.folder, c.code), c.path) << c.folder.size() << ' ' << c.code.toStdString();

    // The overload without arguments reads ProgramFolder and WorkstationCode from the session; the
    // session is reset before and after so no other test sees these values.
    resetSession();
    session().ProgramFolder = QStringLiteral("D:\\k\\");
    session().WorkstationCode = QStringLiteral("01");
    EXPECT_EQ(ErrorReportPath(), u"D:\\k\\Interfac01"_qs + name);
    resetSession();
}
