#pragma once

// Many workstations at once on one installation served by a Firebird server: each a process of its own (the
// calling executable run again), the real program's window offscreen driven as a user drives it, paced, with the
// daily mix of searches, pages, formulas shown, saved, altered, items added and removed, copies into an order and
// now and then a listing. Each workstation reports what it was shown and what it believes it stored; the parent
// gathers the reports and compares the beliefs with what the databases hold.
#include "support/InstalledProgram.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace korvante::test::load {

// Whether this process was started as a workstation of a load run.
bool isChild();

// The workstation's whole run, until its time is up; its report goes to the file the parent named. The exit code
// of the process.
int runChild();

struct Item
{
    QString component;
    double quantity = 0;
    bool operator==(const Item&) const = default;
};

// A formula as a workstation believes it stored it, or an order slot as it believes it filled it.
struct Formula
{
    QString name;
    double price = 0;
    std::vector<Item> items;
};

struct OrderSlot
{
    QString workstation;
    int order = 0;
    int number = 0;
    Formula formula;
};

struct Result
{
    // Milliseconds per action, in the order they ran.
    std::map<QString, std::vector<double>> times;
    // Every text shown, by action and text, with how often: the specified refusals, the program's ordinary
    // answers (success, nothing found, a component already in the formula or incompatible with it) and the rest.
    std::map<std::pair<QString, QString>, int> refusals;
    std::map<std::pair<QString, QString>, int> answers;
    std::map<std::pair<QString, QString>, int> unspecified;
    // What the workstations believe they stored, by formula name, and the order slots they filled.
    std::map<QString, Formula> formulas;
    std::vector<OrderSlot> slots;
    int workstations = 0;
    double seconds = 0;

    int unspecifiedCount() const;
    void add(const Result& other);
};

// The specified refusals: a save whose codes another workstation took meanwhile, and a listing while another
// workstation builds one.
bool isSpecifiedRefusal(const QString& text);
// What the program answers in its ordinary course: the success of a save, a search that finds nothing, a
// component already in the formula or incompatible with one of it.
bool isOrdinaryAnswer(const QString& text);

// The parent's side, on an installation made with --server.
class LoadRun
{
public:
    explicit LoadRun(InstalledProgram& installed);

    // Adds a user, a workstation and its interface folder for each of the workstations numbered first to
    // first + count - 1 (1 to 89).
    void addWorkstations(int first, int count);

    // Runs those workstations at once for the given seconds, each action followed by a pause of about paceMs
    // (half to one and a half of it), and gathers their reports. The children are this executable run with
    // childArguments. whileRunning, when given, is called every five seconds or so until they have ended.
    Result run(int first, int count, int seconds, int paceMs, const QStringList& childArguments,
               const std::function<void()>& whileRunning = {});

    // What the databases hold against what the workstations believe, one line per difference: empty when
    // nothing is lost. The formulas that no workstation made must be as they were when this object was made.
    QStringList differences(const Result& result) const;

private:
    struct Untouched
    {
        QStringList formulas;
        QStringList items;
        bool operator==(const Untouched&) const = default;
    };
    Untouched untouched() const;

    InstalledProgram& installed_;
    Untouched before_;
};

// p in 0..100, nearest rank; 0 for no values.
double percentile(std::vector<double> values, double p);

} // namespace korvante::test::load
