/*
 * Checks the formula listing behind the "Relatório" button (BitBtn1). A build stores one numbered
 * line per listing line in REL_FORMULAS, shows the lines in RichEdit1 under two headings, and
 * turns the button into "Voltar". The fixture empties the tables before each test, stores rows
 * through the central connection, and reads the listing back with stored(); expectBuildEnded
 * checks what every build leaves behind. Derived fixtures add a trigger that refuses chosen lines,
 * and a timer that acts in the middle of a long build. Together they cover refused lines, errors,
 * "Voltar", closing the window during a build and another workstation's open listing.
 */
#include "support/ShellFixture.h"
#include "support/StoredRows.h"

#include "controls/ListingView.h"
#include "data/Connections.h"
#include "data/dataset/RegionalSettings.h"
#include "orders/FormulaListing.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

namespace {

using namespace korvante;
using test::ShellTest;

// Ordered by code, so the formulas are listed in insertion code order; startLoggedIn and later
// steps set it as the formulas query.
const QString AllFormulasInOrder =
    u"select CODIGOFORM, FORMULA, USO, PRECO, POSOLOGIA, VOLUMETOTAL, QDECAPSULAS, UNIDADE, VALIDADE, CODIGO, "
    "OBSERVACAO, PROCED_MANIP, PROCED_MANIP2, GRUPO, FORMAFARMA, ROTULO, DATAHORA from FORMULAS order by CODIGOFORM"_qs;

// values are raw SQL, in the order FORMULA, FORMAFARMA, QDECAPSULAS, VOLUMETOTAL, UNIDADE, PRECO.
QString formulaInsert(int code, const QString& values)
{
    return u"insert into FORMULAS (CODIGOFORM, FORMULA, FORMAFARMA, QDECAPSULAS, VOLUMETOTAL, UNIDADE, PRECO) "
           "values ("_qs +
           QString::number(code) + u", "_qs + values + u")"_qs;
}

// The component code is 'C' followed by the item code: item 11 gets 'C11'. values fill COMPONENTE,
// QDE and UNID.
QString itemInsert(int code, int formula, int order, const QString& values)
{
    return u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, ORDEM, COMPONENTE, QDE, UNID) values ("_qs +
           QString::number(code) + u", "_qs + QString::number(formula) + u", 'C"_qs + QString::number(code) +
           u"', "_qs + QString::number(order) + u", "_qs + values + u")"_qs;
}

QString dots(int count)
{
    return QString(count, u'.');
}

// Two formulas of 2 and 1 items: rows 0 to 9.
const QStringList TwoFormulas{
    formulaInsert(1, u"'Creme base', 'Creme', 0, 100, 'g', 1234.5"_qs),
    itemInsert(11, 1, 2, u"'Glicerina', 5, 'g'"_qs),
    itemInsert(12, 1, 1, u"'Ureia', 10, '%'"_qs),
    formulaInsert(2, u"'Xarope', 'Xarope', null, null, null, null"_qs),
    itemInsert(21, 2, 1, u"'Mel', 2.5, 'mL'"_qs),
};
const QStringList TwoFormulasLines{
    QString(),
    u" "_qs,
    u"CREME BASE - CREME - 100 g"_qs,
    u"Preço: R$ 1.234,50"_qs,
    u"   Ureia"_qs + dots(35) + u"        10 %"_qs,
    u"   Glicerina"_qs + dots(31) + u"         5 g"_qs,
    u" "_qs,
    u"XAROPE - XAROPE"_qs,
    u"Preço: R$ 0,00"_qs,
    u"   Mel"_qs + dots(37) + u"       2,5 mL"_qs,
};

class FormulaListingTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Each test starts with no items, no formulas and no stored listing.
        for (const char* table : {"COMPFORM", "FORMULAS", "REL_FORMULAS"})
            p().executeCentral(u"delete from "_qs + QLatin1String(table));
    }

    void store(const QStringList& statements)
    {
        for (const QString& sql : statements)
            p().executeCentral(sql);
    }

    controls::FormFormulasControls& ui() { return p().ui(); }
    data::TDM& dm() { return p().dm(); }

    void startLoggedIn()
    {
        ASSERT_NO_FATAL_FAILURE(startOrFail());
        login(u"DEMO"_qs, u"1234"_qs);
        ASSERT_FALSE(ui().PainelDeFormulas->isHidden());
        // Set after the login, so the build reads every formula in code order.
        dm().SQLDS_Formulas.SetCommandText(AllFormulasInOrder);
    }

    void clickReport()
    {
        QTest::mouseClick(ui().BitBtn1, Qt::LeftButton);
        // Lets the build and the view updates it triggers run before the test checks them.
        p().processEvents();
    }

    // REL_FORMULAS as "number: text", in line order.
    QStringList stored()
    {
        QStringList lines;
        for (const QStringList& row :
             test::centralRows(u"select CODIGO, LINHARELAT from REL_FORMULAS order by CODIGO"_qs))
            lines << row[0] + u": "_qs + row[1];
        return lines;
    }

    static QStringList numbered(const QStringList& lines)
    {
        QStringList out;
        for (int i = 0; i < lines.size(); ++i)
            out << QString::number(i) + u": "_qs + lines[i];
        return out;
    }

    // The view's text, one entry per line.
    QStringList viewLines() { return ui().RichEdit1->toPlainText().split(u'\n'); }

    // What every build leaves, however it ended.
    void expectBuildEnded()
    {
        EXPECT_FALSE(dm().Formulas.Active());
        EXPECT_TRUE(ui().EditFormula->text().isEmpty());
        EXPECT_FALSE(dm().CompForm.Active());
        EXPECT_EQ(ui().Label219->text(), u"Componentes da Fórmula"_qs);
        EXPECT_TRUE(ui().Gauge1->isHidden());
        EXPECT_EQ(ui().BitBtn1->text(), u"Voltar"_qs);
        EXPECT_FALSE(ui().RichEdit1->isHidden());
        EXPECT_FALSE(ui().btnPesquisar->isEnabled());
        EXPECT_FALSE(ui().btnNovo->isEnabled());
    }

    // Brazilian settings for each test's whole run give the decimal comma and the thousands dot in
    // the expected prices and quantities.
    data::RegionalSettingsScope brazilian{data::RegionalSettings::brazilian()};
};

