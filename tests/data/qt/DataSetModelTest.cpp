/*
 * Widget tests for DataSetModel, the Qt table model shown in a QTableView over a DataSource's
 * ClientDataSet. After attach, the model follows the dataset as it opens, closes and filters. It
 * keeps the view's current row and the dataset's record in step, and edits fields through setData.
 * When asked, moving down from the last row appends a row. The fixture adds two COMPFORM items for
 * formula 1, which only the first test reads; the other tests use the fixture's formula list
 * through ds.
 */
#include "data/qt/DataSetModel.h"
#include "data/DataModules.h"
#include "session/Session.h"
#include "support/WidgetFixture.h"

#include <QHeaderView>
#include <QTableView>

using namespace korvante::data;
using korvante::test::Chain;
using korvante::test::WidgetTest;

namespace {

class DataSetModelTest : public WidgetTest
{
protected:
    DataSetModelTest()
    {
        // Two items for formula 1, with ORDEM 1 and 2, so the ordered select returns Lactose
        // first.
        for (const char* item : {"(10, 1, 'A1', 'Lactose', 2.5, 1)", "(11, 1, 'A2', 'Ureia', 1, 2)"})
            connection.ExecuteDirect(
                QStringLiteral(
                    "insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, COMPONENTE, QDE, ORDEM) values ") +
                QLatin1String(item));
        // A fixed size so that column widths and hidden columns are laid out the same way in every
        // run.
        view->resize(380, 200);
    }

    // A short alias for the fixture's formula dataset.
    ClientDataSet& ds = formulas.data;
    QTableView* view = new QTableView(&window);
};

TEST_F(DataSetModelTest, ColumnsCarryTitlesWidthsAndHiddenFields)
{
    Chain items(connection, QStringLiteral("CompForm"),
                QStringLiteral("Select CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, COMPONENTE, "
                               "DATAHORA from COMPFORM where CODIGOFORM = 1 order by ORDEM"));
    DataSource itemsSource(QStringLiteral("DS_CompForm"), &items.data);
    DataSetModel model(itemsSource);
    // Each entry gives the field, its title, its width and whether it is shown; an empty title
    // falls back to the field name, as the ORDEM header below shows.
    model.setColumns({{QStringLiteral("COMPONENTE"), QStringLiteral("Componente"), 430, true},
                      {QStringLiteral("QDE"), QStringLiteral("Qde."), 130, true},
                      {QStringLiteral("UNID"), QStringLiteral("Unid."), 70, true},
                      {QStringLiteral("PRECO"), QStringLiteral("Preço"), 113, true},
                      {QStringLiteral("CODIGOCOMP"), QStringLiteral("Cód. Compon."), -1, false},
                      {QStringLiteral("ORDEM"), QString(), -1, false}});
    model.attach(view);
    // While the dataset is closed, the model has no rows.
    EXPECT_EQ(model.rowCount(), 0); // closed
    items.data.Open();
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Qde."));
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("ORDEM"));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Lactose"));
    // QDE is displayed as text with a comma decimal.
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("2,5"));
    EXPECT_EQ(model.index(1, 4).data().toString(), QStringLiteral("A2"));
    EXPECT_EQ(view->columnWidth(0), 430);
    EXPECT_TRUE(view->isColumnHidden(4));
    EXPECT_TRUE(view->isColumnHidden(5));
    EXPECT_FALSE(view->isColumnHidden(3));

    model.setColumnTitle(3, QStringLiteral("Desmarcar"));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Desmarcar"));
    items.data.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

// Columns hidden through the model stay hidden in the lists opened later; the grid shows no column in between.
TEST_F(DataSetModelTest, ColumnsHiddenByPositionStayHiddenInLaterLists)
{
    DataSetModel model(source);
    model.attach(view);
    ds.Open();
    // With no columns set, every field of the formula list becomes a column.
    ASSERT_EQ(model.columnCount(), 5);
    model.setColumnHidden(2, true);
    model.setColumnHidden(3, true);
    EXPECT_TRUE(view->isColumnHidden(2));

    std::vector<int> shownAgain;
    // Records any hidden column that gets a nonzero width during the reopen, so that even a brief
    // reappearance is caught.
    QObject::connect(view->horizontalHeader(), &QHeaderView::sectionResized, view, [&](int column, int, int size) {
        if (size > 0 && (column == 2 || column == 3))
            shownAgain.push_back(column);
    });
    ds.Close();
    ds.Open();
    EXPECT_TRUE(view->isColumnHidden(2));
    EXPECT_TRUE(view->isColumnHidden(3));
    EXPECT_FALSE(view->isColumnHidden(1));
    EXPECT_TRUE(shownAgain.empty());

    model.setColumnHidden(3, false);
    EXPECT_FALSE(view->isColumnHidden(3));
}

