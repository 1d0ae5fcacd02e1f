/*
 * Tests the data modules' behaviour on a fixture database. It covers reloading a formula's items
 * and caption as the formulas dataset scrolls, and write-through of order rows and items inside
 * Post and Delete. It also covers fields declared before a dataset opens and bound by column name,
 * and FindKey on values a key cannot hold. SetUp stores three formulas that the scrolling tests
 * walk through: one with three items, one with a null name and one with no items.
 */
#include "data/StatementBuilder.h"
#include "support/ModulesFixture.h"

using namespace korvante;
using namespace korvante::data;

class DataModulesTest : public korvante::test::ModulesTest
{
protected:
    void SetUp() override
    {
        ModulesTest::SetUp();
        central(u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (1, 'Creme Clareador', "
                "'Tópico', 'DER', 'Creme')"_qs);
        central(u"insert into FORMULAS (CODIGOFORM, FORMULA) values (2, null)"_qs);
        central(u"insert into FORMULAS (CODIGOFORM, FORMULA) values (3, 'Sem Itens')"_qs);
        // The items are inserted with ORDEM 2, 1, 99, so a list sorted by ORDEM reads Ácido
        // Kójico, Hidroquinona, Creme Base. CODIGOCOMP is the code written as text.
        for (auto [code, order, name] :
             {std::tuple{10, 2, "Hidroquinona"}, {11, 1, "Ácido Kójico"}, {12, 99, "Creme Base"}})
            central(QStringLiteral("insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, ORDEM, COMPONENTE) "
                                   "values (%1, 1, '%1', %2, '%3')")
                        .arg(code)
                        .arg(order)
                        .arg(QString::fromUtf8(name)));
    }

    // Collects COMPONENTE from every item row, first to Eof, and leaves CompForm at Eof. A closed
    // item dataset returns the '<closed>' marker, so a test can tell it from an open but empty
    // list.
    QStringList items()
    {
        QStringList names;
        if (!dm->CompForm.Active())
            return {u"<closed>"_qs};
        for (dm->CompForm.First(); !dm->CompForm.Eof(); dm->CompForm.Next())
            names << dm->CompForm.FieldByName(u"COMPONENTE"_qs).AsString();
        return names;
    }
};

TEST_F(DataModulesTest, MovingThroughFormulasReloadsTheirItemsAndCaption)
{
    // The order clause makes the scroll order 1, 2, 3 fixed.
    dm->SQLDS_Formulas.SetCommandText(dm->SQLDS_Formulas.CommandText() + u" order by CODIGOFORM"_qs);
    dm->Formulas.Open();
    EXPECT_EQ(items(), (QStringList{u"Ácido Kójico"_qs, u"Hidroquinona"_qs, u"Creme Base"_qs}));
    // label219 holds the caption the module writes, with the current formula's name in quotes.
    EXPECT_EQ(label219, u"Componentes da Fórmula \"Creme Clareador\""_qs);
    // The item statement is rebuilt with the current formula code written into it.
    EXPECT_EQ(dm->SQLDS_CompForm.CommandText(),
              u"Select CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, COMPONENTE, DATAHORA from "
              "COMPFORM where CODIGOFORM = 1 order by ORDEM"_qs);

    dm->Formulas.Next();
    // Formula 2 has a null name, so the caption has no quoted part and no items are listed.
    EXPECT_EQ(label219, u"Componentes da Fórmula"_qs);
    EXPECT_EQ(items(), QStringList());

    dm->Formulas.Next();
    // Formula 3 has no items: the item dataset is open and empty, not closed.
    EXPECT_TRUE(dm->CompForm.Active());
    EXPECT_EQ(items(), QStringList());
    EXPECT_EQ(label219, u"Componentes da Fórmula \"Sem Itens\""_qs);

    {
        // While the suspension lives, scrolling does not reload, so the caption still names
        // formula 3.
        TDM::ItemReloadSuspension suspended(*dm);
        dm->Formulas.First();
        EXPECT_EQ(label219, u"Componentes da Fórmula \"Sem Itens\""_qs);
    }
    // After the suspension ends, Next then First scroll away and back so that a reload fires on
    // formula 1.
    dm->Formulas.Next();
    dm->Formulas.First();
    EXPECT_EQ(label219, u"Componentes da Fórmula \"Creme Clareador\""_qs);
}

TEST_F(DataModulesTest, AFailedReloadLeavesTheItemsClosed)
{
    // An empty code makes the statement invalid: no message, the list stays closed.
    dm->SQLDS_Formulas.SetCommandText(u"Select * from FORMULAS where CODIGOFORM = 1"_qs);
    dm->Formulas.Open();
    ASSERT_TRUE(dm->CompForm.Active());
    dm->Formulas.Edit();
    // FormulasAfterScroll is called directly, with the record still in Edit state. Cancel
    // afterwards drops the cleared code.
    dm->Formulas.FieldByName(u"CODIGOFORM"_qs).Clear();
    dm->FormulasAfterScroll();
    EXPECT_FALSE(dm->CompForm.Active());
    EXPECT_TRUE(scripted.dialogs().messages().isEmpty());
    dm->Formulas.Cancel();

    // An unreachable database says so.
    QFile::remove(db.drive.native(korvante::test::DataSetDatabase::central));
    // release drops the live connection, so the next reload has to connect to the removed file and
    // fails with the one message.
    dm->SQLConnection1.release();
    dm->FormulasAfterScroll();
    EXPECT_FALSE(dm->CompForm.Active());
    EXPECT_EQ(scripted.dialogs().messages(), QStringList{u"Erro ao tentar conectar a base de dados central!"_qs});
}

TEST_F(DataModulesTest, TheSearchListShowsItemsAndRefusesRowsFromItsGrid)
{
    dm->SQLDS_Formulas2.SetCommandText(
        u"select 0 as SELECIONAR, CODIGOFORM, FORMULA from FORMULAS where CODIGOFORM in (1, 3) order by FORMULA"_qs);
    // Opening the search list, sorted by FORMULA, shows the items of its first row, Creme
    // Clareador.
    dm->CDS_Formulas2.Open();
    EXPECT_EQ(label219, u"Componentes da Fórmula \"Creme Clareador\""_qs);
    dm->CDS_Formulas2.Next();
    EXPECT_EQ(label219, u"Componentes da Fórmula \"Sem Itens\""_qs);

    // An insertion started from the grid is cancelled inside AfterInsert; the last row is current again and
    // shows its items.
    gridHasFocus = true;
    // The caption is cleared first, so the one checked below must come from the reload after the
    // cancelled insert.
    label219.clear();
    dm->CDS_Formulas2.Append();
    EXPECT_EQ(dm->CDS_Formulas2.State(), DataSetState::Browse);
    EXPECT_EQ(dm->CDS_Formulas2.RecordCount(), 2);
    EXPECT_EQ(dm->CDS_Formulas2.FieldByName(u"FORMULA"_qs).AsString(), u"Sem Itens"_qs);
    EXPECT_EQ(label219, u"Componentes da Fórmula \"Sem Itens\""_qs);

    gridHasFocus = false;
    dm->CDS_Formulas2.Append();
    // Without grid focus, the insertion goes ahead and the dataset stays in Insert.
    EXPECT_EQ(dm->CDS_Formulas2.State(), DataSetState::Insert);
}

TEST_F(DataModulesTest, OrderRowsAreWrittenThroughAtEveryPostAndDelete)
{
    TDM2& m = *dm2;
    m.SQLDS_Pediform.SetCommandText(m.SQLDS_Pediform.CommandText());
    m.PEDIFORM.Open();
    m.PEDIFORM.Append();
    m.PEDIFORM.FieldByName(u"ESTACAO"_qs).SetAsString(u"01"_qs);
    m.PEDIFORM.FieldByName(u"NPEDIDO"_qs).SetAsInteger(1234);
    m.PEDIFORM.FieldByName(u"NFORMULA"_qs).SetAsInteger(2);
    m.PEDIFORM.FieldByName(u"NOMEFORMULA"_qs).SetAsString(u"Creme d'água"_qs);
    // ChangeCount 0 after Post shows the row was written and no change is left pending. FindKey
    // then finds it by ESTACAO, NPEDIDO and NFORMULA.
    m.PEDIFORM.Post();
    EXPECT_EQ(m.PEDIFORM.ChangeCount(), 0);
    EXPECT_TRUE(m.PEDIFORM.FindKey(QStringList{u"01"_qs, u"1234"_qs, u"2"_qs}));
    EXPECT_EQ(m.PEDIFORM.FieldByName(u"NOMEFORMULA"_qs).AsString(), u"Creme d'água"_qs);

    // A refused change stays pending, and the refresh after it tells the caller.
    m.PEDIFORM.Append();
    m.PEDIFORM.FieldByName(u"ESTACAO"_qs).SetAsString(u"01"_qs);
    m.PEDIFORM.FieldByName(u"NPEDIDO"_qs).SetAsInteger(1234);
    m.PEDIFORM.FieldByName(u"NFORMULA"_qs).SetAsInteger(2);
    // These key values match the stored row, so the database refuses the duplicate, Post throws
    // and the change stays counted.
    EXPECT_ANY_THROW(m.PEDIFORM.Post());
    EXPECT_EQ(m.PEDIFORM.ChangeCount(), 1);

    // A post the dataset refuses shows its own message first.
    m.PEDIFORM.Close();
    m.PEDIFORM.Open();
    m.PEDIFORM.Append();
    m.PEDIFORM.FieldByName(u"NOMEFORMULA"_qs).SetAsString(u"Sem chave"_qs);
    // With no key values set, the dataset itself refuses the post, and exactly one message is
    // shown.
    EXPECT_ANY_THROW(m.PEDIFORM.Post());
    ASSERT_EQ(scripted.dialogs().messages().size(), 1);
    m.PEDIFORM.Cancel();

    m.PEDIFORM.First();
    // After the reopen, deleting the first row writes through and leaves PEDIFORM empty on the
    // server.
    m.PEDIFORM.Delete();
    m.SQLQuery1.SetSQL(u"select count(*) from PEDIFORM"_qs);
    m.SQLQuery1.Open();
    EXPECT_EQ(m.SQLQuery1.Fields(0).AsInteger(), 0);
}

// The order items' own handlers: every Post and Delete writes through and re-reads, inside the operation.
TEST_F(DataModulesTest, OrderItemsAreWrittenThroughInsidePostAppendAndDelete)
{
    // COMPEDID is checked through a second connection to the temporary database, so only written
    // rows are counted.
    driver::SQLConnection other(u"Outra"_qs);
    korvante::test::DataSetDatabase::configure(other, korvante::test::DataSetDatabase::temporary);
    const auto stored = [&](const QString& sql) { return other.query(sql).rows.at(0).at(0); };
    // Sets fields by position, in the order given, as text.
    const auto append = [](ClientDataSet& ds, const QStringList& values) {
        ds.Append();
        for (qsizetype i = 0; i < values.size(); ++i)
            ds.Fields(int(i)).SetAsString(values[i]);
    };

    ClientDataSet& ds = dm2->COMPEDID;
    ds.Open();
    // '2,5' is read with a comma as decimal separator and stored as 2.5 in QDE.
    append(ds, {u"01"_qs, u"7"_qs, u"1"_qs, u"LACTOSE"_qs, u"2,5"_qs});
    // The next Append posts the row above, and so writes it, before adding its own.
    append(ds, {u"01"_qs, u"7"_qs, u"1"_qs, u"UREIA"_qs});
    // Only the first row is written so far, because the second is still being appended.
    EXPECT_EQ(stored(u"select count(*) from COMPEDID"_qs).unscaled(), 1);
    ds.FieldByName(u"COMPONENTEDIG"_qs).SetAsString(QString(60, u'u'));
    // A 60-character value is cut to the field's 40 characters when set.
    EXPECT_EQ(ds.FieldByName(u"COMPONENTEDIG"_qs).AsString(), QString(40, u'u'));
    ds.Post();
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 2);
    // The UREIA row was given no QDE, so the sum is the LACTOSE row's 2.5.
    EXPECT_EQ(stored(u"select sum(QDE) from COMPEDID"_qs).asDouble(), 2.5);

