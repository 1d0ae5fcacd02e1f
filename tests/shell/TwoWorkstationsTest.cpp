/*
 * Runs two copies of the formula program at once against one installation on a Firebird server.
 * Each copy is a child process that re-runs this test binary, with a gtest filter naming one
 * TwoWorkstationsChild test and an environment giving its role, A or B. The children coordinate
 * through Meeting, which writes and polls marker files in a temporary folder. They also hook the
 * connections' OnStatement callbacks, so each side stops at a chosen statement until the other
 * reaches a step. Each child appends key=value lines to its own report file. The parent's runBoth
 * reads both reports into maps, and the TwoWorkstations tests compare them with the expected
 * messages, then query the databases for what was stored.
 */
#include "support/InstalledProgram.h"
#include "support/StoredRows.h"

#include "app/Program.h"
#include "catalogue/CatalogueWiring.h"
#include "catalogue/FormulaSave.h"
#include "controls/Handlers.h"
#include "controls/ListingView.h"
#include "data/Connections.h"
#include "data/StatementBuilder.h"
#include "orders/FormulaListing.h"
#include "platform/Paths.h"
#include "platform/ProgramExit.h"
#include "session/Session.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

// Two workstations on one installation served by the real Firebird server: two processes (this binary run again
// for one child test each), which meet at the moment that matters through files in a shared folder. The
// children tell what the user was shown; the parent checks that and what the databases hold.

