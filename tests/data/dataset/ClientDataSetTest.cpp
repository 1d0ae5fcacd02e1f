/*
 * Exercises the client dataset against a seeded database under Brazilian regional settings. Each
 * test reads through a Chain built from the connection, a name and a select, and drives its data
 * member. The fixture seeds three FORMULAS rows and three COMPFORM rows that the expected counts
 * depend on. A table-driven test replays editing and navigation operations, each from a freshly
 * reopened dataset, and checks the event order and the final state. The other tests cover field
 * metadata, column widths, AfterScroll reopening another dataset, suspended controls, filter
 * parsing, the round trip of every value kind through ApplyUpdates, and shared long texts.
 */
#include "support/DataSetFixture.h"

#include <functional>

using namespace korvante::data;
using korvante::driver::SQLConnection;
using korvante::test::Chain;
using korvante::test::DataSetDatabase;
using korvante::test::EventLog;

namespace {

// The 17 columns end with DATAHORA at index 16, and ordering by CODIGOFORM makes Creme, Gel and
// Loção RecNo 1, 2 and 3.
const QString formulasSql = QStringLiteral(
    "select CODIGOFORM, FORMULA, USO, PRECO, POSOLOGIA, VOLUMETOTAL, QDECAPSULAS, UNIDADE, VALIDADE, CODIGO, "
    "OBSERVACAO, PROCED_MANIP, PROCED_MANIP2, GRUPO, FORMAFARMA, ROTULO, DATAHORA from FORMULAS order by CODIGOFORM");

// Members are built in declaration order before the constructor body runs, so the rows below are
// inserted after the Formulas chain exists; every test opens it only afterwards.
class ClientDataSetTest : public ::testing::Test
{
protected:
    ClientDataSetTest()
    {
        DataSetDatabase::configure(connection, DataSetDatabase::central);
        // Only Creme has DATAHORA and ROTULO, Gel has price 3 and Loção has no price, so "PRECO >=
        // 3" keeps 2 rows, "PRECO is null" keeps 1 and "DATAHORA > '14/03/2024'" keeps 1.
        connection.ExecuteDirect(QStringLiteral("insert into FORMULAS (CODIGOFORM, FORMULA, PRECO, DATAHORA, ROTULO) "
                                                "values (1, 'Creme', 12.5, '2024-03-15 10:05:03', 'Uso externo')"));
        connection.ExecuteDirect(
            QStringLiteral("insert into FORMULAS (CODIGOFORM, FORMULA, PRECO) values (2, 'Gel', 3)"));
        connection.ExecuteDirect(QStringLiteral("insert into FORMULAS (CODIGOFORM, FORMULA) values (3, 'Loção')"));
        // Formula 1 gets two components, formula 2 one and formula 3 none, which gives the reload
        // counts 2, 1, 0 and the starting count of 2 in the CompForm tests.
        for (const char* item :
             {"(10, 1, 'A1', 'Lactose', 2)", "(11, 1, 'A2', 'Ureia', 1)", "(12, 2, 'B1', 'Carbopol', 1)"})
            connection.ExecuteDirect(
                QStringLiteral("insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, COMPONENTE, ORDEM) values ") +
                QLatin1String(item));
    }

