// "Salvar" of a new formula of 30 items on a catalogue of 100,000 formulas, against the statement builder writing
// the same rows in the same run.
#include "BenchInstallation.h"
#include "app/Program.h"
#include "catalogue/CatalogueWiring.h"
#include "data/GroupedWrite.h"
#include "data/StatementBuilder.h"
#include "session/Session.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <memory>

using namespace korvante;

namespace {

// Thirty item rows per formula. BM_WriteRowsToTable expects Items + 1 = 31 logged statements: the
// items plus the formula row.
constexpr int Items = 30;

test::InstalledProgram& installation()
{
    return bench::installation({QStringLiteral("--demo"), QStringLiteral("--formulas"), QStringLiteral("100000")});
}

// The program logged in once for every run.
test::InstalledProgram& loggedIn()
{
    // Because the flag is static, both benchmarks share one started, logged-in program. If the
    // start fails, the flag stays false and the next call tries again.
    static bool started = false;
    test::InstalledProgram& p = installation();
    if (!started) {
        if (!p.isValid() || !p.start())
            throw std::runtime_error("the program did not start");
        bench::logIn(p);
        started = true;
    }
    return p;
}

// The screen as "Nova" leaves it once the user has filled in the formula and its 30 items.
void enterNewFormula(test::InstalledProgram& p, int number, int formulaCode, int firstItemCode)
{
    data::TDM& dm = p.dm();
    catalogue::Catalogue& catalogue = p.program().catalogue();
    // In SQL "= null" is never true, so the dataset reopens with its columns and no rows before
    // the single new row is appended.
    dm.Formulas.Close();
    dm.SQLDS_Formulas.SetCommandText(QStringLiteral("Select ") + session().FormulaColumns +
                                     QStringLiteral(" from FORMULAS WHERE CODIGOFORM = null"));
    dm.Formulas.Open();
    dm.Formulas.Append();
    dm.Formulas.FieldByName(QStringLiteral("CODIGOFORM")).SetAsInteger(formulaCode);
    dm.Formulas.FieldByName(QStringLiteral("FORMULA")).SetAsString(QStringLiteral("Cápsulas de Teste %1").arg(number));
    dm.Formulas.FieldByName(QStringLiteral("USO")).SetAsString(QStringLiteral("Oral"));
    dm.Formulas.FieldByName(QStringLiteral("FORMAFARMA")).SetAsString(QStringLiteral("Cápsula"));
    dm.Formulas.FieldByName(QStringLiteral("GRUPO")).SetAsString(QStringLiteral("MP"));
    dm.Formulas.FieldByName(QStringLiteral("PRECO")).SetAsFloat(45.9);
    dm.Formulas.Post();
    dm.CompForm.Close();
    dm.SQLDS_CompForm.SetCommandText(QStringLiteral("Select * from COMPFORM WHERE CODIGOFORM = null"));
    dm.CompForm.Open();
    // The session flag and the screen states are set as "Nova" leaves them, after the formula row
    // and before the items.
    session().NewFormulaPending = true;
    catalogue.screenStates.UnlockFormulaFields();
    catalogue.screenStates.SetEditingButtons(true);
    // Item codes are firstItemCode + 1 to firstItemCode + 30. With 80000000 that gives 80000001 to
    // 80000030. The component codes run from "1001" to "1030" and ORDEM from 1 to 30.
    for (int i = 1; i <= Items; ++i) {
        dm.CompForm.Append();
        dm.CompForm.FieldByName(QStringLiteral("CODIGOCF")).SetAsInteger(firstItemCode + i);
        dm.CompForm.FieldByName(QStringLiteral("CODIGOFORM")).SetAsInteger(formulaCode);
        dm.CompForm.FieldByName(QStringLiteral("CODIGOCOMP")).SetAsString(QString::number(1000 + i));
        dm.CompForm.FieldByName(QStringLiteral("QDE")).SetAsFloat(2.5);
        dm.CompForm.FieldByName(QStringLiteral("UNID")).SetAsString(QStringLiteral("mg"));
        dm.CompForm.FieldByName(QStringLiteral("ORDEM")).SetAsInteger(i);
        dm.CompForm.FieldByName(QStringLiteral("PRECO")).SetAsInteger(0);
        dm.CompForm.FieldByName(QStringLiteral("COMPONENTE")).SetAsString(QStringLiteral("Ácido Fólico %1").arg(i));
        dm.CompForm.Post();
    }
}

// The number of formulas entered by BM_SaveNewFormula. It numbers their names and survives across
// the benchmark's runs.
int saved = 0;

// From "Salvar" to the success message (the message box is the tests' scripted one, shown in no time).
void BM_SaveNewFormula(benchmark::State& state)
{
    test::InstalledProgram& p = loggedIn();
    catalogue::FormulaSave& save = p.program().catalogue().save;
    for (auto _ : state) {
        enterNewFormula(p, ++saved, 9000000, 0);
        // Clearing the dialogs before the click means the check below sees only this save's
        // messages.
        p.dialogs().clear();
        QElapsedTimer clock;
        clock.start();
        // Only the click is timed. Entering the formula stays outside the measured time.
        save.btnSalvarClick();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // Anything other than exactly the one SavedMessage stops the benchmark, and all the
        // messages, joined by '|', are reported as the error.
        if (p.dialogs().messages() != QStringList{catalogue::SavedMessage}) {
            state.SkipWithError(p.dialogs().messages().join(u'|').toStdString().c_str());
            break;
        }
    }
    // 100000 plus the formulas entered so far; for example, 100040 after 40 iterations.
    state.counters["catalogue"] = benchmark::Counter(100000 + saved);
}

// The same formula row and 30 item rows, codes already final, written by the statement builder alone in the
// transaction of the save, then rolled back.
void BM_WriteRowsToTable(benchmark::State& state)
{
    test::InstalledProgram& p = loggedIn();
    data::TDM& dm = p.dm();
    int number = 0;
    for (auto _ : state) {
        // Names numbered from 1000001 and codes 8000000 and 80000001 onward keep these rows apart
        // from the save benchmark's.
        enterNewFormula(p, 1000000 + ++number, 8000000, 80000000);
        // The log is cleared so that its size afterwards counts only this iteration's statements.
        session().StatementLog->clear();
        if (!dm.PrepareTransactionConnection()) {
            state.SkipWithError("no transaction connection");
            break;
        }
        data::StatementBuilder builder(dm);
        QElapsedTimer clock;
        clock.start();
        // The items are written before the formula row. Because of &&, the formula row is skipped
        // if the items fail.
        const bool written = builder.WriteRowsToTable(dm.CompForm, QStringLiteral("COMPFORM"), dm.SQLConnection1) &&
                             builder.WriteRowsToTable(dm.Formulas, QStringLiteral("Formulas"), dm.SQLConnection1);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // The rollback comes after the clock stops and before the check, so no rows stay behind,
        // not even from a failed iteration.
        data::RollbackTransactionConnection(dm);
        if (!written || session().StatementLog->size() != Items + 1) {
            state.SkipWithError("the rows were not written");
            break;
        }
    }
}

} // namespace

// Manual time: each iteration reports only the span it measured itself. The row writing is
// registered both before and after the save benchmark, so it is also measured after the saves have
// added formulas.
BENCHMARK(BM_WriteRowsToTable)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNewFormula)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRowsToTable)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