namespace {

using namespace korvante;
using test::centralRows;

// Set by the parent for each child: its role, the meeting folder, the installation folder and the
// formula name it enters. A non-empty role marks a child run, which the parent tests skip and the
// child tests require.
constexpr const char* RoleVariable = "KORVANTE_TWO_WORKSTATIONS_ROLE";
constexpr const char* MeetingVariable = "KORVANTE_TWO_WORKSTATIONS_MEETING";
constexpr const char* FolderVariable = "KORVANTE_TWO_WORKSTATIONS_FOLDER";
constexpr const char* NameVariable = "KORVANTE_TWO_WORKSTATIONS_NAME";
// Where B's save writes: "committed" after A's has committed, "open" while A's transaction holds its items.
constexpr const char* OrderVariable = "KORVANTE_TWO_WORKSTATIONS_ORDER";

// The save's success and write-failure texts, compared with the messages the children report.
const QString Saved = catalogue::SavedMessage;
const QString WriteFailed = catalogue::WriteFailedMessage;

// Two formulas with items (the highest codes 9 and 50) and the components the items name.
const QStringList Catalogue{
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (7, 'Creme Base', 'Externo', 'MP', "
    "'Creme')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(41, 7, 'C1', 10, 'g', 1, 'Ureia')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(42, 7, 'C2', 5, 'g', 2, 'Glicerina')"_qs,
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (9, 'Xarope Teste', 'Oral', 'MP', "
    "'Xarope')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(50, 9, 'C3', 1, 'mL', 1, 'Mel')"_qs,
    u"insert into COMPONEN (CODIGO, COMPONENTE, UNID, UNID_VENDA) values ('C1', 'UREIA', 'g', 'g')"_qs,
    u"insert into COMPONEN (CODIGO, COMPONENTE, UNID, UNID_VENDA) values ('C2', 'GLICERINA', 'g', 'g')"_qs,
    u"insert into COMPONEN (CODIGO, COMPONENTE, UNID, UNID_VENDA) values ('C3', 'MEL', 'mL', 'mL')"_qs,
};

// ---------------------------------------------------------------------------------------------------------------
// The child: one workstation.

// The meeting folder shared with the other workstation, and the report this one leaves there.
class Meeting
{
public:
    // The other role is B for A and A for anything else, including an empty role.
    Meeting()
        : role_(qEnvironmentVariable(RoleVariable)), folder_(qEnvironmentVariable(MeetingVariable)),
          other_(role_ == u"A"_qs ? u"B"_qs : u"A"_qs)
    {
    }

    const QString& role() const { return role_; }

    // Creates the marker <role>.<step> in the meeting folder. Only its existence matters to await.
    // A file that can't be opened is not written, and the other side then runs into its timeout.
    void signal(const char* step)
    {
        QFile file(folder_ + u'/' + role_ + u'.' + QLatin1String(step));
        if (file.open(QIODevice::WriteOnly))
            file.write("ready");
    }
    // Waits, bounded, for the other workstation to reach the step.
    bool await(const char* step)
    {
        // Polls every 10 ms for the other role's marker of the same step, for at most 60 seconds.
        // On expiry it reports a timeout line naming the step, which runBoth turns into a test
        // failure, and returns false.
        const QString path = folder_ + u'/' + other_ + u'.' + QLatin1String(step);
        const QDeadlineTimer deadline(60000);
        while (!QFileInfo::exists(path)) {
            if (deadline.hasExpired()) {
                report(u"timeout"_qs, {QLatin1String(step)});
                return false;
            }
            QThread::msleep(10);
        }
        return true;
    }
    // Signals before waiting, so two sides meeting at the same step can't both wait for a marker
    // that neither has written.
    bool meet(const char* step)
    {
        signal(step);
        return await(step);
    }

    // One line "key=value|value" of the report.
    void report(const QString& key, const QStringList& values)
    {
        // Each role appends to a report file of its own, so the two processes never write the same
        // file.
        QFile file(folder_ + u'/' + role_ + u".report"_qs);
        if (file.open(QIODevice::Append))
            file.write((key + u'=' + values.join(u'|') + u'\n').toUtf8());
    }

private:
    QString role_;
    QString folder_;
    QString other_;
};

// The program of the installation the parent made, run in this process on its drives.
class Workstation
{
public:
    // Points the program's executable path into the parent's installation folder, so the paths the
    // program derives from its location lead into that installation.
    Workstation()
    {
        test::application();
        resetSession();
        platform::setExecutablePathForTesting(qEnvironmentVariable(FolderVariable) + u"/korvante-formulas"_qs);
    }
    // The program is destroyed before the data modules whose references it was built with. The
    // executable path and the session are cleared last, so nothing outlives this workstation.
    ~Workstation()
    {
        program_.reset();
        dm2_.reset();
        dm_.reset();
        platform::setExecutablePathForTesting(QString());
        resetSession();
    }

    // Every call builds fresh data modules and a fresh program, with the installed executable path
    // as the program name in front of the arguments. A ProgramExit thrown during construction
    // means the run ended before any window and yields false. Otherwise the call waits up to 10
    // seconds for activation.
    bool start(const QStringList& arguments = {})
    {
        dialogs().clear();
        session().Arguments = QStringList{qEnvironmentVariable(FolderVariable) + u"/korvante-formulas"_qs} + arguments;
        dm_ = std::make_unique<data::TDM>();
        dm2_ = std::make_unique<data::TDM2>();
        try {
            program_ = std::make_unique<app::FormulaProgram>(*dm_, *dm2_);
        } catch (const platform::ProgramExit&) {
            return false;
        }
        return test::showAndAwaitActivation(*program_, 10000);
    }

    // Logs in as DEMO through the login panel. Success is judged by the formula panel no longer
    // being hidden.
    bool startLoggedIn()
    {
        if (!start())
            return false;
        ui().EditNome->setText(u"DEMO"_qs);
        ui().EditSenhaU->setText(u"1234"_qs);
        ui().BotOkSenha->click();
        processEvents();
        return !ui().PainelDeFormulas->isHidden();
    }

    // Three passes let events posted while earlier events were handled run as well.
    void processEvents()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    controls::FormFormulasControls& ui() { return program_->ui(); }
    data::TDM& dm() { return *dm_; }
    catalogue::Catalogue& cat() { return program_->catalogue(); }
    test::ScriptedDialogs& dialogs() { return scope_.dialogs(); }
    QStringList takeMessages()
    {
        const QStringList shown = dialogs().messages();
        dialogs().clear();
        return shown;
    }
    void click(QAbstractButton* button) { program_->handlers().click(button); }
    void save() { click(ui().btnSalvar); }

    // Appends one item per name, with codes from 501 upward and order numbers after the rows
    // already present; the quantity equals the order number. With two rows already present, the
    // first item added gets order 3 and quantity 3.
    void appendItems(const QStringList& names, int formulaCode)
    {
        data::ClientDataSet& items = dm().CompForm;
        int order = items.RecordCount();
        int code = 501;
        for (const QString& name : names) {
            items.Append();
            items.FieldByName(u"CODIGOCF"_qs).SetAsInteger(code++);
            items.FieldByName(u"CODIGOFORM"_qs).SetAsInteger(formulaCode);
            items.FieldByName(u"CODIGOCOMP"_qs).SetAsString(u"C1"_qs);
            items.FieldByName(u"QDE"_qs).SetAsInteger(++order);
            items.FieldByName(u"UNID"_qs).SetAsString(u"g"_qs);
            items.FieldByName(u"ORDEM"_qs).SetAsInteger(order);
            items.FieldByName(u"COMPONENTE"_qs).SetAsString(name);
            items.Post();
        }
    }

    // The screen as "Nova" leaves it, filled in, with its items under provisional codes.
    void enterNewFormula(const QString& name, const QStringList& items)
    {
        // Reopens both tables on queries that compare with null and so match no row. The screen
        // then holds only the new formula, under the provisional code 900, and the items appended
        // to it.
        data::ClientDataSet& formulas = dm().Formulas;
        formulas.Close();
        dm().SQLDS_Formulas.SetCommandText(u"Select "_qs + session().FormulaColumns +
                                           u" from FORMULAS WHERE CODIGOFORM = null"_qs);
        formulas.Open();
        formulas.Append();
        formulas.FieldByName(u"CODIGOFORM"_qs).SetAsInteger(900);
        formulas.FieldByName(u"FORMULA"_qs).SetAsString(name);
        formulas.FieldByName(u"USO"_qs).SetAsString(u"Externo"_qs);
        formulas.FieldByName(u"FORMAFARMA"_qs).SetAsString(u"Loção"_qs);
        formulas.FieldByName(u"GRUPO"_qs).SetAsString(u"MP"_qs);
        formulas.Post();
        ui().EditFormula->setText(name);
        dm().CompForm.Close();
        dm().SQLDS_CompForm.SetCommandText(u"Select * from COMPFORM WHERE CODIGOFORM = null"_qs);
        dm().CompForm.Open();
        session().NewFormulaPending = true;
        cat().screenStates.UnlockFormulaFields();
        cat().screenStates.SetEditingButtons(true);
        appendItems(items, 900);
    }

    // The screen as "Alterar" leaves it over a stored formula.
    bool alterFormula(int code)
    {
        // Loads the formula by its quoted code and returns false when none is stored. Before any
        // rename, it records the name as loaded in the catalogue state and flags pending changes
        // in the session.
        dm().Formulas.Close();
        dm().SQLDS_Formulas.SetCommandText(u"Select * from formulas where CODIGOFORM = '%1'"_qs.arg(code));
        dm().Formulas.Open();
        if (dm().Formulas.IsEmpty())
            return false;
        cat().screenStates.UnlockFormulaFields();
        dm().Formulas.Edit();
        cat().state.FormulaNameOnEntry = dm().Formulas.FieldByName(u"FORMULA"_qs).AsString();
        session().FormulaChangesPending = true;
        cat().screenStates.SetEditingButtons(true);
        return true;
    }

    // Sets the new name both in the editor and in the formula row, and posts the row.
    void rename(const QString& name)
    {
        ui().EditFormula->setText(name);
        dm().Formulas.Edit();
        dm().Formulas.FieldByName(u"FORMULA"_qs).SetAsString(name);
        dm().Formulas.Post();
    }

    // Saves while the other workstation saves: both take their codes before either writes, then A writes, and B
    // writes either after A's commit or while A's transaction holds the items it wrote (for a moment: B then
    // waits for A's locks). Either way B's codes are A's.
    QStringList saveTogether(Meeting& meeting)
    {
        bool met = false;
        bool written = false;
        const bool a = meeting.role() == u"A"_qs;
        const bool open = qEnvironmentVariable(OrderVariable) == u"open"_qs;
        // The hook fires at the statement that reads the catalog for COMPFORM, and only the first
        // one acts. A waits there for B's "codes" marker. B signals "codes" and then waits for
        // "writing" in the open order, or "saved" in the committed order. So neither side writes
        // before both have reached this point.
        dm().SQLConnection1.OnStatement = [&](const QString& sql) {
            if (met || sql != data::StatementBuilder::CatalogStatement(u"COMPFORM"_qs))
                return;
            met = true;
            if (a) {
                meeting.await("codes");
            } else {
                meeting.signal("codes");
                meeting.await(open ? "writing" : "saved");
            }
        };
        // In the open order, A's transaction connection signals "writing" at its first statement
        // containing " Formulas ". It then sleeps half a second, so B's write arrives while A's
        // transaction is still open.
        if (a && open) {
            dm().SQLConnection_Transacao.OnStatement = [&](const QString& sql) {
                if (written || !sql.contains(u" Formulas "_qs))
                    return;
                written = true;
                meeting.signal("writing");
                QThread::msleep(500);
            };
        }
        save();
        // The hooks are cleared so later saves run without pauses. A signals "saved" only after
        // its save has returned, which in the committed order is what releases B.
        dm().SQLConnection1.OnStatement = nullptr;
        dm().SQLConnection_Transacao.OnStatement = nullptr;
        if (a)
            meeting.signal("saved");
        return takeMessages();
    }

private:
    // dialogs() reads its scripted answers and its collected messages from this scope, for the
    // lifetime of the workstation.
    test::ScriptedDialogsScope scope_;
    std::unique_ptr<data::TDM> dm_;
    std::unique_ptr<data::TDM2> dm2_;
    std::unique_ptr<app::FormulaProgram> program_;
};

class TwoWorkstationsChild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a role from the parent these tests skip, so a plain run of the binary passes
        // over them.
        if (qEnvironmentVariable(RoleVariable).isEmpty())
            GTEST_SKIP() << "run by the TwoWorkstations tests";
    }
    Meeting meeting;
};

TEST_F(TwoWorkstationsChild, SavesANewFormula)
{
    Workstation w;
    ASSERT_TRUE(w.startLoggedIn());
    const QString name = qEnvironmentVariable(NameVariable);
    // Both children enter a new formula under the parent's name, with two items tagged by role. A
    // save button still shown after a save means the save didn't end the edit. The child then
    // saves again, and if the button is still shown it appends its role to the name and saves once
    // more.
    w.enterNewFormula(name, {u"Ureia "_qs + meeting.role(), u"Água "_qs + meeting.role()});
    meeting.report(u"first"_qs, w.saveTogether(meeting));
    if (!w.ui().btnSalvar->isHidden()) {
        w.save();
        meeting.report(u"again"_qs, w.takeMessages());
    }
    if (!w.ui().btnSalvar->isHidden()) {
        w.rename(name + u' ' + meeting.role());
        w.save();
        meeting.report(u"renamed"_qs, w.takeMessages());
    }
}

TEST_F(TwoWorkstationsChild, AddsItemsToItsFormula)
{
    Workstation w;
    ASSERT_TRUE(w.startLoggedIn());
    // A alters formula 7 and B formula 9. Each appends three items, and both saves reach for the
    // same next item codes.
    const int code = meeting.role() == u"A"_qs ? 7 : 9;
    ASSERT_TRUE(w.alterFormula(code));
    w.appendItems({u"Novo 1 "_qs + meeting.role(), u"Novo 2 "_qs + meeting.role(), u"Novo 3 "_qs + meeting.role()},
                  code);
    meeting.report(u"first"_qs, w.saveTogether(meeting));
    if (!w.ui().btnSalvar->isHidden()) {
        w.save();
        meeting.report(u"again"_qs, w.takeMessages());
    }
}

TEST_F(TwoWorkstationsChild, ListsTheFormulas)
{
    Workstation w;
    ASSERT_TRUE(w.startLoggedIn());
    w.dm().SQLDS_Formulas.SetCommandText(u"select * from FORMULAS order by CODIGOFORM"_qs);
    if (meeting.role() == u"A"_qs) {
        // A holds its listing open, the table emptied and its first line written, until B has tried its own.
        bool held = false;
        w.dm().SQLConnection_Transacao.OnStatement = [&](const QString& sql) {
            if (!held && sql == orders::InsertListingLineStatement(1, u" "_qs)) {
                held = true;
                meeting.signal("building");
                meeting.await("tried");
            }
        };
        QTest::mouseClick(w.ui().BitBtn1, Qt::LeftButton);
        w.processEvents();
        w.dm().SQLConnection_Transacao.OnStatement = nullptr;
        meeting.report(u"first"_qs, w.takeMessages());
        meeting.signal("built");
    } else {
        // B clicks once while A is held and once after A has signalled "built". In between it
        // reports whether the listing editor is hidden.
        ASSERT_TRUE(meeting.await("building"));
        QTest::mouseClick(w.ui().BitBtn1, Qt::LeftButton);
        w.processEvents();
        meeting.report(u"first"_qs, w.takeMessages());
        meeting.report(u"shown"_qs, {w.ui().RichEdit1->isHidden() ? u"hidden"_qs : u"shown"_qs});
        meeting.signal("tried");
        ASSERT_TRUE(meeting.await("built"));
        QTest::mouseClick(w.ui().BitBtn1, Qt::LeftButton);
        w.processEvents();
        meeting.report(u"again"_qs, w.takeMessages());
    }
}

TEST_F(TwoWorkstationsChild, DeletesOrAltersOneFormula)
{
    Workstation w;
    ASSERT_TRUE(w.startLoggedIn());
    if (meeting.role() == u"A"_qs) {
        // A alters formula 7: a new name, one item changed and one added.
        ASSERT_TRUE(w.alterFormula(7));
        w.rename(u"Creme Alterado"_qs);
        w.dm().CompForm.First();
        w.dm().CompForm.Edit();
        w.dm().CompForm.FieldByName(u"QDE"_qs).SetAsInteger(99);
        w.dm().CompForm.Post();
        w.appendItems({u"Acrescentado"_qs}, 7);
        // A signals with its changes made but unsaved, and saves only once B has deleted formula
        // 7.
        meeting.signal("altering");
        ASSERT_TRUE(meeting.await("deleted"));
        w.save();
        meeting.report(u"first"_qs, w.takeMessages());
    } else {
        ASSERT_TRUE(meeting.await("altering"));
        w.dm().Formulas.Close();
        w.dm().SQLDS_Formulas.SetCommandText(u"Select * from formulas where CODIGOFORM = '7'"_qs);
        w.dm().Formulas.Open();
        ASSERT_FALSE(w.dm().Formulas.IsEmpty());
        w.cat().screenStates.SetEditingButtons(false);
        w.ui().btnAlterar->show();
        // Three yes answers are queued for the confirmations that the deletion asks.
        for (int i = 0; i < 3; ++i)
            w.dialogs().answer(true);
        w.click(w.ui().btnExcluir);
        meeting.report(u"first"_qs, w.takeMessages());
        meeting.signal("deleted");
    }
}

TEST_F(TwoWorkstationsChild, CopiesIntoItsOrderSlot)
{
    Workstation w;
    const bool a = meeting.role() == u"A"_qs;
    // Both start in search mode on workstation 01 and order 1234, A in slot 1 and B in slot 2, as
    // DEMO. Each loads its formula, 7 or 9, and the two meet right before clicking the button, so
    // their copies run together.
    ASSERT_TRUE(w.start({u"Pesquisa"_qs, u"01"_qs, u"1234"_qs, a ? u"1"_qs : u"2"_qs, u"DEMO"_qs}));
    w.dm().SQLDS_Formulas.SetCommandText(u"select * from FORMULAS where CODIGOFORM = "_qs + (a ? u"7"_qs : u"9"_qs));
    w.dm().Formulas.Open();
    ASSERT_TRUE(w.dm().CompForm.Active());
    w.ui().pnlProcura->hide();
    ASSERT_TRUE(meeting.meet("copy"));
    w.ui().BotUsarForm->click();
    w.processEvents();
    meeting.report(u"first"_qs, w.takeMessages());
}

// ---------------------------------------------------------------------------------------------------------------
// The parent.

class TwoWorkstations : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Only the parent makes the installation, and only when the server variable is 1. Child
        // runs and runs without a server make none.
        if (qEnvironmentVariable("KORVANTE_TEST_SERVER") != u"1"_qs || !qEnvironmentVariable(RoleVariable).isEmpty())
            return;
        installed_ =
            std::make_unique<test::InstalledProgram>(QStringList{u"--server"_qs, u"--force"_qs}, u"C:\\k\\"_qs);
    }
    static void TearDownTestSuite() { installed_.reset(); }

    void SetUp() override
    {
        if (!qEnvironmentVariable(RoleVariable).isEmpty())
            GTEST_SKIP() << "child run";
        if (qEnvironmentVariable("KORVANTE_TEST_SERVER") != u"1"_qs)
            GTEST_SKIP() << "needs a Firebird server on 127.0.0.1 (KORVANTE_TEST_SERVER=1, scripts/firebird-server)";
        ASSERT_TRUE(installed_ && installed_->isValid());
        // Each test, and each case that calls SetUp again, starts from emptied tables and the
        // Catalogue rows. Formula codes therefore continue after 9 and item codes after 50.
        for (const char* table : {"COMPFORM", "FORMULAS", "COMPONEN", "REL_FORMULAS", "PEDIFORM"})
            installed_->executeCentral(u"delete from "_qs + QLatin1String(table));
        for (const char* table : {"COMPEDID", "PEDIFORM"})
            installed_->executeTemporary(u"delete from "_qs + QLatin1String(table));
        for (const QString& sql : Catalogue)
            installed_->executeCentral(sql);
    }

    using Report = QMap<QString, QString>;
    struct Reports
    {
        Report a;
        Report b;
    };

    // Runs the child test as workstations A and B at once; the names are those each enters and the order how their
    // saves meet, where it matters.
    Reports runBoth(const char* childTest, const QString& nameA = {}, const QString& nameB = {},
                    const QString& order = {})
    {
        QTemporaryDir meeting(u"/tmp/kvw-XXXXXX"_qs);
        EXPECT_TRUE(meeting.isValid());
        // Both children are started before either is waited for, so they run at the same time.
        // Each then gets up to 180 seconds to finish.
        QProcess children[2];
        const QString roles[2] = {u"A"_qs, u"B"_qs};
        const QString names[2] = {nameA, nameB};
        for (int i = 0; i < 2; ++i) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QLatin1String(RoleVariable), roles[i]);
            environment.insert(QLatin1String(MeetingVariable), meeting.path());
            environment.insert(QLatin1String(FolderVariable), installed_->nativeFolder());
            environment.insert(QLatin1String(NameVariable), names[i]);
            environment.insert(QLatin1String(OrderVariable), order);
            environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
            children[i].setProcessEnvironment(environment);
            children[i].setProcessChannelMode(QProcess::MergedChannels);
            // /proc/self/exe resolves to this running test binary, which the child runs again with
            // a filter naming the one child test.
            children[i].start(QFileInfo(u"/proc/self/exe"_qs).symLinkTarget(),
                              {u"--gtest_filter=TwoWorkstationsChild."_qs + QLatin1String(childTest)});
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(children[i].waitForFinished(180000)) << roles[i].toStdString();
            const QByteArray output = children[i].readAll();
            EXPECT_EQ(children[i].exitCode(), 0) << roles[i].toStdString() << ":\n" << output.toStdString();
            // A skipped child still exits with 0, so its output is also checked for the skip
            // marker.
            EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
        }
        Reports reports;
        Report* out[2] = {&reports.a, &reports.b};
        for (int i = 0; i < 2; ++i) {
            QFile file(meeting.path() + u'/' + roles[i] + u".report"_qs);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // Each line is split at its first '='. When a key appears on two lines, the map keeps
            // the later value.
            for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
                const qsizetype equals = line.indexOf(u'=');
                out[i]->insert(line.left(equals), line.mid(equals + 1));
            }
        }
        EXPECT_FALSE(reports.a.contains(u"timeout"_qs)) << reports.a[u"timeout"_qs].toStdString();
        EXPECT_FALSE(reports.b.contains(u"timeout"_qs)) << reports.b[u"timeout"_qs].toStdString();
        return reports;
    }

    // Reads the temporary database through a connection of its own named Check. SQL nulls come
    // back as "null" and other values as text, and the connection is released before returning.
    static std::vector<QStringList> temporaryRows(const QString& sql)
    {
        data::SQLConnection connection(u"Check"_qs);
        data::SetupConnection(connection, u"Interfac"_qs);
        std::vector<QStringList> out;
        for (const auto& row : connection.query(sql).rows) {
            QStringList texts;
            for (const auto& value : row)
                texts << (value.kind() == driver::Value::Kind::Null ? u"null"_qs : value.asText());
            out.push_back(texts);
        }
        connection.release();
        return out;
    }

    // Lets the expected rows be written as a brace list where a vector is compared.
    static std::vector<QStringList> rows(std::initializer_list<QStringList> list) { return list; }

    static std::unique_ptr<test::InstalledProgram> installed_;
};

