/*
 * Tests StatementBuilder::WriteRowsToTable on the central data module. For each dataset row it
 * sends a Select of the key columns through SQLConnection1 to learn whether the row is already
 * stored. It then runs an INSERT or an UPDATE inside the transaction that
 * PrepareTransactionConnection opened, and appends that statement to session().StatementLog. Every
 * test starts inside such a transaction with CompForm open on formula 7, commits explicitly, and
 * checks the result in the central database. The cases cover how values are written as literals,
 * refusals shown as dialog messages, key quoting, catalog reads and what a rollback leaves behind.
 */
#include "data/StatementBuilder.h"
#include "data/GroupedWrite.h"
#include "support/ModulesFixture.h"

using namespace korvante;
using namespace korvante::data;

class StatementBuilderTest : public korvante::test::ModulesTest
{
protected:
    void SetUp() override
    {
        ModulesTest::SetUp();
        // Every write needs the transaction to be open; WritesNothingOutsideThePreparedTransaction
        // shows a refusal once it is gone.
        ASSERT_TRUE(dm->PrepareTransactionConnection());
        // The column order of this select is the column order of every generated INSERT and UPDATE
        // checked below.
        dm->SQLDS_CompForm.SetCommandText(
            u"Select CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, COMPONENTE, DATAHORA from "
            "COMPFORM where CODIGOFORM = 7 order by ORDEM"_qs);
        dm->CompForm.Open();
    }

    // Posts an item for formula 7 with fixed values; QDE and PRECO are set as text, so their
    // conversion runs through the field.
    void appendItem(int code, const QString& component)
    {
        ClientDataSet& c = dm->CompForm;
        c.Append();
        c.FieldByName(u"CODIGOCF"_qs).SetAsInteger(code);
        c.FieldByName(u"CODIGOFORM"_qs).SetAsInteger(7);
        c.FieldByName(u"CODIGOCOMP"_qs).SetAsString(u"00123"_qs);
        c.FieldByName(u"QDE"_qs).SetAsString(u"2"_qs);
        c.FieldByName(u"UNID"_qs).SetAsString(u"G"_qs);
        c.FieldByName(u"GRUPO"_qs).SetAsString(u"MP"_qs);
        c.FieldByName(u"ORDEM"_qs).SetAsInteger(1);
        c.FieldByName(u"PRECO"_qs).SetAsString(u"0"_qs);
        c.FieldByName(u"COMPONENTE"_qs).SetAsString(component);
        c.Post();
    }

    // SQLConnection1 carries the reads (the existence probes and the catalog queries), which is
    // why tests hook OnStatement on it; the writes go through the transaction connection.
    bool write(ClientDataSet& dataset, const QString& table)
    {
        return StatementBuilder(*dm).WriteRowsToTable(dataset, table, dm->SQLConnection1);
    }
    // Commits the transaction so that centralQuery, which reads outside it, can see the rows.
    void commit() { dm->SQLConnection_Transacao.Commit(); }
};

TEST_F(StatementBuilderTest, InsertsNewRowsAndUpdatesStoredOnesInTheirExactShape)
{
    QStringList read;
    // Captures every statement sent through SQLConnection1, so the existence probes can be
    // counted.
    dm->SQLConnection1.OnStatement = [&](const QString& sql) { read << sql; };
    appendItem(41, u"LACTOSE"_qs);
    ASSERT_TRUE(write(dm->CompForm, u"COMPFORM"_qs));
    // The builder walks every row, leaving the cursor at Eof.
    EXPECT_TRUE(dm->CompForm.Eof());
    commit();
    ASSERT_TRUE(dm->PrepareTransactionConnection());
    // The second write probes again and now finds row 41 stored, so it emits an UPDATE: the key
    // column moves from the set list to the where clause.
    ASSERT_TRUE(write(dm->CompForm, u"COMPFORM"_qs));
    commit();

    EXPECT_EQ(*session().StatementLog,
              (QStringList{
                  u"INSERT INTO COMPFORM ( CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, "
                  "COMPONENTE, DATAHORA) VALUES ( 41, 7, '00123', 2, 'G', 'MP', 1, 0, 'LACTOSE', null)"_qs,
                  u"UPDATE COMPFORM set  CODIGOFORM = 7, CODIGOCOMP = '00123', QDE = 2, UNID = 'G', GRUPO = "
                  "'MP', ORDEM = 1, PRECO = 0, COMPONENTE = 'LACTOSE', DATAHORA = null where (CODIGOCF = 41) ;"_qs}));
    // One probe for each of the two writes, with the key spliced bare because CODIGOCF holds
    // integers.
    EXPECT_EQ(read.count(u"Select CODIGOCF from COMPFORM where (CODIGOCF = 41) "_qs), 2)
        << read.join(u'\n').toStdString();
    // The UPDATE replaced the row instead of adding a second one.
    EXPECT_EQ(centralQuery(u"select count(*) from COMPFORM where CODIGOCF = 41"_qs).rows[0][0].asDouble(), 1);
}

