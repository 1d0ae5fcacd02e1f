// Twenty workstations at once on one Firebird server for five minutes on a catalogue of 100,000 formulas, each the
// real program offscreen in a process of its own, paced at about one action every two seconds; before them one
// workstation alone, for the baseline. Reports p50 and p95 per action against the single workstation's, every text
// shown that is not an ordinary answer, and whether the databases hold what the workstations believe they stored.
#include "support/LoadRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace korvante;
using test::load::Result;

namespace {

struct Options
{
    int processes = 20;
    int seconds = 300;
    int baselineSeconds = -1; // the same as seconds
    int formulas = 100000;
    int paceMs = 2000;
    QString host = QStringLiteral("127.0.0.1");
};

void usage()
{
    std::fprintf(stderr, "usage: korvante_bench_load [--processes N] [--seconds S] [--baseline-seconds S] "
                         "[--formulas N] [--pace-ms MS] [--host ADDRESS]\n"
                         "Needs a Firebird server: scripts/firebird-server on 127.0.0.1, or on another address one of\n"
                         "scripts/firebird-instance, whose databases no other test replaces meanwhile.\n");
}

// Options come in pairs, each a name and a value. A name with no value after it, an unknown name,
// or a value out of range prints the usage and returns false, and main then exits with 2. Every
// value except --host goes through atoi, which gives 0 for text that is not a number. So
// "--seconds abc" is refused, while "--pace-ms abc" is taken as a pace of 0.
bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // The value must exist before argv[++i] is read, so an option given last, such as
        // "--seconds" alone, is refused here.
        if (i + 1 >= argc) {
            usage();
            return false;
        }
        if (option == "--host") {
            o.host = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        const int value = std::atoi(argv[++i]);
        // The number of workstation processes is limited to 1 through 80.
        if (option == "--processes" && value >= 1 && value <= 80)
            o.processes = value;
        else if (option == "--seconds" && value >= 1)
            o.seconds = value;
        else if (option == "--baseline-seconds" && value >= 1)
            o.baselineSeconds = value;
        else if (option == "--formulas" && value >= 0)
            o.formulas = value;
        else if (option == "--pace-ms" && value >= 0)
            o.paceMs = value;
        else {
            usage();
            return false;
        }
    }
    // This is resolved after the loop, so the order of the options does not matter: "--seconds 60"
    // without "--baseline-seconds" gives a 60 s baseline.
    if (o.baselineSeconds < 0)
        o.baselineSeconds = o.seconds;
    return true;
}

// The machine while a run goes on: the load average and the memory available, the lowest seen.
struct Machine
{
    // The largest first field of /proc/loadavg (the 1-minute load) over all samples.
    double highestLoad = 0;
    // The second field (the 5-minute load). Each sample overwrites it, so it holds the value at
    // the last sample.
    double lastLoad5 = 0;
    // Stays -1 until /proc/meminfo has been read once; after that it keeps the minimum.
    long lowestAvailableMB = -1;

    // Called through the callback handed to each load.run. A file that cannot be opened leaves the
    // fields as they were, so the report then shows 0 and -1.
    void sample()
    {
        QFile loadavg(QStringLiteral("/proc/loadavg"));
        if (loadavg.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> parts = loadavg.readAll().split(' ');
            highestLoad = std::max(highestLoad, parts.value(0).toDouble());
            lastLoad5 = parts.value(1).toDouble();
        }
        QFile meminfo(QStringLiteral("/proc/meminfo"));
        if (meminfo.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : meminfo.readAll().split('\n')) {
                if (line.startsWith("MemAvailable:")) {
                    // MemAvailable is given in kB. For example, "MemAvailable:   8123456 kB":
                    // mid(13) drops the label, the first token is 8123456, and 8123456 / 1024 =
                    // 7932 MB.
                    const long mb = line.mid(13).trimmed().split(' ').value(0).toLong() / 1024;
                    lowestAvailableMB = lowestAvailableMB < 0 ? mb : std::min(lowestAvailableMB, mb);
                }
            }
        }
    }
};

// Each key is a pair of texts with its count. An empty map prints " none" on the title line.
// Carriage returns become spaces so that each entry stays on one visible line.
void printMessages(const char* title, const std::map<std::pair<QString, QString>, int>& messages)
{
    std::printf("  %s:%s\n", title, messages.empty() ? " none" : "");
    for (const auto& [key, count] : messages)
        std::printf("    %s: %s (%d)\n", qPrintable(key.first), qPrintable(QString(key.second).replace(u'\r', u' ')),
                    count);
}

// The number of timings recorded for the action divided by the run's seconds, or 0 if it never
// ran. For example, 600 saves in 300 s gives 2.00.
double rate(const Result& r, const QString& action)
{
    const auto it = r.times.find(action);
    return it == r.times.end() ? 0 : double(it->second.size()) / r.seconds;
}

// Counts the timings of every action. A run of zero seconds gives 0 rather than a division by
// zero.
double actionsPerSecond(const Result& r)
{
    double n = 0;
    for (const auto& [action, values] : r.times)
        n += double(values.size());
    return r.seconds > 0 ? n / r.seconds : 0;
}

} // namespace

int run(const Options& o);

// A process started as a workstation returns through runChild before any option is parsed. The
// exit codes are: 2 for bad options, 1 for an exception or a failed run, 0 for a clean run.
int main(int argc, char** argv)
{
    if (test::load::isChild())
        return test::load::runChild();
    Options o;
    if (!parse(argc, argv, o))
        return 2;
    // The platform is set only when it is unset, so one chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    test::application();
    try {
        return run(o);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the load run stopped: %s\n", error.what());
        return 1;
    }
}