std::unique_ptr<test::InstalledProgram> TwoWorkstations::installed_;

// No item code is stored twice.
void expectDistinctItemCodes()
{
    // The difference is 0 exactly when no item code repeats. For example, codes 51, 52 and 52 give
    // 3 - 2 = 1.
    EXPECT_EQ(centralRows(u"select count(*) - count(distinct CODIGOCF) from COMPFORM"_qs),
              (std::vector<QStringList>{{u"0"_qs}}));
}

// Both took the same next codes; A writes first. B's save is refused with the write error (the codes are taken,
// and it must not replace A's rows), and saving again stores B's formula under the codes after.
TEST_F(TwoWorkstations, NewFormulasSavedAtOnceTakeDistinctCodesOrTheSameNameIsStoredOnce)
{
    struct Case
    {
        QString nameA;
        QString nameB;
        QString order;
        QString again;  // B's second save
        QString stored; // B's formula at last
    };
    // A stores formula 10 with items 51 and 52. B's first save is refused, and its retry stores
    // formula 11 with items 53 and 54. When B's name differs from A's only in case, the retry
    // meets the duplicate-name message instead, and the rename to "loção igual B" is what stores
    // it.
    const Case cases[] = {
        {u"Loção A"_qs, u"Loção B"_qs, u"committed"_qs, Saved, u"Loção B"_qs},
        {u"Loção A"_qs, u"Loção B"_qs, u"open"_qs, Saved, u"Loção B"_qs},
        // The name taken: the second save finds it so, and the formula is stored under another.
        {u"Loção Igual"_qs, u"loção igual"_qs, u"committed"_qs, catalogue::DuplicateNameMessage, u"loção igual B"_qs},
        {u"Loção Igual"_qs, u"loção igual"_qs, u"open"_qs, catalogue::DuplicateNameMessage, u"loção igual B"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.nameB + u", B writing with A's transaction "_qs + c.order).toStdString());
        // Called again so that every case starts from the Catalogue rows alone.
        SetUp();
        const Reports r = runBoth("SavesANewFormula", c.nameA, c.nameB, c.order);
        EXPECT_EQ(r.a, (Report{{u"first"_qs, Saved}}));
        EXPECT_EQ(r.b[u"first"_qs], WriteFailed);
        EXPECT_EQ(r.b[u"again"_qs], c.again);
        // Saved is the default value, so a B that never reached the rename passes this check.
        EXPECT_EQ(r.b.value(u"renamed"_qs, Saved), Saved);
        EXPECT_EQ(centralRows(u"select CODIGOFORM, FORMULA from FORMULAS where CODIGOFORM > 9 order by 1"_qs),
                  rows({{u"10"_qs, c.nameA}, {u"11"_qs, c.stored}}));
        EXPECT_EQ(
            centralRows(u"select CODIGOFORM, CODIGOCF, COMPONENTE from COMPFORM where CODIGOFORM > 9 order by 2"_qs),
            rows({{u"10"_qs, u"51"_qs, u"Ureia A"_qs},
                  {u"10"_qs, u"52"_qs, u"Água A"_qs},
                  {u"11"_qs, u"53"_qs, u"Ureia B"_qs},
                  {u"11"_qs, u"54"_qs, u"Água B"_qs}}));
        expectDistinctItemCodes();
    }
}

