/*
 * Times the driver's basic costs on one scratch database: attaching and detaching, closing and
 * reopening a named connection, reading every row of a 17-column table, and inserting rows one
 * statement each, in one transaction, or through one prepared statement. Each benchmark calls
 * bench() before its timed loop, and the static Bench behind it creates and fills the database on
 * first use, so setup is never timed and every benchmark works on the same file. The insert
 * benchmarks all add to ITENS and nothing removes their rows, so later ones write into a table the
 * earlier ones grew.
 */
#include "driver/Attachment.h"
#include "driver/SQLConnection.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace korvante::driver;

namespace {

// One scratch database for the whole run, embedded, with a FORMULAS-like table of 100 rows.
struct Bench
{
    // Runs once, from the first bench() call; the members below are built before this body, so the
    // temporary folder already exists when its path is read.
    Bench()
    {
        parameters.database = u':' + folder.path() + QStringLiteral("/bench.fdb");
        parameters.user = QStringLiteral("SYSDBA");
        // The database file lives inside folder, so it goes away when the static Bench is
        // destroyed at exit.
        auto db = createDatabase(parameters);
        db->execute(QStringLiteral(
            "CREATE TABLE FORMULAS (CODIGOFORM INTEGER NOT NULL PRIMARY KEY, FORMULA VARCHAR(50), USO VARCHAR(10), "
            "PRECO NUMERIC(15,6), POSOLOGIA VARCHAR(100), VOLUMETOTAL NUMERIC(15,6), QDECAPSULAS INTEGER, "
            "UNIDADE VARCHAR(5), VALIDADE VARCHAR(20), CODIGO VARCHAR(13), OBSERVACAO VARCHAR(240), "
            "PROCED_MANIP VARCHAR(240), PROCED_MANIP2 VARCHAR(240), GRUPO VARCHAR(3), FORMAFARMA VARCHAR(20), "
            "ROTULO BLOB SUB_TYPE TEXT, DATAHORA TIMESTAMP)"));
        // ITENS has no key, so the insert benchmarks may write the same ID again without failing.
        db->execute(QStringLiteral("CREATE TABLE ITENS (ID INTEGER, NOME VARCHAR(60), QDE DOUBLE PRECISION)"));
        auto transaction = db->startTransaction();
        // The four placeholders take the code, name, price and label, and the other columns are
        // fixed, so the 100 rows differ only in those.
        auto insert = db->prepare(QStringLiteral("INSERT INTO FORMULAS VALUES (?, ?, 'ORAL', ?, 'Tomar 1 cápsula ao "
                                                 "dia', 30, 60, 'CAP', '6 meses', '', 'Observação', 'Misturar os "
                                                 "pós', '', 'MP', 'Cápsula', ?, CURRENT_TIMESTAMP)"));
        for (int i = 1; i <= 100; ++i) {
            insert->execute({Value::integer(i), Value::text(QStringLiteral("Fórmula nº %1").arg(i)),
                             Value::integer(1999 + i, 2), Value::text(QStringLiteral("Rótulo da fórmula %1").arg(i))},
                            transaction.get());
        }
        // Committed so that later attachments see the 100 rows.
        transaction->commit();
    }

    // Created in /tmp rather than the default temporary location; the folder and everything in it
    // are removed when it is destroyed.
    QTemporaryDir folder{QStringLiteral("/tmp/kvb-XXXXXX")};
    AttachParameters parameters;
};

Bench& bench()
{
    static Bench instance;
    return instance;
}

void BM_AttachDetach(benchmark::State& state)
{
    // Copied before the loop, so each iteration times only one attach and its detach.
    const AttachParameters parameters = bench().parameters;
    for (auto _ : state)
        attach(parameters)->detach();
}
BENCHMARK(BM_AttachDetach)->Unit(benchmark::kMillisecond);

// What TestConnection and the next connect cost when the physical attachment is kept.
void BM_LogicalReconnect(benchmark::State& state)
{
    SQLConnection connection(QStringLiteral("SQLConnection1"));
    connection.setParam(QStringLiteral("DataBase"), bench().parameters.database);
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    // Opened before the loop, so every iteration times one close and one open of a connection
    // already in use.
    connection.Open();
    for (auto _ : state) {
        connection.Close();
        connection.Open();
    }
}
BENCHMARK(BM_LogicalReconnect)->Unit(benchmark::kMillisecond);

void BM_Query17Columns100Rows(benchmark::State& state)
{
    auto db = attach(bench().parameters);
    for (auto _ : state) {
        QueryResult result = db->query(QStringLiteral("SELECT * FROM FORMULAS ORDER BY CODIGOFORM"));
        benchmark::DoNotOptimize(result);
    }
    // Each query returns the 100 rows Bench wrote, so items count rows read: 40 iterations report
    // 4,000.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Query17Columns100Rows)->Unit(benchmark::kMillisecond);

void BM_InsertAutocommitted(benchmark::State& state)
{
    auto db = attach(bench().parameters);
    // Restarts at 1 each time the function is run, which ITENS accepts.
    int id = 0;
    for (auto _ : state)
        db->execute(QStringLiteral("INSERT INTO ITENS VALUES (%1, 'Ácido ascórbico', 1.5)").arg(++id));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertAutocommitted)->Unit(benchmark::kMicrosecond);

void BM_InsertInOneTransaction(benchmark::State& state)
{
    auto db = attach(bench().parameters);
    // Every insert in the loop shares this one transaction.
    auto transaction = db->startTransaction();
    int id = 0;
    for (auto _ : state)
        db->execute(QStringLiteral("INSERT INTO ITENS VALUES (%1, 'Ácido ascórbico', 1.5)").arg(++id),
                    transaction.get());
    // Runs after the loop has ended, so its cost is not in the reported time.
    transaction->commit();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertInOneTransaction)->Unit(benchmark::kMicrosecond);

void BM_InsertPrepared(benchmark::State& state)
{
    auto db = attach(bench().parameters);
    auto transaction = db->startTransaction();
    // Prepared once, so each iteration sends only the three values, typed to match ID, NOME and
    // QDE.
    auto insert = db->prepare(QStringLiteral("INSERT INTO ITENS VALUES (?, ?, ?)"));
    int id = 0;
    for (auto _ : state) {
        insert->execute({Value::integer(++id), Value::text(QStringLiteral("Ácido ascórbico")), Value::real(1.5)},
                        transaction.get());
    }
    transaction->commit();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertPrepared)->Unit(benchmark::kMicrosecond);

} // namespace
