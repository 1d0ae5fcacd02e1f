// A search-mode run as the order-entry application starts it, on the demo installation, driven by the keyboard
// alone: the beginning of a name, Enter, Enter on the first row, Enter on "&Usar Fórmula".
#include "support/InstalledProgram.h"

#include "data/Connections.h"
#include "data/DataModules.h"
#include "driver/Value.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

namespace {

using namespace korvante;

// Returns the whole file, or an empty array when it cannot be opened.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs one query on a fresh Check connection to the named database and releases the connection
// before returning the result.
driver::QueryResult query(const char* database, const QString& sql)
{
    data::SQLConnection connection(u"Check"_qs);
    data::SetupConnection(connection, QLatin1String(database));
    driver::QueryResult result = connection.query(sql);
    connection.release();
    return result;
}

// Starts the demo program with the search-mode arguments for slot 01/1234/2 and follows the
// keyboard path from name search to copy and exit.
TEST(SearchModeRunTest, TheFormulaFoundByTheStartOfItsNameGoesIntoTheOrderSlotAndTheProgramEnds)
{
    test::InstalledProgram p({u"--demo"_qs});
    ASSERT_TRUE(p.isValid());
    ASSERT_TRUE(p.start({u"Pesquisa"_qs, u"01"_qs, u"1234"_qs, u"2"_qs, u"DEMO"_qs}));
    // The window must be active for keystrokes to reach the focused widget, and the search field
    // must hold focus from the start.
    QApplication::setActiveWindow(&p.window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window()));
    const QString notice = p.nativeFolder() + u"/Interfac01/ADICIONA.TXT"_qs;
    // Removed so that the final comparison shows this run wrote the notice.
    QFile::remove(notice);
    controls::FormFormulasControls& ui = p.ui();
    ASSERT_EQ(QApplication::focusWidget(), ui.PesqFormula);

    QTest::keyClicks(ui.PesqFormula, u"formula para o s"_qs);
    QTest::keyClick(ui.PesqFormula, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), ui.GradeFormulas) << p.dialogs().messages().join(u'|').toStdString();
    // The first formula by name starting with the typed text; exactly one such formula must exist
    // in the demo data.
    const driver::QueryResult expected =
        query("Dados", u"select first 1 CODIGOFORM, FORMULA from FORMULAS where FORMULA starting with 'Formula para o "
                       "s' order by FORMULA"_qs);
    ASSERT_EQ(expected.rows.size(), 1u);
    const QString name = expected.rows[0][1].asText();
    // The code is read through asDouble and reused below to count the formula's items.
    const qint64 code = expected.rows[0][0].asDouble();

    QTest::keyClick(ui.GradeFormulas, Qt::Key_Return);
    EXPECT_TRUE(ui.pnlProcura->isHidden());
    EXPECT_EQ(ui.EditFormula->text(), name);
    ASSERT_EQ(QApplication::focusWidget(), ui.BotUsarForm);

    // Enter on the button runs the copy, and processEvents lets the closing finish before the
    // checks.
    QTest::keyClick(ui.BotUsarForm, Qt::Key_Return);
    p.processEvents();

    EXPECT_FALSE(p.window().isVisible());
    EXPECT_TRUE(p.dialogs().messages().isEmpty()) << p.dialogs().messages().join(u'|').toStdString();
    const driver::QueryResult order =
        query("Interfac", u"select NOMEFORMULA from PEDIFORM where ESTACAO = '01' and NPEDIDO = 1234 and "
                          "NFORMULA = 2"_qs);
    ASSERT_EQ(order.rows.size(), 1u);
    EXPECT_EQ(order.rows[0][0].asText(), name);
    const driver::QueryResult items =
        query("Dados", u"select count(*) from COMPFORM where CODIGOFORM = %1"_qs.arg(code));
    const driver::QueryResult copied =
        query("Interfac", u"select count(*) from COMPEDID where ESTACAO = '01' and NPEDIDO = 1234 and "
                          "NFORMULA = 2"_qs);
    EXPECT_GT(items.rows[0][0].asDouble(), 0);
    // Every item of the chosen formula reached the slot, and the notice repeats the
    // configuration's bytes.
    EXPECT_EQ(copied.rows[0][0].asDouble(), items.rows[0][0].asDouble());
    EXPECT_EQ(readFile(notice), readFile(p.nativeFolder() + u"/KORVANTE.INI"_qs));
}

} // namespace
