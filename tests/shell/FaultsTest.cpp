#include "support/FaultGroups.h"

#include <QTimer>
#include <algorithm>

// Each fault tried at one step of every handler group: the program shows its message, goes on where it
// should, and the databases hold the whole operation or none of it.

namespace {

using namespace korvante;
using namespace korvante::test;

// On the embedded engine of a fresh installation.
class FaultsTest : public FaultGroupsTest
{
protected:
    static void SetUpTestSuite()
    {
        FaultGroupsTest::SetUpTestSuite();
        fill();
    }
};

TEST_F(FaultsTest, AMissingDatabaseIsReportedAndNothingIsWritten)
{
    std::unique_ptr<Unreachable> away;
    tryEachGroup(
        [&](const char* database) {
            away = std::make_unique<Unreachable>(p(), database);
            ASSERT_TRUE(away->moved());
        },
        [&](const char*) { away.reset(); });
}

TEST_F(FaultsTest, ADatabaseShutDownIsReportedAndNothingIsWritten)
{
    tryEachGroup(
        [&](const char* database) {
            gfix(file(database), {u"-shut"_qs, u"full"_qs, u"-force"_qs, u"0"_qs});
        },
        [&](const char* database) { gfix(file(database), {u"-online"_qs}); });
}

TEST_F(FaultsTest, ADatabaseHeldByAnExclusiveAttachmentIsReportedAndNothingIsWritten)
{
    // Shut down to a single attachment, which another program holds.
    std::unique_ptr<data::SQLConnection> holder;
    tryEachGroup(
        [&](const char* database) {
            gfix(file(database), {u"-shut"_qs, u"single"_qs, u"-force"_qs, u"0"_qs});
            holder = std::make_unique<data::SQLConnection>(u"Holder"_qs);
            data::SetupConnection(*holder, QLatin1String(database));
            holder->Open();
        },
        [&](const char* database) {
            holder->release();
            holder.reset();
            gfix(file(database), {u"-online"_qs});
        });
}

// Files the program writes beside the databases: a folder that is missing, or that not even root may write.
class FaultyFilesTest : public FaultsTest
{
protected:
    QString interfaceFolder() { return p().nativeFolder() + u"/Interfac01"_qs; }
    QString korvanteFolder() { return p().drive().native(u"C:\\korvante"_qs); }

    // The folder (or file) made unwritable or moved away while `action` runs; it comes back whole afterwards.
    // False when nothing here can make it unwritable for root.
    template <typename Action> bool withFolder(const QString& folder, bool missing, Action action)
    {
        if (missing) {
            if (!QDir().rename(folder, folder + u".away"_qs))
                return false;
            action();
            EXPECT_TRUE(QDir().rename(folder + u".away"_qs, folder));
            return true;
        }
        Unwritable unwritable(folder);
        if (!unwritable.active())
            return false;
        action();
        return true;
    }

    static constexpr const char* NoUnwritable = "neither chattr +i nor a read-only bind mount works here";
};

TEST_F(FaultyFilesTest, ANoticeThatCannotBeWrittenIsReportedAndTheCopyStaysWhole)
{
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "the interface folder missing" : "the interface folder unwritable");
        p().executeTemporary(u"delete from COMPEDID"_qs);
        p().executeTemporary(u"delete from PEDIFORM"_qs);
        ASSERT_NO_FATAL_FAILURE(startOrFail(FaultSlot));
        dm().SQLDS_Formulas.SetCommandText(u"select * from FORMULAS where CODIGOFORM = 7"_qs);
        dm().Formulas.Open();
        ui().pnlProcura->hide();
        QFile::remove(interfaceFolder() + u"/ADICIONA.TXT"_qs);

        if (!withFolder(interfaceFolder(), missing, [&] {
                click(ui().BotUsarForm);
                p().processEvents();
            }))
            GTEST_SKIP() << NoUnwritable;

        // The copy and both closing requests report the notice; the program still ends, the order rows all there.
        EXPECT_EQ(messages(), QStringList(3, u"ERRO ao enviar aviso sobre inclusão da fórmula pronta."_qs));
        EXPECT_FALSE(p().window().isVisible());
        const auto rows = everything();
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const QStringList& r) { return r[0] == u"temporary"; }), 3)
            << "the formula and its two items";
    }
    p().executeTemporary(u"delete from COMPEDID"_qs);
    p().executeTemporary(u"delete from PEDIFORM"_qs);
    for (const QString& sql : FaultTemporaryRows)
        p().executeTemporary(sql);
}

TEST_F(FaultyFilesTest, AnErrorReportThatCannotBeWrittenIsShownAndTheSaveIsUndone)
{
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "the interface folder missing" : "the interface folder unwritable");
        ASSERT_NO_FATAL_FAILURE(alterFormula());
        s().PendingStatements->append(u"delete from SEM_TABELA"_qs);
        p().dialogs().clear();
        const auto before = everything();

        if (!withFolder(interfaceFolder(), missing, [&] { click(ui().btnSalvar); }))
            GTEST_SKIP() << NoUnwritable;

        ASSERT_EQ(messages().size(), 1) << messages().join(u'|').toStdString();
        EXPECT_TRUE(messages()[0].contains(u"Relatório de Erros.txt"_qs)) << messages()[0].toStdString();
        EXPECT_EQ(everything(), before);
        EXPECT_TRUE(p().window().isVisible());
        EXPECT_FALSE(dm().SQLConnection_Transacao.InTransaction());
        // With the folder back and the failing statement gone, the same entry is saved.
        p().dialogs().clear();
        s().PendingStatements->clear();
        click(ui().btnSalvar);
        EXPECT_EQ(messages(), QStringList{u"Procedimento realizado com sucesso!"_qs});
        p().executeCentral(u"update FORMULAS set FORMULA = 'Creme Base' where CODIGOFORM = 7"_qs);
    }
}

TEST_F(FaultyFilesTest, AnActivityFileThatCannotBeWrittenIsReportedOnceAndTheProgramGoesOn)
{
    const QString activity = korvanteFolder() + u"/ULTATIV.LLF"_qs;
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "c:\\korvante missing" : "the activity file unwritable");
        ASSERT_NO_FATAL_FAILURE(startLoggedIn());
        QFile(activity).open(QIODevice::WriteOnly);
        auto& timer = *ui().Timer1;
        const auto tick = [&] {
            timer.start(1);
            QTest::qWait(100);
        };
        if (!withFolder(missing ? korvanteFolder() : activity, missing, tick))
            GTEST_SKIP() << NoUnwritable;
        EXPECT_EQ(messages(), QStringList{u"Não foi possível gravar o arquivo \"c:\\korvante\\ULTATIV.LLF\"."_qs});
        EXPECT_FALSE(timer.isActive());
        EXPECT_TRUE(p().window().isVisible());
        // The databases were never the timer's: the search still works.
        p().dialogs().clear();
        click(ui().btnPesquisar);
        ui().PesqFormula->setText(u"Creme"_qs);
        click(ui().btnLocalizarForm);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    }
}

} // namespace