TEST_F(FormulaListingTest, TwoFormulasAreListedNumberedFromAnEmptyLineAndVoltarHidesTheListing)
{
    store(TwoFormulas);
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    // A formula on screen: the build closes it and reloads no items as it moves.
    dm().Formulas.Open();
    ASSERT_TRUE(dm().CompForm.Active());

    clickReport();

    EXPECT_EQ(stored(), numbered(TwoFormulasLines));
    QStringList expectedView{QString(), orders::ListingHeading1, orders::ListingHeading2};
    expectedView += TwoFormulasLines.mid(1);
    EXPECT_EQ(viewLines(), expectedView);
    EXPECT_EQ(ui().RichEdit1->geometry(), QRect(8, 64, 766, 471));
    expectBuildEnded();
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();

    // The second click is "Voltar": it hides the listing and enables the screen again, but leaves
    // the ten stored lines.
    clickReport();
    EXPECT_TRUE(ui().RichEdit1->isHidden());
    EXPECT_EQ(ui().BitBtn1->text(), u"Relatório"_qs);
    EXPECT_TRUE(ui().btnPesquisar->isEnabled());
    EXPECT_TRUE(ui().btnNovo->isEnabled());
    EXPECT_EQ(stored().size(), 10);
}

TEST_F(FormulaListingTest, LinesAreFormattedAsTheCatalogueHoldsThem)
{
    const QString longName = u"Extrato glicólico de camomila padronizado"_qs; // 41 characters
    struct Case
    {
        const char* what;
        QString formula; // the values after the code
        QStringList items;
        QStringList lines;
    };
    const std::vector<Case> cases{
        {"capsules, no volume, no unit, letters beyond a to z kept",
         u"'Cápsulas de açaí', 'Cápsula', 60, 0, '', 0.5"_qs,
         {},
         {u"CáPSULAS DE AçAí - CáPSULA - Qde.caps: 60"_qs, u"Preço: R$ 0,50"_qs}},
        {"capsules and a decimal volume, a price in the millions",
         u"'Mix', 'Cápsula', 30, 12.5, 'mg', 1234567.891"_qs,
         {},
         {u"MIX - CáPSULA - Qde.caps: 30 - 12,5 mg"_qs, u"Preço: R$ 1.234.567,89"_qs}},
        {"a name of 40 or more characters and a quantity of 10 or more",
         u"'Longa', 'Gel', 0, 0, 'g', 0.005"_qs,
         {u"'"_qs + longName + u"', 1234567.125, 'g'"_qs, u"'"_qs + longName.left(40) + u"', 12345678.5, 'mg'"_qs},
         {u"LONGA - GEL g"_qs, u"Preço: R$ 0,01"_qs, u"   "_qs + longName + u"1234567,125 g"_qs,
          u"   "_qs + longName.left(40) + u"12345678,5 mg"_qs}},
        {"quotes in the name, the form, the unit and an item",
         u"'Loção d''água', 'Creme ''A''', 0, 50, 'g''', 10"_qs,
         {u"'Óleo d''amêndoa', 2, 'mL'"_qs},
         {u"LOçãO D áGUA - CREME 'A' - 50 g'"_qs, u"Preço: R$ 10,00"_qs,
          u"   Óleo d'amêndoa"_qs + dots(26) + u"         2 mL"_qs}},
    };
    QStringList expected{QString()};
    for (size_t i = 0; i < cases.size(); ++i) {
        // Formula codes run from 1. Item codes are the formula code times ten plus the index, with
        // ORDEM from 1.
        const int code = int(i) + 1;
        p().executeCentral(formulaInsert(code, cases[i].formula));
        for (int j = 0; j < cases[i].items.size(); ++j)
            p().executeCentral(itemInsert(code * 10 + j, code, j + 1, cases[i].items[j]));
        expected << u" "_qs << cases[i].lines;
    }
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());

    clickReport();

    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    const QStringList lines = stored();
    ASSERT_EQ(lines.size(), expected.size()) << lines.join(u'\n').toStdString();
    int row = 1;
    for (const Case& c : cases) {
        ++row; // the blank line
        for (const QString& line : c.lines) {
            EXPECT_EQ(lines[row], QString::number(row) + u": "_qs + line) << c.what;
            ++row;
        }
    }
    EXPECT_EQ(viewLines().mid(3), expected.mid(1));
}

