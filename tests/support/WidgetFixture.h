#pragma once

#include "support/DataSetFixture.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace korvante::test {

// Real widgets on the offscreen platform, over the central database with three formulas and their items.
class WidgetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { application(); }

    WidgetTest()
    {
        DataSetDatabase::configure(connection, DataSetDatabase::central);
        connection.ExecuteDirect(QStringLiteral("insert into FORMULAS (CODIGOFORM, FORMULA, PRECO, USO, ROTULO) values "
                                                "(1, 'Creme', 12.5, 'Externo', 'Agitar' || ascii_char(13) || "
                                                "ascii_char(10) || 'Usar à noite')"));
        connection.ExecuteDirect(QStringLiteral("insert into FORMULAS (CODIGOFORM, FORMULA, PRECO, USO) values "
                                                "(2, 'Gel', 3, 'Interno')"));
        connection.ExecuteDirect(QStringLiteral("insert into FORMULAS (CODIGOFORM, FORMULA) values (3, 'Loção')"));
        window.resize(400, 300);
    }

    // Shows the window and makes it active, so that focus changes send their events.
    void show()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Runs what the controls queued (their refusal messages).
    static void settle() { QCoreApplication::processEvents(); }

    data::RegionalSettingsScope brazilian{data::RegionalSettings::brazilian()};
    ScriptedDialogsScope dialogs;
    DataSetDatabase db;
    driver::SQLConnection connection{QStringLiteral("SQLConnection1")};
    Chain formulas{connection, QStringLiteral("Formulas"),
                   QStringLiteral("select CODIGOFORM, FORMULA, USO, PRECO, ROTULO from FORMULAS order by CODIGOFORM")};
    data::DataSource source{QStringLiteral("DS_Formulas"), &formulas.data};
    QWidget window;
};

} // namespace korvante::test