TEST_F(TwoWorkstations, ItemsAddedAtOnceTakeDistinctCodes)
{
    // Items 41, 42 and 50 stay. A's three new items take codes 51 to 53, and B's, refused once,
    // take 54 to 56 on the retry.
    for (const QString order : {u"committed"_qs, u"open"_qs}) {
        SCOPED_TRACE(order.toStdString());
        SetUp();
        const Reports r = runBoth("AddsItemsToItsFormula", {}, {}, order);
        EXPECT_EQ(r.a, (Report{{u"first"_qs, Saved}}));
        EXPECT_EQ(r.b, (Report{{u"first"_qs, WriteFailed}, {u"again"_qs, Saved}}));
        EXPECT_EQ(centralRows(u"select CODIGOFORM, CODIGOCF, COMPONENTE from COMPFORM order by 2"_qs),
                  rows({{u"7"_qs, u"41"_qs, u"Ureia"_qs},
                        {u"7"_qs, u"42"_qs, u"Glicerina"_qs},
                        {u"9"_qs, u"50"_qs, u"Mel"_qs},
                        {u"7"_qs, u"51"_qs, u"Novo 1 A"_qs},
                        {u"7"_qs, u"52"_qs, u"Novo 2 A"_qs},
                        {u"7"_qs, u"53"_qs, u"Novo 3 A"_qs},
                        {u"9"_qs, u"54"_qs, u"Novo 1 B"_qs},
                        {u"9"_qs, u"55"_qs, u"Novo 2 B"_qs},
                        {u"9"_qs, u"56"_qs, u"Novo 3 B"_qs}}));
    }
}

