/*
 * Times StatementBuilder writing one formula and its 30 items to the central database, and
 * compares it with running the same statements directly on the transaction connection. One Save,
 * built on first use, creates the central schema in a temporary folder, points the session at it
 * and fills the Formulas and CompForm datasets in memory. Each benchmark first commits or rolls
 * back one untimed write, so the rows are either stored (update case) or absent (insert case). It
 * then times writes that each end in a rollback. The direct benchmark replays the statements the
 * builder recorded in the session's StatementLog.
 */
#include "data/DataModules.h"
#include "data/Schema.h"
#include "data/StatementBuilder.h"
#include "data/dataset/RegionalSettings.h"
#include "session/Session.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace korvante;
using namespace korvante::data;

namespace {

// The central database on a scratch drive C:, the data modules of a program installed on drive D:, and a
// formula of 30 items in Formulas and CompForm, as the save hands them to the builder.
struct Save
{
    static constexpr int Items = 30;

    Save()
    {
        // Drive C: is pointed at the temporary folder, and the Dados folder must exist before the
        // database file is created in it.
        qputenv("KORVANTE_DRIVE_C", folder.path().toUtf8());
        QDir().mkpath(folder.path() + QStringLiteral("/korvante/Dados"));
        driver::AttachParameters parameters;
        parameters.database = QStringLiteral(":C:\\korvante\\Dados\\KORVANTE.BD");
        parameters.user = QStringLiteral("SYSDBA");
        auto db = driver::createDatabase(parameters);
        // Creates the central schema, then detaches; the data modules open their own connection in
        // SetupCentralConnection.
        for (const QString& statement : schemaStatements(Database::Central))
            db->execute(statement);
        db->detach();

        // Brazilian settings make the comma a decimal separator, so "45,9" and "2,5" below are
        // read as 45.9 and 2.5.
        RegionalSettings::setCurrent(RegionalSettings::brazilian());
        resetSession();
        session().ProgramFolder = QStringLiteral("D:\\k\\");
        // The statement log starts empty here and records what the builder executes;
        // BM_SameStatementsDirect reads it back.
        session().StatementLog.emplace();
        dm.SetupCentralConnection();

        dm.SQLDS_Formulas.SetCommandText(dm.SQLDS_Formulas.CommandText() + QStringLiteral(" where CODIGOFORM = 1"));
        dm.Formulas.Open();
        dm.Formulas.Append();
        dm.Formulas.FieldByName(QStringLiteral("CODIGOFORM")).SetAsInteger(1);
        dm.Formulas.FieldByName(QStringLiteral("FORMULA")).SetAsString(QStringLiteral("Cápsulas de Vitamina"));
        dm.Formulas.FieldByName(QStringLiteral("USO")).SetAsString(QStringLiteral("Oral"));
        dm.Formulas.FieldByName(QStringLiteral("PRECO")).SetAsString(QStringLiteral("45,9"));
        dm.Formulas.Post();
        // CompForm is closed before its command text is replaced, so that the Open below uses the
        // new select for formula 1.
        dm.CompForm.Close();
        dm.SQLDS_CompForm.SetCommandText(QStringLiteral("select CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, "
                                                        "ORDEM, PRECO, COMPONENTE, DATAHORA from COMPFORM where "
                                                        "CODIGOFORM = 1 order by ORDEM"));
        dm.CompForm.Open();
        // Builds items 1 to 30; for example, i = 1 gives CODIGOCOMP "1001", ORDEM 1 and the
        // component "Ácido Fólico 1".
        for (int i = 1; i <= Items; ++i) {
            dm.CompForm.Append();
            dm.CompForm.FieldByName(QStringLiteral("CODIGOCF")).SetAsInteger(i);
            dm.CompForm.FieldByName(QStringLiteral("CODIGOFORM")).SetAsInteger(1);
            dm.CompForm.FieldByName(QStringLiteral("CODIGOCOMP")).SetAsString(QString::number(1000 + i));
            dm.CompForm.FieldByName(QStringLiteral("QDE")).SetAsString(QStringLiteral("2,5"));
            dm.CompForm.FieldByName(QStringLiteral("UNID")).SetAsString(QStringLiteral("mg"));
            dm.CompForm.FieldByName(QStringLiteral("ORDEM")).SetAsInteger(i);
            dm.CompForm.FieldByName(QStringLiteral("PRECO")).SetAsString(QStringLiteral("0"));
            dm.CompForm.FieldByName(QStringLiteral("COMPONENTE")).SetAsString(QStringLiteral("Ácido Fólico %1").arg(i));
            dm.CompForm.Post();
        }
    }

