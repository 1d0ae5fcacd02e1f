// The formula search and the copy into an order on a catalogue of 100,000 generated formulas, driven through
// the program's window, each against the same statements run bare on an attachment of its own in the same run.
#include "app/Program.h"
#include "catalogue/FormulaSearch.h"
#include "data/Connections.h"
#include "driver/Attachment.h"
#include "orders/OrderCopy.h"
#include "platform/Paths.h"
#include "platform/System.h"
#include "session/Session.h"
#include "support/InstalledProgram.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

using namespace korvante;

namespace {

constexpr int CatalogueSize = 100000;
constexpr int CopiedFormula = 990001;
constexpr int CopiedItems = 30;
const QStringList SearchMode{QStringLiteral("Pesquisa"), QStringLiteral("01"), QStringLiteral("1234"),
                             QStringLiteral("1"), QStringLiteral("DEMO")};
const QString SlotCondition = QStringLiteral("ESTACAO = '01' and NPEDIDO = 1234 and NFORMULA = 1");

double milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

driver::AttachParameters bareParameters(const QString& databaseFolder)
{
    // The program's own connection settings, so that the bare attachment opens the very same file.
    data::SQLConnection connection(QStringLiteral("Bare"));
    data::SetupConnection(connection, databaseFolder);
    driver::AttachParameters parameters;
    parameters.clientLibrary = connection.VendorLib;
    parameters.database = connection.param(QStringLiteral("DataBase"));
    parameters.user = connection.param(QStringLiteral("User_Name"));
    parameters.password = connection.param(QStringLiteral("PassWord"));
    return parameters;
}

// The installation with its generated catalogue, one formula of 30 items to copy, and the bare attachments.
struct Catalogue
{
    Catalogue()
    {
        if (!installed.isValid())
            return;
        centralParameters = bareParameters(QStringLiteral("Dados"));
        central = driver::attach(centralParameters);
        temporary = driver::attach(bareParameters(QStringLiteral("Interfac")));
        const driver::QueryResult components =
            central->query(QStringLiteral("select first %1 CODIGO, COMPONENTE, UNID, GRUPO from COMPONEN order by "
                                          "CODIGO")
                               .arg(CopiedItems));
        central->execute(QStringLiteral("insert into FORMULAS (CODIGOFORM, FORMULA, USO, PRECO, POSOLOGIA, "
                                        "VOLUMETOTAL, UNIDADE, VALIDADE, PROCED_MANIP, GRUPO, FORMAFARMA, ROTULO) "
                                        "values (%1, 'Creme de trinta ativos', 'TÓPICO', 89.9, 'Aplicar à noite', "
                                        "120, 'g', 'Da MP', 'Misturar os ativos na base.', 'MP', 'Creme', "
                                        "'Uso externo')")
                             .arg(CopiedFormula));
        auto transaction = central->startTransaction();
        auto item = central->prepare(QStringLiteral("insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, "
                                                    "UNID, GRUPO, ORDEM, COMPONENTE) values (?, ?, ?, ?, ?, ?, ?, ?)"));
        int order = 0;
        for (const auto& row : components.rows) {
            ++order;
            item->execute({driver::Value::integer(CopiedFormula * 100 + order), driver::Value::integer(CopiedFormula),
                           row[0], driver::Value::real(0.5 * order), row[2], row[3], driver::Value::integer(order),
                           row[1]},
                          transaction.get());
        }
        transaction->commit();
        valid = order == CopiedItems;
    }