TEST_F(FormulaListingTest, AnEmptyCatalogueStoresLineZeroAndASecondBuildAppendsToTheView)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    clickReport();
    EXPECT_EQ(stored(), QStringList{u"0: "_qs});
    EXPECT_EQ(viewLines(), (QStringList{QString(), orders::ListingHeading1, orders::ListingHeading2}));

    clickReport(); // Voltar
    store(TwoFormulas);
    dm().SQLDS_Formulas.SetCommandText(AllFormulasInOrder);
    // The view is not cleared between builds: the second build's headings follow the first's,
    // while the stored listing is replaced.
    clickReport();

    EXPECT_EQ(stored(), numbered(TwoFormulasLines));
    QStringList expectedView{QString(), orders::ListingHeading1, orders::ListingHeading2, orders::ListingHeading1,
                             orders::ListingHeading2};
    expectedView += TwoFormulasLines.mid(1);
    EXPECT_EQ(viewLines(), expectedView);
    expectBuildEnded();
}

TEST_F(FormulaListingTest, RelatorioIsDisabledWhileAFormulaIsEnteredOrAnItemPanelIsOpen)
{
    store(TwoFormulas);
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());

    ui().btnNovo->click();
    p().processEvents();
    ASSERT_FALSE(ui().btnSalvar->isHidden());
    EXPECT_FALSE(ui().BitBtn1->isHidden());
    EXPECT_FALSE(ui().BitBtn1->isEnabled());
    ui().btnCancelar->click();
    p().processEvents();
    EXPECT_TRUE(ui().BitBtn1->isEnabled());

    dm().SQLDS_Formulas.SetCommandText(AllFormulasInOrder);
    dm().Formulas.Open();
    // The program's own click handler, used where a mouse click would not reach the button.
    p().program().handlers().click(ui().btnAlterar);
    p().processEvents();
    ASSERT_FALSE(ui().btnNovoItem->isHidden());
    ui().btnNovoItem->click();
    p().processEvents();
    // At least one of the two item panels is open.
    ASSERT_FALSE(ui().Painel_Pesquisa_Item->isHidden() && ui().PainelItem->isHidden());
    EXPECT_FALSE(ui().BitBtn1->isEnabled());

    // Even a click the program makes itself lists nothing over the entry.
    p().program().handlers().click(ui().BitBtn1);
    EXPECT_TRUE(ui().RichEdit1->isHidden());
    EXPECT_TRUE(dm().Formulas.Active());
    EXPECT_TRUE(stored().isEmpty());
}

