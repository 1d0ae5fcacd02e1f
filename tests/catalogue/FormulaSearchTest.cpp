/*
 * Drives the formula search screen through the whole running program. The suite setup puts twelve
 * formulas named "Busca", plus one other, into the central database once, and every test shares
 * those rows. Each test logs in or starts with arguments, opens the search panel, and works the
 * widgets through the program's click handler and QTest mouse and key events. It then checks the
 * statements sent, the list label, the grid rows, the focus and the dialog messages. The helpers
 * read the grid through its model, found by object name, and report each paging button as its left
 * position, or -1 when it is hidden.
 */
#include "support/ShellFixture.h"

#include "catalogue/FormulaSearch.h"
#include "data/qt/DataSetModel.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

namespace {

using namespace korvante;
using test::ShellTest;

// Startup arguments used only by the search-mode test at the end of this file; every other test
// starts without them.
const QStringList SearchArguments{u"Pesquisa"_qs, u"01"_qs, u"1234"_qs, u"1"_qs, u"DEMO"_qs};

// Twelve formulas named "Busca 01" to "Busca 12" (codes 9001 to 9012, the first with an item) and one other.
QStringList fixture()
{
    QStringList sql;
    for (int i = 1; i <= 12; ++i) {
        // The number is padded to two digits, so 1 gives "Busca 01" and 10 gives "Busca 10". This
        // keeps the order by FORMULA the same as the numeric order, which the page contents below
        // rely on.
        sql << u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (%1, 'Busca %2', "
               "'Oral', 'MP', 'Xarope')"_qs.arg(9000 + i)
                   .arg(i, 2, 10, QLatin1Char('0'));
    }
    // Only formula 9001 gets an item, so the first test expects one CompForm record while "Busca
    // 01" is under the cursor.
    sql << u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
           "(90011, 9001, 'C1', 1, 'g', 1, 'Ureia')"_qs;
    // "Creme Outro" does not match 'BUSCA%', so it only appears through "Listar Tudo".
    sql << u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (9100, 'Creme Outro', "
           "'Externo', 'MP', 'Creme')"_qs;
    return sql;
}

// The expected statements are compared as exact text. The trailing space here therefore ends up as
// "DATAHORA , case" in every expected statement.
const QString Columns = u"CODIGOFORM, FORMULA, USO, PRECO, POSOLOGIA, VOLUMETOTAL, QDECAPSULAS, UNIDADE, VALIDADE, "
                        "CODIGO, OBSERVACAO, PROCED_MANIP, PROCED_MANIP2, GRUPO, FORMAFARMA, ROTULO, DATAHORA "_qs;

QString pageStatement(int first, int skip)
{
    // The statement for one page, using FIRST and SKIP. Page 3 in pages of 5 is pageStatement(5,
    // 10): it skips 10 rows and reads at most 5.
    return u"Select FIRST %1 SKIP %2 "_qs.arg(first).arg(skip) + Columns +
           u", case when(current_date is not null) then 0 else 0 end Selecionar FROM FORMULAS where Upper(FORMULA) "
           "like 'BUSCA%' order by FORMULA"_qs;
}

// The count the program sends before page one, with the double space kept as the program writes
// it.
const QString CountBusca = u"Select count(CODIGOFORM)  QDEREG FROM FORMULAS where Upper(FORMULA) like 'BUSCA%'"_qs;

class FormulaSearchTest : public ShellTest
{
protected:
    // This runs once for the whole suite, so the inserted rows are shared by every test. A test
    // that deletes one must put it back, as the cancel test does.
    static void SetUpTestSuite()
    {
        ShellTest::SetUpTestSuite();
        // The fixture rows are only inserted when the installed database is valid.
        if (installed_->isValid()) {
            for (const QString& sql : fixture())
                installed_->executeCentral(sql);
        }
    }

    controls::FormFormulasControls& ui() { return p().ui(); }
    data::TDM& dm() { return p().dm(); }
    catalogue::FormulaSearch& search() { return p().program().catalogue().search; }
    void click(QAbstractButton* button) { p().program().handlers().click(button); }

    // Logged in, with the search opened by "Pesquisar".
    void startMaintenance()
    {
        // The ASSERTs inside this helper only return from the helper. That is why every caller
        // wraps startMaintenance in ASSERT_NO_FATAL_FAILURE: it stops the test itself.
        ASSERT_NO_FATAL_FAILURE(startOrFail());
        ASSERT_NO_FATAL_FAILURE(activate());
        login(u"DEMO"_qs, u"1234"_qs);
        ASSERT_FALSE(ui().PainelDeFormulas->isHidden());
        click(ui().btnPesquisar);
        ASSERT_TRUE(ui().pnlProcura->isVisible());
    }

    void searchFor(const QString& text, const QString& pageSize = u"5"_qs)
    {
        // The page size is typed into the combo before the search, because the size is read when
        // page one is built.
        ui().cbb1->setEditText(pageSize);
        ui().PesqFormula->setText(text);
        click(ui().btnLocalizarForm);
    }

    QStringList listedNames()
    {
        QStringList names;
        auto* model = p().window().findChild<data::DataSetModel*>(u"GradeFormulasModel"_qs);
        // Column 0 of the grid model holds the formula name, as the expected name lists show.
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }

    // The paging buttons as the user sees them: hidden, or shown at a left.
    struct Paging
    {
        // A hidden button is reported as -1 rather than its stale x, so the comparisons also cover
        // visibility.
        int previousLeft; // -1: hidden
        int nextLeft;
        bool operator==(const Paging&) const = default;
    };
    Paging paging()
    {
        return {ui().btnItensAnteriores->isHidden() ? -1 : ui().btnItensAnteriores->x(),
                ui().btnProxItens->isHidden() ? -1 : ui().btnProxItens->x()};
    }

    void clickCell(int row, int column)
    {
        QTableView* grid = ui().GradeFormulas;
        // Clicks the centre of the cell's visual rectangle, so the row must be on screen in the
        // grid.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
    }

    // What the window system sends for a double click: a click, then a press that makes the double click.
    void doubleClickCell(int row, int column)
    {
        QTableView* grid = ui().GradeFormulas;
        const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    }

    // Column 3 is the mark column. Its header switches between "Selecionar" and "Desmarcar".
    QString selecionarTitle() { return ui().GradeFormulas->model()->headerData(3, Qt::Horizontal).toString(); }
};

TEST_F(FormulaSearchTest, TwelveMatchesInPagesOfFiveAreCountedOnceAndReadPageByPage)
{
    ASSERT_NO_FATAL_FAILURE(startMaintenance());

    ui().PesqFormula->setText(u"busca"_qs);
    // selectsDuring returns the statements sent while the click runs, in the order they were sent.
    QStringList sent = selectsDuring([&] { click(ui().btnLocalizarForm); });
    ASSERT_GE(sent.size(), 2);
    // The count comes first, then page one. Twelve matches in pages of 5 make three pages, because
    // 5 + 5 + 2 = 12.
    EXPECT_EQ(sent.mid(0, 2), (QStringList{CountBusca, pageStatement(5, 0)}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_EQ(listedNames(),
              (QStringList{u"Busca 01"_qs, u"Busca 02"_qs, u"Busca 03"_qs, u"Busca 04"_qs, u"Busca 05"_qs}));
    EXPECT_EQ(ui().lbl_Lista->text(), u"Lista 1 de 3..."_qs);
    // "Próxima Lista" stands right after "Exibir Registro", where "Lista Anterior" would be.
    EXPECT_EQ(paging(), (Paging{-1, 153}));
    for (QWidget* shown :
         std::initializer_list<QWidget*>{ui().lbl_Lista, ui().lbl2, ui().cbb1, ui().btnMostrarDetalhes})
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), ui().GradeFormulas);
    EXPECT_EQ(ui().Label219->text(), u"Componentes da Fórmula \"Busca 01\""_qs);
    // The item grid follows the row under the cursor, "Busca 01", which is the only formula with
    // an item.
    EXPECT_EQ(dm().CompForm.RecordCount(), 1) << "the items of the row under the cursor";

    click(ui().btnProxItens);
    EXPECT_EQ(ui().lbl_Lista->text(), u"Lista 2 de 3..."_qs);
    // On a middle page both buttons show: "Lista Anterior" takes 153 and "Próxima Lista" moves to
    // 295.
    EXPECT_EQ(paging(), (Paging{153, 295}));
    EXPECT_EQ(listedNames().value(0), u"Busca 06"_qs);

    sent = selectsDuring([&] { click(ui().btnProxItens); });
    // Page 3 skips 10 rows, and no count is sent again because the page count is kept from page
    // one.
    EXPECT_EQ(sent.value(0), pageStatement(5, 10)) << "no count after page 1";
    EXPECT_EQ(ui().lbl_Lista->text(), u"Lista 3 de 3..."_qs);
    EXPECT_EQ(paging(), (Paging{153, -1}));
    // The last page holds the 12 - 10 = 2 remaining rows.
    EXPECT_EQ(listedNames(), (QStringList{u"Busca 11"_qs, u"Busca 12"_qs}));

    click(ui().btnItensAnteriores);
    EXPECT_EQ(ui().lbl_Lista->text(), u"Lista 2 de 3..."_qs);
    // The previous button steps CurrentPage back from 3 to 2.
    EXPECT_EQ(search().CurrentPage, 2);
}

TEST_F(FormulaSearchTest, ThePageSizeComesFromTheComboWhenPageOneIsBuilt)
{
    struct Case
    {
        const char* text;
        const char* comboAfter;
        const char* message; // "" for none
        const char* label;
        // The page size expected afterwards. "Todas" becomes the match count, 12, so everything
        // fits on one page.
        int pageSize;
    };
    // Each case starts on page 2 of the search for "busca" in pages of 5.
    const Case cases[] = {
        {"Todas", "Todas", "", "Lista 1 de 1...", 12},
        {" tO daS ", " tO daS ", "", "Lista 1 de 1...", 12},
        {"T o d a s", "T o d a s", "", "Lista 1 de 1...", 12},
        {"10", "10", "", "Lista 1 de 2...", 10},
        {"abc", "5", "Valor inválido!", "Lista 2 de 3...", 5},
        {"99999999999", "5", "Valor inválido!", "Lista 2 de 3...", 5},
        {"0", "0", "Valor não aceito!", "Lista 1 de 3...", 5},
        {"-3", "-3", "Valor não aceito!", "Lista 1 de 3...", 5},
    };
    ASSERT_NO_FATAL_FAILURE(startMaintenance());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        searchFor(u"busca"_qs);
        click(ui().btnProxItens);
        ASSERT_EQ(ui().lbl_Lista->text(), u"Lista 2 de 3..."_qs);
        // Clears the dialogs recorded so far, so each case's message check sees only its own
        // search.
        p().dialogs().clear();

        searchFor(u"busca"_qs, QString::fromUtf8(c.text));

        EXPECT_EQ(ui().cbb1->currentText(), QString::fromUtf8(c.comboAfter));
        EXPECT_EQ(messages().join(u'|'), QString::fromUtf8(c.message));
        EXPECT_EQ(ui().lbl_Lista->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(s().PageSize, c.pageSize);
        // Only the invalid-value cases keep the old page; every other case has searched again from
        // page one.
        if (QString::fromUtf8(c.message) == u"Valor inválido!"_qs) {
            EXPECT_EQ(search().CurrentPage, 2);
            EXPECT_EQ(listedNames().value(0), u"Busca 06"_qs) << "the list stays";
            EXPECT_EQ(paging(), (Paging{153, 295}));
        }
    }

    // "Todas" with nothing matching keeps the page size.
    p().dialogs().clear();
    // With no match, "todas" has no count to become. The size stays 5 and the page count is 0.
    searchFor(u"nada"_qs, u"todas"_qs);
    EXPECT_EQ(messages(), QStringList{catalogue::NoFormulaFoundMessage});
    EXPECT_EQ(s().PageSize, 5);
    EXPECT_EQ(search().PageCount, 0);
}

TEST_F(FormulaSearchTest, ANewPageSizeTypedWithEnterSearchesAgainFromPageOne)
{
    ASSERT_NO_FATAL_FAILURE(startMaintenance());
    searchFor(u"busca"_qs);
    click(ui().btnProxItens);

    ui().cbb1->setFocus();
    ui().cbb1->setEditText(u"15"_qs);
    // Enter in the combo starts a new search. With 15 at least 12, everything is on one page.
    QTest::keyClick(ui().cbb1, Qt::Key_Return);
    p().processEvents();

    EXPECT_EQ(ui().lbl_Lista->text(), u"Lista 1 de 1..."_qs);
    EXPECT_EQ(listedNames().size(), 12);
    // The combo still holds its 11 items, because the typed size is not added to the list.
    EXPECT_EQ(ui().cbb1->count(), 11) << "a typed size is no new item";
    EXPECT_EQ(QApplication::focusWidget(), ui().GradeFormulas);

    // "Listar Tudo" forgets the search text.
    searchFor(u"busca"_qs, u"Todas"_qs);
    click(ui().btnListarTodas);
    EXPECT_TRUE(ui().PesqFormula->text().isEmpty());
    // "Listar Tudo" lists every formula, so the grid has as many rows as CDS_Formulas2 has
    // records, including the one not named "Busca".
    EXPECT_EQ(listedNames().size(), dm().CDS_Formulas2.RecordCount());
    EXPECT_TRUE(listedNames().contains(u"Creme Outro"_qs));
    EXPECT_FALSE(search().FilterByName);
}

TEST_F(FormulaSearchTest, MarkingShowsTheRowAloneAndUnmarkingRestoresThePagingThatWasShown)
{
    ASSERT_NO_FATAL_FAILURE(startMaintenance());
    struct Case
    {
        int nextClicks;
        Paging before;
    };
    // Two cases: page one with paging {-1, 153}, and page three, after two clicks, with paging
    // {153, -1}.
    for (const Case& c : {Case{0, {-1, 153}}, Case{2, {153, -1}}}) {
        SCOPED_TRACE(c.nextClicks);
        searchFor(u"busca"_qs);
        for (int i = 0; i < c.nextClicks; ++i)
            click(ui().btnProxItens);
        ASSERT_EQ(paging(), c.before);
        const QString second = listedNames().value(1);

        // Clicking the mark column of row 1 leaves that row alone in the grid, sets Selecionar to
        // "1", retitles the column "Desmarcar", hides both paging buttons and moves the cursor to
        // column 0.
        clickCell(1, 3);
        EXPECT_EQ(listedNames(), QStringList{second});
        EXPECT_EQ(dm().CDS_Formulas2.FieldByName(u"Selecionar"_qs).AsString(), u"1"_qs);
        EXPECT_EQ(selecionarTitle(), u"Desmarcar"_qs);
        EXPECT_EQ(paging(), (Paging{-1, -1}));
        EXPECT_EQ(ui().GradeFormulas->currentIndex().column(), 0);

        // The marked row is now row 0. Unmarking it brings back the page that was shown: 5 rows on
        // page one, 2 on page three.
        clickCell(0, 3);
        EXPECT_EQ(listedNames().size(), c.nextClicks == 0 ? 5 : 2);
        EXPECT_EQ(dm().CDS_Formulas2.FieldByName(u"Selecionar"_qs).AsString(), u"0"_qs);
        EXPECT_EQ(selecionarTitle(), u"Selecionar"_qs);
        EXPECT_EQ(paging(), c.before);
    }

    // A click elsewhere marks nothing; the cursor goes to the name's column.
    clickCell(1, 2);
    EXPECT_EQ(dm().CDS_Formulas2.FieldByName(u"Selecionar"_qs).AsString(), u"0"_qs);
    EXPECT_EQ(ui().GradeFormulas->currentIndex(), ui().GradeFormulas->model()->index(1, 0));
}

TEST_F(FormulaSearchTest, EnterOrADoubleClickInTheListShowsTheRowAndTypedCharactersAreDropped)
{
    ASSERT_NO_FATAL_FAILURE(startMaintenance());
    searchFor(u"busca"_qs);
    // A typed character must not start editing, so the dataset stays in Browse.
    QTest::keyClick(ui().GradeFormulas, Qt::Key_X);
    EXPECT_EQ(dm().CDS_Formulas2.State(), data::DataSetState::Browse);
    QTest::keyClick(ui().GradeFormulas, Qt::Key_Down);
    // Down then Return opens the second row, "Busca 02", and closes the search panel.
    QTest::keyClick(ui().GradeFormulas, Qt::Key_Return);
    EXPECT_TRUE(ui().pnlProcura->isHidden());
    EXPECT_EQ(ui().EditFormula->text(), u"Busca 02"_qs);

    click(ui().btnPesquisar);
    searchFor(u"busca"_qs);
    // doubleClickCell sends the full click, press, double-click, release sequence on the third
    // row.
    doubleClickCell(2, 0);
    EXPECT_TRUE(ui().pnlProcura->isHidden());
    EXPECT_EQ(ui().EditFormula->text(), u"Busca 03"_qs);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
}

TEST_F(FormulaSearchTest, NothingFoundLeavesTheSearchTextWithTheFocusAndTheEmptyListTakesNoMark)
{
    ASSERT_NO_FATAL_FAILURE(startMaintenance());
    // A quote in the text is searched for, not spliced into the statement.
    const QStringList sent = selectsDuring([&] { searchFor(u"d'água"_qs); });
    // The quote is doubled inside the literal, and the text is otherwise sent exactly as this
    // expected statement shows.
    EXPECT_EQ(sent.value(0), u"Select count(CODIGOFORM)  QDEREG FROM FORMULAS where Upper(FORMULA) like 'D''áGUA%'"_qs);
    EXPECT_EQ(messages(), QStringList{catalogue::NoFormulaFoundMessage});
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{ui().lbl_Lista, ui().lbl2, ui().cbb1, ui().btnMostrarDetalhes})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    // After "nothing found", focus returns to the search text and the list's labels and combo are
    // hidden.
    EXPECT_EQ(QApplication::focusWidget(), ui().PesqFormula);

    p().dialogs().clear();
    ui().GradeFormulas->setFocus();
    QTest::keyClick(ui().GradeFormulas, Qt::Key_Return);
    // Return and a click in the empty grid must neither report anything nor add a row.
    QTest::mouseClick(ui().GradeFormulas->viewport(), Qt::LeftButton, {}, QPoint(700, 10));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_EQ(dm().CDS_Formulas2.RecordCount(), 0) << "no row was started";
    EXPECT_FALSE(ui().pnlProcura->isHidden());

    // A blank text is asked for again.
    searchFor(u"   "_qs);
    EXPECT_EQ(messages(), QStringList{catalogue::NameMissingMessage});
}

TEST_F(FormulaSearchTest, CancelInMaintenanceShowsTheFormulaShownBeforeOrNothing)
{
    ASSERT_NO_FATAL_FAILURE(startMaintenance());

    // Nothing was shown before: the screen stays empty.
    click(ui().btnCancelaPesq);
    // With nothing shown before the search, cancel leaves Formulas closed and "Alterar" hidden.
    EXPECT_TRUE(ui().pnlProcura->isHidden());
    EXPECT_TRUE(ui().btnCancelaPesq->isHidden());
    EXPECT_FALSE(dm().Formulas.Active());
    EXPECT_TRUE(ui().btnAlterar->isHidden());

    // A formula was shown: it comes back, locked, with "Alterar".
    click(ui().btnPesquisar);
    searchFor(u"busca"_qs);
    // Marks "Busca 03" so that "Exibir Registro" shows it.
    clickCell(2, 3);
    click(ui().btnMostrarDetalhes);
    ASSERT_EQ(ui().EditFormula->text(), u"Busca 03"_qs);
    click(ui().btnPesquisar);
    // Reopening the search remembers the code of the shown formula, 9003.
    EXPECT_EQ(p().program().catalogue().state.ReturnFormulaCode.text(), u"9003"_qs);
    searchFor(u"busca"_qs);
    const QStringList sent = selectsDuring([&] { click(ui().btnCancelaPesq); });
    // Cancel reloads that formula by its code, quoted as text.
    EXPECT_TRUE(sent.contains(u"Select "_qs + Columns +
                              u", case when(current_date is not null) then 0 else 0 end Selecionar from FORMULAS "
                              "where CODIGOFORM = '9003'"_qs))
        << sent.join(u'\n').toStdString();
    EXPECT_EQ(ui().EditFormula->text(), u"Busca 03"_qs);
    EXPECT_FALSE(ui().EditFormula->isEnabled());
    EXPECT_FALSE(ui().btnAlterar->isHidden());
    EXPECT_TRUE(ui().pnlProcura->isHidden());
    EXPECT_TRUE(ui().btnCancelaPesq->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), ui().btnPesquisar);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();

    // Deleted while searching: nothing is marked or shown.
    click(ui().btnPesquisar);
    // The shown formula is deleted while the search is open, so cancel finds nothing to reload and
    // closes every dataset.
    p().executeCentral(u"delete from FORMULAS where CODIGOFORM = 9003"_qs);
    click(ui().btnCancelaPesq);
    // Puts formula 9003 back. fixture().at(2) is the insert for "Busca 03", and the suite's rows
    // are shared by later tests.
    p().executeCentral(fixture().at(2));
    EXPECT_FALSE(dm().Formulas.Active());
    EXPECT_FALSE(dm().CompForm.Active());
    EXPECT_FALSE(dm().CDS_Formulas2.Active());
    EXPECT_FALSE(ui().EditFormula->isEnabled());
    EXPECT_TRUE(ui().btnAlterar->isHidden());
    EXPECT_TRUE(ui().pnlProcura->isHidden());
    EXPECT_TRUE(ui().btnCancelaPesq->isHidden());
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
}

TEST_F(FormulaSearchTest, CancelInSearchModeLeavesTheNoticeAndEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(startOrFail(SearchArguments));
    const QString notice = p().nativeFolder() + u"/Interfac01/ADICIONA.TXT"_qs;
    // The notice is removed first, so finding it afterwards shows that cancel wrote it.
    QFile::remove(notice);
    searchFor(u"busca"_qs);

    click(ui().btnCancelaPesq);
    p().processEvents();

    EXPECT_FALSE(p().window().isVisible());
    QFile copy(notice), ini(p().nativeFolder() + u"/KORVANTE.INI"_qs);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The notice written on cancel must match KORVANTE.INI byte for byte.
    EXPECT_EQ(copy.readAll(), ini.readAll());
    EXPECT_TRUE(ui().Label219->text().isEmpty());
}

} // namespace