TEST_F(StatementBuilderTest, ValuesFollowTheirColumnTypes)
{
    // The apostrophe in the name must come out doubled in the literal.
    appendItem(50, u"Óleo d'amêndoas"_qs);
    ClientDataSet& c = dm->CompForm;
    c.Edit();
    // Traced into the INSERT below: "2,5" becomes 2.5, an empty UNID becomes '', a cleared ORDEM
    // becomes null, and a day/month/year date becomes a quoted year-month-day timestamp with
    // milliseconds.
    c.FieldByName(u"QDE"_qs).SetAsString(u"2,5"_qs);
    c.FieldByName(u"PRECO"_qs).SetAsString(u"12,345678"_qs);
    c.FieldByName(u"UNID"_qs).SetAsString(QString());
    c.FieldByName(u"ORDEM"_qs).Clear();
    c.FieldByName(u"DATAHORA"_qs).SetAsString(u"07/03/2009 14:05:30"_qs);
    c.Post();
    ASSERT_TRUE(write(c, u"CompForm"_qs));
    commit();

    EXPECT_EQ(session().StatementLog->value(0),
              u"INSERT INTO CompForm ( CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, COMPONENTE, "
              "DATAHORA) VALUES ( 50, 7, '00123', 2.5, '', 'MP', null, 12.345678, 'Óleo d''amêndoas', "
              "'2009-03-07 14:05:30.000')"_qs);
    const auto stored = centralQuery(u"select QDE, UNID, ORDEM, PRECO, COMPONENTE, DATAHORA from COMPFORM"_qs);
    ASSERT_EQ(stored.rows.size(), 1u);
    const auto& row = stored.rows[0];
    EXPECT_EQ(row[0].asDouble(), 2.5);
    EXPECT_EQ(row[1].asText(), QString());
    EXPECT_TRUE(row[2].isNull());
    // decimalText shows that all six decimals of "12,345678" were kept.
    EXPECT_EQ(row[3].decimalText(), u"12.345678"_qs);
    EXPECT_EQ(row[4].asText(), u"Óleo d'amêndoas"_qs);
    EXPECT_EQ(row[5].asTimestamp(), QDateTime(QDate(2009, 3, 7), QTime(14, 5, 30)));
}

