/*
 * Runs a load test of the installed program with several processes. The parent adds users and
 * stations to the central database, then launches one child process per workstation. Each child's
 * settings travel in environment variables, and each child writes a tab-separated report. Inside
 * each child a `Station` logs in through the window and, until its time is up, picks at random
 * among browsing the catalogue, creating, altering and copying formulas. It times each step and
 * reports the messages shown, the problems met, every formula it believes saved and every order
 * slot it filled. The parent folds the reports into a `Result`. `differences` then compares those
 * beliefs with what the databases hold, and compares the untouched formulas against a snapshot
 * taken when the `LoadRun` was built.
 */
#include "support/LoadRun.h"

#include "app/Program.h"
#include "catalogue/FormulaSave.h"
#include "catalogue/FormulaSearch.h"
#include "controls/ListingView.h"
#include "data/Connections.h"
#include "data/Credential.h"
#include "items/ItemSearch.h"
#include "orders/FormulaListing.h"
#include "platform/Paths.h"
#include "platform/ProgramExit.h"
#include "session/Session.h"
#include "support/StoredRows.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace korvante::test::load {

namespace {

// These environment variables carry each child's index, the install folder, its report file, its
// run time and its pace from the parent. A non-empty index variable is what makes a process a
// child.
constexpr const char* ChildVariable = "KORVANTE_LOAD_CHILD";
constexpr const char* FolderVariable = "KORVANTE_LOAD_FOLDER";
constexpr const char* ReportVariable = "KORVANTE_LOAD_REPORT";
constexpr const char* SecondsVariable = "KORVANTE_LOAD_SECONDS";
constexpr const char* PaceVariable = "KORVANTE_LOAD_PACE_MS";

// Every workstation user types this at login. `addWorkstations` copies each user's stored password
// from the existing DEMO user.
const QString Password = QStringLiteral("1234");
// Every formula a workstation makes is named so: nothing else in the catalogue starts with it.
const QString NamePrefix = QStringLiteral("Carga ");

// The number is padded to two digits: index 3 gives `"DEMO03"` and index 12 gives `"DEMO12"`.
QString userName(int index)
{
    return QStringLiteral("DEMO%1").arg(index, 2, 10, QLatin1Char('0'));
}

// This is the station code, offset by 10; for example, index 3 gives `"13"`, which also names that
// station's Interfac folder.
QString workstationCode(int index)
{
    return QString::number(10 + index);
}

// Each workstation fills slots of an order of its own; for example, index 3 uses order 5003.
int orderNumber(int index)
{
    return 5000 + index;
}

QString quoted(const QString& text)
{
    // Builds an SQL literal with inner quotes doubled, so `a'b` becomes `'a''b'`.
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Numbers as the screen shows them ("37", "37,00", "2,5") or the database gives them ("2.5").
double number(QString text)
{
    // A comma marks the screen's format, where dots are thousands separators, so `"1.234,50"`
    // becomes 1234.5. Text without a comma is read as is. Text that does not parse gives 0.
    text = text.trimmed();
    if (text.contains(u','))
        text = text.remove(u'.').replace(u',', u'.');
    return text.toDouble();
}

bool same(double a, double b)
{
    // The tolerance is below a thousandth, finer than the two decimals prices are written with.
    return std::fabs(a - b) < 0.0005;
}

// The items in a fixed order: after a removal a new item may repeat the position of another (its ORDEM is the item
// count), and items of one position come back in either order.
std::vector<Item> sorted(std::vector<Item> items)
{
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.component != b.component ? a.component < b.component : a.quantity < b.quantity;
    });
    return items;
}

// One report line: fields separated by tabs, with tabs, line ends and backslashes escaped.
QString escaped(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString unescaped(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end is kept as is. Any escaped character other than t, n or r
        // stands for itself, so a doubled backslash gives one.
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        out += next == u't' ? QChar(u'\t') : next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next;
    }
    return out;
}

QStringList formulaFields(const Formula& f)
{
    // The fields are the name, the price with two decimals, then one component and quantity pair
    // per item, with quantities to ten significant digits.
    QStringList fields{f.name, QString::number(f.price, 'f', 2)};
    for (const Item& item : f.items)
        fields << item.component << QString::number(item.quantity, 'g', 10);
    return fields;
}

Formula formulaFrom(const QStringList& fields, qsizetype at)
{
    Formula f;
    f.name = fields.value(at);
    f.price = fields.value(at + 1).toDouble();
    // Pairs are read from `at + 2` onward while both halves exist, so a trailing odd field is
    // ignored. F lines pass `at = 1` and O lines pass 4.
    for (qsizetype i = at + 2; i + 1 < fields.size(); i += 2)
        f.items.push_back({fields[i], fields[i + 1].toDouble()});
    return f;
}

// The rows a query gives, numbers to their last digit: sums over the whole catalogue are compared.
std::vector<QStringList> rows(const QString& databaseFolder, const QString& sql)
{
    return storedRows(databaseFolder, sql, 15);
}

// ---------------------------------------------------------------------------------------------------------------
// One workstation: the program of the installation run in this process, driven through its window.

// The beginnings of the generated catalogue's names (a kind and its active), and of the register's components.
const char* const Kinds[] = {"creme hidratante", "creme clareador", "gel secativo",  "locao corporal",
                             "serum facial",     "pomada",          "capsulas",      "solucao oral",
                             "xarope",           "protetor solar",  "oleo corporal", "emulsao"};
const char* const Actives[] = {"com ureia",    "com vitamina c", "com acido glicolico", "com niacinamida",
                               "com retinol",  "com cafeina",    "com pantenol",        "com zinco",
                               "com biotina",  "com colageno",   "com ginkgo",          "com curcuma",
                               "com propolis", "com omega 3",    "com melatonina",      "com arnica"};