    // One save's statements in the transaction, then rolled back so every run writes the same rows.
    void write()
    {
        if (!dm.PrepareTransactionConnection())
            throw std::runtime_error("no transaction connection");
        StatementBuilder builder(dm);
        // The suspension lives until write returns, so it covers both table writes.
        TDM::ItemReloadSuspension suspended(dm);
        // Items are written before the formula, both over SQLConnection1; if the first write
        // fails, the second is not attempted.
        if (!builder.WriteRowsToTable(dm.CompForm, QStringLiteral("COMPFORM"), dm.SQLConnection1) ||
            !builder.WriteRowsToTable(dm.Formulas, QStringLiteral("Formulas"), dm.SQLConnection1))
            throw std::runtime_error("write failed");
    }

    QTemporaryDir folder{QStringLiteral("/tmp/kvb-XXXXXX")};
    TDM dm;
};

// A function-local static is built once, on the first call, and shared by every benchmark, so
// schema creation and row setup stay out of the timed loops.
Save& save()
{
    static Save instance;
    return instance;
}

// Committing one write leaves formula 1 and its items stored for every later run; rolling it back
// leaves the tables as they were.
void prepareRows(bool stored)
{
    Save& s = save();
    s.write();
    if (stored)
        s.dm.SQLConnection_Transacao.Commit();
    else
        s.dm.SQLConnection_Transacao.Rollback();
}

void BM_WriteRowsToTable(benchmark::State& state)
{
    // Argument 0 measures inserts, 1 measures updates.
    const bool stored = state.range(0) == 1;
    Save& s = save();
    prepareRows(stored);
    for (auto _ : state) {
        // Clearing the log on each iteration stops it from growing across iterations.
        session().StatementLog->clear();
        s.write();
        s.dm.SQLConnection_Transacao.Rollback();
    }
    state.SetLabel(stored ? "update" : "insert");
}

// The same statements executed directly, with no catalog reads: the floor the builder is compared with.
void BM_SameStatementsDirect(benchmark::State& state)
{
    const bool stored = state.range(0) == 1;
    Save& s = save();
    prepareRows(stored);
    session().StatementLog->clear();
    s.write();
    s.dm.SQLConnection_Transacao.Rollback();
    // The copy holds exactly the statements of the single untimed save above.
    const QStringList statements = *session().StatementLog;
    for (auto _ : state) {
        // Each iteration opens its own transaction and rolls it back, so the replay leaves the
        // tables as prepareRows left them.
        s.dm.SQLConnection_Transacao.StartTransaction();
        for (const QString& statement : statements)
            s.dm.SQLConnection_Transacao.ExecuteDirect(statement);
        s.dm.SQLConnection_Transacao.Rollback();
    }
    state.SetLabel(stored ? "update" : "insert");
}

} // namespace

// Insert runs first: the update case stores the rows.
BENCHMARK(BM_WriteRowsToTable)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameStatementsDirect)->Arg(0)->Unit(benchmark::kMillisecond);
// From here on, formula 1's rows stay committed for the rest of the process.
BENCHMARK(BM_WriteRowsToTable)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameStatementsDirect)->Arg(1)->Unit(benchmark::kMillisecond);