TEST_F(StatementBuilderTest, RefusesWhatItCannotWrite)
{
    // A closed dataset.
    dm->Formulas.Close();
    // A closed dataset is refused before anything is sent, with one dialog message.
    EXPECT_FALSE(write(dm->Formulas, u"Formulas"_qs));
    EXPECT_EQ(scripted.dialogs().messages().value(0), u"A tabela \"FORMULAS\" não está ativa!"_qs);

    // An empty formula code: the conversion message, then the server refuses the statement.
    scripted.dialogs().clear();
    central(u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP) values (5, 1, 'X')"_qs);
    // CODIGOFORM comes back as a null integer, which produces the conversion message before the
    // server refuses the statement.
    dm->SQLQuery1.SetSQL(u"select CODIGOCF, cast(null as integer) as CODIGOFORM from COMPFORM"_qs);
    dm->CDS_SQLQuery1.Open();
    EXPECT_FALSE(write(dm->CDS_SQLQuery1, u"COMPFORM"_qs));
    // Only the conversion message is shown; the refusal by the server adds no dialog of its own.
    EXPECT_EQ(scripted.dialogs().messages(), QStringList{u"Erro tentando converter de String para Float: "_qs});

    // A table without a primary key: its own columns, yet no row can be found again, so nothing is written.
    dm->CDS_SQLQuery1.Close();
    central(u"insert into REL_FORMULAS (CODIGO, LINHARELAT) values (1, 'Linha')"_qs);
    dm->SQLQuery1.SetSQL(u"select CODIGO, LINHARELAT from REL_FORMULAS"_qs);
    dm->CDS_SQLQuery1.Open();
    QStringList read;
    dm->SQLConnection1.OnStatement = [&](const QString& sql) { read << sql; };
    session().StatementLog->clear();
    EXPECT_FALSE(write(dm->CDS_SQLQuery1, u"REL_FORMULAS"_qs));
    // REL_FORMULAS has no primary key, so the probe has no columns and no condition; it fails, and
    // no statement is logged.
    EXPECT_TRUE(read.contains(u"Select  from REL_FORMULAS where "_qs)) << read.join(u'\n').toStdString();
    EXPECT_TRUE(session().StatementLog->isEmpty());
    commit();
    // The existing row is untouched even after commit.
    EXPECT_EQ(centralQuery(u"select count(*) from REL_FORMULAS"_qs).rows[0][0].asDouble(), 1);
}

// A key value is spliced bare only when its column holds integers and the value is one; any other key is a
// quoted text, so it can never reach beyond its own row.
TEST_F(StatementBuilderTest, KeyValuesAreQuotedUnlessTheyAreIntegers)
{
    central(u"insert into FORMAFAR (FORMAFARMA, CUSTOFIXO) values ('Creme', 1)"_qs);
    central(u"insert into FORMAFAR (FORMAFARMA, CUSTOFIXO) values ('Gel', 2)"_qs);
    central(u"insert into FORMAFAR (FORMAFARMA, CUSTOFIXO) values ('007', 3)"_qs);
    QStringList read;
    dm->SQLConnection1.OnStatement = [&](const QString& sql) { read << sql; };
    ClientDataSet& f = dm->FormaFar;
    f.Open();
    f.Append();
    // A key value shaped like an SQL condition; the probe shows it quoted with its own quotes
    // doubled, so it matches only that text.
    f.FieldByName(u"FORMAFARMA"_qs).SetAsString(u"'A') OR (1=1"_qs);
    f.FieldByName(u"CUSTOFIXO"_qs).SetAsString(u"9"_qs);
    f.Post();
    // Row '007' looks like an integer but its column holds text, so its UPDATE quotes it.
    ASSERT_TRUE(f.FindKey(QStringList{u"007"_qs}));
    f.Edit();
    f.FieldByName(u"CUSTOFIXO"_qs).SetAsString(u"7"_qs);
    f.Post();
    ASSERT_TRUE(write(f, u"FORMAFAR"_qs));
    commit();
    EXPECT_TRUE(read.contains(u"Select FORMAFARMA from FORMAFAR where (FORMAFARMA = '''A'') OR (1=1') "_qs))
        << read.join(u'\n').toStdString();
    EXPECT_TRUE(
        session().StatementLog->filter(u"UPDATE FORMAFAR"_qs).join(u'\n').contains(u" where (FORMAFARMA = '007') ;"_qs))
        << session().StatementLog->join(u'\n').toStdString();

    QStringList rows;
    for (const auto& row : centralQuery(u"select FORMAFARMA, CUSTOFIXO from FORMAFAR order by FORMAFARMA"_qs).rows)
        rows << row[0].asText() + u' ' + row[1].decimalText();
    // Ordered as text, so the key that starts with a quote sorts first; the prices show the
    // column's two decimals.
    EXPECT_EQ(rows, (QStringList{u"'A') OR (1=1 9.00"_qs, u"007 7.00"_qs, u"Creme 1.00"_qs, u"Gel 2.00"_qs}));

    // Without the catalog (the queued item deletions), the field's own type decides.
    appendItem(41, u"LACTOSE"_qs);
    // KeyLiteral decides from the field type alone: the integer field is bare, the string fields
    // are quoted even when they hold digits, as with '007'.
    EXPECT_EQ(KeyLiteral(dm->CompForm.FieldByName(u"CODIGOCF"_qs)), u"41"_qs);
    EXPECT_EQ(KeyLiteral(dm->CompForm.FieldByName(u"CODIGOCOMP"_qs)), u"'00123'"_qs);
    ASSERT_TRUE(f.FindKey(QStringList{u"007"_qs}));
    EXPECT_EQ(KeyLiteral(f.FieldByName(u"FORMAFARMA"_qs)), u"'007'"_qs);
}

