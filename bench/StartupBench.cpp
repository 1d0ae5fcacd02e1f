// Start-up of the installed program and the memory of a working session.
#include "BenchInstallation.h"
#include "platform/System.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <benchmark/benchmark.h>

using namespace korvante;

namespace {

// One installation for every run: the program copied into it and both databases on the embedded engine.
test::InstalledProgram& installation()
{
    return bench::installation({QStringLiteral("--demo")});
}

// From process start to the first activation having opened its panel (offscreen): the login panel without
// arguments, the search panel in search mode (which also tests both connections).
void BM_StartToFirstPanel(benchmark::State& state, QStringList arguments)
{
    test::InstalledProgram& installed = installation();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KORVANTE_QUIT_AFTER_ACTIVATION"), QStringLiteral("1"));
    for (auto _ : state) {
        QProcess program;
        program.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        program.start(installed.nativeFolder() + QStringLiteral("/korvante-formulas"), arguments);
        if (!program.waitForFinished(30000) || program.exitCode() != 0) {
            state.SkipWithError("the program did not start and end as asked");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK_CAPTURE(BM_StartToFirstPanel, login, QStringList{})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartToFirstPanel, search,
                  QStringList{QStringLiteral("Pesquisa"), QStringLiteral("01"), QStringLiteral("1"),
                              QStringLiteral("1"), QStringLiteral("DEMO")})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A session that logs in and opens the formula screen with a formula and its items, in this process: the
// peak memory of the process afterwards.
void BM_SessionPeakMemory(benchmark::State& state)
{
    test::InstalledProgram& p = installation();
    for (auto _ : state) {
        if (!p.start()) {
            state.SkipWithError("the window did not open");
            break;
        }
        bench::logIn(p);
        data::TDM& dm = p.dm();
        dm.SQLDS_Formulas.SetCommandText(dm.SQLDS_Formulas.CommandText() + QStringLiteral(" where CODIGOFORM = 1"));
        dm.Formulas.Open();
        p.processEvents();
    }
    state.counters["peak_MB"] = double(platform::peakMemoryBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SessionPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