    test::InstalledProgram installed{{QStringLiteral("--formulas"), QString::number(CatalogueSize)}};
    driver::AttachParameters centralParameters;
    std::unique_ptr<driver::Attachment> central;
    std::unique_ptr<driver::Attachment> temporary;
    bool valid = false;
};

// Made on first use and ended by main(): at exit the application object may already be gone, and the window
// with it.
std::unique_ptr<Catalogue>& catalogueSlot()
{
    static std::unique_ptr<Catalogue> instance;
    return instance;
}

Catalogue& catalogue()
{
    if (!catalogueSlot())
        catalogueSlot() = std::make_unique<Catalogue>();
    return *catalogueSlot();
}

// The program in search mode, its search panel open, or an error for the benchmark.
bool startSearch(benchmark::State& state)
{
    Catalogue& c = catalogue();
    if (!c.valid) {
        state.SkipWithError("the installation failed");
        return false;
    }
    if (!c.installed.start(SearchMode) || !c.installed.ui().pnlProcura->isVisible()) {
        state.SkipWithError("the search panel did not open");
        return false;
    }
    return true;
}

// The select statements the program sends on its central connection while `action` runs.
template <typename Action> QStringList selectsDuring(Action action)
{
    data::TDM& dm = catalogue().installed.dm();
    QStringList sent;
    dm.SQLConnection1.OnStatement = [&sent](const QString& sql) {
        if (sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
            sent << sql;
    };
    action();
    dm.SQLConnection1.OnStatement = nullptr;
    return sent;
}

// The list's own statements among them: the count and the page, without the items of the row under the cursor.
QStringList listStatements(const QStringList& sent)
{
    QStringList list;
    for (const QString& sql : sent) {
        if (sql.startsWith(QLatin1String("Select count"), Qt::CaseInsensitive) ||
            sql.startsWith(QLatin1String("Select FIRST"), Qt::CaseInsensitive))
            list << sql;
    }
    return list;
}

qint64 runBare(const QStringList& statements, driver::QueryResult* last = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    for (const QString& sql : statements) {
        driver::QueryResult result = catalogue().central->query(sql);
        benchmark::DoNotOptimize(result);
        if (last)
            *last = std::move(result);
    }
    return clock.nsecsElapsed();
}

template <typename Action> qint64 timed(Action action)
{
    QElapsedTimer clock;
    clock.start();
    action();
    return clock.nsecsElapsed();
}

// Program and bare times summed over the iterations; the iteration time is the program's. `required`, when
// given, is every statement the click must send, run bare: its ratio to `bare` is the least any program sending
// them can reach.
struct Comparison
{
    qint64 program = 0;
    qint64 bare = 0;
    qint64 required = 0;
    qint64 iterations = 0;

    void add(benchmark::State& state, qint64 programTime, qint64 bareTime, qint64 requiredTime = 0)
    {
        program += programTime;
        bare += bareTime;
        required += requiredTime;
        ++iterations;
        state.SetIterationTime(double(programTime) / 1e9);
    }
    void report(benchmark::State& state) const
    {
        if (iterations == 0)
            return;
        state.counters["program_ms"] = milliseconds(program) / double(iterations);
        state.counters["bare_ms"] = milliseconds(bare) / double(iterations);
        state.counters["ratio"] = bare > 0 ? double(program) / double(bare) : 0;
        if (required > 0 && bare > 0) {
            state.counters["required_bare_ms"] = milliseconds(required) / double(iterations);
            state.counters["floor_ratio"] = double(required) / double(bare);
            state.counters["ratio_to_required"] = double(program) / double(required);
        }
    }
};

// What else the program read besides the list's own statements: the items of the row under the cursor.
QStringList otherStatements(const QStringList& sent, const QStringList& list)
{
    QStringList rest = sent;
    for (const QString& sql : list)
        rest.removeOne(sql);
    return rest;
}

void reportConnectionCheck(benchmark::State& state, const QStringList& rest)
{
    state.counters["other_selects"] = double(rest.size());
    // The search checks its connection before each statement (the count, the page) and the items' reload once.
    data::SQLConnection& connection = catalogue().installed.dm().SQLConnection1;
    const qint64 check = timed([&] {
        for (int i = 0; i < 10; ++i)
            data::TestConnection(connection);
    });
    state.counters["connection_check_ms"] = milliseconds(check) / 10.0;
}

void click(QAbstractButton* button)
{
    catalogue().installed.program().handlers().click(button);
}

// Count plus first page of a search by name, as "Pesquisar" runs it, against its count and page run bare.
void BM_NameSearch(benchmark::State& state, QString prefix)
{
    if (!startSearch(state))
        return;
    controls::FormFormulasControls& ui = catalogue().installed.ui();
    ui.cbb1->setEditText(QStringLiteral("5"));
    ui.PesqFormula->setText(prefix);
    const QStringList sent = selectsDuring([&] { click(ui.btnLocalizarForm); });
    const QStringList bare = listStatements(sent);
    if (bare.size() != 2) {
        state.SkipWithError("the search sent other statements than a count and a page");
        return;
    }
    const QStringList rest = otherStatements(sent, bare);
    runBare(bare);
    Comparison comparison;
    for (auto _ : state) {
        const qint64 program = timed([&] { click(ui.btnLocalizarForm); });
        const qint64 list = runBare(bare);
        comparison.add(state, program, list, list + runBare(rest));
    }
    comparison.report(state);
    reportConnectionCheck(state, rest);
    const driver::QueryResult count = catalogue().central->query(bare.front());
    state.counters["matches"] = count.rows.empty() ? 0 : count.rows.front().front().asDouble();
}
BENCHMARK_CAPTURE(BM_NameSearch, early_rare, QStringLiteral("Capsulas com acido glicolico"))
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NameSearch, late_rare, QStringLiteral("Xarope com zinco"))
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NameSearch, common_stem, QStringLiteral("Creme hidratante"))
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);