// Floating-point values are written in the shortest form the server reads back as the same double.
TEST_F(StatementBuilderTest, NumbersComeBackAsTheSameDouble)
{
    // Each value goes with the literal expected in the INSERT, or with nullptr when only the round
    // trip is checked.
    const std::pair<double, const char*> cases[] = {
        {2, "2"},
        {2.0 / 3.0, "0.6666666666666666"},
        {0.1, "0.1"},
        {-51448926.505680956, nullptr}, // the server reads its shortest form as another double
        {1225.9632446134347, nullptr},
        {1e-7, "0.0000001"},
    };
    // Codes 101 to 106 follow the case order, so ordering by CODIGOCF lines the stored rows up
    // with the cases.
    int code = 100;
    for (const auto& [value, literal] : cases) {
        appendItem(++code, u"X"_qs);
        dm->CompForm.Edit();
        dm->CompForm.FieldByName(u"QDE"_qs).SetAsFloat(value);
        dm->CompForm.Post();
    }
    ASSERT_TRUE(write(dm->CompForm, u"COMPFORM"_qs));
    commit();
    const auto stored = centralQuery(u"select CODIGOCF, QDE from COMPFORM order by CODIGOCF"_qs).rows;
    ASSERT_EQ(stored.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // Exact equality: the stored double must be bit-for-bit the value that was set.
        EXPECT_EQ(stored[i][1].asDouble(), cases[i].first);
        if (cases[i].second)
            EXPECT_TRUE(session()
                            .StatementLog->at(qsizetype(i))
                            .contains(u"'00123', %1, 'G', "_qs.arg(QLatin1String(cases[i].second))))
                << session().StatementLog->at(qsizetype(i)).toStdString();
    }
}

// A number the server cannot take as a literal is refused with a message instead of an invalid statement; a
// value no database keeps is refused where it is given.
TEST_F(StatementBuilderTest, NumbersWithoutALiteralAreRefused)
{
    // Each value goes with the exact dialog text the refusal must show; the number in the message
    // uses a comma as decimal separator.
    const std::pair<double, const char*> cases[] = {
        {1e20, "O valor 100000000000000000000 do campo QDE não pode ser gravado no banco de dados."},
        {1.2345678901234567e-17,
         "O valor 0,0000000000000000123456789012346 do campo QDE não pode ser gravado no banco de dados."},
    };
    for (const auto& [value, message] : cases) {
        scripted.dialogs().clear();
        session().StatementLog->clear();
        // Reopening drops the row appended in the previous pass, so each pass writes one row.
        dm->CompForm.Close();
        dm->CompForm.Open();
        appendItem(41, u"X"_qs);
        dm->CompForm.Edit();
        dm->CompForm.FieldByName(u"QDE"_qs).SetAsFloat(value);
        dm->CompForm.Post();
        EXPECT_FALSE(write(dm->CompForm, u"COMPFORM"_qs));
        EXPECT_EQ(scripted.dialogs().messages(), QStringList{QString::fromUtf8(message)});
        // The refusal comes before any statement runs, so nothing is logged.
        EXPECT_TRUE(session().StatementLog->isEmpty());
    }
    // NaN and the two infinities are refused by the field itself, and QDE keeps the last value it
    // accepted.
    dm->CompForm.Edit();
    for (double value : {qQNaN(), qInf(), -qInf()})
        EXPECT_THROW(dm->CompForm.FieldByName(u"QDE"_qs).SetAsFloat(value), DataSetError);
    EXPECT_EQ(dm->CompForm.FieldByName(u"QDE"_qs).AsFloat(), 1.2345678901234567e-17);
}

