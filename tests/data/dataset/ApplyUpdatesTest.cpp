/*
 * Tests the change cache of ClientDataSet against one temporary database reached by two
 * connections. Edits, deletes and appends made through the Chain on `connection` stay pending
 * until ApplyUpdates sends them, and stored() reads the table through `other` to show what another
 * workstation sees. Rows are found by the key fields set in the constructor. The tests cover a
 * plain run, a changed key, error limits with refused changes left pending, OnPostError, and a
 * transaction on the connection.
 */
#include "support/DataSetFixture.h"

using namespace korvante::data;
using korvante::driver::SQLConnection;
using korvante::test::Chain;
using korvante::test::DataSetDatabase;

namespace {

// The column order matters: append() fills fields by position, so ESTACAO, NPEDIDO and NFORMULA
// come first and NOMEFORMULA seventh.
const QString pediformSql = QStringLiteral("select ESTACAO, NPEDIDO, NFORMULA, FORMAFARMA, VOLUMETOTAL, ROTULO, "
                                           "NOMEFORMULA from PEDIFORM order by ESTACAO, NPEDIDO, NFORMULA");
const QString compedidSql =
    QStringLiteral("select ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE, UNIDDIG, COMPONENTEDIG, ORDEM from COMPEDID "
                   "order by COMPONENTE");

class ApplyUpdatesTest : public ::testing::Test
{
protected:
    ApplyUpdatesTest()
    {
        // Both connections open the same temporary database, so what one applies the other reads.
        DataSetDatabase::configure(connection, DataSetDatabase::temporary);
        DataSetDatabase::configure(other, DataSetDatabase::temporary);
        // The key fields locate each row when changes are applied, and FindKey takes its values in
        // this order.
        pediform.data.SetKeyFields({QStringLiteral("ESTACAO"), QStringLiteral("NPEDIDO"), QStringLiteral("NFORMULA")});
        compedid.data.SetKeyFields({QStringLiteral("ESTACAO"), QStringLiteral("NPEDIDO"), QStringLiteral("NFORMULA"),
                                    QStringLiteral("COMPONENTE")});
    }

    // What another workstation sees: one line per PEDIFORM row, "01/1/2 Gel 12.5".
    QStringList stored()
    {
        QStringList lines;
        const auto result = other.query(QStringLiteral(
            "select ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA, VOLUMETOTAL from PEDIFORM order by 1, 2, 3"));
        for (const auto& row : result.rows) {
            // A null volume is left out; a set one is added in decimal form, for example
            // "12.50000000".
            QString line =
                QStringLiteral("%1/%2/%3 %4").arg(row[0].asText(), row[1].asText(), row[2].asText(), row[3].asText());
            if (!row[4].isNull())
                line += u' ' + row[4].decimalText();
            lines << line;
        }
        return lines;
    }

    void append(ClientDataSet& ds, const QStringList& values)
    {
        ds.Append();
        // Each value is set as text, in the column order of the query.
        for (qsizetype i = 0; i < values.size(); ++i)
            ds.Fields(int(i)).SetAsString(values[i]);
    }

