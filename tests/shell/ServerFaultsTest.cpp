#include "support/FaultGroups.h"
#include "support/ServerInstance.h"

#include <algorithm>
#include <memory>

// The same handler groups on a Firebird server of the test's own, which is stopped before a step or killed in
// the middle of one.

namespace {

using namespace korvante;
using namespace korvante::test;

class ServerFaultsTest : public FaultGroupsTest
{
protected:
    static void SetUpTestSuite()
    {
        skipped_ = ServerInstance::unavailable();
        if (!skipped_.isEmpty())
            return;
        server_ = std::make_unique<ServerInstance>();
        if (!server_->start()) {
            skipped_ = u"no Firebird server of its own could be started: "_qs + server_->output();
            server_.reset();
            return;
        }
        installed_ = std::make_unique<InstalledProgram>(QStringList{u"--server"_qs},
                                                        u"\\\\"_qs + ServerInstance::address() + u"\\K\\"_qs);
        // The program's databases are the instance's, not the shared server's.
        folder_ = session().ProgramFolder.text();
        fill();
    }
    static void TearDownTestSuite()
    {
        FaultGroupsTest::TearDownTestSuite();
        server_.reset();
    }
    void SetUp() override
    {
        if (!skipped_.isEmpty())
            GTEST_SKIP() << skipped_.toStdString();
        FaultGroupsTest::SetUp();
        ASSERT_EQ(folder_, u"\\\\127.0.0.2\\K\\"_qs);
    }

    bool restart()
    {
        const bool started = server_->start();
        EXPECT_TRUE(started) << server_->output().toStdString();
        return started;
    }

    static std::unique_ptr<ServerInstance> server_;
    static QString skipped_;
    static QString folder_;
};

std::unique_ptr<ServerInstance> ServerFaultsTest::server_;
QString ServerFaultsTest::skipped_;
QString ServerFaultsTest::folder_;

TEST_F(ServerFaultsTest, AStoppedServerIsReportedAndNothingIsWritten)
{
    tryEachGroup(
        [&](const char*) {
            ASSERT_TRUE(server_->stop());
            // A closing that finds no server asks whether to force it: the copy's closing is forced.
            p().dialogs().answer(true);
            p().dialogs().answer(false);
        },
        [&](const char*) { restart(); }, true);
}

TEST_F(ServerFaultsTest, AServerKilledHalfWayLeavesNoPartOfTheOperation)
{
    struct Case
    {
        const char* group;
        bool temporary;
        int statement;        // the server dies as this statement is sent
        QStringList messages; // empty: the driver's own text of the lost connection
        QString again;        // the message of the same step repeated with the server back; empty: not repeated
    };
    // The save sends its items before the formula, the deletion the items before the formula, the copy the
    // slot's deletions before the rows, the listing its lines one by one.
    const Case cases[] = {
        // The statement builder finds the server gone first, then the save reports the failed write.
        {"save",
         false,
         2,
         {data::CentralConnectionMessage, u"Erro ao tentar gravar as informações no banco de dados!"_qs},
         u"Procedimento realizado com sucesso!"_qs},
        {"delete", false, 2, {}, {}},
        {"copy into an order", true, 3, {}, {}},
        {"listing", false, 3, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        const auto groupList = groups();
        const auto g = std::find_if(groupList.begin(), groupList.end(),
                                    [&](const Group& group) { return QLatin1String(group.name) == c.group; });
        ASSERT_NE(g, groupList.end());
        std::vector<QStringList> before;
        ASSERT_NO_FATAL_FAILURE(before = prepare(*g));
        data::SQLConnection& connection = c.temporary ? p().dm2().SQLConnection1 : p().dm().SQLConnection_Transacao;
        int sent = 0;
        bool killed = false;
        connection.OnStatement = [&](const QString&) {
            if (++sent == c.statement && !killed)
                killed = server_->stop();
        };
        p().dialogs().answer(true);
        p().dialogs().answer(false);

        g->act();
        p().processEvents();
        connection.OnStatement = nullptr;
        ASSERT_TRUE(killed) << "only " << sent << " statements were sent";
        ASSERT_TRUE(restart());

        if (c.messages.isEmpty()) {
            ASSERT_EQ(messages().size(), 1) << messages().join(u'|').toStdString();
            for (const QString& success :
                 {u"Procedimento realizado com sucesso!"_qs, u"Fórmula excluída com sucesso!"_qs})
                EXPECT_NE(messages()[0], success) << "a failure reported as success";
        } else {
            EXPECT_EQ(messages(), c.messages);
        }
        EXPECT_EQ(p().window().isVisible(), !g->closes);
        EXPECT_EQ(everything(), before);

        // The connections left behind by the dead server do not stand in the way of the next try.
        if (!c.again.isEmpty()) {
            p().dialogs().clear();
            g->act();
            p().processEvents();
            EXPECT_EQ(messages(), QStringList{c.again});
            p().executeCentral(u"update FORMULAS set FORMULA = 'Creme Base' where CODIGOFORM = 7"_qs);
        }
    }
}

} // namespace