TEST_F(DataSetModelTest, TheViewsCurrentRowAndTheDatasetsMoveTogether)
{
    DataSetModel model(source);
    model.attach(view);
    QStringList scrolled;
    // Logs the FORMULA of each record reached: the open lands on the first, the view moves to the
    // third, and Prior goes back to the second.
    ds.AfterScroll = [&](ClientDataSet& self) { scrolled << self.FieldByName(QStringLiteral("FORMULA")).AsString(); };
    ds.Open();
    EXPECT_EQ(model.columnCount(), 5); // every field
    EXPECT_EQ(view->currentIndex().row(), 0);

    view->setCurrentIndex(model.index(2, 1));
    // RecNo counts from 1, so view row 2 is record 3.
    EXPECT_EQ(ds.RecNo(), 3);
    ds.Prior();
    EXPECT_EQ(view->currentIndex().row(), 1);
    EXPECT_EQ(scrolled, (QStringList{QStringLiteral("Creme"), QStringLiteral("Loção"), QStringLiteral("Gel")}));

    // Filtering changes the rows shown and goes back to the first.
    ds.SetFilter(QStringLiteral("PRECO is not null"));
    ds.SetFiltered(true);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(view->currentIndex().row(), 0);
}

TEST_F(DataSetModelTest, EditingACellEditsTheField)
{
    DataSetModel model(source);
    model.attach(view);
    ds.Open();
    // Columns are found by field name in any letter case.
    const int price = model.columnOf(QStringLiteral("preco"));
    // Editing a cell moves the dataset to that record and puts it in Edit state.
    EXPECT_TRUE(model.setData(model.index(1, price), QStringLiteral("4,75")));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PRECO")).AsString(), QStringLiteral("4,75"));
    EXPECT_EQ(model.index(1, price).data().toString(), QStringLiteral("4,75"));

    // Text that is not a number is refused with a dialog, and the field keeps "4,75".
    EXPECT_FALSE(model.setData(model.index(1, price), QStringLiteral("quatro")));
    EXPECT_EQ(dialogs.dialogs().messages(), QStringList{QStringLiteral("'quatro' não é um número válido.")});
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PRECO")).AsString(), QStringLiteral("4,75"));

    ds.SetReadOnly(true);
    // Once the dataset is read-only, cells are no longer editable.
    EXPECT_FALSE(model.flags(model.index(0, price)) & Qt::ItemIsEditable);
}

TEST_F(DataSetModelTest, MovingDownFromTheLastRowAppendsWhenAsked)
{
    show();
    DataSetModel model(source);
    // The second argument asks the model to append when moving down from the last row.
    model.attach(view, true);
    ds.Open();
    view->setFocus();
    view->setCurrentIndex(model.index(2, 0));
    // Down from row 2, the last of three rows, starts an insert and shows it as row 3.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(view->currentIndex().row(), 3);
    // Leaving the untouched row drops it again.
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(ds.RecNo(), 3);
}

// The search list's own handler, as the central data module connects it: an insertion started from the
// list's grid is cancelled at once.
TEST_F(DataSetModelTest, TheSearchListsGridAddsNoRows)
{
    // The data module asks its window whether the formula grid has focus; here that grid is the
    // test's view.
    struct Window : MainWindowHooks
    {
        QWidget* grid = nullptr;
        void setLabel219Caption(const QString&) override {}
        bool gradeFormulasHasFocus() const override { return grid->hasFocus(); }
    } hooks;
    hooks.grid = view;
    // The session is reset and given a program folder before the data module is built, and reset
    // again at the end.
    korvante::resetSession();
    korvante::session().ProgramFolder = QStringLiteral("D:\\k\\");
    TDM dm;
    dm.setWindow(&hooks);
    dm.SQLDS_Formulas2.SetCommandText(
        QStringLiteral("select 0 as SELECIONAR, CODIGOFORM, FORMULA from FORMULAS order by CODIGOFORM"));

    show();
    DataSetModel model(dm.DS_Formulas2);
    model.attach(view, true);
    dm.CDS_Formulas2.Open();
    view->setFocus();
    view->setCurrentIndex(model.index(2, 0));
    // The data module cancels the insert started from the list's grid, so there are still three
    // rows and the view stays on row 2.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(dm.CDS_Formulas2.State(), DataSetState::Browse);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(dm.CDS_Formulas2.RecNo(), 3);
    EXPECT_EQ(view->currentIndex().row(), 2);
    korvante::resetSession();
}

} // namespace