// The server takes text literals of up to 65,535 bytes: a longer text is refused with a message, nothing written.
TEST_F(StatementBuilderTest, TextsLongerThanALiteralAreRefused)
{
    // Comparing with null matches no rows, so FORMULAS opens empty and the appended row is the
    // only one written.
    dm->SQLDS_Formulas.SetCommandText(u"Select * from FORMULAS where CODIGOFORM = null"_qs);
    dm->Formulas.Open();
    dm->Formulas.Append();
    dm->Formulas.FieldByName(u"CODIGOFORM"_qs).SetAsInteger(7);
    // 65,536 characters, one more than the limit.
    dm->Formulas.FieldByName(u"ROTULO"_qs).SetAsString(QString(65536, u'r'));
    dm->Formulas.Post();
    EXPECT_FALSE(write(dm->Formulas, u"Formulas"_qs));
    EXPECT_EQ(scripted.dialogs().messages(),
              QStringList{u"O texto do campo ROTULO tem 65536 caracteres, mais do que os 65535 que podem ser gravados "
                          "de uma vez no banco de dados."_qs});
    EXPECT_TRUE(session().StatementLog->isEmpty());

    // At the limit, a quote included, the text is stored whole.
    const QString longest = QString(65534, u'r') + u'\'';
    dm->Formulas.Edit();
    dm->Formulas.FieldByName(u"ROTULO"_qs).SetAsString(longest);
    dm->Formulas.Post();
    ASSERT_TRUE(write(dm->Formulas, u"Formulas"_qs));
    commit();
    EXPECT_EQ(centralQuery(u"select ROTULO from FORMULAS"_qs).rows.at(0).at(0).asText(), longest);
}

// A transaction that ends in the middle of a call is not replaced by statements taking effect one by one.
TEST_F(StatementBuilderTest, EveryStatementRunsInsideTheGivenTransaction)
{
    appendItem(41, u"LACTOSE"_qs);
    appendItem(42, u"UREIA"_qs);
    // When the cursor reaches item 42 during the write, the handler rolls the transaction back,
    // ending it partway through the call.
    dm->CompForm.AfterScroll = [this](ClientDataSet& items) {
        if (items.FieldByName(u"CODIGOCF"_qs).AsInteger() == 42 && dm->SQLConnection_Transacao.InTransaction())
            dm->SQLConnection_Transacao.Rollback();
    };
    // The write fails after logging only item 41's insert, and the rollback leaves nothing in the
    // central database, not even that insert.
    EXPECT_FALSE(write(dm->CompForm, u"COMPFORM"_qs));
    EXPECT_EQ(session().StatementLog->size(), 1);
    EXPECT_TRUE(centralQuery(u"select CODIGOCF from COMPFORM"_qs).rows.empty());
}

// After a failed write the caller rolls back: the rows written before the failure are not kept, and another
// workstation updates them at once instead of waiting for this one.
TEST_F(StatementBuilderTest, RollingBackAFailedWriteLeavesNoLocks)
{
    // Row 41 is committed with QDE 1; the dataset is then reopened so that it reads the row.
    central(u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE) values (41, 7, '00123', 1)"_qs);
    dm->CompForm.Close();
    dm->CompForm.Open();
    dm->CompForm.Edit();
    // Changing row 41 to 3 gives an UPDATE; item 42's 1e20 is refused afterwards, so the write
    // fails with one statement logged.
    dm->CompForm.FieldByName(u"QDE"_qs).SetAsFloat(3);
    dm->CompForm.Post();
    appendItem(42, u"UREIA"_qs);
    dm->CompForm.Edit();
    dm->CompForm.FieldByName(u"QDE"_qs).SetAsFloat(1e20);
    dm->CompForm.Post();
    ASSERT_FALSE(write(dm->CompForm, u"COMPFORM"_qs));
    ASSERT_EQ(session().StatementLog->size(), 1);

    // Undoes the logged UPDATE and releases its lock on row 41.
    RollbackTransactionConnection(*dm);
    EXPECT_FALSE(dm->SQLConnection_Transacao.InTransaction());
    // Another workstation whose transactions do not wait: a lock left behind fails here instead of hanging.
    driver::SQLConnection other(u"Outra"_qs);
    korvante::test::DataSetDatabase::configure(other, korvante::test::DataSetDatabase::central);
    const auto configure = other.BeforeConnect;
    other.BeforeConnect = [configure](driver::SQLConnection& c) {
        configure(c);
        c.setParam(u"WaitOnlucks"_qs, u"False"_qs);
    };
    EXPECT_NO_THROW(other.ExecuteDirect(u"update COMPFORM set UNID = 'KG' where CODIGOCF = 41"_qs));
    const auto stored = other.query(u"select QDE, UNID from COMPFORM where CODIGOCF = 41"_qs).rows.at(0);
    // QDE is still 1, so the update to 3 did not survive the rollback.
    EXPECT_EQ(stored.at(0).asDouble(), 1);
    EXPECT_EQ(stored.at(1).asText(), u"KG"_qs);
    // Releases the second connection so it holds nothing after the test.
    other.release();

    // With nothing held, rolling back again does no harm.
    RollbackTransactionConnection(*dm);
}

