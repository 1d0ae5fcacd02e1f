/*
 * Tests FieldLink, which binds a Qt edit control to one column of a data source and keeps the two
 * in step. The WidgetTest fixture supplies the window, the source, the formulas data set, the
 * dialog recorder and the show() and settle() helpers. Each link is made before the data set
 * opens, so the tests cover the whole sequence: filling on open and on row moves, starting an edit
 * on a keystroke, handing text to the field when focus leaves or on Post, and refusing text the
 * field cannot take with a message and focus kept in place.
 */
#include "data/qt/FieldLink.h"
#include "support/WidgetFixture.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

using namespace korvante::data;
using korvante::test::WidgetTest;

namespace {

// Every test starts with two single-line edits linked to the name and price columns of the same
// source.
class FieldLinkTest : public WidgetTest
{
protected:
    FieldLinkTest()
    {
        // The two edits get separate positions so that neither covers the other once the window is
        // shown.
        name->move(0, 0);
        price->move(0, 40);
        // The column names are given in mixed case while the test bodies read FORMULA and PRECO,
        // so the links are expected to match columns regardless of case.
        new FieldLink(name, source, QStringLiteral("Formula"));
        new FieldLink(price, source, QStringLiteral("Preco"));
    }

    // ds, name and price are initialised before the constructor body runs, so both edits exist
    // before they are moved and linked.
    ClientDataSet& ds = formulas.data;
    QLineEdit* name = new QLineEdit(&window);
    QLineEdit* price = new QLineEdit(&window);
};

TEST_F(FieldLinkTest, ControlsShowTheCurrentRowWhereverItMoves)
{
    auto* label = new QPlainTextEdit(&window);
    new FieldLink(label, source, QStringLiteral("ROTULO"));
    auto* use = new QComboBox(&window);
    use->setEditable(true);
    new FieldLink(use, source, QStringLiteral("USO"));
    auto* picked = new QComboBox(&window);
    picked->addItems({QStringLiteral("Externo"), QStringLiteral("Interno")});
    new FieldLink(picked, source, QStringLiteral("USO"));

    // While the data set is closed, a linked edit holds no text.
    EXPECT_EQ(name->text(), QString()); // closed
    ds.Open();
    EXPECT_EQ(name->text(), QStringLiteral("Creme"));
    EXPECT_EQ(price->text(), QStringLiteral("12,5"));
    EXPECT_EQ(label->toPlainText(), QStringLiteral("Agitar\nUsar à noite"));
    EXPECT_EQ(use->currentText(), QStringLiteral("Externo"));
    EXPECT_EQ(picked->currentText(), QStringLiteral("Externo"));
    // The edit's length limit comes from the column: the memo test's message gives FORMULA a
    // maximum of 50.
    EXPECT_EQ(name->maxLength(), 50);
    ds.Next();
    EXPECT_EQ(name->text(), QStringLiteral("Gel"));
    EXPECT_EQ(picked->currentText(), QStringLiteral("Interno"));
    // A value set through the field during an edit reaches the control at once, and Cancel brings
    // back the stored value.
    ds.Edit();
    ds.FieldByName(QStringLiteral("FORMULA")).SetAsString(QStringLiteral("Gel forte"));
    EXPECT_EQ(name->text(), QStringLiteral("Gel forte"));
    ds.Cancel();
    EXPECT_EQ(name->text(), QStringLiteral("Gel"));
    // Refilling a combo's list keeps the value it shows.
    use->clear();
    use->addItems({QStringLiteral("Oral"), QStringLiteral("Interno")});
    EXPECT_EQ(use->currentText(), QStringLiteral("Interno"));
    ds.Close();
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(label->toPlainText(), QString());
}

// Edits of a closed panel are filled when it opens, and what the program put into them meanwhile stays.
TEST_F(FieldLinkTest, EditsOfAHiddenPanelShowTheCurrentRowWhenItOpens)
{
    auto* panel = new QWidget(&window);
    auto* edit = new QLineEdit(panel);
    new FieldLink(edit, source, QStringLiteral("FORMULA"));
    panel->hide();
    show();

    ds.Open();
    ds.Next();
    panel->show();
    EXPECT_EQ(edit->text(), QStringLiteral("Gel"));

    panel->hide();
    // The row changes to Creme while the panel is hidden, yet the text cleared afterwards by the
    // program is not overwritten when the panel reappears.
    ds.First();
    edit->clear();
    panel->show();
    EXPECT_EQ(edit->text(), QString());
}

TEST_F(FieldLinkTest, TypingEditsAndTheTextReachesTheFieldWhenTheFocusLeaves)
{
    show();
    ds.Open();
    name->setFocus();
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, QStringLiteral(" suave"));
    // The first keystroke puts the data set into Edit, but the field keeps its old value until
    // focus leaves the control.
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FORMULA")).AsString(), QStringLiteral("Creme"));
    price->setFocus();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FORMULA")).AsString(), QStringLiteral("Creme suave"));

    // Text still in the control when the row is posted goes with it.
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("7,25"));
    // Post picks up "7,25" even though focus never left price.
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PRECO")).AsString(), QStringLiteral("7,25"));
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    // An accepted text raises no dialog.
    EXPECT_TRUE(dialogs.dialogs().messages().isEmpty());
}

