// "Relatório" on catalogues of 10,000 and 100,000 generated formulas of 5 items each, right after login, against
// the same item queries and inserts run bare in one transaction in the same run; how often the window repainted
// during the build, and what the listing view holds after one and two builds.
#include "BenchInstallation.h"
#include "app/Program.h"
#include "controls/ListingView.h"
#include "data/Connections.h"
#include "platform/System.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace korvante;

namespace {

test::InstalledProgram& loggedIn(int formulas)
{
    static int installedFor = 0;
    if (installedFor != formulas) {
        // One catalogue size at a time.
        bench::installedProgram().reset();
        test::InstalledProgram& p = bench::installation({QStringLiteral("--formulas"), QString::number(formulas)});
        if (!p.isValid() || !p.start())
            throw std::runtime_error("the program did not start");
        bench::logIn(p);
        installedFor = formulas;
    }
    return *bench::installedProgram();
}

// The paints of the listing view during a build: how many, and the longest time without one while the formulas
// are listed (from the progress bar's showing to its hiding). Before that the table is emptied and the list opened,
// after it the listing is committed: single statements, timed on their own.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget* view, QWidget* gauge) : view_(view), gauge_(gauge)
    {
        view_->installEventFilter(this);
        gauge_->installEventFilter(this);
        clock_.start();
    }
    ~PaintWatch() override
    {
        view_->removeEventFilter(this);
        gauge_->removeEventFilter(this);
    }

    int paints = 0;
    double listingStartMs = 0;
    double listingEndMs = 0;
    double longestGapMs = 0;
    double endMs = 0;
    void end() { endMs = now(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == gauge_ && event->type() == QEvent::Show) {
            listingStartMs = lastMs_ = now();
            listing_ = true;
        } else if (watched == gauge_ && event->type() == QEvent::Hide && listing_) {
            listingEndMs = now();
            longestGapMs = std::max(longestGapMs, listingEndMs - lastMs_);
            listing_ = false;
        } else if (watched == view_ && event->type() == QEvent::Paint) {
            ++paints;
            if (listing_) {
                longestGapMs = std::max(longestGapMs, now() - lastMs_);
                lastMs_ = now();
            }
        }
        return false;
    }

private:
    double now() const { return double(clock_.nsecsElapsed()) / 1e6; }
    QWidget* view_;
    QWidget* gauge_;
    QElapsedTimer clock_;
    bool listing_ = false;
    double lastMs_ = 0;
};

struct Sent
{
    bool reads;
    QString sql;
};

// One build from the click on "Relatório" to its end, then "Voltar"; the statements sent when asked for.
double build(test::InstalledProgram& p, std::vector<Sent>* sent = nullptr, PaintWatch** watch = nullptr)
{
    data::TDM& dm = p.dm();
    if (sent) {
        dm.SQLConnection1.OnStatement = [sent](const QString& sql) { sent->push_back({true, sql}); };
        dm.SQLConnection_Transacao.OnStatement = [sent](const QString& sql) { sent->push_back({false, sql}); };
    }
    auto paints = std::make_unique<PaintWatch>(p.ui().RichEdit1->viewport(), p.ui().Gauge1);
    QElapsedTimer clock;
    clock.start();
    p.program().handlers().click(p.ui().BitBtn1);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    paints->end();
    dm.SQLConnection1.OnStatement = nullptr;
    dm.SQLConnection_Transacao.OnStatement = nullptr;
    p.program().handlers().click(p.ui().BitBtn1); // Voltar
    if (!p.dialogs().messages().isEmpty())
        throw std::runtime_error(p.dialogs().messages().join(u'|').toStdString());
    if (watch)
        *watch = paints.release();
    return seconds;
}

// The same statements on an attachment of its own, in one transaction.
double bare(const std::vector<Sent>& statements)
{
    data::SQLConnection connection(QStringLiteral("Bare"));
    data::SetupConnection(connection, QStringLiteral("Dados"));
    connection.Open();
    QElapsedTimer clock;
    clock.start();
    connection.StartTransaction();
    size_t rows = 0;
    for (const Sent& s : statements) {
        if (s.reads)
            rows += connection.query(s.sql).rows.size();
        else
            connection.ExecuteDirect(s.sql);
    }
    connection.Commit();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    connection.release();
    benchmark::DoNotOptimize(rows);
    return seconds;
}

double megabytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

qint64 settledMemory()
{
    platform::releaseFreeMemory();
    return platform::currentMemoryBytes();
}

void BM_Listing(benchmark::State& state)
{
    const int formulas = int(state.range(0));
    test::InstalledProgram& p = loggedIn(formulas);
    const qint64 before = settledMemory();

    // The first build sends the statements the bare side replays, and warms the caches for both.
    std::vector<Sent> statements;
    build(p, &statements);
    const qint64 afterOne = settledMemory();
    const double viewAfterOne = megabytes(p.ui().RichEdit1->heldBytes());
    size_t inserts = 0;
    for (const Sent& s : statements)
        inserts += s.reads ? 0 : 1;

    double program = 0;
    double floor = 0;
    PaintWatch* watch = nullptr;
    for (auto _ : state) {
        floor = bare(statements);
        delete watch;
        program = build(p, nullptr, &watch);
        state.SetIterationTime(program);
    }
    const qint64 afterTwo = settledMemory();

    state.counters["program_s"] = program;
    state.counters["bare_s"] = floor;
    state.counters["ratio"] = program / floor;
    state.counters["lines"] = double(inserts - 1); // less the delete
    state.counters["view_paints"] = watch ? watch->paints : 0;
    state.counters["before_list_s"] = watch ? watch->listingStartMs / 1e3 : 0;
    state.counters["listing_s"] = watch ? (watch->listingEndMs - watch->listingStartMs) / 1e3 : 0;
    state.counters["after_list_s"] = watch ? (watch->endMs - watch->listingEndMs) / 1e3 : 0;
    state.counters["longest_no_paint_ms"] = watch ? watch->longestGapMs : 0;
    // The process's growth includes what the embedded engine keeps of the pages it read and wrote.
    state.counters["process_MB_after_1"] = megabytes(afterOne - before);
    state.counters["process_MB_after_2"] = megabytes(afterTwo - before);
    state.counters["view_MB_after_1"] = viewAfterOne;
    state.counters["view_MB_after_2"] = megabytes(p.ui().RichEdit1->heldBytes());
    state.counters["view_lines"] = double(p.ui().RichEdit1->lineCount());
    delete watch;
}

} // namespace

// One timed build each: the 100,000-formula build alone takes tens of seconds.
BENCHMARK(BM_Listing)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
