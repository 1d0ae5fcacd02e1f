// The item search ("Listar Tudo" and a two-letter prefix) on a register of 10,000 components with 5,000 synonyms,
// from the click to the painted list, against the bare statement read on a connection of its own in the same run.
#include "BenchInstallation.h"
#include "app/Program.h"
#include "data/Connections.h"
#include "data/DataModules.h"
#include "items/ItemSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

using namespace korvante;

namespace {

constexpr int Components = 10000;
constexpr int Synonyms = 5000;
const QString Prefix = QStringLiteral("ac");

// Two letters from the number: 676 prefixes, about 22 rows under each.
const QString Letters = QStringLiteral("ascii_char(65 + mod(:i, 26)) || ascii_char(65 + mod(:i / 26, 26))");

test::InstalledProgram& installation()
{
    test::InstalledProgram& installed = bench::installation({});
    static bool filled = false;
    if (installed.isValid() && !filled) {
        installed.executeCentral(
            QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                           "insert into COMPONEN (CODIGO, COMPONENTE, GRUPO, FAMILIA, UNID, UNID_VENDA) values ("
                           "'B' || :i, %2 || ' COMPONENTE ' || :i, 'MP', 'Familia', 'g', 'g'); i = i + 1; end end")
                .arg(Components)
                .arg(Letters));
        installed.executeCentral(
            QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                           "insert into SINONIMO (APELIDO, CODIGO, GRUPO) values (%2 || ' SINONIMO ' || :i, "
                           "'B' || (:i * 2), 'MP'); i = i + 1; end end")
                .arg(Synonyms)
                .arg(Letters));
        filled = true;
    }
    return installed;
}

// Logged in, a new formula on screen and the item search open.
test::InstalledProgram& searchOpen()
{
    static bool started = false;
    test::InstalledProgram& p = installation();
    if (!started) {
        if (!p.isValid() || !p.start())
            throw std::runtime_error("the program did not start");
        bench::logIn(p);
        p.program().handlers().click(p.ui().btnNovo);
        p.program().handlers().click(p.ui().btnNovoItem);
        started = true;
    }
    return p;
}

// The bare statement, every row read, on a connection of its own already attached.
class BareStatement
{
public:
    explicit BareStatement(const QString& text) : sql_(items::ItemSearchStatement(text))
    {
        data::SetupConnection(connection_, QStringLiteral("Dados"));
    }
    ~BareStatement() { connection_.release(); }

    // Nanoseconds.
    qint64 run()
    {
        QElapsedTimer clock;
        clock.start();
        rows_ = connection_.query(sql_).rows.size();
        return clock.nsecsElapsed();
    }
    size_t rows() const { return rows_; }

private:
    data::SQLConnection connection_{QStringLiteral("Bare")};
    QString sql_;
    size_t rows_ = 0;
};

// The search from the click to the repainted grid, each time followed by the bare statement, so that both see the
// same machine: the ratios are of the sums.
void searchFromScreen(benchmark::State& state, const QString& text)
{
    test::InstalledProgram& p = searchOpen();
    controls::FormFormulasControls& ui = p.ui();
    BareStatement bare(text.toUpper());
    bare.run();
    int rows = 0;
    qint64 handler = 0;
    qint64 paint = 0;
    qint64 bareTotal = 0;
    qint64 wholeGrid = 0;
    for (auto _ : state) {
        p.dialogs().clear();
        QElapsedTimer clock;
        clock.start();
        if (text.isEmpty()) {
            p.program().handlers().click(ui.btn2);
        } else {
            ui.EditPesqItem->setText(text);
            p.program().handlers().click(ui.btnPesquisaItem);
        }
        const qint64 handled = clock.nsecsElapsed();
        // What the event loop does next: paint what the search changed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        const qint64 painted = clock.nsecsElapsed();
        handler += handled;
        paint += painted - handled;
        state.SetIterationTime(double(painted) / 1e9);
        // Not part of the search: the whole grid painted again, frame, titles and scroll bars included.
        QElapsedTimer whole;
        whole.start();
        ui.DBGridPesqItem->repaint();
        wholeGrid += whole.nsecsElapsed();
        rows = p.dm().CDS_SQLQuery1.Active() ? p.dm().CDS_SQLQuery1.RecordCount() : 0;
        if (!p.dialogs().messages().isEmpty() || rows == 0) {
            state.SkipWithError(p.dialogs().messages().join(u'|').toStdString().c_str());
            break;
        }
        bareTotal += bare.run();
    }
    state.counters["rows"] = rows;
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["handler_ms"] = double(handler) / 1e6 / n;
    state.counters["paint_ms"] = double(paint) / 1e6 / n;
    state.counters["bare_ms"] = double(bareTotal) / 1e6 / n;
    state.counters["whole_grid_paint_ms"] = double(wholeGrid) / 1e6 / n;
    if (bareTotal > 0) {
        state.counters["ratio"] = double(handler + paint) / double(bareTotal);
        state.counters["handler_ratio"] = double(handler) / double(bareTotal);
    }
}

// The same statement alone, every row read, on a connection already attached.
void bareStatement(benchmark::State& state, const QString& text)
{
    installation();
    BareStatement bare(text);
    for (auto _ : state)
        state.SetIterationTime(double(bare.run()) / 1e9);
    state.counters["rows"] = double(bare.rows());
}

void BM_BareListAll(benchmark::State& state)
{
    bareStatement(state, QString());
}
void BM_ListarTudo(benchmark::State& state)
{
    searchFromScreen(state, QString());
}
void BM_BarePrefix(benchmark::State& state)
{
    bareStatement(state, Prefix.toUpper());
}
void BM_PesquisarPrefix(benchmark::State& state)
{
    searchFromScreen(state, Prefix);
}

// The connection test every search makes first, as the handler makes it: part of each search's fixed cost.
void BM_TestConnection(benchmark::State& state)
{
    test::InstalledProgram& p = searchOpen();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const bool ok = data::TestConnection(p.dm().SQLConnection1);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!ok) {
            state.SkipWithError("the central database cannot be reached");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_TestConnection)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareListAll)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListarTudo)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePrefix)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PesquisarPrefix)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