TEST_F(StatementBuilderTest, IsPrimaryKeyColumnReadsTheCatalogInAnyCase)
{
    StatementBuilder builder(*dm);
    // Table and column names match in any letter case, and both columns of INCOMPAT's key are
    // reported as key columns.
    EXPECT_TRUE(builder.IsPrimaryKeyColumn(u"compform"_qs, u"CodigoCF"_qs, dm->SQLConnection1));
    EXPECT_FALSE(builder.IsPrimaryKeyColumn(u"COMPFORM"_qs, u"CODIGOFORM"_qs, dm->SQLConnection1));
    EXPECT_TRUE(builder.IsPrimaryKeyColumn(u"INCOMPAT"_qs, u"CODIGO"_qs, dm->SQLConnection1));
    EXPECT_TRUE(builder.IsPrimaryKeyColumn(u"INCOMPAT"_qs, u"SUBSTANCIA"_qs, dm->SQLConnection1));
}

TEST_F(StatementBuilderTest, TheCatalogIsReadWithItsOwnStatementsAndQuotesInNamesDoubled)
{
    QStringList read;
    dm->SQLConnection1.OnStatement = [&](const QString& sql) { read << sql; };
    StatementBuilder builder(*dm);
    // The first statement read is the primary-key query, with both names in upper case.
    EXPECT_TRUE(builder.IsPrimaryKeyColumn(u"compform"_qs, u"codigocf"_qs, dm->SQLConnection1));
    appendItem(41, u"LACTOSE"_qs);
    ASSERT_TRUE(write(dm->CompForm, u"CompForm"_qs));
    const QString primaryKey =
        u"SELECT RDB$RELATION_CONSTRAINTS.RDB$INDEX_NAME AS INDICE_DA_CHAVE, RDB$INDEX_SEGMENTS.RDB$FIELD_NAME"
        u" AS CAMPO, RDB$INDEX_SEGMENTS.RDB$FIELD_POSITION AS POSICAO FROM RDB$RELATION_CONSTRAINTS, RDB$INDIC"
        u"ES, RDB$INDEX_SEGMENTS WHERE RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND RDB$RE"
        u"LATION_CONSTRAINTS.RDB$INDEX_NAME = RDB$INDICES.RDB$INDEX_NAME AND RDB$INDEX_SEGMENTS.RDB$INDEX_NAME"
        u" = RDB$INDICES.RDB$INDEX_NAME AND RDB$RELATION_CONSTRAINTS.RDB$RELATION_NAME = 'COMPFORM' AND REPLAC"
        u"E(RDB$INDEX_SEGMENTS.RDB$FIELD_NAME,' ','') = 'CODIGOCF' ORDER BY RDB$RELATION_CONSTRAINTS.RDB$CONST"
        u"RAINT_NAME, RDB$INDEX_SEGMENTS.RDB$FIELD_POSITION"
        ""_qs;
    const QString catalog =
        u"SELECT DISTINCT(REPLACE(R.RDB$FIELD_NAME,' ','')) AS Nome_Campo, R.RDB$DESCRIPTION AS Descricao_Camp"
        u"o, R.RDB$DEFAULT_SOURCE AS Valor_Padrao_Campo,CASE R.RDB$NULL_FLAG WHEN 1 THEN 'SIM' ELSE 'NÃO' END "
        u"AS Restricao_NotNull_Campo, F.RDB$FIELD_LENGTH AS Tamanho_Campo, F.RDB$FIELD_PRECISION AS Precisao_C"
        u"ampo,F.RDB$FIELD_SCALE AS Escala_Campo, REPLACE(CASE F.RDB$FIELD_TYPE WHEN 7 THEN 'SMALLINT' WHEN 8 "
        u"THEN 'INTEGER' WHEN 9 THEN 'QUAD' WHEN 10 THEN 'FLOAT' WHEN 11 THEN 'D_FLOAT' WHEN 12 THEN 'DATE' WH"
        u"EN 13 THEN 'TIME' WHEN 14 THEN 'CHAR' WHEN 16 THEN 'INT64' WHEN 27 THEN 'DOUBLE' WHEN 35 THEN 'TIMES"
        u"TAMP' WHEN 37 THEN 'VARCHAR' WHEN 40 THEN 'CSTRING' WHEN 261 THEN 'BLOB' ELSE 'UNKNOWN' END,' ','') "
        u"AS Tipo_Campo, F.RDB$FIELD_SUB_TYPE AS SubTipo_Campo, CSET.RDB$CHARACTER_SET_NAME AS CHARSET_Campo F"
        u"ROM RDB$RELATION_FIELDS R LEFT JOIN RDB$FIELDS F ON R.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME LEFT JOIN "
        u"RDB$COLLATIONS COLL ON F.RDB$COLLATION_ID = COLL.RDB$COLLATION_ID LEFT JOIN RDB$CHARACTER_SETS CSET "
        u"ON F.RDB$CHARACTER_SET_ID = CSET.RDB$CHARACTER_SET_ID WHERE R.RDB$RELATION_NAME = 'COMPFORM' ORDER B"
        u"Y R.RDB$FIELD_NAME;"
        ""_qs;
    EXPECT_EQ(read.value(0), primaryKey);
    // During the write, the column catalog of COMPFORM is read exactly once.
    EXPECT_EQ(read.count(catalog), 1) << read.join(u'\n').toStdString();

    // A quote in a name stays inside its literal: the catalog just knows no such table.
    EXPECT_FALSE(builder.IsPrimaryKeyColumn(u"O'X"_qs, u"A'B"_qs, dm->SQLConnection1));
    // CatalogStatement doubles the quote in the table name, so the name stays a single literal.
    EXPECT_TRUE(StatementBuilder::CatalogStatement(u"O'X"_qs).endsWith(u"= 'O''X' ORDER BY R.RDB$FIELD_NAME;"_qs));
}