// "Listar Tudo", page 1 of 5 rows: the count reads every row.
void BM_ListAllFirstPage(benchmark::State& state)
{
    if (!startSearch(state))
        return;
    controls::FormFormulasControls& ui = catalogue().installed.ui();
    ui.cbb1->setEditText(QStringLiteral("5"));
    const QStringList sent = selectsDuring([&] { click(ui.btnListarTodas); });
    const QStringList bare = listStatements(sent);
    if (bare.size() != 2) {
        state.SkipWithError("the list sent other statements than a count and a page");
        return;
    }
    const QStringList rest = otherStatements(sent, bare);
    runBare(bare);
    Comparison comparison;
    for (auto _ : state) {
        const qint64 program = timed([&] { click(ui.btnListarTodas); });
        const qint64 list = runBare(bare);
        comparison.add(state, program, list, list + runBare(rest));
    }
    comparison.report(state);
    reportConnectionCheck(state, rest);
    // The same statements on the program's own attachment, taking turns with the bare one: how much of the
    // difference is the attachment's rather than the program's.
    data::SQLConnection& connection = catalogue().installed.dm().SQLConnection1;
    qint64 onProgram = 0;
    qint64 onBare = 0;
    for (int i = 0; i < 5; ++i) {
        onProgram += timed([&] {
            for (const QString& sql : bare)
                benchmark::DoNotOptimize(connection.query(sql));
        });
        onBare += runBare(bare);
    }
    state.counters["on_program_attachment_ms"] = milliseconds(onProgram) / 5.0;
    state.counters["on_bare_attachment_ms"] = milliseconds(onBare) / 5.0;
}
BENCHMARK(BM_ListAllFirstPage)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// "Próxima Lista" onto the page at SKIP 50,000 of the whole catalogue in pages of 50.
void BM_PageAtSkip50000(benchmark::State& state)
{
    if (!startSearch(state))
        return;
    controls::FormFormulasControls& ui = catalogue().installed.ui();
    catalogue::FormulaSearch& search = catalogue().installed.program().catalogue().search;
    ui.cbb1->setEditText(QStringLiteral("50"));
    click(ui.btnListarTodas);
    const int pageBefore = 50000 / 50; // the next page starts at row 50,001
    search.CurrentPage = pageBefore;
    const QStringList bare = listStatements(selectsDuring([&] { click(ui.btnProxItens); }));
    if (bare.size() != 1 || !bare.front().contains(QLatin1String(" SKIP 50000 "))) {
        state.SkipWithError("the next page was not the one at SKIP 50000");
        return;
    }
    runBare(bare);
    Comparison comparison;
    for (auto _ : state) {
        search.CurrentPage = pageBefore;
        const qint64 program = timed([&] { click(ui.btnProxItens); });
        comparison.add(state, program, runBare(bare));
    }
    comparison.report(state);
}
BENCHMARK(BM_PageAtSkip50000)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The bytes the rows carry as fetched: texts one byte a character (the connection's character set is a
// single-byte one), other values their column's width, nulls nothing.
qint64 fetchedBytes(const driver::QueryResult& result)
{
    qint64 bytes = 0;
    for (const auto& row : result.rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            const driver::Value& value = row[i];
            switch (value.kind()) {
            case driver::Value::Kind::Null:
                break;
            case driver::Value::Kind::Text:
                bytes += value.asText().size();
                break;
            case driver::Value::Kind::Bytes:
                bytes += value.asBytes().size();
                break;
            default:
                bytes += result.columns[i].length;
                break;
            }
        }
    }
    return bytes;
}