    // Brazilian settings make "12,5" read as 12.5.
    RegionalSettingsScope brazilian{RegionalSettings::brazilian()};
    DataSetDatabase db;
    SQLConnection connection{QStringLiteral("SQLConnection1")};
    SQLConnection other{QStringLiteral("Outra")};
    Chain pediform{connection, QStringLiteral("PEDIFORM"), pediformSql};
    Chain compedid{connection, QStringLiteral("COMPEDID"), compedidSql};
};

TEST_F(ApplyUpdatesTest, SendsInsertsUpdatesAndDeletesFindingRowsByKey)
{
    other.ExecuteDirect(
        QStringLiteral("insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA) values ('01', 1, 1, 'Creme')"));
    other.ExecuteDirect(
        QStringLiteral("insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA) values ('01', 1, 2, 'Gel')"));
    ClientDataSet& ds = pediform.data;
    ds.Open();
    ASSERT_TRUE(ds.FindKey(QStringList{QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("2")}));
    ds.Edit();
    ds.FieldByName(QStringLiteral("NOMEFORMULA")).SetAsString(QStringLiteral("Gel forte"));
    ds.FieldByName(QStringLiteral("VOLUMETOTAL")).SetAsString(QStringLiteral("12,5"));
    ds.Post();
    ASSERT_TRUE(ds.FindKey(QStringList{QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("1")}));
    ds.Delete();
    append(ds, {QStringLiteral("01"), QStringLiteral("2"), QStringLiteral("1")});
    ds.FieldByName(QStringLiteral("NOMEFORMULA")).SetAsString(QStringLiteral("Xarope"));
    ds.FieldByName(QStringLiteral("ROTULO")).SetAsString(QStringLiteral("ROTULO PRE DEFINIDO Agitar antes de usar"));
    ds.Post();
    // Three pending changes: an edit, a delete and an insert.
    EXPECT_EQ(ds.ChangeCount(), 3);
    // Nothing has reached the table yet; the other connection still sees the two original rows.
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("01/1/1 Creme"), QStringLiteral("01/1/2 Gel")}));

    // With -1 every change is tried; the result is the number refused, here none.
    EXPECT_EQ(ds.ApplyUpdates(-1), 0);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("01/1/2 Gel forte 12.50000000"), QStringLiteral("01/2/1 Xarope")}));
    // ROTULO is compared as raw bytes.
    EXPECT_EQ(other.query(QStringLiteral("select ROTULO from PEDIFORM where NPEDIDO = 2")).rows.at(0).at(0).asBytes(),
              QByteArray("ROTULO PRE DEFINIDO Agitar antes de usar"));

    // A changed key: the row is found by the key it had when read.
    ASSERT_TRUE(ds.FindKey(QStringList{QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("2")}));
    ds.Edit();
    // The key itself changes from 2 to 3.
    ds.FieldByName(QStringLiteral("NFORMULA")).SetAsString(QStringLiteral("3"));
    ds.Post();
    // The update finds the row by its old key 01/1/2 and moves it to 01/1/3.
    EXPECT_EQ(ds.ApplyUpdates(-1), 0);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("01/1/3 Gel forte 12.50000000"), QStringLiteral("01/2/1 Xarope")}));
    ds.Refresh();
    EXPECT_EQ(ds.RecordCount(), 2);
}

TEST_F(ApplyUpdatesTest, ARefusedChangeStaysPendingAndTheOthersAreSent)
{
    other.ExecuteDirect(
        QStringLiteral("insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA) values ('01', 1, 1, 'Creme')"));
    ClientDataSet& ds = pediform.data;
    // The dataset now holds row 01/1/1, which the other workstation is about to remove.
    ds.Open();
    // Meanwhile another workstation takes slot 5 and removes slot 1.
    other.ExecuteDirect(
        QStringLiteral("insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA) values ('01', 5, 1, 'Dela')"));
    other.ExecuteDirect(QStringLiteral("delete from PEDIFORM where NPEDIDO = 1"));

    // The Edit goes to the only row, 01/1/1, now missing from the table; the first append posts
    // it.
    ds.Edit();
    ds.FieldByName(QStringLiteral("NOMEFORMULA")).SetAsString(QStringLiteral("Creme novo"));
    append(ds, {QStringLiteral("01"), QStringLiteral("5"), QStringLiteral("1")});
    ds.FieldByName(QStringLiteral("NOMEFORMULA")).SetAsString(QStringLiteral("Minha"));
    append(ds, {QStringLiteral("01"), QStringLiteral("6"), QStringLiteral("1")});
    ds.FieldByName(QStringLiteral("NOMEFORMULA")).SetAsString(QStringLiteral("Outra"));
    ds.Post();
    ASSERT_EQ(ds.ChangeCount(), 3);

    // With a limit of no errors the first refusal undoes the whole run.
    EXPECT_EQ(ds.ApplyUpdates(0), 1);
    EXPECT_EQ(ds.ChangeCount(), 3);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("01/5/1 Dela")}));

    // Without a limit the edit of the missing row and the insert that clashes with slot 5 are
    // refused, slot 6 is sent, and two changes remain.
    EXPECT_EQ(ds.ApplyUpdates(-1), 2);
    EXPECT_EQ(ds.ChangeCount(), 2);
    EXPECT_EQ(ds.ApplyErrors().size(), 2);
    EXPECT_EQ(ds.ApplyErrors().first(),
              QStringLiteral("O registro não foi encontrado ou foi alterado por outro usuário."));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("01/5/1 Dela"), QStringLiteral("01/6/1 Outra")}));
    // Refresh throws a DataSetError while these refused changes remain.
    EXPECT_THROW(ds.Refresh(), DataSetError);

    // Once the obstacle is gone the pending insert goes through; the lost row stays refused.
    other.ExecuteDirect(QStringLiteral("delete from PEDIFORM where NPEDIDO = 5"));
    // The insert into slot 5 now goes through; the edit of the deleted row is refused again,
    // leaving one change pending.
    EXPECT_EQ(ds.ApplyUpdates(-1), 1);
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("01/5/1 Minha"), QStringLiteral("01/6/1 Outra")}));
}