// The installation is done once and shared by both runs: first the baseline, then the full load,
// then the report. The returned status is 0 only if nothing was lost and neither run had an
// unspecified error.
int run(const Options& o)
{
    std::printf("Installing %d formulas on the server of %s...\n", o.formulas, qPrintable(o.host));
    std::fflush(stdout);
    int status = 0;
    {
        test::InstalledProgram installed({QStringLiteral("--server"), QStringLiteral("--force"),
                                          QStringLiteral("--formulas"), QString::number(o.formulas)},
                                         QStringLiteral("\\\\%1\\k\\").arg(o.host));
        if (!installed.isValid()) {
            std::fprintf(stderr, "the installation failed (does a Firebird server answer on %s?)\n",
                         qPrintable(o.host));
            return 1;
        }
        test::load::LoadRun load(installed);
        // The range covers one workstation for the baseline plus o.processes for the load. The two
        // load.run calls below start at 1 and at 2.
        load.addWorkstations(1, 1 + o.processes);

        Machine alone;
        std::printf("One workstation for %d s...\n", o.baselineSeconds);
        std::fflush(stdout);
        // Each run has a Machine of its own, captured by reference in its sampling callback, so
        // the figures of the two runs never mix.
        const Result baseline = load.run(1, 1, o.baselineSeconds, o.paceMs, {}, [&] { alone.sample(); });
        Machine together;
        std::printf("%d workstations for %d s...\n", o.processes, o.seconds);
        std::fflush(stdout);
        const Result many = load.run(2, o.processes, o.seconds, o.paceMs, {}, [&] { together.sample(); });

        std::printf("\n| action | 1 workstation: n | p50 ms | p95 ms | %d workstations: n | p50 ms | p95 ms | "
                    "p50 ratio | p95 ratio |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|\n",
                    o.processes);
        // The load run's actions come first, then any action seen only in the baseline. Such an
        // action still gets a row, with n 0 for the load.
        QStringList actions;
        for (const auto& [action, values] : many.times)
            actions << action;
        for (const auto& [action, values] : baseline.times) {
            if (!actions.contains(action))
                actions << action;
        }
        // An absent action yields an empty vector, so both columns of the row can still be
        // printed.
        const auto times = [](const Result& r, const QString& action) {
            const auto it = r.times.find(action);
            return it == r.times.end() ? std::vector<double>{} : it->second;
        };
        for (const QString& action : actions) {
            const std::vector<double> one = times(baseline, action);
            const std::vector<double> all = times(many, action);
            const double p50one = test::load::percentile(one, 50), p95one = test::load::percentile(one, 95);
            const double p50all = test::load::percentile(all, 50), p95all = test::load::percentile(all, 95);
            // A ratio is printed as 0.00 when the baseline's percentile is 0. Otherwise, for
            // example, p50 12.0 alone and 30.0 under load gives 2.50.
            std::printf("| %s | %zu | %.1f | %.1f | %zu | %.1f | %.1f | %.2f | %.2f |\n", qPrintable(action),
                        one.size(), p50one, p95one, all.size(), p50all, p95all, p50one > 0 ? p50all / p50one : 0,
                        p95one > 0 ? p95all / p95one : 0);
        }
        std::printf("\nActions per second: 1 workstation %.2f, %d workstations %.2f (saves %.2f)\n",
                    actionsPerSecond(baseline), o.processes, actionsPerSecond(many),
                    rate(many, QStringLiteral("save")));
        // A memory of -1 MB means /proc/meminfo was never read during that run.
        std::printf("Machine: 1 workstation: highest 1-minute load %.2f, 5-minute load at the end %.2f, lowest "
                    "available memory %ld MB; %d workstations: highest 1-minute load %.2f, 5-minute load at the end "
                    "%.2f, lowest available memory %ld MB\n\n",
                    alone.highestLoad, alone.lastLoad5, alone.lowestAvailableMB, o.processes, together.highestLoad,
                    together.lastLoad5, together.lowestAvailableMB);

        for (const auto& [title, r] : {std::pair<const char*, const Result&>{"1 workstation", baseline},
                                       std::pair<const char*, const Result&>{"many workstations", many}}) {
            std::printf("%s:\n", title);
            printMessages("specified refusals", r.refusals);
            printMessages("ordinary answers", r.answers);
            printMessages("unspecified errors", r.unspecified);
        }

        // The baseline is copied and the load run's results merged in, so the stored-data check
        // and the error count cover the writes of both runs.
        Result all = baseline;
        all.add(many);
        const QStringList lost = load.differences(all);
        std::printf("\nStored: %zu formulas saved by the workstations, %zu order slots filled\n", all.formulas.size(),
                    all.slots.size());
        for (const QString& difference : lost)
            std::printf("  lost: %s\n", qPrintable(difference));
        const auto p95 = [&](const char* action) {
            return test::load::percentile(times(many, QLatin1String(action)), 95);
        };
        // The search and the page share the 50 ms goal, judged by the larger of their two p95
        // values. The save has a 250 ms goal. All the p95 figures come from the load run alone.
        std::printf("\nVERDICT: %s; %d unspecified errors; p95 of a search %.1f ms and of a page %.1f ms (goal 50: "
                    "%s), p95 of a save %.1f ms (goal 250: %s)\n",
                    lost.isEmpty() ? "nothing lost" : "DATA LOST", all.unspecifiedCount(), p95("search"), p95("page"),
                    std::max(p95("search"), p95("page")) < 50 ? "met" : "missed", p95("save"),
                    p95("save") < 250 ? "met" : "missed");
        status = lost.isEmpty() && all.unspecifiedCount() == 0 ? 0 : 1;
    }
    return status;
}