// These two-letter beginnings are typed into the item search.
const char* const ComponentPrefixes[] = {"ac", "vi", "ex", "ol", "ca", "gl", "ma", "pa", "al", "cl",
                                         "me", "so", "lo", "fe", "di", "hi", "ni", "pr", "si", "ze"};

// A `Station` is one simulated user in a child process. It drives the program's window with keys
// and clicks and writes one report line per event. It owns the program objects, drops them on any
// problem, and logs in again on the next round.
class Station
{
public:
    Station(int index, const QString& folder, const QString& reportPath, int paceMs)
        : index_(index), folder_(folder), report_(reportPath), paceMs_(paceMs),
          random_(std::random_device{}() ^ unsigned(index * 7919))
    {
        report_.open(QIODevice::Append | QIODevice::Text);
    }
    ~Station() { stop(); }

    void run(int seconds)
    {
        const QDeadlineTimer deadline(qint64(seconds) * 1000);
        // The workstations start at once; their first actions do not.
        pause(int(below(unsigned(paceMs_) + 1)));
        while (!deadline.hasExpired()) {
            // An empty `program_` means the last step met a problem, since `problem` calls `stop`,
            // so the next round logs in first.
            if (!program_ && !login()) {
                pause(paceMs_);
                continue;
            }
            // The roll is 0–99. Below 45 browses, 45–64 creates, 65–89 alters and 90–99 copies;
            // for example, 70 alters. With nothing of its own yet a station always creates,
            // because alter and copy need one of its formulas.
            const unsigned roll = below(100);
            if (mine_.empty() || (roll >= 45 && roll < 65))
                create();
            else if (roll < 45)
                browse();
            else if (roll < 90)
                alter();
            else
                copy();
        }
        stop();
    }

private:
    // ---- the report ----
    void line(const QStringList& fields)
    {
        QStringList out;
        for (const QString& f : fields)
            out << escaped(f);
        // Fields are escaped before joining, so a tab or line end inside a message cannot split
        // the line the parent later splits on tabs and newlines.
        report_.write((out.join(u'\t') + u'\n').toUtf8());
        // Each line is flushed as it is written, so the parent finds every line written even when
        // it has to kill the child.
        report_.flush();
    }
    // What the user was shown since the last look, each text reported under the action.
    QStringList shown(const QString& action)
    {
        // Clearing after reading reports each message once, under the first action that looks
        // after it appeared.
        const QStringList texts = dialogs().messages();
        dialogs().clear();
        for (const QString& text : texts)
            line({QStringLiteral("M"), action, text});
        return texts;
    }
    // The screen is not as the user expects it after a step: reported, and the program started afresh.
    bool problem(const QString& action, const QString& what)
    {
        // Pending messages are reported first so they belong to this action. `stop` then drops the
        // program, which makes `run` log in afresh. Callers can return the false result directly.
        shown(action);
        line({QStringLiteral("E"), action, what});
        stop();
        return false;
    }

    // A step the user waits for: timed, its messages reported, and the user's pause after it.
    template <typename Step> QStringList timed(const QString& action, Step step)
    {
        // Messages from before the step are flushed under the action first, so the texts returned
        // are only those the step itself produced.
        shown(action);
        QElapsedTimer clock;
        clock.start();
        step();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        line({QStringLiteral("T"), action, QString::number(ms, 'f', 3)});
        const QStringList texts = shown(action);
        // This is the user's think time, from `paceMs_/2` to `paceMs_/2 + paceMs_`; with 1000 ms
        // it lies between 500 and 1500 ms.
        pause(paceMs_ / 2 + int(below(unsigned(paceMs_) + 1)));
        return texts;
    }