TEST_F(ApplyUpdatesTest, APostErrorRunsOnPostErrorAndStillReachesTheCaller)
{
    QStringList shown;
    // OnPostError receives the error before Post throws it; AfterPost records whether it was
    // reached.
    pediform.data.OnPostError = [&](ClientDataSet&, const DataSetError& error) { shown << error.message(); };
    pediform.data.AfterPost = [&](ClientDataSet&) { shown << QStringLiteral("AfterPost"); };
    ClientDataSet& ds = pediform.data;
    ds.Open();
    ds.Append();
    ds.FieldByName(QStringLiteral("NOMEFORMULA")).SetAsString(QStringLiteral("Sem chave"));
    // No ESTACAO value: the message reaches OnPostError, AfterPost does not run, Post still
    // throws, and the record stays in Insert for correction.
    EXPECT_THROW(ds.Post(), DataSetError);
    EXPECT_EQ(shown, QStringList{QStringLiteral("O campo 'ESTACAO' precisa de um valor.")});
    EXPECT_EQ(ds.State(), DataSetState::Insert);
}

// Everything run on a connection holding a transaction joins it; readers elsewhere neither see nor wait.
TEST_F(ApplyUpdatesTest, AConnectionsTransactionTakesInEveryReadAndWrite)
{
    ClientDataSet& ds = pediform.data;
    // The transaction starts before Open, so the read and the applied insert both join it.
    connection.StartTransaction();
    ds.Open();
    append(ds, {QStringLiteral("01"), QStringLiteral("3"), QStringLiteral("1"), QString(), QString(), QString(),
                QStringLiteral("Em transação")});
    ds.Post();
    EXPECT_EQ(ds.ApplyUpdates(-1), 0);
    // Uncommitted, the insert is invisible to the other connection.
    EXPECT_EQ(stored(), QStringList());
    ds.Refresh();
    // A refresh on the same connection sees it, as does a separate query run on that connection.
    EXPECT_EQ(ds.RecordCount(), 1);
    SQLQuery query(QStringLiteral("SQLQuery1"), &connection);
    query.SetSQL(QStringLiteral("select NOMEFORMULA from PEDIFORM"));
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("NOMEFORMULA")).AsString(), QStringLiteral("Em transação"));
    EXPECT_EQ(query.RecordCount(), 1);

    // Rollback discards the insert, so even the owning connection reads no rows afterwards.
    connection.Rollback();
    EXPECT_EQ(stored(), QStringList());
    ds.Refresh();
    EXPECT_EQ(ds.RecordCount(), 0);
}

} // namespace