// A process of its own for the memory figures: this program again, in one of the modes of main() below.
QStringList runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return {};
    return QString::fromLatin1(child.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
}

// "Todas": every formula on one page, up to the painted list, against the count and the page fetched bare;
// the peak memory of a process that does only that, per row, against the bytes fetched.
void BM_WholeCatalogue(benchmark::State& state)
{
    if (!startSearch(state))
        return;
    Catalogue& c = catalogue();
    controls::FormFormulasControls& ui = c.installed.ui();
    QTableView* grid = ui.GradeFormulas;
    const auto showAll = [&] {
        ui.cbb1->setEditText(QStringLiteral("Todas"));
        click(ui.btnListarTodas);
        c.installed.processEvents();
        grid->viewport()->repaint();
    };
    const QStringList bare = listStatements(selectsDuring(showAll));
    driver::QueryResult page;
    if (bare.size() == 2)
        runBare(bare, &page);
    if (bare.size() != 2 || page.rows.size() < size_t(CatalogueSize) ||
        c.installed.dm().CDS_Formulas2.RecordCount() != int(page.rows.size())) {
        state.SkipWithError("the whole catalogue was not listed");
        return;
    }
    const double rows = double(page.rows.size());
    const double fetchedPerRow = double(fetchedBytes(page)) / rows;
    const size_t columnCount = page.columns.size();
    page = {};

    Comparison comparison;
    for (auto _ : state) {
        // The list of the previous iteration goes first, as a new search's does.
        c.installed.dm().CDS_Formulas2.Close();
        const qint64 program = timed(showAll);
        comparison.add(state, program, runBare(bare));
    }
    comparison.report(state);
    c.installed.dm().CDS_Formulas2.Close();

    const QStringList programMemory =
        runChild({QStringLiteral("--whole-catalogue-memory"), c.installed.nativeFolder()});
    const QStringList bareMemory = runChild({QStringLiteral("--bare-fetch-memory"), c.installed.nativeFolder(),
                                             c.centralParameters.clientLibrary, c.centralParameters.database,
                                             c.centralParameters.user, c.centralParameters.password, bare.join(u'\n')});
    if (programMemory.size() != 3 || bareMemory.size() != 3) {
        state.SkipWithError("a memory run failed");
        return;
    }
    const auto perRow = [](const QStringList& figures) {
        return (figures[2].toDouble() - figures[1].toDouble()) / figures[0].toDouble();
    };
    state.counters["peak_MB"] = programMemory[2].toDouble() / (1024.0 * 1024.0);
    state.counters["start_MB"] = programMemory[1].toDouble() / (1024.0 * 1024.0);
    state.counters["list_B_per_row"] = perRow(programMemory);
    state.counters["bare_B_per_row"] = perRow(bareMemory);
    state.counters["fetched_B_per_row"] = fetchedPerRow;
    // What each of the row's values costs before any text is stored: the first term of the rows' footprint.
    state.counters["columns"] = double(columnCount);
    state.counters["value_B"] = double(sizeof(driver::Value));
}
BENCHMARK(BM_WholeCatalogue)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Moving the list's cursor one row down, which reloads that formula's items, against the item query bare.
void BM_CursorMove(benchmark::State& state)
{
    if (!startSearch(state))
        return;
    Catalogue& c = catalogue();
    controls::FormFormulasControls& ui = c.installed.ui();
    data::ClientDataSet& list = c.installed.dm().CDS_Formulas2;
    ui.cbb1->setEditText(QStringLiteral("50"));
    click(ui.btnListarTodas);
    Comparison comparison;
    for (auto _ : state) {
        state.PauseTiming();
        if (list.RecNo() >= list.RecordCount())
            list.First();
        state.ResumeTiming();
        QStringList items;
        const qint64 program = timed([&] { items = selectsDuring([&] { list.Next(); }); });
        if (items.size() != 1) {
            state.SkipWithError("the move did not reload the items with one statement");
            return;
        }
        comparison.add(state, program, runBare(items));
    }
    comparison.report(state);
}
BENCHMARK(BM_CursorMove)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// The floor under the figures here: the copy's 30 register lookups, each statement in a transaction of its own
// (as statements outside an explicit transaction run), against the same statements in one transaction.
void BM_RegisterLookups(benchmark::State& state)
{
    Catalogue& c = catalogue();
    if (!c.valid) {
        state.SkipWithError("the installation failed");
        return;
    }
    QStringList statements;
    const driver::QueryResult codes =
        c.central->query(QStringLiteral("select first %1 CODIGO from COMPONEN order by CODIGO").arg(CopiedItems));
    for (const auto& row : codes.rows)
        statements << orders::SelectComponentStatement(row[0].asText(), columns::ComponentColumns);
    qint64 own = 0;
    qint64 shared = 0;
    for (auto _ : state) {
        const qint64 each = runBare(statements);
        own += each;
        shared += timed([&] {
            auto transaction = c.central->startTransaction();
            for (const QString& sql : statements)
                benchmark::DoNotOptimize(c.central->query(sql, transaction.get()));
            transaction->commit();
        });
        state.SetIterationTime(double(each) / 1e9);
    }
    const double n = double(state.iterations());
    state.counters["own_transactions_ms"] = milliseconds(own) / n;
    state.counters["one_transaction_ms"] = milliseconds(shared) / n;
    state.counters["per_transaction_ms"] = milliseconds(own - shared) / n / double(statements.size() - 1);
}
BENCHMARK(BM_RegisterLookups)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// "&Usar Fórmula" on a formula of 30 items (the pause only recorded), against the same rows written bare in one
// transaction: the slot's old rows deleted, its items and its formula row inserted.
//   first_copy: as a user's run does it, the program started for it (so its attachments are fresh) and closing
//               after it, the closing included;
//   warm:       the same program copying again and again with its closing refused, like the bare attachment.
enum class CopyRun { FirstCopy, Warm };