    void pause(int ms)
    {
        const QDeadlineTimer until(ms);
        // The event loop keeps running while the user waits, so the program's timers and queued
        // events still fire. The sleep keeps the loop from spinning.
        while (!until.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
    }

    // Returns a value from 0 to n−1; an n of 0 gives 0 instead of a division by zero.
    unsigned below(unsigned n) { return n == 0 ? 0 : unsigned(random_() % n); }

    // ---- the program ----
    controls::FormFormulasControls& ui() { return program_->ui(); }
    data::TDM& dm() { return *dm_; }
    ScriptedDialogs& dialogs() { return scope_.dialogs(); }
    void click(QAbstractButton* button) { program_->handlers().click(button); }
    void processEvents()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    void stop()
    {
        program_.reset();
        dm2_.reset();
        dm_.reset();
    }

    bool start(const QStringList& arguments)
    {
        // Whatever ran before is dropped and the session is reset, so each start behaves like a
        // fresh launch of the installed program.
        stop();
        resetSession();
        dialogs().clear();
        session().Arguments = QStringList{folder_ + QStringLiteral("/korvante-formulas")} + arguments;
        dm_ = std::make_unique<data::TDM>();
        dm2_ = std::make_unique<data::TDM2>();
        try {
            program_ = std::make_unique<app::FormulaProgram>(*dm_, *dm2_);
        } catch (const platform::ProgramExit&) {
            return problem(QStringLiteral("start"), QStringLiteral("the program ended as it started"));
        }
        if (!showAndAwaitActivation(*program_, 30000))
            return problem(QStringLiteral("start"), QStringLiteral("the window was not activated"));
        return true;
    }

    bool login()
    {
        if (!start({}))
            return false;
        ui().EditNome->setText(userName(index_));
        ui().EditSenhaU->setText(Password);
        // The login is timed up to the formula screen's opening. A formula panel still hidden
        // afterwards counts as a failed login and drops the program.
        timed(QStringLiteral("login"), [&] {
            click(ui().BotOkSenha);
            processEvents();
        });
        if (ui().PainelDeFormulas->isHidden())
            return problem(QStringLiteral("login"), QStringLiteral("the formula screen did not open"));
        return true;
    }

    // The window active again, as the user's click on it makes it: focus moves run their handlers only in an
    // active window.
    void activate()
    {
        QWidget& window = program_->window();
        // Both the window's own activation and the application's active window are set, then the
        // wait checks the result. A failure is only reported, and the step goes on.
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window, 10000))
            line({QStringLiteral("E"), QStringLiteral("activation"), QStringLiteral("the window is not active")});
        processEvents();
    }

    // Types into a control, then Enter, as the user fills a field.
    void fill(QWidget* control, const QString& text)
    {
        control->setFocus();
        // Selecting first makes the typed text replace the field's content rather than add to it.
        // Enter then runs the field's handling as a user leaving it would.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
        if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->lineEdit()->selectAll();
        QTest::keyClicks(control, text);
        QTest::keyClick(control, Qt::Key_Return);
    }

    // The items on screen, as the item grid shows them.
    std::vector<Item> gridItems()
    {
        std::vector<Item> items;
        QAbstractItemModel* model = ui().GradeCompform->model();
        for (int row = 0; row < model->rowCount(); ++row)
            items.push_back({model->index(row, 0).data().toString(), number(model->index(row, 1).data().toString())});
        return items;
    }

    // "Pesquisar" from the formula screen, or the search panel already open.
    bool openSearch()
    {
        // From the formula screen, Pesquisar must be visible and enabled; a search panel that is
        // already open is used as is.
        if (ui().pnlProcura->isHidden()) {
            if (ui().btnPesquisar->isHidden() || !ui().btnPesquisar->isEnabled())
                return problem(QStringLiteral("search"), QStringLiteral("\"Pesquisar\" is not offered"));
            click(ui().btnPesquisar);
            shown(QStringLiteral("search"));
        }
        if (ui().pnlProcura->isHidden())
            return problem(QStringLiteral("search"), QStringLiteral("the search panel did not open"));
        return true;
    }

    // A name typed into the search, Enter: true when the list holds a row. The action is a search of the catalogue
    // by the beginning of a name, or a search of one of the workstation's own formulas by its whole name.
    bool search(const QString& text, const QString& action = QStringLiteral("search"))
    {
        ui().PesqFormula->setFocus();
        // The field is cleared first so the typed text is the whole search; only the Enter key is
        // timed.
        ui().PesqFormula->clear();
        QTest::keyClicks(ui().PesqFormula, text);
        timed(action, [&] { QTest::keyClick(ui().PesqFormula, Qt::Key_Return); });
        // An open, non-empty list dataset is how a search that found something is told apart from
        // one that found nothing.
        return dm().CDS_Formulas2.Active() && !dm().CDS_Formulas2.IsEmpty();
    }

    // Enter on the list's current row: the formula on screen.
    bool showCurrent()
    {
        timed(QStringLiteral("show"), [&] { QTest::keyClick(ui().GradeFormulas, Qt::Key_Return); });
        // Success means the search panel has closed and a formula name is on screen.
        if (!ui().pnlProcura->isHidden() || ui().EditFormula->text().isEmpty())
            return problem(QStringLiteral("show"), QStringLiteral("the formula was not shown"));
        return true;
    }

    // One of this workstation's formulas found by its name and shown; what the screen shows must be what was
    // saved.
    bool showOwn(const QString& name)
    {
        if (!openSearch())
            return false;
        if (!search(name, QStringLiteral("search own")))
            return problem(QStringLiteral("search own"),
                           QStringLiteral("its saved formula \"%1\" is not found").arg(name));
        if (!showCurrent())
            return false;
        // The formula shown must be the one asked for, not merely some row the search found.
        if (ui().EditFormula->text() != name)
            return problem(QStringLiteral("show"),
                           QStringLiteral("\"%1\" shown for \"%2\"").arg(ui().EditFormula->text(), name));
        // The name is in `mine_` here, because it comes either from `ownFormula` or from the name
        // a successful save just recorded.
        const Formula& saved = mine_[name];
        const std::vector<Item> items = gridItems();
        // Items are compared after sorting, and the price with the tolerance of `same`, so the row
        // order on screen and formatting such as `"37,00"` do not count as differences.
        if (sorted(items) != sorted(saved.items) || !same(number(ui().DBEdit100->text()), saved.price)) {
            QStringList shownItems;
            for (const Item& item : items)
                shownItems << item.component + u' ' + QString::number(item.quantity);
            return problem(QStringLiteral("show"), QStringLiteral("\"%1\" is shown with the price %2 and the items "
                                                                  "%3, not as saved")
                                                       .arg(name, ui().DBEdit100->text(), shownItems.join(u',')));
        }
        return true;
    }

    // A search of the catalogue by the beginning of a name, a page or two on, and a formula of the list shown.
    void browse()
    {
        if (!openSearch())
            return;
        // A kind and an active are picked at random, for example `"gel secativo com zinco"`, and
        // searched as the beginning of a name.
        const QString text =
            QLatin1String(Kinds[below(std::size(Kinds))]) + u' ' + QLatin1String(Actives[below(std::size(Actives))]);
        if (!search(text))
            return;
        // Pages forward zero to three times, stopping early once the next-page button is hidden.
        for (unsigned pages = below(4); pages > 0 && !ui().btnProxItens->isHidden(); --pages)
            timed(QStringLiteral("page"), [&] { click(ui().btnProxItens); });
        // The list is checked again after paging, because the dataset must still hold rows before
        // moving down.
        if (!dm().CDS_Formulas2.Active() || dm().CDS_Formulas2.IsEmpty())
            return;
        // Moves down fewer rows than the list holds; with 20 rows, the current row ends 0 to 19
        // rows below the first.
        for (unsigned down = below(unsigned(dm().CDS_Formulas2.RecordCount())); down > 0; --down)
            QTest::keyClick(ui().GradeFormulas, Qt::Key_Down);
        showCurrent();
    }

    // "Novo Item", a component found by the beginning of its name and chosen, its quantity, "Confirma". False
    // when none was added (nothing found, or the component refused by the check).
    bool addItem()
    {
        // The row count is taken before adding, so the check at the end can demand exactly one
        // more row.
        const int before = ui().GradeCompform->model()->rowCount();
        click(ui().btnNovoItem);
        shown(QStringLiteral("add item"));
        if (ui().Painel_Pesquisa_Item->isHidden())
            return problem(QStringLiteral("add item"), QStringLiteral("the item search did not open"));
        ui().EditPesqItem->setFocus();
        ui().EditPesqItem->clear();
        QTest::keyClicks(ui().EditPesqItem, QLatin1String(ComponentPrefixes[below(std::size(ComponentPrefixes))]));
        timed(QStringLiteral("item search"), [&] { QTest::keyClick(ui().EditPesqItem, Qt::Key_Return); });
        data::ClientDataSet& result = dm().CDS_SQLQuery1;
        QStringList onScreen;
        // Components already in the formula are excluded, compared case-insensitively, so a pick
        // never repeats an item. `candidates` holds their row positions in the result.
        for (const Item& item : gridItems())
            onScreen << item.component.toUpper();
        std::vector<int> candidates;
        if (result.Active()) {
            int row = 0;
            for (result.First(); !result.Eof(); result.Next(), ++row) {
                if (!onScreen.contains(result.FieldByName(QStringLiteral("Componente")).AsString().toUpper()))
                    candidates.push_back(row);
            }
        }
        if (candidates.empty()) {
            click(ui().btn3);
            shown(QStringLiteral("add item"));
            return false;
        }
        // Walks the dataset from its first row to the chosen position before Enter on the grid
        // picks it.
        result.First();
        for (int row = candidates[below(unsigned(candidates.size()))]; row > 0; --row)
            result.Next();
        QTest::keyClick(ui().DBGridPesqItem, Qt::Key_Return);
        shown(QStringLiteral("add item"));
        if (ui().PainelItem->isHidden()) {
            click(ui().btn3);
            shown(QStringLiteral("add item"));
            return false;
        }
        // The quantity is a random whole number from 1 to 500.
        fill(ui().DBEditQde, QString::number(1 + below(500)));
        // A unit is typed only when none is shown. Enter on the unit and the price then moves
        // through those fields as a user would.
        if (ui().dbcbbUNID->currentText().trimmed().isEmpty())
            QTest::keyClicks(ui().dbcbbUNID, QStringLiteral("g"));
        QTest::keyClick(ui().dbcbbUNID, Qt::Key_Return);
        QTest::keyClick(ui().DBEditPreco, Qt::Key_Return);
        timed(QStringLiteral("add item"), [&] { click(ui().btnSalvarItem); });
        if (!ui().PainelItem->isHidden())
            return problem(QStringLiteral("add item"), QStringLiteral("the item panel stayed open"));
        click(ui().btn3);
        shown(QStringLiteral("add item"));
        if (ui().GradeCompform->model()->rowCount() != before + 1)
            return problem(QStringLiteral("add item"), QStringLiteral("%1 items on screen after adding one to %2")
                                                           .arg(ui().GradeCompform->model()->rowCount())
                                                           .arg(before));
        return true;
    }

    // An item of the grid clicked, "Excluir Item", Yes.
    bool removeItem()
    {
        QTableView* grid = ui().GradeCompform;
        const int before = grid->model()->rowCount();
        // Picks a random row from 0 to `before−1`. The only caller, `alter`, removes only when
        // there are two or more items.
        const QModelIndex index = grid->model()->index(int(below(unsigned(before))), 0);
        grid->scrollTo(index);
        // The row is scrolled into view first, so its rectangle lies on the viewport and the click
        // lands on it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        shown(QStringLiteral("remove item"));
        timed(QStringLiteral("remove item"), [&] {
            // The Yes answer is set before the click, so the confirmation the button asks for
            // receives it.
            dialogs().answer(true);
            click(ui().btnExcluirItem);
        });
        if (grid->model()->rowCount() != before - 1)
            return problem(QStringLiteral("remove item"), QStringLiteral("%1 items on screen after removing one of %2")
                                                              .arg(grid->model()->rowCount())
                                                              .arg(before));
        return true;
    }

    // "Salvar", again after a save refused because another workstation took the codes meanwhile. What was on
    // screen is what is believed stored once the success is shown.
    bool save()
    {
        // The formula is taken from the screen before saving, because this is what is recorded as
        // believed stored once success is shown.
        Formula f{ui().EditFormula->text(), number(ui().DBEdit100->text()), gridItems()};
        // Saving is tried at most ten times. The saved message returns true. Only the write-failed
        // message, with Salvar still visible, leads to another try; anything else ends in
        // `problem`.
        for (int attempt = 0; attempt < 10; ++attempt) {
            const QStringList texts = timed(QStringLiteral("save"), [&] { click(ui().btnSalvar); });
            if (texts == QStringList{catalogue::SavedMessage}) {
                mine_[f.name] = f;
                // An F line records a formula for the parent to check against the database. A
                // later save under the same name replaces the earlier record.
                line(QStringList{QStringLiteral("F")} + formulaFields(f));
                return true;
            }
            if (texts != QStringList{catalogue::WriteFailedMessage} || ui().btnSalvar->isHidden())
                break;
        }
        return problem(QStringLiteral("save"), QStringLiteral("\"%1\" was not saved").arg(f.name));
    }

    // Now and then the user lists the formula just saved.
    void listSometimes(const QString& name)
    {
        // Lists only one time in ten, and only when the formula is found and shown as saved.
        if (below(10) != 0 || !showOwn(name))
            return;
        const QStringList texts = timed(QStringLiteral("listing"), [&] {
            click(ui().BitBtn1);
            processEvents();
        });
        // A listing that appears is closed with the same button. Otherwise the only acceptable
        // outcome is the busy refusal, which the parent counts as a specified refusal.
        if (ui().RichEdit1->isVisible()) {
            click(ui().BitBtn1);
            shown(QStringLiteral("listing"));
        } else if (texts != QStringList{orders::ListingBusyMessage}) {
            problem(QStringLiteral("listing"), QStringLiteral("the listing was neither shown nor refused"));
        }
    }

    QString ownFormula() const
    {
        auto it = mine_.begin();
        // `mine_` must not be empty here; `run` chooses alter and copy only once it holds a
        // formula.
        std::advance(it, std::ptrdiff_t(random_() % mine_.size()));
        return it->first;
    }

    void create()
    {
        // An open search panel is cancelled first, so Nova is reached from the formula screen.
        if (!ui().pnlProcura->isHidden()) {
            click(ui().btnCancelaPesq);
            shown(QStringLiteral("new"));
        }
        click(ui().btnNovo);
        shown(QStringLiteral("new"));
        if (ui().btnSalvar->isHidden() || !ui().EditFormula->isEnabled()) {
            problem(QStringLiteral("new"), QStringLiteral("\"Nova\" opened no formula"));
            return;
        }
        // The name is typed in lower case, for example `"carga 03 7"` for station 3's seventh
        // formula. The check below expects the program to show it beginning with `NamePrefix`.
        const QString typed = QStringLiteral("carga %1 %2").arg(index_, 2, 10, QLatin1Char('0')).arg(++made_);
        fill(ui().EditFormula, typed);
        fill(ui().DBUso, QStringLiteral("oral"));
        fill(ui().DBFormaFar, QStringLiteral("gel"));
        // The price is a random whole number from 10 to 299.
        fill(ui().DBEdit100, QString::number(10 + below(290)));
        fill(ui().DBGrupo, QStringLiteral("mp"));
        // The validity's menu, opened as the group was left, took the activation with it.
        ui().PopupMenu1->hide();
        activate();
        shown(QStringLiteral("new"));
        if (!ui().EditFormula->text().startsWith(NamePrefix)) {
            problem(QStringLiteral("new"), QStringLiteral("the name reads \"%1\"").arg(ui().EditFormula->text()));
            return;
        }
        // Aims for two or three items, with at most six attempts, because an attempt may add
        // nothing. An attempt that ends in `problem` empties `program_`, which also ends the loop.
        for (int wanted = 2 + int(below(2)), tries = 0;
             program_ && ui().GradeCompform->model()->rowCount() < wanted && tries < 6; ++tries)
            addItem();
        // A problem while adding items already dropped the program, so there is nothing left to
        // save.
        if (!program_)
            return;
        // The name is taken as the program shows it, not as typed; this is the name saved,
        // recorded and listed.
        const QString name = ui().EditFormula->text();
        if (save())
            listSometimes(name);
    }

    void alter()
    {
        const QString name = ownFormula();
        if (!showOwn(name))
            return;
        click(ui().btnAlterar);
        shown(QStringLiteral("alter"));
        if (ui().btnSalvar->isHidden()) {
            problem(QStringLiteral("alter"), QStringLiteral("\"Alterar\" opened no editing"));
            return;
        }
        // Sets a new price from 10 to 299 each time, so every alteration changes the stored price.
        fill(ui().DBEdit100, QString::number(10 + below(290)));
        shown(QStringLiteral("alter"));
        const int items = ui().GradeCompform->model()->rowCount();
        bool removed = false;
        // With two or more items, one is removed half the time. A failed removal has already been
        // reported and the program dropped.
        if (items >= 2 && below(2) == 0) {
            if (!removeItem())
                return;
            removed = true;
        }
        // Below six items, an item is added every time when none was removed, and half the time
        // when one was.
        if (items < 6 && (!removed || below(2) == 0)) {
            addItem();
            if (!program_)
                return;
        }
        if (save())
            listSometimes(name);
    }

    // The order-entry application starts the program in search mode for a slot of the workstation's order; the
    // user finds one of the workstation's formulas, shows it and uses it. Then back to maintenance.
    void copy()
    {
        const QString name = ownFormula();
        // Slots 1, 2 and 3 are used in turn (`copies_` 0 gives 1, 3 gives 1 again), so a newer
        // copy into a slot replaces the older one.
        const int number = 1 + copies_++ % 3;
        // Search mode takes the arguments `"Pesquisa"`, the station code, the order number, the
        // slot and the user, after argument 0.
        if (!start({QStringLiteral("Pesquisa"), workstationCode(index_), QString::number(orderNumber(index_)),
                    QString::number(number), userName(index_)}))
            return;
        if (ui().pnlProcura->isHidden()) {
            problem(QStringLiteral("copy"), QStringLiteral("search mode opened no search"));
            return;
        }
        if (!showOwn(name))
            return;
        const QStringList texts = timed(QStringLiteral("copy"), [&] {
            click(ui().BotUsarForm);
            processEvents();
        });
        // No message shown means the copy went through. The O line records the slot's formula from
        // `mine_`, as believed saved, rather than from the screen.
        if (texts.isEmpty()) {
            OrderSlot slot{workstationCode(index_), orderNumber(index_), number, mine_[name]};
            line(QStringList{QStringLiteral("O"), slot.workstation, QString::number(slot.order),
                             QString::number(slot.number)} +
                 formulaFields(slot.formula));
        }
        // The search-mode program is ended and a normal login follows, so the next action starts
        // from the formula screen.
        stop();
        login();
    }

    int index_;
    QString folder_;
    QFile report_;
    int paceMs_;
    // `mutable` so that the const `ownFormula` can draw from it.
    mutable std::mt19937 random_;
    ScriptedDialogsScope scope_;
    std::unique_ptr<data::TDM> dm_;
    std::unique_ptr<data::TDM2> dm2_;
    std::unique_ptr<app::FormulaProgram> program_;
    // The formulas this station believes stored, keyed by the name the program shows. Alter and
    // copy pick from it, and `showOwn` checks the screen against it.
    std::map<QString, Formula> mine_;
    int made_ = 0;
    int copies_ = 0;
};

} // namespace