class FailingListingTest : public FormulaListingTest
{
protected:
    // The exception and the trigger are created once for the suite, and only when the installed
    // database is usable.
    static void SetUpTestSuite()
    {
        FormulaListingTest::SetUpTestSuite();
        if (!installed_->isValid())
            return;
        installed_->executeCentral(u"create exception E_LINHA 'linha recusada'"_qs);
        // Refuses a line starting with "RECUSADA", the price line "Preço: R$ 9,99", and any line
        // containing "Item recusado".
        installed_->executeCentral(u"create trigger T_REL_FORMULAS for REL_FORMULAS before insert as begin "
                                   "if (new.LINHARELAT starting with 'RECUSADA' or new.LINHARELAT = 'Preço: R$ 9,99' "
                                   "or new.LINHARELAT containing 'Item recusado') then exception E_LINHA; end"_qs);
    }
};

TEST_F(FailingListingTest, ARefusedFormulaOrPriceLineIsReportedAndTheListingGoesOn)
{
    store(TwoFormulas);
    store({formulaInsert(3, u"'Recusada', 'Gel', 0, 0, '', 9.99"_qs), itemInsert(31, 3, 1, u"'Água', 1, 'g'"_qs)});
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());

    clickReport();

    // Each refused line gives its own message naming formula 3, and the build goes on.
    EXPECT_EQ(messages(),
              (QStringList{orders::FormulaLineFailedMessage(u"3"_qs), orders::PriceLineFailedMessage(u"3"_qs)}));
    QStringList expected = numbered(TwoFormulasLines);
    expected << u"10:  "_qs << u"13:    Água"_qs + dots(36) + u"         1 g"_qs;
    EXPECT_EQ(stored(), expected);
    // The refused heading is still shown in the view.
    EXPECT_TRUE(viewLines().contains(u"RECUSADA - GEL"_qs));
    expectBuildEnded();
}

TEST_F(FailingListingTest, AnErrorHalfWayLeavesThePreviousListingStored)
{
    store(TwoFormulas);
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    clickReport();
    clickReport(); // Voltar
    const QStringList previous = stored();
    ASSERT_EQ(previous.size(), 10);

    // A third item of formula 1 whose line the trigger refuses.
    store({itemInsert(13, 1, 3, u"'Item recusado', 1, 'g'"_qs)});
    dm().SQLDS_Formulas.SetCommandText(AllFormulasInOrder);
    clickReport();

    ASSERT_EQ(messages().size(), 1);
    // An item line refused by the trigger stops the build, with one message that carries the
    // database's error text.
    EXPECT_TRUE(messages().first().contains(u"linha recusada"_qs)) << messages().first().toStdString();
    // The failed build stores nothing of its own, so the previous ten lines stay.
    EXPECT_EQ(stored(), previous);
    // The view keeps what was shown up to the refused line.
    EXPECT_EQ(viewLines().last(), u"   Item recusado"_qs + dots(27) + u"         1 g"_qs);
    expectBuildEnded();

    // The next listing is not held up by anything the failed one left.
    p().executeCentral(u"delete from COMPFORM where CODIGOCF = 13"_qs);
    clickReport();
    // Build, then "Voltar", before the stored listing is compared.
    clickReport();
    EXPECT_EQ(stored(), numbered(TwoFormulasLines));
}

class LongListingTest : public FormulaListingTest
{
protected:
    // Runs `action` once, as soon as a build is listing the formulas.
    void duringTheBuild(std::function<void()> action)
    {
        // A zero-interval timer fires each time the event loop runs, including while the build
        // takes input. The action runs once, when a build is listing and its gauge is showing.
        poll_.setInterval(0);
        QObject::connect(&poll_, &QTimer::timeout, [this, action] {
            if (!p().program().orders().listing.building() || ui().Gauge1->isHidden())
                return;
            poll_.stop();
            action();
        });
        poll_.start();
    }
    QTimer poll_;

    // Enough formulas that the build repaints, and takes input, many times over.
    void storeMany(int count)
    {
        // Inserts count formulas from code 100 upwards, each with one item, in a single statement.
        p().executeCentral(
            u"execute block as declare i integer = 100; begin while (i < "_qs + QString::number(100 + count) +
            u") do begin insert into FORMULAS (CODIGOFORM, FORMULA, FORMAFARMA, PRECO) values (:i, "
            "'Formula ' || :i, 'Creme', 1); insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, "
            "ORDEM, COMPONENTE, QDE, UNID) values (:i, :i, 'C1', 1, 'Base', 1, 'g'); i = i + 1; end end"_qs);
    }
};