TEST_F(TwoWorkstations, ASecondListingIsRefusedWhileTheFirstIsBuilt)
{
    const Reports r = runBoth("ListsTheFormulas");
    EXPECT_EQ(r.a[u"first"_qs], QString());
    EXPECT_EQ(r.b[u"first"_qs], orders::ListingBusyMessage);
    EXPECT_EQ(r.b[u"shown"_qs], u"hidden"_qs);
    // Once the first listing is stored, the second is built and stored in its place.
    EXPECT_EQ(r.b[u"again"_qs], QString());
    EXPECT_EQ(centralRows(u"select count(*), min(CODIGO), max(CODIGO) from REL_FORMULAS"_qs),
              rows({{u"10"_qs, u"0"_qs, u"9"_qs}}));
    EXPECT_EQ(centralRows(u"select LINHARELAT from REL_FORMULAS where CODIGO in (2, 7) order by CODIGO"_qs),
              rows({{u"CREME BASE - CREME"_qs}, {u"XAROPE TESTE - XAROPE"_qs}}));
}

TEST_F(TwoWorkstations, AFormulaDeletedWhileAnotherAltersItIsStoredAgainByTheSave)
{
    const Reports r = runBoth("DeletesOrAltersOneFormula");
    EXPECT_EQ(r.b[u"first"_qs], u"Fórmula excluída com sucesso!"_qs);
    EXPECT_EQ(r.a[u"first"_qs], Saved);
    // The formula that B deleted is stored again under code 7 with A's new name, beside formula 9,
    // which nothing touched.
    EXPECT_EQ(centralRows(u"select CODIGOFORM, FORMULA from FORMULAS order by 1"_qs),
              rows({{u"7"_qs, u"Creme Alterado"_qs}, {u"9"_qs, u"Xarope Teste"_qs}}));
    // Its items were deleted with it: all of them, the changed one and the added one too, are stored again
    // under new codes.
    EXPECT_EQ(centralRows(u"select CODIGOCF, QDE, COMPONENTE from COMPFORM where CODIGOFORM = 7 order by 1"_qs),
              rows({{u"51"_qs, u"99"_qs, u"Ureia"_qs},
                    {u"52"_qs, u"5"_qs, u"Glicerina"_qs},
                    {u"53"_qs, u"3"_qs, u"Acrescentado"_qs}}));
    expectDistinctItemCodes();
}