void BM_CopyIntoOrder(benchmark::State& state, CopyRun run)
{
    Catalogue& c = catalogue();
    bool started = false;
    const auto showFormula = [&] {
        if (run == CopyRun::Warm && started)
            return c.installed.dm().CompForm.Active();
        if (!startSearch(state))
            return false;
        started = true;
        data::TDM& dm = c.installed.dm();
        dm.SQLDS_Formulas.SetCommandText(
            QStringLiteral("select * from FORMULAS where CODIGOFORM = %1").arg(CopiedFormula));
        dm.Formulas.Open();
        c.installed.ui().pnlProcura->hide();
        if (run == CopyRun::Warm)
            c.installed.program().window().onCloseRequest = [] { return true; };
        return dm.CompForm.Active() && dm.CompForm.RecordCount() == CopiedItems;
    };
    const auto copy = [&] { click(c.installed.ui().BotUsarForm); };

    // The rows the program stored are the ones the bare run writes.
    if (!showFormula()) {
        state.SkipWithError("the formula to copy was not shown");
        return;
    }
    copy();
    driver::QueryResult items = c.temporary->query(QStringLiteral("select * from COMPEDID where ") + SlotCondition);
    driver::QueryResult formula = c.temporary->query(QStringLiteral("select * from PEDIFORM where ") + SlotCondition);
    if (items.rows.size() != size_t(CopiedItems) || formula.rows.size() != 1) {
        state.SkipWithError("the copy did not store the formula and its items");
        return;
    }
    const auto insertStatement = [](const QString& table, const driver::QueryResult& result, size_t row,
                                    std::vector<driver::Value>& values) {
        QStringList names;
        QStringList marks;
        values.clear();
        for (size_t i = 0; i < result.columns.size(); ++i) {
            if (result.rows[row][i].isNull())
                continue;
            names << result.columns[i].name;
            marks << QStringLiteral("?");
            values.push_back(result.rows[row][i]);
        }
        return QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    };
    const auto writeBare = [&] {
        auto transaction = c.temporary->startTransaction();
        c.temporary->execute(QStringLiteral("delete from COMPEDID where ") + SlotCondition, transaction.get());
        c.temporary->execute(QStringLiteral("delete from PEDIFORM where ") + SlotCondition, transaction.get());
        c.temporary->execute(QStringLiteral("delete from COMPEDID where (ESTACAO is null) OR (ESTACAO = '')"),
                             transaction.get());
        std::vector<driver::Value> values;
        std::unique_ptr<driver::PreparedStatement> insert;
        for (size_t row = 0; row < items.rows.size(); ++row) {
            const QString sql = insertStatement(QStringLiteral("COMPEDID"), items, row, values);
            if (!insert)
                insert = c.temporary->prepare(sql);
            insert->execute(values, transaction.get());
        }
        c.temporary->prepare(insertStatement(QStringLiteral("PEDIFORM"), formula, 0, values))
            ->execute(values, transaction.get());
        transaction->commit();
    };
    writeBare();
    // The statements the program sends for the rows, run bare: the register read one component at a time (in one
    // transaction), and each row inserted through a statement prepared for it and followed by a new read of the
    // slot, as the order datasets write through.
    const orders::OrderSlot slot{QStringLiteral("01"), 1234, 1};
    QStringList lookups;
    for (const auto& row : items.rows)
        lookups << orders::SelectComponentStatement(row[items.columnIndex(QStringLiteral("CODIGOCOMP"))].asText(),
                                                    columns::ComponentColumns);
    const auto lookUpBare = [&] {
        auto transaction = c.central->startTransaction();
        for (const QString& sql : lookups)
            benchmark::DoNotOptimize(c.central->query(sql, transaction.get()));
        transaction->commit();
    };
    const auto writeThroughBare = [&] {
        auto transaction = c.temporary->startTransaction();
        const QString slotItems = orders::SelectOrderItemsStatement(slot, columns::OrderItemColumns);
        const QString slotFormula = orders::SelectOrderFormulaStatement(slot, columns::OrderFormulaColumns);
        c.temporary->execute(orders::DeleteOrderItemsStatement(slot), transaction.get());
        c.temporary->execute(orders::DeleteOrderFormulaStatement(slot), transaction.get());
        benchmark::DoNotOptimize(c.temporary->query(slotFormula, transaction.get()));
        benchmark::DoNotOptimize(c.temporary->query(slotItems, transaction.get()));
        std::vector<driver::Value> values;
        for (size_t row = 0; row < items.rows.size(); ++row) {
            c.temporary->prepare(insertStatement(QStringLiteral("COMPEDID"), items, row, values), transaction.get())
                ->execute(values, transaction.get());
            benchmark::DoNotOptimize(c.temporary->query(slotItems, transaction.get()));
        }
        c.temporary->execute(orders::DeleteItemsWithoutWorkstationStatement, transaction.get());
        c.temporary->prepare(insertStatement(QStringLiteral("PEDIFORM"), formula, 0, values), transaction.get())
            ->execute(values, transaction.get());
        benchmark::DoNotOptimize(c.temporary->query(slotFormula, transaction.get()));
        transaction->commit();
    };
    qint64 lookUpTime = 0;
    qint64 writeThroughTime = 0;

    Comparison comparison;
    for (auto _ : state) {
        state.PauseTiming();
        const bool shown = showFormula();
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("the formula to copy was not shown");
            return;
        }
        const qint64 program = timed(copy);
        const qint64 rows = timed(writeBare);
        const qint64 lookUp = timed(lookUpBare);
        const qint64 writeThrough = timed(writeThroughBare);
        lookUpTime += lookUp;
        writeThroughTime += writeThrough;
        comparison.add(state, program, rows, lookUp + writeThrough);
    }
    comparison.report(state);
    if (comparison.iterations > 0) {
        state.counters["lookups_bare_ms"] = milliseconds(lookUpTime) / double(comparison.iterations);
        state.counters["write_through_bare_ms"] = milliseconds(writeThroughTime) / double(comparison.iterations);
    }
}
BENCHMARK_CAPTURE(BM_CopyIntoOrder, first_copy, CopyRun::FirstCopy)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CopyIntoOrder, warm, CopyRun::Warm)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// Child mode: the program in search mode over the installation in `folder` lists every formula and paints the
// list. Prints the rows listed, the peak memory before the list and after it.
int wholeCatalogueMemory(const QString& folder)
{
    test::application();
    test::ScriptedDialogsScope scope;
    resetSession();
    platform::setExecutablePathForTesting(folder + QStringLiteral("/korvante-formulas"));
    session().ProgramFolder = platform::programFolder();
    session().Arguments = QStringList{folder + QStringLiteral("/korvante-formulas")} + SearchMode;
    data::TDM dm;
    data::TDM2 dm2;
    app::FormulaProgram program(dm, dm2);
    catalogue::TFormFormulas& window = program.window();
    bool activated = false;
    auto firstActivation = window.onFirstActivation;
    window.onFirstActivation = [&activated, firstActivation] {
        if (firstActivation)
            firstActivation();
        activated = true;
    };
    window.show();
    window.activateWindow();
    const QDeadlineTimer deadline(10000);
    while (!activated && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!activated || !program.ui().pnlProcura->isVisible())
        return 1;
    QCoreApplication::processEvents();
    const qint64 before = platform::peakMemoryBytes();
    program.ui().cbb1->setEditText(QStringLiteral("Todas"));
    program.handlers().click(program.ui().btnListarTodas);
    QCoreApplication::processEvents();
    program.ui().GradeFormulas->viewport()->repaint();
    const qint64 after = platform::peakMemoryBytes();
    std::printf("%d %lld %lld\n", dm.CDS_Formulas2.RecordCount(), (long long)before, (long long)after);
    return 0;
}