bool isChild()
{
    // Any non-empty value counts, including index 0, which is set as the text `"0"`.
    return !qEnvironmentVariableIsEmpty(ChildVariable);
}

int runChild()
{
    application();
    resetSession();
    const QString folder = qEnvironmentVariable(FolderVariable);
    // The installed program is located through the folder the parent passed, before the `Station`
    // starts it.
    platform::setExecutablePathForTesting(folder + QStringLiteral("/korvante-formulas"));
    {
        // The block ends the `Station`, and with it the program and the report file, before the
        // path and session are reset.
        Station station(qEnvironmentVariableIntValue(ChildVariable), folder, qEnvironmentVariable(ReportVariable),
                        qEnvironmentVariableIntValue(PaceVariable));
        station.run(qEnvironmentVariableIntValue(SecondsVariable));
    }
    platform::setExecutablePathForTesting(QString());
    resetSession();
    return 0;
}

bool isSpecifiedRefusal(const QString& text)
{
    // These two texts are counted as refusals, separately from ordinary answers and from
    // unspecified messages.
    return text == catalogue::WriteFailedMessage || text == orders::ListingBusyMessage;
}

bool isOrdinaryAnswer(const QString& text)
{
    // Ordinary answers are a successful save, no item or formula found, a component already in the
    // formula, and an incompatibility.
    return text == catalogue::SavedMessage || text == items::NoItemFoundMessage ||
           text == catalogue::NoFormulaFoundMessage ||
           (text.startsWith(QStringLiteral("Componente \"")) && text.endsWith(QStringLiteral("\" já cadastrado!"))) ||
           text.contains(QStringLiteral(" é incompatível com \""));
}