    // Declared first, so it is destroyed last and stays in force while every other member runs; it
    // makes the comma the decimal separator and dates day/month/year.
    RegionalSettingsScope brazilian{RegionalSettings::brazilian()};
    DataSetDatabase db;
    SQLConnection connection{QStringLiteral("SQLConnection1")};
    Chain formulas{connection, QStringLiteral("Formulas"), formulasSql};
};

// One scripted operation and the state expected after it; a recordCount of -1 skips that check,
// because RecordCount on a closed dataset throws.
struct OperationCase
{
    const char* what;
    std::function<void(ClientDataSet&, EventLog&)> steps;
    // Space-separated event names as EventLog::take returns them, with only the events since the
    // last take.
    const char* events;
    // True when steps let a DataSetError escape.
    bool fails;
    DataSetState state;
    int recNo;
    int recordCount;
    bool eof;
    int changes;
    const char* formula; // FORMULA of the current row afterwards; nullptr: not looked at
};

// The operations the screens lean on, each from a freshly opened Formulas holding Creme, Gel and Loção.
TEST_F(ClientDataSetTest, OperationsMoveEditAndRunTheirEventsInOrder)
{
    using S = DataSetState;
    // FieldByName matches case-insensitively, so the cases may write "codigoform" or "CODIGOFORM".
    const auto set = [](ClientDataSet& ds, const char* name, const char* text) {
        ds.FieldByName(QLatin1String(name)).SetAsString(QString::fromUtf8(text));
    };
    // Each case starts on row 1 with an empty log; a take() inside steps drops the events of the
    // setup moves, so only what follows it is compared. In "next on the last row", SetRecNo(3) and
    // take, then two Next calls, leave no events, Eof true and RecNo 3.
    const OperationCase cases[] = {
        {"open shows the first row", [](ClientDataSet& ds, EventLog&) { ds.Close(), ds.Open(); }, "Scroll", false,
         S::Browse, 1, 3, false, 0, "Creme"},
        {"open of an open dataset does nothing", [](ClientDataSet& ds, EventLog&) { ds.Next(), ds.Open(); }, "Scroll",
         false, S::Browse, 2, 3, false, 0, "Gel"},
        {"next on the last row sets Eof without scrolling",
         [](ClientDataSet& ds, EventLog& log) { ds.SetRecNo(3), log.take(), ds.Next(), ds.Next(); }, "", false,
         S::Browse, 3, 3, true, 0, "Loção"},
        {"first clears Eof", [](ClientDataSet& ds, EventLog& log) { ds.Last(), log.take(), ds.First(); }, "Scroll",
         false, S::Browse, 1, 3, false, 0, "Creme"},
        {"an untouched appended row disappears on First", [](ClientDataSet& ds, EventLog&) { ds.Append(), ds.First(); },
         "BeforeInsert Insert Scroll Cancel Scroll Scroll", false, S::Browse, 1, 3, false, 0, "Creme"},
        {"a changed appended row is posted by Next",
         [&](ClientDataSet& ds, EventLog&) { ds.Append(), set(ds, "codigoform", "9"), ds.Next(); },
         "BeforeInsert Insert Scroll Post", false, S::Browse, 4, 4, true, 1, ""},
        {"Append posts the row being appended first",
         [&](ClientDataSet& ds, EventLog&) {
             // The second Append posts the first new row (one change), then starts another insert:
             // RecNo 5 counts the row being appended while RecordCount 4 does not.
             ds.Append(), set(ds, "CODIGOFORM", "9"), set(ds, "FORMULA", "Xarope"), ds.Append();
         },
         "BeforeInsert Insert Scroll Post BeforeInsert Insert Scroll", false, S::Insert, 5, 4, false, 1, ""},
        {"Post without a required value fails through OnPostError",
         [&](ClientDataSet& ds, EventLog&) { ds.Append(), set(ds, "FORMULA", "Sem código"), ds.Post(); },
         "BeforeInsert Insert Scroll PostError", true, S::Insert, 4, 3, false, 0, "Sem código"},
        {"Cancel of an appended row removes it",
         [&](ClientDataSet& ds, EventLog&) { ds.Append(), set(ds, "CODIGOFORM", "9"), ds.Cancel(); },
         "BeforeInsert Insert Scroll Cancel Scroll", false, S::Browse, 3, 3, false, 0, "Loção"},
        {"Cancel of an edit restores the row",
         [&](ClientDataSet& ds, EventLog&) { ds.Edit(), set(ds, "FORMULA", "Outro"), ds.Cancel(); }, "Edit Cancel",
         false, S::Browse, 1, 3, false, 0, "Creme"},
        {"Edit of a row being edited does nothing",
         [&](ClientDataSet& ds, EventLog&) { ds.Edit(), set(ds, "FORMULA", "Pomada"), ds.Edit(); }, "Edit", false,
         S::Edit, 1, 3, false, 0, "Pomada"},
        {"an untouched edit is cancelled by Next", [](ClientDataSet& ds, EventLog&) { ds.Edit(), ds.Next(); },
         "Edit Cancel Scroll", false, S::Browse, 2, 3, false, 0, "Gel"},
        {"a changed edit is posted by First",
         [&](ClientDataSet& ds, EventLog& log) {
             // First posts the changed edit and scrolls; Next returns to row 2 so the FORMULA
             // check reads the posted "Gel forte".
             ds.SetRecNo(2), log.take(), ds.Edit(), set(ds, "FORMULA", "Gel forte"), ds.First(), ds.Next();
         },
         "Edit Post Scroll Scroll", false, S::Browse, 2, 3, false, 1, "Gel forte"},
        {"Delete runs AfterDelete then AfterScroll", [](ClientDataSet& ds, EventLog&) { ds.Delete(); },
         "BeforeDelete Delete Scroll", false, S::Browse, 1, 2, false, 1, "Gel"},
        {"Delete of the last row makes the previous one current",
         [](ClientDataSet& ds, EventLog& log) { ds.SetRecNo(3), log.take(), ds.Delete(); },
         "BeforeDelete Delete Scroll", false, S::Browse, 2, 2, false, 1, "Gel"},
        {"Delete of an appended row cancels it",
         [](ClientDataSet& ds, EventLog& log) { ds.Append(), log.take(), ds.Delete(); }, "Cancel Scroll", false,
         S::Browse, 3, 3, false, 0, "Loção"},
        {"Edit of an empty dataset appends",
         [](ClientDataSet& ds, EventLog& log) {
             // No row has CODIGOFORM above 100, so the dataset is empty and Edit starts an insert:
             // state Insert, RecNo 1, RecordCount 0.
             ds.SetFilter(QStringLiteral("CODIGOFORM > 100")), ds.SetFiltered(true), log.take(), ds.Edit();
         },
         "BeforeInsert Insert Scroll", false, S::Insert, 1, 0, false, 0, ""},
        {"read-only refuses Edit", [](ClientDataSet& ds, EventLog&) { ds.SetReadOnly(true), ds.Edit(); }, "", true,
         S::Browse, 1, 3, false, 0, "Creme"},
        {"read-only refuses Append", [](ClientDataSet& ds, EventLog&) { ds.SetReadOnly(true), ds.Append(); }, "", true,
         S::Browse, 1, 3, false, 0, "Creme"},
        {"read-only refuses Delete", [](ClientDataSet& ds, EventLog&) { ds.SetReadOnly(true), ds.Delete(); }, "", true,
         S::Browse, 1, 3, false, 0, "Creme"},
        {"Refresh posts the edit, then refuses while changes are pending",
         [&](ClientDataSet& ds, EventLog&) { ds.Edit(), set(ds, "FORMULA", "Creme II"), ds.Refresh(); }, "Edit Post",
         true, S::Browse, 1, 3, false, 1, "Creme II"},
        {"Refresh without changes reads again and keeps the position",
         [](ClientDataSet& ds, EventLog& log) { ds.SetRecNo(2), log.take(), ds.Edit(), ds.Refresh(); }, "Edit Cancel",
         false, S::Browse, 2, 3, false, 0, "Gel"},
        {"Close loses what was not sent",
         [](ClientDataSet& ds, EventLog& log) { ds.Delete(), ds.Close(), log.take(), ds.Open(); }, "Scroll", false,
         S::Browse, 1, 3, false, 0, "Creme"},
        {"RecordCount of a closed dataset is an error",
         [](ClientDataSet& ds, EventLog&) { ds.Close(), ds.RecordCount(); }, "", true, S::Inactive, 0, -1, true, 0, ""},
        {"the filter lets only its rows through",
         [](ClientDataSet& ds, EventLog&) {
             // The spaces around the expression are accepted; only Gel passes, and switching the
             // filter on raises one Scroll to it.
             ds.SetFilter(QStringLiteral(" not (CODIGOFORM in (1, 3)) ")), ds.SetFiltered(true);
         },
         "Scroll", false, S::Browse, 1, 1, false, 0, "Gel"},
        {"FindKey makes the row current",
         [](ClientDataSet& ds, EventLog&) {
             // FindKey searches by the key fields, so they must be set first; a false result is
             // turned into a failure of the case.
             ds.SetKeyFields({QStringLiteral("CODIGOFORM")});
             if (!ds.FindKey(QStringList{QStringLiteral("3")}))
                 throw DataSetError(QStringLiteral("not found"));
         },
         "Scroll", false, S::Browse, 3, 3, false, 0, "Loção"},
        {"FindKey without a match leaves the current row",
         [](ClientDataSet& ds, EventLog& log) {
             // Moving to Gel before clearing the log lets a miss prove the position stays on RecNo
             // 2 and raises no event.
             ds.SetKeyFields({QStringLiteral("CODIGOFORM")}), ds.Next(), log.take();
             if (ds.FindKey(QStringList{QStringLiteral("7")}))
                 throw DataSetError(QStringLiteral("found"));
         },
         "", false, S::Browse, 2, 3, false, 0, "Gel"},
        {"assigning outside Edit or Append is an error", [&](ClientDataSet& ds, EventLog&) { set(ds, "FORMULA", "X"); },
         "", true, S::Browse, 1, 3, false, 0, "Creme"},
    };

    // One dataset and one log serve every case, so each iteration undoes everything a case may
    // have changed before reopening.
    ClientDataSet& ds = formulas.data;
    EventLog log(ds);
    for (const OperationCase& c : cases) {
        // Closing first drops any row being inserted or edited and any unsent change left by the
        // previous case.
        ds.Close();
        ds.SetFiltered(false);
        ds.SetFilter({});
        ds.SetReadOnly(false);
        ds.SetKeyFields({});
        ds.Open();
        // Drops the Scroll raised by Open so the case's events start empty.
        log.take();
        bool failed = false;
        try {
            c.steps(ds, log);
        } catch (const DataSetError&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails) << c.what;
        EXPECT_EQ(log.take(), QLatin1String(c.events)) << c.what;
        EXPECT_EQ(ds.State(), c.state) << c.what;
        EXPECT_EQ(ds.RecNo(), c.recNo) << c.what;
        if (c.recordCount >= 0) {
            EXPECT_EQ(ds.RecordCount(), c.recordCount) << c.what;
        }
        EXPECT_EQ(ds.Eof(), c.eof) << c.what;
        EXPECT_EQ(ds.ChangeCount(), c.changes) << c.what;
        // The current FORMULA is read only when the case names one and the dataset is still open.
        if (c.formula && ds.Active()) {
            EXPECT_EQ(ds.FieldByName(QStringLiteral("FORMULA")).AsString(), QString::fromUtf8(c.formula)) << c.what;
        }
    }
    ds.Cancel();
}

TEST_F(ClientDataSetTest, FieldsComeFromTheColumnsWithTheirTypesWidthsAndMarks)
{
    ClientDataSet& ds = formulas.data;
    ds.Open();
    ASSERT_EQ(ds.FieldCount(), 17);
    EXPECT_EQ(ds.Fields(0).FieldName(), QStringLiteral("CODIGOFORM"));
    EXPECT_EQ(ds.Fields(16).FieldName(), QStringLiteral("DATAHORA"));
    // Name lookup ignores case and returns the same Field object as Fields(0).
    EXPECT_EQ(&ds.FieldByName(QStringLiteral("CodigoForm")), &ds.Fields(0));
    EXPECT_THROW(ds.FieldByName(QStringLiteral("NAOEXISTE")), DataSetError);

    const Field& code = ds.FieldByName(QStringLiteral("codigoform"));
    EXPECT_EQ(code.DataType(), FieldType::Integer);
    EXPECT_TRUE(code.Required());
    const Field& name = ds.FieldByName(QStringLiteral("Formula"));
    EXPECT_EQ(name.DataType(), FieldType::String);
    EXPECT_EQ(name.Size(), 50);
    EXPECT_FALSE(name.Required());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PRECO")).DataType(), FieldType::FmtBCD);
    // PRECO is read as FmtBCD with scale 6; under Brazilian settings 12.5 prints "12,5" with
    // trailing zeros dropped.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PRECO")).Scale(), 6);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ROTULO")).DataType(), FieldType::Memo);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DATAHORA")).DataType(), FieldType::DateTime);

    // Values of the first row under Brazilian settings.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PRECO")).AsString(), QStringLiteral("12,5"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DATAHORA")).AsString(), QStringLiteral("15/03/2024 10:05:03"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ROTULO")).AsString(), QStringLiteral("Uso externo"));
    // A null column reads as an empty string.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("USO")).AsString(), QString());
    ds.Last();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FORMULA")).AsString(), QStringLiteral("Loção"));

    // A closed dataset keeps its fields; they read empty until it opens again.
    Field& kept = ds.FieldByName(QStringLiteral("FORMULA"));
    // The Field reference survives Close and reads empty; after Open the same object holds the
    // first row again.
    ds.Close();
    EXPECT_EQ(kept.AsString(), QString());
    ds.Open();
    EXPECT_EQ(&ds.FieldByName(QStringLiteral("FORMULA")), &kept);
    EXPECT_EQ(kept.AsString(), QStringLiteral("Creme"));
}

TEST_F(ClientDataSetTest, AComponentNameKeepsTheWidthOfItsColumn)
{
    Chain items(connection, QStringLiteral("CompForm"),
                QStringLiteral("Select CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, COMPONENTE, "
                               "DATAHORA from COMPFORM where CODIGOFORM = 1 order by ORDEM"));
    ClientDataSet& ds = items.data;
    ds.Open();
    ds.Append();
    // 70 characters against a COMPONENTE column 60 wide, so SetAsString keeps the first 60.
    const QString seventy = QString(50, u'x') + QString(20, u'y');
    ds.FieldByName(QStringLiteral("COMPONENTE")).SetAsString(seventy);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("COMPONENTE")).AsString(), seventy.left(60));
    // "2,5" parses with the Brazilian comma and reads back as 2.5.
    ds.FieldByName(QStringLiteral("QDE")).SetAsString(QStringLiteral("2,5"));
    ds.FieldByName(QStringLiteral("CODIGOCF")).SetAsInteger(13);
    ds.FieldByName(QStringLiteral("CODIGOFORM")).SetAsInteger(1);
    // Post is refused while CODIGOCOMP is null and the row stays in insert, so the value can be
    // supplied and Post retried.
    try {
        ds.Post();
        FAIL() << "CODIGOCOMP is NOT NULL";
    } catch (const DataSetError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("O campo 'CODIGOCOMP' precisa de um valor."));
    }
    ds.FieldByName(QStringLiteral("CODIGOCOMP")).SetAsString(QStringLiteral("C9"));
    ds.Post();
    // The two seeded components of formula 1 plus the posted one.
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("QDE")).AsFloat(), 2.5);
    // Posting changes memory only.
    EXPECT_EQ(connection.query(QStringLiteral("select count(*) from COMPFORM")).rows.at(0).at(0).unscaled(), 3);
}