TEST_F(FieldLinkTest, ATextTheFieldCannotTakeIsRefusedWhereItWasTyped)
{
    show();
    ds.Open();
    price->setFocus();
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("12,a"));
    name->setFocus();
    // The refusal message and the return of focus are checked only after settle() has run.
    settle();
    EXPECT_EQ(dialogs.dialogs().messages(), QStringList{QStringLiteral("'12,a' não é um número válido.")});
    // Focus goes back to the edit that holds the bad text, and that text stays for the user to
    // correct.
    EXPECT_EQ(QApplication::focusWidget(), price);
    EXPECT_EQ(price->text(), QStringLiteral("12,a"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PRECO")).AsString(), QStringLiteral("12,5"));

    // Posting with the refused text still there stops the post.
    EXPECT_THROW(ds.Post(), DataSetError);
    EXPECT_EQ(ds.State(), DataSetState::Edit);

    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("13,5"));
    name->setFocus();
    settle();
    // The count stays at one, so the accepted "13,5" added no message.
    EXPECT_EQ(dialogs.dialogs().messages().size(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PRECO")).AsString(), QStringLiteral("13,5"));

    // A character Windows-1252 lacks never reaches the field either.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Creme "));
    // QTest types ASCII only; the key event carries the character itself.
    QKeyEvent check(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("✓"));
    QApplication::sendEvent(name, &check);
    EXPECT_EQ(name->text(), QStringLiteral("Creme ✓"));
    price->setFocus();
    settle();
    EXPECT_EQ(dialogs.dialogs().messages().last(),
              QStringLiteral("O caractere \"✓\" não pode ser gravado. Use apenas letras, números e símbolos do teclado "
                             "português."));
    // Focus returns to name, not to price where it was sent.
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FORMULA")).AsString(), QStringLiteral("Creme"));
}

TEST_F(FieldLinkTest, NothingIsTypedIntoAClosedOrReadOnlyDataset)
{
    show();
    name->setFocus();
    // With the data set closed, the keystroke is dropped and the edit stays empty.
    QTest::keyClicks(name, QStringLiteral("x"));
    EXPECT_EQ(name->text(), QString());

    ds.Open();
    ds.SetReadOnly(true);
    // A read-only data set also drops the keystroke and stays in Browse.
    QTest::keyClicks(name, QStringLiteral("x"));
    EXPECT_EQ(name->text(), QStringLiteral("Creme"));
    EXPECT_EQ(ds.State(), DataSetState::Browse);

    // An empty dataset starts a new row when typed into.
    ds.SetReadOnly(false);
    // The filter leaves no visible rows, so the next keystroke has no row to edit.
    ds.SetFilter(QStringLiteral("CODIGOFORM > 10"));
    ds.SetFiltered(true);
    QTest::keyClicks(name, QStringLiteral("Nova"));
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    EXPECT_EQ(name->text(), QStringLiteral("Nova"));
    EXPECT_THROW(ds.Post(), DataSetError); // the required code is missing
    EXPECT_EQ(ds.State(), DataSetState::Insert);
}

TEST_F(FieldLinkTest, CombosAndMemosHandOverWhatWasPickedOrWritten)
{
    auto* use = new QComboBox(&window);
    use->addItems({QStringLiteral("Externo"), QStringLiteral("Interno"), QStringLiteral("Oral")});
    new FieldLink(use, source, QStringLiteral("USO"));
    auto* label = new QTextEdit(&window);
    label->move(0, 80);
    new FieldLink(label, source, QStringLiteral("ROTULO"));
    show();
    ds.Open();

    use->setFocus();
    // Picking an item with the keyboard starts an edit, but the field is written only when focus
    // moves to label.
    QTest::keyClick(use, Qt::Key_Down); // picks the next item
    EXPECT_EQ(use->currentText(), QStringLiteral("Interno"));
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    label->setFocus();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("USO")).AsString(), QStringLiteral("Interno"));

    label->selectAll();
    QTest::keyClicks(label, QStringLiteral("Linha 1"));
    QTest::keyClick(label, Qt::Key_Return);
    QTest::keyClicks(label, QStringLiteral("Linha 2"));
    name->setFocus();
    // The line break typed into the memo is stored as CR LF.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ROTULO")).AsString(), QStringLiteral("Linha 1\r\nLinha 2"));
}

// A memo holding more than its column keeps is refused where it was typed, never cut behind the user's back;
// line breaks count as the CR LF they are stored as.
TEST_F(FieldLinkTest, AMemoLongerThanItsColumnIsRefused)
{
    auto* memo = new QPlainTextEdit(&window);
    memo->move(0, 80);
    new FieldLink(memo, source, QStringLiteral("FORMULA"));
    show();
    ds.Open();
    memo->setFocus();
    memo->selectAll();
    // 24 'a' plus a line break counted as 2 plus 25 'b' gives 51 characters, one over the 50
    // FORMULA holds.
    QTest::keyClicks(memo, QString(24, u'a'));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QString(25, u'b'));
    name->setFocus();
    settle();
    EXPECT_EQ(dialogs.dialogs().messages(),
              QStringList{QStringLiteral("O texto tem 51 caracteres; o campo FORMULA aceita no máximo 50.")});
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FORMULA")).AsString(), QStringLiteral("Creme"));
    EXPECT_TRUE(memo->hasFocus());

    // Removing one 'b' brings the total to 24 + 2 + 24 = 50, which fits.
    QTest::keyClick(memo, Qt::Key_Backspace);
    name->setFocus();
    settle();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FORMULA")).AsString(),
              QString(24, u'a') + QStringLiteral("\r\n") + QString(24, u'b'));
}

} // namespace