int Result::unspecifiedCount() const
{
    // The total of all unspecified counts across their keys.
    int n = 0;
    for (const auto& [key, count] : unspecified)
        n += count;
    return n;
}

void Result::add(const Result& other)
{
    for (const auto& [action, values] : other.times)
        times[action].insert(times[action].end(), values.begin(), values.end());
    for (const auto& [key, count] : other.refusals)
        refusals[key] += count;
    for (const auto& [key, count] : other.answers)
        answers[key] += count;
    for (const auto& [key, count] : other.unspecified)
        unspecified[key] += count;
    for (const auto& [name, formula] : other.formulas)
        formulas[name] = formula;
    slots.insert(slots.end(), other.slots.begin(), other.slots.end());
    workstations += other.workstations;
    seconds = std::max(seconds, other.seconds);
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: rank = ceil(p/100 · n), clamped to 1..n. For 10 values, p = 95 gives rank 10
    // (the largest) and p = 0 gives the smallest. An empty input gives 0.
    const auto rank = size_t(std::ceil(p / 100.0 * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// `before_` is taken here, before any workstation runs, as the baseline that `differences`
// compares against.
LoadRun::LoadRun(InstalledProgram& installed) : installed_(installed), before_(untouched()) {}

void LoadRun::addWorkstations(int first, int count)
{
    const QString demo = data::EncodeCredential(QStringLiteral("DEMO"));
    for (int index = first; index < first + count; ++index) {
        const QString user = userName(index);
        const QString code = workstationCode(index);
        // The new user is copied from the DEMO user's row, keeping its password, access and
        // settings. It gets its own name, the code 100 + index, and the station's code, and starts
        // logged out.
        installed_.executeCentral(
            QStringLiteral("insert into USUARIOS (USUARIO, CODIGO, SENHA, ACESSO, LOGADO, ESTACAO, CONSIST_INICIAL, "
                           "DEFVIDEOTOVELA) select %1, %2, SENHA, ACESSO, 'N', %3, CONSIST_INICIAL, DEFVIDEOTOVELA "
                           "from USUARIOS where USUARIO = %4")
                .arg(quoted(data::EncodeCredential(user)), quoted(QString::number(100 + index)), quoted(code),
                     quoted(demo)));
        // The new station is copied from station `'01'`, with its own code, this user, and marked
        // not in use.
        installed_.executeCentral(QStringLiteral("insert into ESTACOES (ESTACAO, DATBASNAM, TIPO, ESVAZIAR, EMUSO, "
                                                 "USUARIO, CNPJ) select %1, DATBASNAM, TIPO, ESVAZIAR, 'N', %2, CNPJ "
                                                 "from ESTACOES where ESTACAO = '01'")
                                      .arg(quoted(code), quoted(user)));
        // Each station gets a temporary-database folder named Interfac followed by its code; for
        // example, index 3 gives Interfac13.
        QDir().mkpath(installed_.nativeFolder() + QStringLiteral("/Interfac") + code);
    }
}

Result LoadRun::run(int first, int count, int seconds, int paceMs, const QStringList& childArguments,
                    const std::function<void()>& whileRunning)
{
    Result result;
    result.workstations = count;
    result.seconds = seconds;
    QTemporaryDir folder(QStringLiteral("/tmp/kvload-XXXXXX"));
    // The children's reports and output, kept for a look when asked.
    if (!qEnvironmentVariableIsEmpty("KORVANTE_LOAD_KEEP")) {
        folder.setAutoRemove(false);
        std::fprintf(stderr, "load run: reports kept in %s\n", qPrintable(folder.path()));
    }
    // The children run this same executable, found through `/proc/self/exe`, with
    // `childArguments`. The environment below carries what `runChild` reads.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    std::vector<std::unique_ptr<QProcess>> children;
    for (int index = first; index < first + count; ++index) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(ChildVariable), QString::number(index));
        environment.insert(QLatin1String(FolderVariable), installed_.nativeFolder());
        environment.insert(QLatin1String(ReportVariable), folder.filePath(QStringLiteral("%1.report").arg(index)));
        environment.insert(QLatin1String(SecondsVariable), QString::number(seconds));
        environment.insert(QLatin1String(PaceVariable), QString::number(paceMs));
        // Every child runs with the offscreen platform.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Each workstation is a computer of its own: its drive C: (c:\korvante, the activity file) is its own, the
        // installation is on the network.
        const QString driveC = folder.filePath(QStringLiteral("c%1").arg(index));
        QDir().mkpath(driveC + QStringLiteral("/korvante"));
        environment.insert(QStringLiteral("KORVANTE_DRIVE_C"), driveC);
        child->setProcessEnvironment(environment);
        // To a file: a pipe nobody reads while the parent waits for another child would stop this one.
        child->setStandardOutputFile(folder.filePath(QStringLiteral("%1.log").arg(index)));
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(executable, childArguments);
        children.push_back(std::move(child));
    }
    // Login, the last action and its pause, and a slow machine.
    const QDeadlineTimer deadline(qint64(seconds) * 1000 + 300000);
    QElapsedTimer sinceSample;
    sinceSample.start();
    // Each pass waits up to 100 ms per child still running. `whileRunning` is called about every
    // five seconds between passes. The loop stops once no child runs or the deadline passes.
    for (bool running = true; running && !deadline.hasExpired();) {
        running = false;
        for (const auto& child : children) {
            if (child->state() != QProcess::NotRunning && !child->waitForFinished(100))
                running = true;
        }
        if (whileRunning && sinceSample.elapsed() >= 5000) {
            whileRunning();
            sinceSample.restart();
        }
    }
    for (int i = 0; i < count; ++i) {
        QProcess& child = *children[size_t(i)];
        const QString who = QStringLiteral("workstation %1").arg(first + i);
        // A child still running at the deadline is killed and counted. A nonzero code or a crash
        // is counted along with the last 2000 bytes of the child's log.
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(10000);
            result.unspecified[{who, QStringLiteral("did not end in time")}]++;
        } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            QFile log(folder.filePath(QStringLiteral("%1.log").arg(first + i)));
            log.open(QIODevice::ReadOnly);
            result.unspecified[{who, QStringLiteral("ended with code %1 (%2): %3")
                                         .arg(child.exitCode())
                                         .arg(child.exitStatus() == QProcess::NormalExit ? "exit" : "crash")
                                         .arg(QString::fromUtf8(log.readAll().right(2000)))}]++;
        }
    }
    // Slots are keyed by workstation, order and slot number, so a later copy into the same slot
    // replaces the earlier one. The map also yields the slots in key order.
    std::map<std::tuple<QString, int, int>, OrderSlot> slots;
    for (int index = first; index < first + count; ++index) {
        QFile report(folder.filePath(QStringLiteral("%1.report").arg(index)));
        if (!report.open(QIODevice::ReadOnly)) {
            result.unspecified[{QStringLiteral("workstation %1").arg(index), QStringLiteral("no report")}]++;
            continue;
        }
        // Empty lines are skipped. Each line is split on tabs and then each field is unescaped,
        // reversing `escaped`.
        for (const QString& text : QString::fromUtf8(report.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            QStringList fields = text.split(u'\t');
            for (QString& field : fields)
                field = unescaped(field);
            const QString kind = fields.value(0);
            if (kind == u"T") {
                result.times[fields.value(1)].push_back(fields.value(2).toDouble());
            } else if (kind == u"M") {
                const std::pair<QString, QString> key{fields.value(1), fields.value(2)};
                // A message goes to refusals, to answers, or otherwise to unspecified, in that
                // order of checks.
                if (isSpecifiedRefusal(key.second))
                    result.refusals[key]++;
                else if (isOrdinaryAnswer(key.second))
                    result.answers[key]++;
                else
                    result.unspecified[key]++;
            } else if (kind == u"E") {
                // Every problem a station reported counts as unspecified, under its action and
                // description.
                result.unspecified[{fields.value(1), fields.value(2)}]++;
            } else if (kind == u"F") {
                const Formula f = formulaFrom(fields, 1);
                // The last F line for a name wins, across stations as well as within one.
                result.formulas[f.name] = f;
            } else if (kind == u"O") {
                OrderSlot slot{fields.value(1), fields.value(2).toInt(), fields.value(3).toInt(),
                               formulaFrom(fields, 4)};
                slots[{slot.workstation, slot.order, slot.number}] = slot;
            }
        }
    }
    for (const auto& [key, slot] : slots)
        result.slots.push_back(slot);
    return result;
}