TEST_F(StatementBuilderTest, WritesNothingOutsideThePreparedTransaction)
{
    appendItem(41, u"LACTOSE"_qs);
    // With the transaction already rolled back, the write is refused before any statement is
    // logged or stored.
    dm->SQLConnection_Transacao.Rollback();
    EXPECT_FALSE(write(dm->CompForm, u"COMPFORM"_qs));
    EXPECT_TRUE(session().StatementLog->isEmpty());
    EXPECT_TRUE(centralQuery(u"select CODIGOCF from COMPFORM"_qs).rows.empty());
}

TEST_F(StatementBuilderTest, WritingTheFormulaLeavesTheItemsOnScreen)
{
    central(u"insert into FORMULAS (CODIGOFORM, FORMULA) values (7, 'Creme')"_qs);
    central(u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP) values (40, 7, 'X')"_qs);
    dm->SQLDS_Formulas.SetCommandText(u"Select * from FORMULAS"_qs);
    dm->Formulas.Open();
    appendItem(41, u"LACTOSE"_qs);

    // Writing Formulas leaves CompForm open with the stored item 40 and the unsaved item 41, which
    // is still counted as one pending change.
    ASSERT_TRUE(write(dm->Formulas, u"Formulas"_qs));
    EXPECT_TRUE(dm->CompForm.Active());
    EXPECT_EQ(dm->CompForm.RecordCount(), 2) << "the unsaved item was read over";
    EXPECT_EQ(dm->CompForm.ChangeCount(), 1);
}