TEST_F(LongListingTest, VoltarStopsABuildWhichStoresNothingWhileOtherInputIsHeld)
{
    store(TwoFormulas);
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    clickReport();
    clickReport();
    const QStringList previous = stored();
    storeMany(20000);
    dm().SQLDS_Formulas.SetCommandText(AllFormulasInOrder);

    int gaugeSeen = 0;
    duringTheBuild([&] {
        // The gauge is showing whenever the action runs, so -1 would mean it was hidden.
        gaugeSeen = ui().Gauge1->isHidden() ? -1 : ui().Gauge1->value();
        // Held: "Sair" would close the window, the search panel would open over the listing.
        QTest::mouseClick(ui().btnSair, Qt::LeftButton);
        QTest::keyClick(ui().RichEdit1, Qt::Key_Escape);
        // During a build BitBtn1 is "Voltar", and this click stops the build.
        QTest::mouseClick(ui().BitBtn1, Qt::LeftButton);
    });
    clickReport();

    EXPECT_GT(gaugeSeen, 0);
    // The gauge was taken partway through the 20002 formulas.
    EXPECT_LT(gaugeSeen, 20002);
    // A stopped build stores nothing and leaves the previous listing in place.
    EXPECT_EQ(stored(), previous);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_TRUE(p().window().isVisible());
    // The lines shown so far stay, up to the formula line where the build took "Voltar".
    const QStringList lines = viewLines();
    // The view holds more than the first listing and its headings, and less than a full listing of
    // every formula.
    EXPECT_GT(lines.size(), 13);
    EXPECT_LT(lines.size(), 13 + 4 * 20000);
    // The last line shown is a formula heading: "FORMULA n - CREME" for the many new formulas, or
    // the first formula's own heading.
    EXPECT_TRUE(lines.last().endsWith(u" - CREME"_qs) || lines.last().endsWith(u" - CREME - 100 g"_qs))
        << lines.last().toStdString();
    expectBuildEnded();
}

TEST_F(LongListingTest, AClosingDuringABuildStopsItFirstThenClosesAsUsual)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    storeMany(20000);
    dm().SQLDS_Formulas.SetCommandText(AllFormulasInOrder);
    int closeRequests = 0;
    bool buildingAtLastRequest = true;
    auto& window = p().program().window();
    // Wraps the window's close handler to count requests and to note whether a build was running
    // at the last one, then passes each request on.
    window.onCloseRequest = [&, original = window.onCloseRequest] {
        ++closeRequests;
        buildingAtLastRequest = p().program().orders().listing.building();
        return original();
    };

    duringTheBuild([&] { window.close(); });
    clickReport();
    p().processEvents();

    // The close made during the build is followed by a second request once the build has stopped.
    // That second request closes the window.
    EXPECT_EQ(closeRequests, 2);
    EXPECT_FALSE(buildingAtLastRequest);
    EXPECT_FALSE(window.isVisible());
    // The table was emptied in SetUp, and the stopped build stored no line.
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(FormulaListingTest, AListingIsRefusedWhileAnotherWorkstationsListingIsOpen)
{
    store(TwoFormulas);
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    // A line left from an earlier listing, which the refused build must not touch.
    p().executeCentral(u"insert into REL_FORMULAS (CODIGO, LINHARELAT) values (0, 'anterior')"_qs);

    // The other workstation's listing, still open: it has emptied the table and written its first line.
    data::SQLConnection other(u"Other"_qs);
    data::SetupConnection(other, u"Dados"_qs);
    other.StartTransaction();
    other.ExecuteDirect(orders::DeleteListingStatement);
    other.ExecuteDirect(orders::InsertListingLineStatement(0, QString()));

    // The build is refused with ListingBusyMessage: no view opens and the button stays
    // "Relatório".
    clickReport();

    EXPECT_EQ(messages(), QStringList{orders::ListingBusyMessage});
    EXPECT_TRUE(ui().RichEdit1->isHidden());
    EXPECT_EQ(ui().BitBtn1->text(), u"Relatório"_qs);
    // The rollback restores the earlier line, so it is still there for the check.
    other.Rollback();
    other.release();
    EXPECT_EQ(stored(), QStringList{u"0: anterior"_qs});

    p().dialogs().clear();
    // With the other transaction gone, the next build stores the full listing.
    clickReport();
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(stored(), numbered(TwoFormulasLines));
}

} // namespace