LoadRun::Untouched LoadRun::untouched() const
{
    Untouched u;
    // Count, sums and the latest DATAHORA of the formulas not named `'Carga '`; any change to them
    // after the run shows those rows were touched.
    for (const QStringList& row :
         rows(QStringLiteral("Dados"), QStringLiteral("select count(*), sum(CODIGOFORM), sum(PRECO), max(DATAHORA) "
                                                      "from FORMULAS where FORMULA not starting with 'Carga '")))
        u.formulas << row.join(u'|');
    // The same kind of fingerprint, taken over the items of those formulas.
    for (const QStringList& row :
         rows(QStringLiteral("Dados"), QStringLiteral("select count(*), sum(c.CODIGOCF), sum(c.QDE) from COMPFORM c "
                                                      "join FORMULAS f on f.CODIGOFORM = c.CODIGOFORM where "
                                                      "f.FORMULA not starting with 'Carga '")))
        u.items << row.join(u'|');
    return u;
}

QStringList LoadRun::differences(const Result& result) const
{
    QStringList out;
    const auto sameItems = [](const std::vector<QStringList>& stored, const std::vector<Item>& believed,
                              int nameWidth) {
        std::vector<Item> storedItems;
        std::vector<Item> believedItems;
        for (const QStringList& row : stored)
            storedItems.push_back({row.value(0), row.value(1).toDouble()});
        for (const Item& item : believed)
            believedItems.push_back({item.component.left(nameWidth), item.quantity});
        storedItems = sorted(storedItems);
        believedItems = sorted(believedItems);
        if (storedItems.size() != believedItems.size())
            return false;
        for (size_t i = 0; i < storedItems.size(); ++i) {
            if (storedItems[i].component != believedItems[i].component ||
                !same(storedItems[i].quantity, believedItems[i].quantity))
                return false;
        }
        return true;
    };
    const auto describe = [](const std::vector<QStringList>& stored) {
        QStringList texts;
        for (const QStringList& row : stored)
            texts << row.join(u' ');
        return texts.join(QStringLiteral(", "));
    };
    const auto believedText = [](const Formula& f) {
        QStringList texts;
        for (const Item& item : f.items)
            texts << item.component + u' ' + QString::number(item.quantity);
        return texts.join(QStringLiteral(", "));
    };

    for (const auto& [name, f] : result.formulas) {
        const auto stored =
            rows(QStringLiteral("Dados"),
                 QStringLiteral("select CODIGOFORM, PRECO from FORMULAS where FORMULA = %1").arg(quoted(name)));
        // No row, or more than one row, under the name is reported with the count; no row means a
        // believed save is missing.
        if (stored.size() != 1) {
            out << QStringLiteral("\"%1\" is stored %2 times").arg(name).arg(stored.size());
            continue;
        }
        if (!same(stored[0].value(1).toDouble(), f.price))
            out << QStringLiteral("\"%1\" has the price %2, not %3").arg(name, stored[0].value(1)).arg(f.price);
        // The items are looked up by the code of the single stored row.
        const auto items = rows(QStringLiteral("Dados"), QStringLiteral("select COMPONENTE, QDE from COMPFORM where "
                                                                        "CODIGOFORM = %1 order by ORDEM, CODIGOCF")
                                                             .arg(stored[0].value(0)));
        if (!sameItems(items, f.items, 1000))
            out << QStringLiteral("\"%1\" holds the items [%2], not [%3]").arg(name, describe(items), believedText(f));
    }
    for (const QStringList& row : rows(QStringLiteral("Dados"), QStringLiteral("select FORMULA from FORMULAS where "
                                                                               "FORMULA starting with 'Carga '"))) {
        // A stored `'Carga '` formula for which no station wrote an F line is reported.
        if (!result.formulas.count(row.value(0)))
            out << QStringLiteral("\"%1\" is stored, but no workstation saved it").arg(row.value(0));
    }
    for (const QStringList& row :
         rows(QStringLiteral("Dados"), QStringLiteral("select count(*) from COMPFORM c where not exists (select 1 "
                                                      "from FORMULAS f where f.CODIGOFORM = c.CODIGOFORM)"))) {
        // Any item whose formula code matches no formula is counted and reported.
        if (row.value(0) != u"0")
            out << QStringLiteral("%1 items belong to no formula").arg(row.value(0));
    }
    // A fresh fingerprint is taken and compared with the one from before the run.
    if (untouched() != before_)
        out << QStringLiteral("the formulas no workstation made changed: %1 / %2 before, %3 / %4 after")
                   .arg(before_.formulas.join(u' '), before_.items.join(u' '), untouched().formulas.join(u' '),
                        untouched().items.join(u' '));

    for (const OrderSlot& slot : result.slots) {
        // One slot is identified by station, order and slot number in the temporary database.
        const QString where = QStringLiteral("ESTACAO = %1 and NPEDIDO = %2 and NFORMULA = %3")
                                  .arg(quoted(slot.workstation))
                                  .arg(slot.order)
                                  .arg(slot.number);
        const QString label =
            QStringLiteral("order slot %1/%2/%3").arg(slot.workstation).arg(slot.order).arg(slot.number);
        const auto formula =
            rows(QStringLiteral("Interfac"), QStringLiteral("select NOMEFORMULA from PEDIFORM where ") + where);
        // Exactly one formula row with the believed name must be stored in the slot; otherwise the
        // item check is skipped.
        if (formula.size() != 1 || formula[0].value(0) != slot.formula.name) {
            out << QStringLiteral("%1 holds %2 formulas (%3), not \"%4\"")
                       .arg(label)
                       .arg(formula.size())
                       .arg(formula.empty() ? QString() : formula[0].value(0), slot.formula.name);
            continue;
        }
        const auto items = rows(QStringLiteral("Interfac"), QStringLiteral("select COMPONENTEDIG, QDEDIG from COMPEDID "
                                                                           "where ") +
                                                                where + QStringLiteral(" order by ORDEM"));
        // Slot items are compared with names cut to 40 characters.
        if (!sameItems(items, slot.formula.items, 40))
            out << QStringLiteral("%1 holds the items [%2], not [%3]")
                       .arg(label, describe(items), believedText(slot.formula));
    }
    return out;
}

} // namespace korvante::test::load
