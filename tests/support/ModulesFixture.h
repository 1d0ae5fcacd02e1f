#pragma once

#include "data/DataModules.h"
#include "session/Session.h"
#include "support/DataSetFixture.h"

#include <memory>

namespace korvante::test {

// Both databases on a scratch drive, the session of a program installed on drive D: (so the connections
// open the local engine), scripted dialogs and Brazilian settings, and fresh data modules.
class ModulesTest : public ::testing::Test, public data::MainWindowHooks
{
protected:
    ModulesTest()
    {
        resetSession();
        session().ProgramFolder = QStringLiteral("D:\\k\\");
        session().StatementLog.emplace();
        session().PendingStatements.emplace();
    }
    ~ModulesTest() override
    {
        dm2.reset();
        dm.reset();
        resetSession();
    }

    // Activation sets both connections up once before anything else runs.
    void SetUp() override
    {
        dm->setWindow(this);
        dm->SetupCentralConnection();
        dm2->SetupTemporaryConnection();
    }

    void setLabel219Caption(const QString& caption) override { label219 = caption; }
    bool gradeFormulasHasFocus() const override { return gridHasFocus; }

    // Runs a statement on the central database through a connection of its own.
    void central(const QString& sql)
    {
        driver::SQLConnection c(QStringLiteral("check"));
        DataSetDatabase::configure(c, DataSetDatabase::central);
        c.ExecuteDirect(sql);
        c.release();
    }
    driver::QueryResult centralQuery(const QString& sql)
    {
        driver::SQLConnection c(QStringLiteral("check"));
        DataSetDatabase::configure(c, DataSetDatabase::central);
        auto result = c.query(sql);
        c.release();
        return result;
    }

    DataSetDatabase db;
    ScriptedDialogsScope scripted;
    data::RegionalSettingsScope regional{data::RegionalSettings::brazilian()};
    std::unique_ptr<data::TDM> dm = std::make_unique<data::TDM>();
    std::unique_ptr<data::TDM2> dm2 = std::make_unique<data::TDM2>();
    QString label219;
    bool gridHasFocus = false;
};

} // namespace korvante::test
