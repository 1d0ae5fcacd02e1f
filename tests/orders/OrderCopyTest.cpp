/*
 * Tests copying a formula from the central database into one order slot of the temporary database,
 * triggered by clicking "&Usar Fórmula" after the program starts in search mode with a
 * workstation, an order number and a formula number. The suite seeds the central tables once and
 * adds two check constraints to the temporary tables so that chosen rows are refused. Each test
 * then resets the order tables to OrderRowsBefore and removes the notice file. showFormula puts a
 * formula on screen, useFormula clicks the button while recording close requests and pauses, and
 * rows, everyOrderRow and slotItems read the temporary database back as text for comparison. The
 * cases cover the written rows and statements, argument checks, duplicate components, an unchanged
 * slot when the copy fails part-way, and whether the window closes.
 */
#include "support/ShellFixture.h"

#include "data/Connections.h"
#include "driver/Value.h"
#include "platform/System.h"

#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <memory>

namespace {

using namespace korvante;
using test::ShellTest;

// Both names are longer than 40 characters, so the first test expects them cut with left(40) in
// COMPONENTE and COMPONENTEDIG.
const QString C002Name = QStringLiteral("Extrato Glicólico de Camomila Padronizado em Apigenina 0,5% Forte");
const QString C002ItemName = QStringLiteral("Camomila extrato glicólico padronizado conforme farmacopeias");

// The register, and formulas whose items cover what the copy meets: a name differing from the register's, a
// code missing from it, names and units wider than the order's columns, items without a name, a code with a
// quote, a component chosen twice, and rows the temporary database refuses.
const QStringList CentralFixture{
    u"insert into COMPONEN (CODIGO, COMPONENTE, PRECOR) values ('C001', 'Ácido Glicólico', 2.5)"_qs,
    u"insert into COMPONEN (CODIGO, COMPONENTE, PRECOR) values ('C002', '"_qs + C002Name + u"', 0.8)"_qs,
    u"insert into COMPONEN (CODIGO, COMPONENTE, PRECOR) values ('C003', 'Vitamina E', 1.25)"_qs,
    u"insert into COMPONEN (CODIGO, COMPONENTE, PRECOR) values ('Q''1', 'Óleo de Rosa Mosqueta', 3)"_qs,
    u"insert into COMPONEN (CODIGO, COMPONENTE, PRECOR) values ('C010', 'Base Creme Não Iônico', 0.1)"_qs,

    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, PRECO, POSOLOGIA, VOLUMETOTAL, QDECAPSULAS, UNIDADE, "
    "VALIDADE, OBSERVACAO, PROCED_MANIP, PROCED_MANIP2, GRUPO, FORMAFARMA, ROTULO) values (9001, "
    "'Creme Clareador Teste', 'Externo', 45.5, 'Aplicar à noite', 60, 1, 'gotas', 'Da MP', 'Obs', 'Misturar', "
    "'Envasar', 'A', 'Creme', 'Uso externo')"_qs,
    // Stored out of ORDEM order on purpose.
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, COMPONENTE) values "
    "(90016, 9001, 'X998', 1, 'g', 'A', 6, null)"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, COMPONENTE) values "
    "(90013, 9001, 'C002', 0.5, 'gotas', 'C', 3, '"_qs +
        C002ItemName + u"')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, COMPONENTE) values "
    "(90011, 9001, 'C001', 10, 'g', 'A', 1, 'Acido glicolico')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, COMPONENTE) values "
    "(90012, 9001, 'X999', 3, 'mL', 'B', 2, 'Componente Sem Cadastro')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, COMPONENTE) values "
    "(90014, 9001, 'C003', 2, 'g', 'A', 4, null)"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, COMPONENTE) values "
    "(90015, 9001, 'Q''1', 1, 'mL', 'A', 5, 'Rosa Mosqueta')"_qs,

    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, PRECO, VOLUMETOTAL, UNIDADE, VALIDADE, GRUPO, FORMAFARMA) "
    "values (9002, 'Xarope Teste', 'Oral', 12.3, 100, 'mL', 'da MP', 'B', 'Xarope')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(90021, 9002, 'C001', 1, 'g', 1, 'Ácido Glicólico')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(90022, 9002, 'C010', 50, 'g', 2, 'Base')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(90023, 9002, 'C001', 2, 'g', 3, 'AHA')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(90024, 9002, 'C003', 1, 'g', 4, 'Vitamina E')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(90025, 9002, 'X997', 1, 'g', 5, 'Vitamina E ')"_qs,

    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (9003, 'Item Recusado', 'Oral', 'A', "
    "'Creme')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, ORDEM, COMPONENTE) values "
    "(90031, 9003, 'C001', 1, 1, 'Ácido')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, ORDEM, COMPONENTE) values "
    "(90032, 9003, 'C003', 1, 2, 'Item que falha')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, ORDEM, COMPONENTE) values "
    "(90033, 9003, 'C010', 1, 3, 'Base')"_qs,

    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (9004, 'Fórmula que falha', 'Oral', "
    "'A', 'Creme')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, ORDEM, COMPONENTE) values "
    "(90041, 9004, 'C001', 1, 1, 'Ácido')"_qs,
};

// The slot 01/1234/2 holding an older formula, with rows around it that no copy into it may touch, and an item
// row without a workstation, which every copy removes.
const QStringList OrderRowsBefore{
    u"insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA, LOTE) values ('01', 1234, 2, 'Antiga', 7)"_qs,
    u"insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA, LOTE) values ('01', 1234, 3, 'Vizinha', 8)"_qs,
    u"insert into COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE) values ('01', 1234, 2, 'Velho A', 1)"_qs,
    u"insert into COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE) values ('01', 1234, 2, 'Velho B', 2)"_qs,
    u"insert into COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE) values ('01', 1234, 3, 'Vizinho', 3)"_qs,
    u"insert into COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE) values ('02', 1234, 2, 'Outra', 4)"_qs,
    u"insert into COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE) values ('', 1234, 2, 'Sem estação', 5)"_qs,
};

// Builds the search-mode command line: the mode word, the workstation, the order number and the
// formula-in-order number, then DEMO. Tests pass bad values through here to reach the copy's own
// checks.
QStringList searchArguments(const QString& workstation, const QString& order, const QString& formula)
{
    return {u"Pesquisa"_qs, workstation, order, formula, u"DEMO"_qs};
}

// The slot every successful copy writes into: workstation 01, order 1234, formula 2, which
// OrderRowsBefore already fills with 'Antiga' and two items.
const QStringList Slot = searchArguments(u"01"_qs, u"1234"_qs, u"2"_qs);

QString shown(const driver::Value& value)
{
    switch (value.kind()) {
    case driver::Value::Kind::Null:
        return u"null"_qs;
    case driver::Value::Kind::Integer:
    case driver::Value::Kind::Double:
        return QString::number(value.asDouble());
    case driver::Value::Kind::Bytes:
        return QString::fromLatin1(value.asBytes());
    default:
        return value.asText();
    }
}

// Returns the whole file, or an empty array when it cannot be opened, so a missing notice reads
// the same as an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class OrderCopyTest : public ShellTest
{
protected:
    // Runs once for the suite. It seeds the central tables, then adds constraints to the temporary
    // COMPEDID and PEDIFORM that refuse an item typed as 'Item que falha' and a formula named
    // 'Fórmula que falha'. 'is distinct from' lets nulls through, so only those exact names fail,
    // and only formulas 9003 and 9004 carry them.
    static void SetUpTestSuite()
    {
        ShellTest::SetUpTestSuite();
        // Without a valid installation there is nothing to seed, so the suite returns before
        // touching any database.
        if (!installed_->isValid())
            return;
        for (const QString& sql : CentralFixture)
            installed_->executeCentral(sql);
        installed_->executeTemporary(u"alter table COMPEDID add constraint CK_ITEM_QUE_FALHA check "
                                     "(COMPONENTEDIG is distinct from 'Item que falha')"_qs);
        installed_->executeTemporary(u"alter table PEDIFORM add constraint CK_FORMULA_QUE_FALHA check "
                                     "(NOMEFORMULA is distinct from 'Fórmula que falha')"_qs);
        // The notice must be the configuration's very bytes: a line the reader ignores, with a Windows-1252
        // letter and no line end.
        QFile ini(installed_->nativeFolder() + u"/KORVANTE.INI"_qs);
        // Append keeps the existing configuration and puts the bytes at its very end; the first
        // test checks that the notice ends the same way.
        if (ini.open(QIODevice::Append))
            ini.write("\r\nobserva\xE7\xE3o");
    }

    // Runs before each test and again at the top of every case loop. It empties both order tables,
    // refills them from OrderRowsBefore and deletes the notice, so each case starts from the same
    // rows and with no notice file.
    void SetUp() override
    {
        ShellTest::SetUp();
        p().executeTemporary(u"delete from COMPEDID"_qs);
        p().executeTemporary(u"delete from PEDIFORM"_qs);
        for (const QString& sql : OrderRowsBefore)
            p().executeTemporary(sql);
        QFile::remove(notice());
    }

    // The file the copy leaves under Interfac01; the tests compare its bytes with KORVANTE.INI and
    // check when it appears relative to the close requests.
    QString notice() { return p().nativeFolder() + u"/Interfac01/ADICIONA.TXT"_qs; }

    // Starts in search mode and leaves the formula on screen as the details view does.
    void showFormula(const QStringList& arguments, int code)
    {
        startOrFail(arguments);
        // Loads exactly one formula by code; opening Formulas must also leave CompForm open with
        // its items, which the assertion checks.
        p().dm().SQLDS_Formulas.SetCommandText(u"select * from FORMULAS where CODIGOFORM = "_qs +
                                               QString::number(code));
        p().dm().Formulas.Open();
        ASSERT_TRUE(p().dm().CompForm.Active());
        // A hidden search panel sends the click down the loaded-formula path instead of the
        // pick-from-list path; the last test hides it with nothing loaded to reach that path's
        // error.
        p().ui().pnlProcura->hide();
    }

    // Records what one click caused: how many times the window was asked to close, whether the
    // notice already existed at the first request, and the number and total length of pauses.
    struct Closing
    {
        int requests = 0;
        bool noticeAtFirstRequest = false;
        int pauses = 0;
        int pausedMilliseconds = 0;
    };

    // Clicks "&Usar Fórmula", counting the requests to close the window and the pauses.
    std::shared_ptr<Closing> useFormula()
    {
        auto closing = std::make_shared<Closing>();
        auto& window = p().program().window();
        // The handler is wrapped rather than replaced: the original still runs and its result is
        // returned, so closing behaves as usual while being counted. The lambda's copy of the
        // shared pointer keeps Closing alive after useFormula returns.
        window.onCloseRequest = [closing, original = window.onCloseRequest, path = notice()] {
            // Only the first request looks at the notice. This separates a copy that wrote the
            // notice before asking to close from a close that leaves the notice only afterwards.
            if (++closing->requests == 1)
                closing->noticeAtFirstRequest = QFile::exists(path);
            return original();
        };
        // When the platform pause is not a RecordingPause, both pause counts stay 0 instead of
        // failing.
        auto* pause = dynamic_cast<test::RecordingPause*>(&platform::pause());
        // Counts are taken as differences from the values before the click, because the recorder
        // may already hold earlier pauses.
        const int callsBefore = pause ? pause->calls() : 0;
        const int totalBefore = pause ? pause->totalMilliseconds() : 0;
        p().ui().BotUsarForm->click();
        // Lets the work the click queued run before the counts and the database are read.
        p().processEvents();
        if (pause) {
            closing->pauses = pause->calls() - callsBefore;
            closing->pausedMilliseconds = pause->totalMilliseconds() - totalBefore;
        }
        return closing;
    }

    // Runs one query on a fresh Check connection to the Interfac database and releases it before
    // converting. Each row is returned as texts made by shown, so expectations are plain string
    // tables.
    std::vector<QStringList> rows(const QString& sql)
    {
        data::SQLConnection connection(u"Check"_qs);
        data::SetupConnection(connection, u"Interfac"_qs);
        const driver::QueryResult result = connection.query(sql);
        connection.release();
        std::vector<QStringList> out;
        for (const auto& row : result.rows) {
            QStringList texts;
            for (const auto& value : row)
                texts << shown(value);
            out.push_back(texts);
        }
        return out;
    }

    // Returns every row of both order tables, PEDIFORM first, each in a fixed order, so a single
    // before-and-after comparison proves that nothing in either table changed.
    std::vector<QStringList> everyOrderRow()
    {
        std::vector<QStringList> all = rows(u"select * from PEDIFORM order by ESTACAO, NPEDIDO, NFORMULA"_qs);
        for (auto& row : rows(u"select * from COMPEDID order by ESTACAO, NPEDIDO, NFORMULA, COMPONENTE"_qs))
            all.push_back(row);
        return all;
    }

    // Returns the items of slot 01/1234/2 sorted by ORDEM. Tests index a row by column position: 0
    // is ORDEM, 1 COMPONENTE, 2 COMPONENTEDIG and 7 VALOR.
    std::vector<QStringList> slotItems()
    {
        return rows(u"select ORDEM, COMPONENTE, COMPONENTEDIG, CODIGOCOMP, QDEDIG, UNIDDIG, GRUPO, VALOR, "
                    "FORMULAPREDEFINIDA, QDE, UNID from COMPEDID where ESTACAO = '01' and NPEDIDO = 1234 and "
                    "NFORMULA = 2 order by ORDEM"_qs);
    }
};

// Copies formula 9001 into the occupied slot, then checks the rows written, the statements run,
// the messages, and how the program closes.
TEST_F(OrderCopyTest, TheFormulaAndEveryItemReplaceWhatTheSlotHeld)
{
    ASSERT_NO_FATAL_FAILURE(showFormula(Slot, 9001));
    QStringList statements;
    // Statements from both connections go into one list, so the checks below hold whichever
    // connection ran them.
    p().dm2().SQLConnection1.OnStatement = [&statements](const QString& sql) { statements << sql; };
    p().dm().SQLConnection1.OnStatement = [&statements](const QString& sql) { statements << sql; };
    p().dm().CompForm.Last(); // wherever the cursor stands

    const auto closing = useFormula();

    // One row per formula item, in ORDEM order. VALOR is QDE times the register's PRECOR, e.g.
    // C001 10 × 2.5 = 25 and C002 0.5 × 0.8 = 0.4, and it is 0 for the two codes the register
    // lacks. COMPONENTE takes the register name, else the item's name, else empty; COMPONENTEDIG
    // keeps the item's name or null. Units are cut to three characters (gotas becomes got), and
    // QDE and UNID stay null.
    const std::vector<QStringList> items{
        {u"1"_qs, u"Ácido Glicólico"_qs, u"Acido glicolico"_qs, u"C001"_qs, u"10"_qs, u"g"_qs, u"A"_qs, u"25"_qs,
         u"FPD"_qs, u"null"_qs, u"null"_qs},
        {u"2"_qs, u"Componente Sem Cadastro"_qs, u"Componente Sem Cadastro"_qs, u"X999"_qs, u"3"_qs, u"mL"_qs, u"B"_qs,
         u"0"_qs, u"FPD"_qs, u"null"_qs, u"null"_qs},
        {u"3"_qs, C002Name.left(40), C002ItemName.left(40), u"C002"_qs, u"0.5"_qs, u"got"_qs, u"C"_qs, u"0.4"_qs,
         u"FPD"_qs, u"null"_qs, u"null"_qs},
        {u"4"_qs, u"Vitamina E"_qs, u"null"_qs, u"C003"_qs, u"2"_qs, u"g"_qs, u"A"_qs, u"2.5"_qs, u"FPD"_qs, u"null"_qs,
         u"null"_qs},
        {u"5"_qs, u"Óleo de Rosa Mosqueta"_qs, u"Rosa Mosqueta"_qs, u"Q'1"_qs, u"1"_qs, u"mL"_qs, u"A"_qs, u"3"_qs,
         u"FPD"_qs, u"null"_qs, u"null"_qs},
        {u"6"_qs, u""_qs, u"null"_qs, u"X998"_qs, u"1"_qs, u"g"_qs, u"A"_qs, u"0"_qs, u"FPD"_qs, u"null"_qs,
         u"null"_qs},
    };
    EXPECT_EQ(slotItems(), items);
    // This row replaces 'Antiga', and its LOTE 7 is gone. OEADIC repeats VOLUMETOTAL 60, the label
    // gains the ROTULO PRE DEFINIDO prefix with ROTPRONTO P, PADRAOPRECO repeats the price 45.5,
    // and ODCILI is 1 for the validity Da MP.
    const std::vector<QStringList> formula{{u"01"_qs,      u"1234"_qs,
                                            u"2"_qs,       u"Creme"_qs,
                                            u"Externo"_qs, u"Aplicar à noite"_qs,
                                            u"60"_qs,      u"60"_qs,
                                            u"1"_qs,       u"got"_qs,
                                            u"Da MP"_qs,   u"Creme Clareador Teste"_qs,
                                            u"Obs"_qs,     u"Misturar"_qs,
                                            u"Envasar"_qs, u"ROTULO PRE DEFINIDO Uso externo"_qs,
                                            u"P"_qs,       u"45.5"_qs,
                                            u"45.5"_qs,    u"1"_qs,
                                            u"null"_qs,    u"null"_qs}};
    EXPECT_EQ(rows(u"select ESTACAO, NPEDIDO, NFORMULA, FORMAFARMA, USO, POSOLOGIA, VOLUMETOTAL, OEADIC, "
                   "QDECAPSULAS, UNIDADE, VALIDADE, NOMEFORMULA, OBSERVACAO, PROCED_MANIP, PROCED_MANIP2, ROTULO, "
                   "ROTPRONTO, PRECOFORMULA, PADRAOPRECO, ODCILI, FORMULA, LOTE from PEDIFORM where ESTACAO = '01' "
                   "and NPEDIDO = 1234 and NFORMULA = 2"_qs),
              formula);
    // The rows around the slot stay; the item without a workstation is gone.
    const std::vector<QStringList> others{{u"01"_qs, u"3"_qs, u"Vizinho"_qs}, {u"02"_qs, u"2"_qs, u"Outra"_qs}};
    // If the blank-workstation row survived, the not(...) filter would list it here as a third
    // row.
    EXPECT_EQ(rows(u"select ESTACAO, NFORMULA, COMPONENTE from COMPEDID where not (ESTACAO = '01' and NFORMULA = 2) "
                   "order by ESTACAO"_qs),
              others);
    // The neighbouring formula in the same order keeps its name and its LOTE 8.
    EXPECT_EQ(rows(u"select NOMEFORMULA, LOTE from PEDIFORM where NFORMULA = 3"_qs),
              (std::vector<QStringList>{{u"Vizinha"_qs, u"8"_qs}}));

    // One message is raised per code the register lacks, in ORDEM order; X998's empty brackets
    // come from its null item name.
    EXPECT_EQ(messages(),
              (QStringList{u"Erro nos dados. Não encontrei o Código X999(Componente Sem Cadastro) no Cadastro de "
                           "Componentes."_qs,
                           u"Erro nos dados. Não encontrei o Código X998() no Cadastro de Componentes."_qs}));
    EXPECT_TRUE(
        statements.contains(u"DELETE FROM COMPEDID WHERE ESTACAO = '01' AND NPEDIDO = 1234 AND NFORMULA = 2"_qs));
    EXPECT_TRUE(
        statements.contains(u"DELETE FROM PEDIFORM WHERE ESTACAO = '01' AND NPEDIDO = 1234 AND NFORMULA = 2"_qs));
    // The cleanup of items without a workstation matches both a null and an empty ESTACAO.
    EXPECT_TRUE(statements.contains(u"delete from COMPEDID where (ESTACAO is null) OR (ESTACAO = '')"_qs));
    // The code Q'1 reaches SQL with its quote doubled.
    EXPECT_TRUE(
        statements.contains(u"select "_qs + columns::ComponentColumns + u" from COMPONEN where CODIGO = 'Q''1'"_qs));

    // The copy leaves the notice before it asks the window to close; the pause comes before the second request.
    EXPECT_TRUE(closing->noticeAtFirstRequest);
    // A successful copy asks twice, with one 3000 ms pause between the requests, and the window
    // ends hidden.
    EXPECT_EQ(closing->requests, 2);
    EXPECT_EQ(closing->pauses, 1);
    EXPECT_EQ(closing->pausedMilliseconds, 3000);
    EXPECT_FALSE(p().window().isVisible());
    const QByteArray configuration = readFile(p().nativeFolder() + u"/KORVANTE.INI"_qs);
    EXPECT_TRUE(configuration.endsWith("observa\xE7\xE3o"));
    // The notice holds exactly the configuration's bytes, including the appended ones at the end.
    EXPECT_EQ(readFile(notice()), configuration);
}

// Each case copies into a freshly reset slot, then reads the formula's price, validity and label
// columns plus each item's VALOR.
TEST_F(OrderCopyTest, ThePriceSettingTheValidityAndTheLabelDecideWhatTheOrderCarries)
{
    struct Case
    {
        const char* name;
        int formula;
        const char* setting;
        QStringList formulaRow; // PRECOFORMULA, PADRAOPRECO, ODCILI, ROTULO, ROTPRONTO, UNIDADE, VALIDADE
        QStringList values;     // VALOR of each item
    };
    // With the setting Sim, prices are written. SIM differs only in case yet leaves every price
    // and VALOR null, so the comparison is case-sensitive. Formula 9002 has validity da MP, so
    // ODCILI stays null, and it has no ROTULO, so both label columns are null. Its values 2.5, 5
    // and 1.25 are 1 × 2.5, 50 × 0.1 and 1 × 1.25, and the repeated items are not copied.
    const Case cases[] = {
        {"Sim, Da MP, a label",
         9001,
         "Sim",
         {u"45.5"_qs, u"45.5"_qs, u"1"_qs, u"ROTULO PRE DEFINIDO Uso externo"_qs, u"P"_qs, u"got"_qs, u"Da MP"_qs},
         {u"25"_qs, u"0"_qs, u"0.4"_qs, u"2.5"_qs, u"3"_qs, u"0"_qs}},
        {"SIM is not Sim",
         9001,
         "SIM",
         {u"null"_qs, u"null"_qs, u"1"_qs, u"ROTULO PRE DEFINIDO Uso externo"_qs, u"P"_qs, u"got"_qs, u"Da MP"_qs},
         {u"null"_qs, u"null"_qs, u"null"_qs, u"null"_qs, u"null"_qs, u"null"_qs}},
        {"da MP is not Da MP, no label",
         9002,
         "Sim",
         {u"12.3"_qs, u"12.3"_qs, u"null"_qs, u"null"_qs, u"null"_qs, u"mL"_qs, u"da MP"_qs},
         {u"2.5"_qs, u"5"_qs, u"1.25"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_NO_FATAL_FAILURE(showFormula(Slot, c.formula));
        // The setting is changed after the formula is shown and before the click, and the copy
        // follows the new value.
        s().UseDefaultFormulaPrice = QString::fromUtf8(c.setting);
        useFormula();
        EXPECT_EQ(rows(u"select PRECOFORMULA, PADRAOPRECO, ODCILI, ROTULO, ROTPRONTO, UNIDADE, VALIDADE from "
                       "PEDIFORM where ESTACAO = '01' and NPEDIDO = 1234 and NFORMULA = 2"_qs),
                  std::vector<QStringList>{c.formulaRow});
        QStringList values;
        for (const QStringList& item : slotItems())
            values << item[7];
        EXPECT_EQ(values, c.values);
    }
}

// Formula 9002 lists C001 twice. It also has a code X997 whose item name 'Vitamina E ' differs
// from C003's name only by a trailing space.
TEST_F(OrderCopyTest, AComponentChosenTwiceIsCopiedOnceAndNamed)
{
    ASSERT_NO_FATAL_FAILURE(showFormula(Slot, 9002));
    useFormula();
    QStringList copied;
    for (const QStringList& item : slotItems())
        copied << item[0] + u" "_qs + item[1] + u" / "_qs + item[2];
    // ORDEM 3 and 5 are dropped, leaving 1, 2 and 4. The first occurrence stays and keeps its own
    // item name.
    EXPECT_EQ(copied, (QStringList{u"1 Ácido Glicólico / Ácido Glicólico"_qs, u"2 Base Creme Não Iônico / Base"_qs,
                                   u"4 Vitamina E / Vitamina E"_qs}));
    // By synonym (same register name), and by a name the server takes for the same key.
    EXPECT_EQ(
        messages(),
        (QStringList{u"Componente \"Ácido Glicólico\" aparece mais de uma vez na fórmula e foi copiado uma só "
                     "vez."_qs,
                     u"Erro nos dados. Não encontrei o Código X997(Vitamina E ) no Cadastro de Componentes."_qs,
                     u"Componente \"Vitamina E \" aparece mais de uma vez na fórmula e foi copiado uma só vez."_qs}));
    // A duplicate is only reported; the copy goes on and the program still closes.
    EXPECT_FALSE(p().window().isVisible());
}

// Each argument error is caught before any row changes. The message ends with the not-copied
// sentence, the tables match their earlier state, and the program still closes with one request
// and one pause, leaving a notice it did not have at that request.
TEST_F(OrderCopyTest, BadArgumentsChangeNothingAndTheProgramStillCloses)
{
    struct Case
    {
        QStringList arguments;
        QString message;
    };
    const QString notCopied = u" A fórmula não foi copiada para o pedido."_qs;
    // The workstation must be non-empty and at most 2 characters ("01'" has 3). Order and formula
    // numbers must parse as 32-bit integers, so text with spaces, 2147483648 (one past the
    // maximum) and 2.5 are refused; an empty formula number has its own message.
    const Case cases[] = {
        {searchArguments(u""_qs, u"1234"_qs, u"2"_qs),
         u"O código da estação do pedido não foi informado."_qs + notCopied},
        {searchArguments(u"01'"_qs, u"1234"_qs, u"2"_qs),
         u"O código da estação do pedido \"01'\" tem mais de 2 caracteres."_qs + notCopied},
        {searchArguments(u"01"_qs, u"1234 OR 1=1"_qs, u"2"_qs),
         u"O número do pedido \"1234 OR 1=1\" não é um número inteiro válido (de -2147483648 a 2147483647)."_qs +
             notCopied},
        {searchArguments(u"01"_qs, u"2147483648"_qs, u"2"_qs),
         u"O número do pedido \"2147483648\" não é um número inteiro válido (de -2147483648 a 2147483647)."_qs +
             notCopied},
        {searchArguments(u"01"_qs, u"1234"_qs, u"2.5"_qs),
         u"O número da fórmula no pedido \"2.5\" não é um número inteiro válido (de -2147483648 a 2147483647)."_qs +
             notCopied},
        {searchArguments(u"01"_qs, u"1234"_qs, u""_qs),
         u"O número da fórmula no pedido não foi informado."_qs + notCopied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u'|').toStdString());
        // Re-running SetUp gives each case the original rows and no notice.
        SetUp();
        const auto before = everyOrderRow();
        ASSERT_NO_FATAL_FAILURE(showFormula(c.arguments, 9001));
        const auto closing = useFormula();
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(everyOrderRow(), before);
        EXPECT_FALSE(closing->noticeAtFirstRequest);
        EXPECT_EQ(closing->requests, 1);
        EXPECT_EQ(closing->pauses, 1);
        EXPECT_TRUE(QFile::exists(notice())) << "the closing leaves its notice";
        EXPECT_FALSE(p().window().isVisible());
    }
}

// A two-character workstation passes even with a quote and is written as given, while +12 and -3
// parse to 12 and -3. Statements double the quote, giving '0'''.
TEST_F(OrderCopyTest, ValidArgumentsAreStoredAsNumbersAndAQuotedWorkstationAsGiven)
{
    ASSERT_NO_FATAL_FAILURE(showFormula(searchArguments(u"0'"_qs, u"+12"_qs, u"-3"_qs), 9002));
    QStringList statements;
    p().dm2().SQLConnection1.OnStatement = [&statements](const QString& sql) { statements << sql; };
    useFormula();
    EXPECT_EQ(rows(u"select ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA from PEDIFORM where ESTACAO = '0'''"_qs),
              (std::vector<QStringList>{{u"0'"_qs, u"12"_qs, u"-3"_qs, u"Xarope Teste"_qs}}));
    EXPECT_EQ(rows(u"select count(*) from COMPEDID where ESTACAO = '0''' and NPEDIDO = 12 and NFORMULA = -3"_qs),
              (std::vector<QStringList>{{u"3"_qs}}));
    EXPECT_TRUE(
        statements.contains(u"DELETE FROM COMPEDID WHERE ESTACAO = '0''' AND NPEDIDO = 12 AND NFORMULA = -3"_qs));
}

// The database may refuse the second item (9003), refuse the formula row after every item was
// written (9004), be unreachable, or the items may never have been loaded. In every case the order
// tables end exactly as before, one message names the cause, and the program closes with one
// request and no notice at it.
TEST_F(OrderCopyTest, AFailureHalfWayLeavesTheSlotExactlyAsItWas)
{
    enum class Trouble { None, TemporaryAway, ItemsNotLoaded };
    struct Case
    {
        const char* name;
        int formula;
        Trouble trouble;
        QString messagePart;
    };
    const Case cases[] = {
        {"the second item refused", 9003, Trouble::None, u"CK_ITEM_QUE_FALHA"_qs},
        {"the formula row refused after every item", 9004, Trouble::None, u"CK_FORMULA_QUE_FALHA"_qs},
        {"the temporary database unreachable", 9001, Trouble::TemporaryAway,
         u"Erro ao tentar conectar a base de dados temporária!"_qs},
        {"the items not loaded", 9001, Trouble::ItemsNotLoaded,
         u"Os componentes da fórmula não foram carregados. A fórmula não foi copiada para o pedido."_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const auto before = everyOrderRow();
        ASSERT_NO_FATAL_FAILURE(showFormula(Slot, c.formula));
        // Closing CompForm after showFormula leaves the formula on screen without its items.
        if (c.trouble == Trouble::ItemsNotLoaded)
            p().dm().CompForm.Close();
        std::shared_ptr<Closing> closing;
        {
            // The block limits the Unreachable's lifetime to the click, and moved() must confirm
            // it took effect before clicking.
            std::unique_ptr<Unreachable> away;
            if (c.trouble == Trouble::TemporaryAway) {
                away = std::make_unique<Unreachable>(p(), "Interfac");
                ASSERT_TRUE(away->moved());
            }
            closing = useFormula();
        }
        EXPECT_EQ(everyOrderRow(), before);
        // This must be an ASSERT so that front() below is never read from an empty list.
        ASSERT_EQ(messages().size(), 1) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(messages().front().contains(c.messagePart)) << messages().front().toStdString();
        EXPECT_FALSE(closing->noticeAtFirstRequest);
        EXPECT_EQ(closing->requests, 1);
        EXPECT_FALSE(p().window().isVisible());
    }
}

// Clicking with no formula ready only shows a message. No rows change, no close is requested and
// no pause happens, so the window stays visible.
TEST_F(OrderCopyTest, WithoutAFormulaOnScreenNothingIsCopiedAndTheProgramStaysOpen)
{
    struct Case
    {
        const char* name;
        const char* list; // the search list's statement, or null for none open
        bool listShown;
        QString message;
    };
    // The three cases are: a visible panel with no open list; a list whose only row has SELECIONAR
    // 0; and a hidden panel with nothing loaded, whose message shows an empty name between the
    // quotes.
    const Case cases[] = {
        {"no list", nullptr, true, u"Nenhum item listado!"_qs},
        {"no row marked", "select CODIGOFORM, FORMULA, 0 as SELECIONAR from FORMULAS where CODIGOFORM = 9001", true,
         u"Selecione uma fórmula da lista por favor!"_qs},
        {"no formula loaded", nullptr, false, u"Ero ao tentar usar a fórmula \"  \"!"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const auto before = everyOrderRow();
        startOrFail(Slot);
        // Opening CDS_Formulas2 fills the search list that the click inspects while the panel is
        // shown.
        if (c.list) {
            p().dm().SQLDS_Formulas2.SetCommandText(QString::fromUtf8(c.list));
            p().dm().CDS_Formulas2.Open();
        }
        if (!c.listShown)
            p().ui().pnlProcura->hide();
        const auto closing = useFormula();
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(everyOrderRow(), before);
        EXPECT_EQ(closing->requests, 0);
        EXPECT_EQ(closing->pauses, 0);
        EXPECT_TRUE(p().window().isVisible());
    }
}

} // namespace
