// The whole catalogue held by the search list's client dataset, against the same rows fetched through the
// driver alone: time, and the memory the rows take against the bytes of data they hold.
#include "BenchInstallation.h"
#include "platform/System.h"
#include "session/Session.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>

using namespace korvante;

namespace {

constexpr int Formulas = 100000;

test::InstalledProgram& installation()
{
    return bench::installation({QStringLiteral("--formulas"), QString::number(Formulas)});
}

// The list of every formula as the search shows it.
QString everyFormula()
{
    return QStringLiteral("Select ") + columns::FormulaColumns +
           QStringLiteral(", case when(current_date is not null) then 0 else 0 end Selecionar FROM FORMULAS order by "
                          "FORMULA");
}

// What the values hold, counted as the database stores them: texts one byte a character, numbers, stamps and
// the like at their width, nulls nothing.
qint64 dataBytes(const driver::QueryResult& result)
{
    using Kind = driver::Value::Kind;
    qint64 bytes = 0;
    for (const auto& row : result.rows) {
        for (const driver::Value& value : row) {
            switch (value.kind()) {
            case Kind::Null:
                break;
            case Kind::Text:
                bytes += value.asText().size();
                break;
            case Kind::Bytes:
                bytes += value.asBytes().size();
                break;
            case Kind::Date:
            case Kind::Time:
                bytes += 4;
                break;
            case Kind::Boolean:
                bytes += 1;
                break;
            default:
                bytes += 8;
                break;
            }
        }
    }
    return bytes;
}

struct Measure
{
    double seconds = 0;
    qint64 added = 0; // resident memory the held rows add
    qint64 peak = 0;  // the most the process held above its start while reading them
    qint64 processPeak = 0;
};

// Runs the load, keeps what it holds while measuring, then lets `release` drop it.
Measure measure(const std::function<void()>& load, const std::function<void()>& release)
{
    platform::releaseFreeMemory();
    const qint64 before = platform::currentMemoryBytes();
    platform::resetPeakMemory();
    QElapsedTimer clock;
    clock.start();
    load();
    Measure m;
    m.seconds = double(clock.nsecsElapsed()) / 1e9;
    platform::releaseFreeMemory();
    m.added = platform::currentMemoryBytes() - before;
    m.processPeak = platform::peakMemoryBytes();
    m.peak = m.processPeak - before;
    release();
    platform::releaseFreeMemory();
    return m;
}

// A client dataset opened over a statement, each run after the bare fetch of the same statement through the
// driver; the ratios compare the two in this run.
void compare(benchmark::State& state, data::TDM& dm, data::ClientDataSet& dataSet, const QString& sql,
             qint64 expectedRows)
{
    dm.SQLConnection1.Open();
    double bareSeconds = 0, dataSetSeconds = 0;
    Measure bare, held;
    qint64 rows = 0, bytes = 0, processPeak = 0;
    for (auto _ : state) {
        driver::QueryResult result;
        bare = measure([&] { result = dm.SQLConnection1.query(sql); },
                       [&] {
                           rows = qint64(result.rows.size());
                           bytes = dataBytes(result);
                           result = {};
                       });
        held = measure([&] { dataSet.Open(); }, [&] { dataSet.Close(); });
        bareSeconds += bare.seconds;
        dataSetSeconds += held.seconds;
        processPeak = std::max({processPeak, bare.processPeak, held.processPeak});
        state.SetIterationTime(held.seconds);
    }
    if (rows != expectedRows)
        state.SkipWithError("the installation does not hold the rows asked for");
    const double perRow = rows > 0 ? 1.0 / double(rows) : 0;
    const double mb = 1024.0 * 1024.0;
    state.counters["rows"] = double(rows);
    state.counters["bare_ms"] = bareSeconds * 1000 / double(state.iterations());
    state.counters["time_vs_bare"] = bareSeconds > 0 ? dataSetSeconds / bareSeconds : 0;
    state.counters["data_B_per_row"] = double(bytes) * perRow;
    state.counters["held_B_per_row"] = double(held.added) * perRow;
    state.counters["held_MB"] = double(held.added) / mb;
    state.counters["open_peak_MB"] = double(held.peak) / mb;
    state.counters["bare_held_B_per_row"] = double(bare.added) * perRow;
    state.counters["process_peak_MB"] = double(processPeak) / mb;
}

// The search list's client dataset over every formula.
void BM_EveryFormula(benchmark::State& state)
{
    test::InstalledProgram& installed = installation();
    if (!installed.isValid() || !installed.start()) {
        state.SkipWithError("the installation or the window failed");
        return;
    }
    data::TDM& dm = installed.dm();
    const QString sql = everyFormula();
    dm.SQLDS_Formulas2.SetCommandText(sql);
    compare(state, dm, dm.CDS_Formulas2, sql, Formulas);
}
BENCHMARK(BM_EveryFormula)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int Users = 300000;

// The login's list of users over 300,000 of them, written once into the installation: a few access profiles
// and stations shared by many users, as a large chain of shops has them.
void BM_EveryUser(benchmark::State& state)
{
    test::InstalledProgram& installed = installation();
    if (!installed.isValid() || !installed.start()) {
        state.SkipWithError("the installation or the window failed");
        return;
    }
    data::TDM& dm = installed.dm();
    static bool written = false;
    if (!written) {
        static const char* const profiles[] = {
            "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
            "SSSSSNNNNNSSSSSNNNNNSSSSSNNNNNSSSSSNNNNNSSSSSNNNNNSSSSSNNNNNSSSSSNNNNNSS",
            "SNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSNSN",
            "NNNNNNNNNNSSSSSSSSSSNNNNNNNNNNSSSSSSSSSSNNNNNNNNNNSSSSSSSSSSNNNNNNNNNNSS"};
        dm.SQLConnection1.Open();
        dm.SQLConnection1.StartTransaction();
        auto insert = dm.SQLConnection1.prepare(
            QStringLiteral("insert into USUARIOS (USUARIO, CODIGO, SENHA, ACESSO, ARQUIVO, LOGADO, ESTACAO, "
                           "CONSIST_INICIAL, DEFVIDEOTOVELA) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        using driver::Value;
        for (int i = 1; i <= Users; ++i) {
            const QString number = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
            insert->execute({Value::text(QStringLiteral("USUÁRIO ") + number), Value::text(number),
                             Value::text(QStringLiteral("K") + number + QStringLiteral("zq#")),
                             Value::text(QLatin1String(profiles[i % 4])), Value::text(QStringLiteral("U") + number),
                             Value::text(QStringLiteral("N")),
                             Value::text(QStringLiteral("%1").arg(i % 40, 2, 10, QLatin1Char('0'))),
                             Value::text(QStringLiteral("S")), Value::integer(i % 2)});
        }
        dm.SQLConnection1.Commit();
        written = true;
    }
    // The installation's own users come on top of those written here.
    const driver::QueryResult count = dm.SQLConnection1.query(QStringLiteral("select count(*) from USUARIOS"));
    const qint64 users = count.rows.at(0).at(0).unscaled();
    if (users < Users)
        state.SkipWithError("the users were not written");
    compare(state, dm, dm.Usuarios, dm.SQLDS_Usuarios.CommandText(), users);
}
BENCHMARK(BM_EveryUser)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