// The item reload of the data module: every move of Formulas re-reads CompForm for the current formula, inside
// the operation that moved.
TEST_F(ClientDataSetTest, AfterScrollMayReopenAnotherDatasetInsideTheMove)
{
    // The command text starts empty; AfterScroll supplies it before each open.
    Chain items(connection, QStringLiteral("CompForm"), QString());
    QStringList reloads;
    // Runs inside Open and inside each Next that moves: it closes the items, points them at the
    // current CODIGOFORM, reopens them and records how many rows came back.
    formulas.data.AfterScroll = [&](ClientDataSet& ds) {
        items.data.Close();
        items.command.SetCommandText(
            QStringLiteral("Select CODIGOCF, COMPONENTE from COMPFORM where CODIGOFORM = %1 order by ORDEM")
                .arg(ds.FieldByName(QStringLiteral("CODIGOFORM")).AsString()));
        items.data.Open();
        reloads << QString::number(items.data.RecordCount());
    };
    formulas.data.Open();
    formulas.data.Next();
    formulas.data.Next();
    formulas.data.Next(); // Eof: nothing moved, nothing reloaded
    // Open on Creme gives 2, Next to Gel gives 1, Next to Loção gives 0; the last Next only sets
    // Eof.
    EXPECT_EQ(reloads, (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")}));
    EXPECT_TRUE(items.data.Active());
    // The last reload, for Loção, leaves the items open and empty.
    EXPECT_TRUE(items.data.IsEmpty());
}

TEST_F(ClientDataSetTest, DisabledControlsHearNothingUntilEnabledAgainWhileTheEventsRun)
{
    std::vector<DataEvent> heard;
    // Subscribe returns the id that Unsubscribe takes below.
    const int listener = formulas.data.Subscribe([&](DataEvent event, const Field*) { heard.push_back(event); });
    int scrolls = 0;
    formulas.data.AfterScroll = [&](ClientDataSet&) { ++scrolls; };
    // Disabling twice needs two EnableControls calls before listeners hear anything again.
    formulas.data.DisableControls();
    formulas.data.DisableControls();
    formulas.data.Open();
    formulas.data.Next();
    formulas.data.Close();
    formulas.data.EnableControls();
    // One EnableControls call is not enough after two disables.
    EXPECT_TRUE(heard.empty());
    formulas.data.EnableControls();
    // Re-enabling delivers a single ActiveChanged in place of the events missed while disabled.
    EXPECT_EQ(heard, std::vector<DataEvent>{DataEvent::ActiveChanged});
    // AfterScroll is not suppressed: it ran for Open and for Next.
    EXPECT_EQ(scrolls, 2);
    EXPECT_FALSE(formulas.data.ControlsDisabled());
    formulas.data.Unsubscribe(listener);
    formulas.data.AfterScroll = nullptr;
}

TEST_F(ClientDataSetTest, SelectionMarksFilterTheSearchList)
{
    // Ordered by FORMULA the rows are Creme, Gel, Loção, and the computed Selecionar is 0 on each.
    Chain list(connection, QStringLiteral("CDS_Formulas2"),
               QStringLiteral("Select FIRST 5 SKIP 0 CODIGOFORM, FORMULA, case when(current_date is not null) then 0 "
                              "else 0 end Selecionar FROM FORMULAS  order by FORMULA"));
    ClientDataSet& ds = list.data;
    ds.Open();
    // Makes Gel current so it is the row that gets marked.
    ds.Next();
    Field& mark = ds.FieldByName(QStringLiteral("Selecionar"));
    // A computed column is not Required, so marking it and posting needs no other value.
    EXPECT_FALSE(mark.Required());
    ds.Edit();
    mark.SetAsString(QStringLiteral("1"));
    ds.Post();
    ds.SetFilter(QStringLiteral(" not (SELECIONAR in (0)) "));
    ds.SetFiltered(true);
    // Only Gel has a mark other than 0.
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FORMULA")).AsString(), QStringLiteral("Gel"));
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 3);
    // Switching the filter off shows all 3 rows again and goes back to row 1.
    EXPECT_EQ(ds.RecNo(), 1);

    // A filter naming no field of the dataset is refused when switched on.
    ds.SetFilter(QStringLiteral("MARCADO = 1"));
    // MARCADO names no field, so switching the filter on throws and Filtered stays false.
    EXPECT_THROW(ds.SetFiltered(true), DataSetError);
    EXPECT_FALSE(ds.Filtered());
    // An unclosed parenthesis is refused the same way.
    ds.SetFilter(QStringLiteral("SELECIONAR in ("));
    EXPECT_THROW(ds.SetFiltered(true), DataSetError);
}

TEST_F(ClientDataSetTest, FilterExpressionsCompareByTheFieldsType)
{
    ClientDataSet& ds = formulas.data;
    ds.Open();
    // Numbers in an expression use a point even under Brazilian settings, while the date literal
    // is day/month/year: only Creme, stamped 15/03/2024, is later than 14/03/2024.
    const std::pair<const char*, int> cases[] = {
        {"PRECO >= 3", 2},
        {"PRECO = 12.5", 1},
        {"PRECO is null", 1},
        {"PRECO is not null and FORMULA <> 'Gel'", 1},
        {"FORMULA = 'Loção' or CODIGOFORM < 2", 2},
        {"FORMULA in ('Gel', 'Creme')", 2},
        {"not (FORMULA = 'Gel')", 2},
        {"DATAHORA > '14/03/2024'", 1},
        {"CODIGOFORM not in (1)", 2},
    };
    // Each expression is applied with the filter off and then switched on, so the count is that
    // expression's alone.
    for (const auto& [expression, count] : cases) {
        ds.SetFiltered(false);
        ds.SetFilter(QString::fromUtf8(expression));
        ds.SetFiltered(true);
        EXPECT_EQ(ds.RecordCount(), count) << expression;
    }

    // A long chain of ORs and a hundred levels of NOT and parentheses filter as written; deeper nesting is
    // refused with its reason instead of exhausting the stack.
    const QString chain = QStringLiteral("CODIGOFORM = 0 or ").repeated(100000) + QStringLiteral("FORMULA = 'Gel'");
    // Fifty NOTs cancel in pairs, so the whole expression means CODIGOFORM = 2 and keeps only Gel.
    const QString hundred = QStringLiteral("not ").repeated(50) + QStringLiteral("(").repeated(49) +
                            QStringLiteral("CODIGOFORM = 2") + QStringLiteral(")").repeated(49);
    for (const QString& expression : {chain, hundred}) {
        ds.SetFiltered(false);
        ds.SetFilter(expression);
        ds.SetFiltered(true);
        EXPECT_EQ(ds.RecordCount(), 1) << expression.left(40).toStdString();
    }
    ds.SetFiltered(false);
    // 20000 levels of parentheses are beyond what the parser accepts, so switching the filter on
    // throws and Filtered stays false.
    ds.SetFilter(QStringLiteral("(").repeated(20000) + QStringLiteral("CODIGOFORM = 2") +
                 QStringLiteral(")").repeated(20000));
    EXPECT_THROW(ds.SetFiltered(true), DataSetError);
    EXPECT_FALSE(ds.Filtered());
}

// Every kind of value comes through a client dataset as the table holds it, keeps its edits, goes back to the
// database and reads back the same: texts short and long with Windows-1252 accents, exact numerics with their
// scale, doubles, dates, times, stamps, blobs and nulls.
TEST_F(ClientDataSetTest, EveryKindOfValueComesThroughAndGoesBackAsStored)
{
    using korvante::driver::Value;
    connection.ExecuteDirect(
        QStringLiteral("create table KINDS (ID integer not null primary key, SHORT_TEXT varchar(20), LONG_TEXT "
                       "varchar(200), FIXED char(4), PRICE numeric(15,6), SMALL numeric(4,2), RATIO double precision, "
                       "DIA date, HORA time, MOMENTO timestamp, MEMO blob sub_type text, DATA blob, FLAG boolean)"));
    connection.ExecuteDirect(QStringLiteral(
        "insert into KINDS values (1, 'ação €', 'Aplicar à noite — uso externo, não ingerir; “agite”', 'é', "
        "-1234.000001, 99.99, 0.1, '2024-02-29', '13:45:59.123', '2024-03-15 23:59:58.765', 'Rótulo: uso €xterno', "
        "x'00FF800A', true)"));
    // The second row has only its ID, so expectRows requires every other column of row 1 to be
    // null.
    connection.ExecuteDirect(QStringLiteral("insert into KINDS (ID) values (2)"));
    // Exact numerics are compared as unscaled integers with their scale: -1234.000001 at scale 6
    // is -1234000001 and 99.99 at scale 2 is 9999. The char(4) text comes back padded to "é" plus
    // three spaces.
    const std::vector<Value> first = {
        Value::integer(1),
        Value::text(QStringLiteral("ação €")),
        Value::text(QStringLiteral("Aplicar à noite — uso externo, não ingerir; “agite”")),
        Value::text(QStringLiteral("é   ")),
        Value::integer(-1234000001, 6),
        Value::integer(9999, 2),
        Value::real(0.1),
        Value::date(QDate(2024, 2, 29)),
        Value::time(QTime(13, 45, 59, 123)),
        Value::timestamp(QDate(2024, 3, 15), QTime(23, 59, 58, 765)),
        Value::text(QStringLiteral("Rótulo: uso €xterno")),
        Value::bytes(QByteArray::fromHex("00FF800A")),
        Value::boolean(true),
    };
    Chain kinds{connection, QStringLiteral("KINDS"), QStringLiteral("select * from KINDS order by ID")};
    ClientDataSet& ds = kinds.data;
    ds.SetKeyFields({QStringLiteral("ID")});
    // Checks both rows by position through ValueAt: row 0 against the expected values, and row 1
    // null in every column except ID.
    const auto expectRows = [&](const std::vector<Value>& row) {
        ASSERT_EQ(ds.VisibleRowCount(), 2);
        ASSERT_EQ(ds.FieldCount(), int(row.size()));
        for (int i = 0; i < ds.FieldCount(); ++i) {
            SCOPED_TRACE(ds.Fields(i).FieldName().toStdString());
            EXPECT_TRUE(ds.ValueAt(0, i) == row[size_t(i)]) << ds.ValueAt(0, i).asText().toStdString();
            EXPECT_TRUE(i == 0 || ds.ValueAt(1, i).isNull());
        }
    };
    ds.Open();
    expectRows(first);
    // The scale-6 price keeps all six decimals under Brazilian settings.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PRICE")).AsString(), QStringLiteral("-1234,000001"));
    // AsString of a timestamp drops the milliseconds.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("MOMENTO")).AsString(), QStringLiteral("15/03/2024 23:59:58"));

    // Texts trade places across the inline limit, a null takes a value and a value becomes null.
    std::vector<Value> edited = first;
    edited[1] = first[2];
    edited[2] = first[1];
    // 0,000005 at scale 6 is the unscaled integer 5.
    edited[4] = Value::integer(5, 6);
    edited[7] = Value::null();
    edited[10] = Value::text(QStringLiteral("ç"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("SHORT_TEXT")).SetAsString(QStringLiteral("Aplicar à noite"));
    ds.FieldByName(QStringLiteral("LONG_TEXT")).SetValue(first[1]);
    ds.FieldByName(QStringLiteral("PRICE")).SetAsString(QStringLiteral("0,000005"));
    ds.FieldByName(QStringLiteral("DIA")).Clear();
    ds.FieldByName(QStringLiteral("MEMO")).SetAsString(QStringLiteral("ç"));
    ds.Post();
    // SHORT_TEXT holds the 15-character prefix that was assigned, not the long text, so the
    // expectation is replaced after the swap.
    edited[1] = Value::text(QStringLiteral("Aplicar à noite"));
    expectRows(edited);
    ASSERT_EQ(ds.ApplyUpdates(0), 0);
    // Closing and reopening reads the rows back from the table, so the second check proves what
    // ApplyUpdates wrote.
    ds.Close();
    ds.Open();
    expectRows(edited);
}

// Rows that read the same long text share it: editing it in one row leaves the others as read.
TEST_F(ClientDataSetTest, ALongTextRowsShareChangesOnlyInTheRowEdited)
{
    const QString directions = QStringLiteral("Aplicar à noite, após a higienização da pele");
    // Every formula starts with the same POSOLOGIA text.
    connection.ExecuteDirect(QStringLiteral("update FORMULAS set POSOLOGIA = '%1'").arg(directions));
    ClientDataSet& ds = formulas.data;
    ds.Open();
    Field& posologia = ds.FieldByName(QStringLiteral("POSOLOGIA"));
    ds.Next();
    ds.Edit();
    posologia.SetAsString(directions.left(20));
    ds.Post();
    // Only row 1, the edited Gel, holds the shortened text; rows 0 and 2 keep the full text as
    // read.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(ds.ValueAt(row, posologia.Index()).asText(), row == 1 ? directions.left(20) : directions) << row;
    // Deleting the edited row still leaves a single pending change.
    ds.Delete();
    EXPECT_EQ(ds.ChangeCount(), 1);
    ds.First();
    // Creme still holds the full text after Gel's edit and deletion.
    EXPECT_EQ(posologia.AsString(), directions);
}

} // namespace