// Child mode: the given statements run bare on the installation in `folder`; prints the rows of the last, the peak
// memory before and after.
int bareFetchMemory(const QString& folder, char** arguments)
{
    // The engine takes its configuration from beside the program, as the program's own attachment does.
    platform::setExecutablePathForTesting(folder + QStringLiteral("/korvante-formulas"));
    driver::AttachParameters parameters;
    parameters.clientLibrary = QString::fromLocal8Bit(arguments[0]);
    parameters.database = QString::fromLocal8Bit(arguments[1]);
    parameters.user = QString::fromLocal8Bit(arguments[2]);
    parameters.password = QString::fromLocal8Bit(arguments[3]);
    auto attachment = driver::attach(parameters);
    attachment->query(QStringLiteral("select count(*) from RDB$DATABASE"));
    const qint64 before = platform::peakMemoryBytes();
    driver::QueryResult last;
    for (const QString& sql : QString::fromLocal8Bit(arguments[4]).split(u'\n'))
        last = attachment->query(sql);
    const qint64 after = platform::peakMemoryBytes();
    std::printf("%zu %lld %lld\n", last.rows.size(), (long long)before, (long long)after);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--whole-catalogue-memory") == 0)
        return wholeCatalogueMemory(QString::fromLocal8Bit(argv[2]));
    if (argc == 8 && std::strcmp(argv[1], "--bare-fetch-memory") == 0)
        return bareFetchMemory(QString::fromLocal8Bit(argv[2]), argv + 3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    catalogueSlot().reset();
    benchmark::Shutdown();
    return 0;
}