    ds.First();
    ds.Delete();
    // Delete writes through at once: one row stays on the server and in the dataset.
    EXPECT_EQ(stored(u"select count(*) from COMPEDID"_qs).unscaled(), 1);
    EXPECT_EQ(ds.RecordCount(), 1);

    // A duplicate is refused by the database: the Refresh that follows fails and the caller of Post hears it.
    append(ds, {u"01"_qs, u"7"_qs, u"1"_qs, u"UREIA"_qs});
    EXPECT_THROW(ds.Post(), DataSetError);
    // The refused row remains as one pending change.
    EXPECT_EQ(ds.ChangeCount(), 1);
    other.release();
}

// Every dataset with a fixed statement has its typed fields before it is ever opened, read as empty.
TEST_F(DataModulesTest, FixedDatasetsHaveTheirFieldsFromTheStart)
{
    struct Case
    {
        ClientDataSet* dataSet;
        int count;
        const char* field;
        FieldType type;
        int size;
        int scale;
        bool required;
        bool key;
    };
    // Each case names a dataset, its total field count, and one field's type, size, scale,
    // required flag and key flag. Size is the string width and 0 for the other types here, and
    // scale is the decimal places of FmtBCD fields.
    const Case cases[] = {
        {&dm->Formulas, 17, "CODIGOFORM", FieldType::Integer, 0, 0, true, true},
        {&dm->Formulas, 17, "PRECO", FieldType::FmtBCD, 0, 6, false, false},
        {&dm->Formulas, 17, "OBSERVACAO", FieldType::String, 240, 0, false, false},
        {&dm->Formulas, 17, "ROTULO", FieldType::Memo, 0, 0, false, false},
        {&dm->CompForm, 10, "COMPONENTE", FieldType::String, 60, 0, false, false},
        {&dm->CompForm, 10, "DATAHORA", FieldType::DateTime, 0, 0, false, false},
        {&dm->USO, 1, "USO", FieldType::String, 12, 0, false, false},
        {&dm->Usuarios, 9, "USUARIO", FieldType::String, 30, 0, true, true},
        {&dm->Estacoes, 19, "CNPJ", FieldType::String, 14, 0, false, false},
        {&dm->FormaFar, 10, "CUSTOFIXO", FieldType::FmtBCD, 0, 2, false, false},
        {&dm2->PEDIFORM, 54, "NFORMULA", FieldType::Integer, 0, 0, true, true},
        {&dm2->PEDIFORM, 54, "PRONTO", FieldType::FixedChar, 1, 0, false, false},
        {&dm2->COMPEDID, 37, "QDE", FieldType::Float, 0, 0, false, false},
        {&dm2->COMPEDID, 37, "COMPONENTE", FieldType::String, 40, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The dataset must still be closed, so these fields come from their declarations and not
        // from a query.
        ASSERT_FALSE(c.dataSet->Active());
        EXPECT_EQ(c.dataSet->FieldCount(), c.count);
        const Field& field = c.dataSet->FieldByName(QString::fromLatin1(c.field));
        EXPECT_EQ(field.DataType(), c.type);
        EXPECT_EQ(field.Size(), c.size);
        EXPECT_EQ(field.Scale(), c.scale);
        EXPECT_EQ(field.Required(), c.required);
        EXPECT_EQ(field.InKey(), c.key);
        EXPECT_EQ(field.AsString(), QString());
        EXPECT_TRUE(field.IsNull());
    }
    // The source dataset SQLDS_Formulas reports the same 17 fields.
    EXPECT_EQ(dm->SQLDS_Formulas.FieldCount(), 17);
}

// A customer's table may carry columns of its own, in any place: the fixed fields take theirs by name, and
// nothing is read into or written from a column they do not name.
TEST_F(DataModulesTest, FixedFieldsTakeTheirColumnsByName)
{
    central(u"alter table FORMULAS add EXTRA varchar(10) default 'loja'"_qs);
    // EXTRA is moved to the second column, ahead of FORMULA, so binding by position would read it
    // into the wrong field.
    central(u"alter table FORMULAS alter column EXTRA position 2"_qs);
    central(u"update FORMULAS set EXTRA = 'minha'"_qs);

    dm->SQLDS_Formulas.SetCommandText(u"Select * from FORMULAS where CODIGOFORM = 1"_qs);
    dm->Formulas.Open();
    EXPECT_EQ(dm->Formulas.FieldCount(), 17);
    EXPECT_EQ(dm->Formulas.FindField(u"EXTRA"_qs), nullptr);
    // Fields(1) is still FORMULA, and EXTRA is not a field at all.
    EXPECT_EQ(dm->Formulas.Fields(1).FieldName(), u"FORMULA"_qs);
    EXPECT_EQ(dm->Formulas.FieldByName(u"FORMULA"_qs).AsString(), u"Creme Clareador"_qs);
    EXPECT_EQ(dm->Formulas.FieldByName(u"USO"_qs).AsString(), u"Tópico"_qs);

    ASSERT_TRUE(dm->PrepareTransactionConnection());
    // The save's first logged statement must not name EXTRA, and the column keeps the value set
    // before the save.
    ASSERT_TRUE(StatementBuilder(*dm).WriteRowsToTable(dm->Formulas, u"Formulas"_qs, dm->SQLConnection1));
    dm->SQLConnection_Transacao.Commit();
    EXPECT_FALSE(session().StatementLog->value(0).contains(u"EXTRA"_qs))
        << session().StatementLog->value(0).toStdString();
    EXPECT_EQ(centralQuery(u"select EXTRA, FORMULA from FORMULAS where CODIGOFORM = 1"_qs).rows[0][0].asText(),
              u"minha"_qs);

    // A statement that lacks a fixed field is refused rather than leave the field empty for a later save.
    dm->Formulas.Close();
    dm->SQLDS_Formulas.SetCommandText(u"Select CODIGOFORM, FORMULA from FORMULAS"_qs);
    EXPECT_THROW(dm->Formulas.Open(), DataSetError);
    EXPECT_FALSE(dm->Formulas.Active());
}

// A value the key cannot hold is the key of no row: FindKey answers false, as for any unknown key.
TEST_F(DataModulesTest, FindKeyAnswersFalseForValuesTheKeyCannotHold)
{
    central(u"insert into USUARIOS (USUARIO, SENHA) values ('JOSÉ', 'x')"_qs);
    // A user of 30 A's is stored, so a 31-character search would find it if it were cut to the
    // key's length.
    central(u"insert into USUARIOS (USUARIO, SENHA) values ('%1', 'y')"_qs.arg(QString(30, u'A')));
    dm->Usuarios.Open();
    dm2->PEDIFORM.Open();
    // One stored order row gives PEDIFORM a first record for RecNo to report.
    dm2->PEDIFORM.Append();
    dm2->PEDIFORM.FieldByName(u"ESTACAO"_qs).SetAsString(u"01"_qs);
    dm2->PEDIFORM.FieldByName(u"NPEDIDO"_qs).SetAsInteger(12);
    dm2->PEDIFORM.FieldByName(u"NFORMULA"_qs).SetAsInteger(1);
    dm2->PEDIFORM.Post();

    // In the last case, 99999999999 is larger than the 32-bit integer maximum of 2147483647.
    const std::pair<ClientDataSet*, QStringList> cases[] = {
        {&dm->Usuarios, {u"JOSÉ\u4e00"_qs}},               // a character outside Windows-1252
        {&dm->Usuarios, {QString(31, u'A')}},              // longer than the key: its beginning is another user
        {&dm2->PEDIFORM, {u"01"_qs, u"doze"_qs, u"1"_qs}}, // letters for an integer key
        {&dm2->PEDIFORM, {u"01"_qs, u"99999999999"_qs}},   // beyond an integer
    };
    for (const auto& [dataSet, values] : cases) {
        SCOPED_TRACE(values.join(u'/').toStdString());
        dataSet->First();
        // A refused value leaves the cursor on record 1.
        EXPECT_FALSE(dataSet->FindKey(values));
        EXPECT_EQ(dataSet->RecNo(), 1);
    }
    // Values the key can hold still match, including the accented JOSÉ, which Windows-1252 can
    // encode.
    EXPECT_TRUE(dm->Usuarios.FindKey(QStringList{u"JOSÉ"_qs}));
    EXPECT_EQ(dm->Usuarios.FieldByName(u"SENHA"_qs).AsString(), u"x"_qs);
    EXPECT_TRUE(dm2->PEDIFORM.FindKey(QStringList{u"01"_qs, u"12"_qs, u"1"_qs}));
}