TEST_F(TwoWorkstations, CopiesIntoTwoOrderSlotsAtOnceFillBoth)
{
    const Reports r = runBoth("CopiesIntoItsOrderSlot");
    EXPECT_EQ(r.a[u"first"_qs], QString());
    EXPECT_EQ(r.b[u"first"_qs], QString());
    // Both slots of order 1234 on workstation 01 hold their formula. The copied items carry the
    // component names in upper case, as they are stored in COMPONEN.
    EXPECT_EQ(temporaryRows(u"select NFORMULA, NOMEFORMULA from PEDIFORM where ESTACAO = '01' and NPEDIDO = 1234 "
                            "order by 1"_qs),
              rows({{u"1"_qs, u"Creme Base"_qs}, {u"2"_qs, u"Xarope Teste"_qs}}));
    EXPECT_EQ(temporaryRows(u"select NFORMULA, ORDEM, COMPONENTE, QDEDIG from COMPEDID where ESTACAO = '01' and "
                            "NPEDIDO = 1234 order by 1, 2"_qs),
              rows({{u"1"_qs, u"1"_qs, u"UREIA"_qs, u"10"_qs},
                    {u"1"_qs, u"2"_qs, u"GLICERINA"_qs, u"5"_qs},
                    {u"2"_qs, u"1"_qs, u"MEL"_qs, u"1"_qs}}));
}

} // namespace
