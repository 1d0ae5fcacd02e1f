#include "data/StatementBuilder.h"
#include "support/ModulesFixture.h"

using namespace korvante;
using namespace korvante::data;

class StatementBuilderTest : public korvante::test::ModulesTest
{
protected:
    void SetUp() override
    {
        ModulesTest::SetUp();
        ASSERT_TRUE(dm->PrepareTransactionConnection());
        dm->SQLDS_CompForm.SetCommandText(
            u"Select CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, COMPONENTE, DATAHORA from "
            "COMPFORM where CODIGOFORM = 7 order by ORDEM"_qs);
        dm->CompForm.Open();
    }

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

    bool write(ClientDataSet& dataset, const QString& table)
    {
        return StatementBuilder(*dm).WriteRowsToTable(dataset, table, dm->SQLConnection1);
    }
    void commit() { dm->SQLConnection_Transacao.Commit(); }
};

TEST_F(StatementBuilderTest, InsertsNewRowsAndUpdatesStoredOnesInTheirExactShape)
{
    QStringList read;
    dm->SQLConnection1.OnStatement = [&](const QString& sql) { read << sql; };
    appendItem(41, u"LACTOSE"_qs);
    ASSERT_TRUE(write(dm->CompForm, u"COMPFORM"_qs));
    EXPECT_TRUE(dm->CompForm.Eof());
    commit();
    ASSERT_TRUE(dm->PrepareTransactionConnection());
    ASSERT_TRUE(write(dm->CompForm, u"COMPFORM"_qs));
    commit();

    EXPECT_EQ(*session().StatementLog,
              (QStringList{
                  u"INSERT INTO COMPFORM ( CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, "
                  "COMPONENTE, DATAHORA) VALUES ( 41, 7, '00123', 2, 'G', 'MP', 1, 0, 'LACTOSE', null)"_qs,
                  u"UPDATE COMPFORM set  CODIGOFORM = 7, CODIGOCOMP = '00123', QDE = 2, UNID = 'G', GRUPO = "
                  "'MP', ORDEM = 1, PRECO = 0, COMPONENTE = 'LACTOSE', DATAHORA = null where (CODIGOCF = 41) ;"_qs}));
    EXPECT_EQ(read.count(u"Select CODIGOCF from COMPFORM where (CODIGOCF = 41) "_qs), 2)
        << read.join(u'\n').toStdString();
    EXPECT_EQ(centralQuery(u"select count(*) from COMPFORM where CODIGOCF = 41"_qs).rows[0][0].asDouble(), 1);
}

TEST_F(StatementBuilderTest, ValuesFollowTheirColumnTypes)
{
    appendItem(50, u"Óleo d'amêndoas"_qs);
    ClientDataSet& c = dm->CompForm;
    c.Edit();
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
    EXPECT_EQ(row[3].decimalText(), u"12.345678"_qs);
    EXPECT_EQ(row[4].asText(), u"Óleo d'amêndoas"_qs);
    EXPECT_EQ(row[5].asTimestamp(), QDateTime(QDate(2009, 3, 7), QTime(14, 5, 30)));
}

TEST_F(StatementBuilderTest, RefusesWhatItCannotWrite)
{
    // A closed dataset.
    dm->Formulas.Close();
    EXPECT_FALSE(write(dm->Formulas, u"Formulas"_qs));
    EXPECT_EQ(scripted.dialogs().messages().value(0), u"A tabela \"FORMULAS\" não está ativa!"_qs);

    // An empty formula code: the conversion message, then the server refuses the statement.
    scripted.dialogs().clear();
    central(u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP) values (5, 1, 'X')"_qs);
    dm->SQLQuery1.SetSQL(u"select CODIGOCF, cast(null as integer) as CODIGOFORM from COMPFORM"_qs);
    dm->CDS_SQLQuery1.Open();
    EXPECT_FALSE(write(dm->CDS_SQLQuery1, u"COMPFORM"_qs));
    EXPECT_EQ(scripted.dialogs().messages(), QStringList{u"Erro tentando converter de String para Float: "_qs});

    // A table without a primary key.
    appendItem(41, u"LACTOSE"_qs);
    EXPECT_FALSE(write(dm->CompForm, u"REL_FORMULAS"_qs));
}

TEST_F(StatementBuilderTest, IsPrimaryKeyColumnReadsTheCatalogInAnyCase)
{
    StatementBuilder builder(*dm);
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
    EXPECT_EQ(read.count(catalog), 1) << read.join(u'\n').toStdString();

    // A quote in a name stays inside its literal: the catalog just knows no such table.
    EXPECT_FALSE(builder.IsPrimaryKeyColumn(u"O'X"_qs, u"A'B"_qs, dm->SQLConnection1));
    EXPECT_TRUE(StatementBuilder::CatalogStatement(u"O'X"_qs).endsWith(u"= 'O''X' ORDER BY R.RDB$FIELD_NAME;"_qs));
}

TEST_F(StatementBuilderTest, WritesNothingOutsideThePreparedTransaction)
{
    appendItem(41, u"LACTOSE"_qs);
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

    ASSERT_TRUE(write(dm->Formulas, u"Formulas"_qs));
    EXPECT_TRUE(dm->CompForm.Active());
    EXPECT_EQ(dm->CompForm.RecordCount(), 2) << "the unsaved item was read over";
    EXPECT_EQ(dm->CompForm.ChangeCount(), 1);
}
