/*
 * Checks the formula catalogue screen as a user drives it: name normalisation, the Nova and
 * Cancelar paths, and the per-field rules that shape what reaches the Formulas record. The suite
 * loads its rows into the central database once. Each test then starts the shell, logs in and
 * clicks or types through the shared handlers, so focus changes, colours and key handling run as
 * they would on screen. Assertions read back the datasets in dm(), the shell state s(), the
 * catalogue state and the visible controls. Where a test needs the statements sent to the server,
 * it catches them through the connection's OnStatement hook and detaches the hook before going on.
 */
#include "support/ShellFixture.h"

#include "catalogue/FormulaEntry.h"
#include "catalogue/FormulaName.h"
#include "controls/Paint.h"
#include "platform/Colours.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

namespace {

using namespace korvante;
using test::ShellTest;

// The expected values show the rules. A to Z are lower-cased except the first and the tenth
// character, which are raised. Apostrophes become spaces, and the listed accents are stripped.
// Letters outside A to Z keep their case (Ä, Ö). An accented first letter is stripped to lower
// case and not raised again, so ÁCIDO gives acido.
TEST(FormulaNameTest, NamesAreStoredLowerCasedButTheirFirstLetterWithoutApostrophesOrCommonAccents)
{
    // Each pair is typed text and the form NormalizeFormulaName must return. In VITAMINA c 500MG
    // the c is the tenth character, which is why it comes out as C.
    const std::pair<const char*, const char*> names[] = {
        {"CREME HIDRATANTE", "Creme hidratante"},
        {"loção d'água", "Locao d agua"},
        {"VITAMINA c 500MG", "Vitamina C 500mg"},
        {"", ""},
        {"vitamina", "Vitamina"},
        {"vitaminas b", "Vitaminas b"}, // the 10th character is upper-cased whatever the 9th
        {"vitaminasxb", "VitaminasXb"},
        {"ÁCIDO", "acido"},
        {"Ñandu ÄÖÜ ë", "nandu ÄÖu ë"},
    };
    // Streaming the typed text names the failing pair in the test output.
    for (const auto& [typed, stored] : names)
        EXPECT_EQ(catalogue::NormalizeFormulaName(QString::fromUtf8(typed)), QString::fromUtf8(stored)) << typed;
    // In this string the listed Portuguese letters, upper or lower, map to a lower-case base
    // letter. È, Ë, Ì and the rest after the last space pass through unchanged.
    EXPECT_EQ(catalogue::StripAccents(u"ÀÁÂÃàáâã ÇçÉÊéê Íí Ññ ÓÔÕóôõ ÚÛÜúûü ÈËÌÎÏÒÖØÙÝß"_qs),
              u"aaaaaaaa cceeee ii nn oooooo uuuuuu ÈËÌÎÏÒÖØÙÝß"_qs);
}

// Formulas with codes up to 250, one of them with two items, and an order formula carrying its name.
const QStringList Fixture{
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA, UNIDADE, VALIDADE, OBSERVACAO, PRECO) "
    "values (240, 'Gel Entrada', 'TÓPICO', 'MP', 'Gel', 'g', '3 meses', 'Obs', 12.5)"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(700, 240, 'C1', 1, 'g', 1, 'Ureia')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(701, 240, 'C2', 2, 'g', 2, 'Glicerina')"_qs,
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (250, 'Xarope Entrada', 'ORAL', "
    "'MP', 'Xarope')"_qs,
};

class FormulaEntryTest : public ShellTest
{
protected:
    // Runs once for the suite. After the base setup, the fixture rows go into the central
    // database, so every test sees formulas 240 and 250 and items 700 and 701.
    static void SetUpTestSuite()
    {
        ShellTest::SetUpTestSuite();
        // The rows are only sent when the installed database reports itself valid.
        if (installed_->isValid()) {
            for (const QString& sql : Fixture)
                installed_->executeCentral(sql);
        }
    }

    controls::FormFormulasControls& ui() { return p().ui(); }
    data::TDM& dm() { return p().dm(); }
    catalogue::CatalogueState& state() { return p().program().catalogue().state; }
    void click(QAbstractButton* button) { p().program().handlers().click(button); }
    // Reads a column of the current Formulas record as text: the value the screen has committed,
    // not what a control shows.
    QString field(const char* name) { return dm().Formulas.FieldByName(QLatin1String(name)).AsString(); }

    void startLoggedIn()
    {
        // Each step asserts, so callers wrap this helper in ASSERT_NO_FATAL_FAILURE to stop at the
        // first failure.
        ASSERT_NO_FATAL_FAILURE(startOrFail());
        ASSERT_NO_FATAL_FAILURE(activate());
        login(u"DEMO"_qs, u"1234"_qs);
        // The formula panel being shown proves the login reached the catalogue screen.
        ASSERT_FALSE(ui().PainelDeFormulas->isHidden());
    }

    // Formula 240 on screen, as "Exibir Registro" leaves it.
    void showFormula240()
    {
        // Search mode, a lower-case name and Return on the results grid open formula 240. The
        // final check stops the test if the search opened something else.
        click(ui().btnPesquisar);
        ui().PesqFormula->setText(u"gel entrada"_qs);
        click(ui().btnLocalizarForm);
        QTest::keyClick(ui().GradeFormulas, Qt::Key_Return);
        ASSERT_EQ(ui().EditFormula->text(), u"Gel Entrada"_qs);
    }

    // Key by key, as typed (also the letters no key of the test keyboard carries).
    static void keys(QWidget* control, const QString& text)
    {
        // The key code is Key_unknown and the text is the character itself, so the control reacts
        // to the text alone.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void type(QWidget* control, const QString& text)
    {
        // Focus comes first so the control's focus-in rules, such as its highlight colour or a
        // popup, run before the keys arrive.
        control->setFocus();
        keys(control, text);
    }
    void enter(QWidget* control) { QTest::keyClick(control, Qt::Key_Return); }

    QWidget* focused() { return QApplication::focusWidget(); }
    bool painted(QWidget* control, std::uint32_t colour)
    {
        // Compares the colour the controls layer reports with the platform colour decoded from its
        // encoding, such as clInfoBk for the highlighted field.
        return controls::controlColour(control) == platform::colourFromEncoding(colour);
    }
};

TEST_F(FormulaEntryTest, NovaOpensAnEmptyFormulaUnderTheHighestCodePlus100WithTheFocusOnTheName)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    ASSERT_NO_FATAL_FAILURE(showFormula240());
    // A statement queued beforehand must be dropped by Nova, as the empty queue checked below
    // shows.
    s().PendingStatements->append(u"delete from COMPFORM where CODIGOCF = 1"_qs);
    QStringList sent;
    // Every statement sent on the central connection during Nova is collected, to prove no item
    // query runs for the record that has no code yet.
    dm().SQLConnection1.OnStatement = [&sent](const QString& sql) { sent << sql; };

    click(ui().btnNovo);

    // The hook captures the local list by reference, so it is removed before anything else can
    // send a statement.
    dm().SQLConnection1.OnStatement = nullptr;
    // The new record has no code yet to read items by: nothing is asked of the server, and the caption no
    // longer names the formula shown before.
    for (const QString& sql : sent)
        EXPECT_FALSE(sql.contains(u"CODIGOFORM =  order"_qs)) << sql.toStdString();
    EXPECT_EQ(ui().Label219->text(), u"Componentes da Fórmula"_qs);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    ASSERT_TRUE(dm().Formulas.Active());
    // The highest stored code is 250, so the new record reads 250 + 100 = 350. 701 is the highest
    // item code in the fixture.
    EXPECT_EQ(field("CODIGOFORM"), u"350"_qs);
    EXPECT_EQ(state().NewFormulaCode, 350);
    EXPECT_EQ(state().LastItemCode, 701);
    EXPECT_TRUE(s().NewFormulaPending);
    EXPECT_TRUE(s().PendingStatements->isEmpty());
    ASSERT_TRUE(dm().CompForm.Active());
    EXPECT_TRUE(dm().CompForm.IsEmpty());
    EXPECT_EQ(focused(), ui().EditFormula);
    // clInfoBk marks the field holding the focus during entry.
    EXPECT_TRUE(painted(ui().EditFormula, platform::clInfoBk));
    for (QPushButton* shown : {ui().btnSalvar, ui().btnCancelar, ui().btnNovoItem})
        EXPECT_FALSE(shown->isHidden()) << shown->objectName().toStdString();
    for (QPushButton* hidden : {ui().btnNovo, ui().btnPesquisar, ui().btnAlterar, ui().btnExcluir})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_GT(ui().DBUso->count(), 0) << "the lists are loaded";

    // Cancelling it leaves the database alone, whatever stands under its code there.
    p().executeCentral(u"insert into FORMULAS (CODIGOFORM, FORMULA) values (350, 'Outra Estacao')"_qs);
    click(ui().btnCancelar);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_FALSE(dm().Formulas.Active());
    EXPECT_FALSE(dm().CompForm.Active());
    EXPECT_FALSE(s().NewFormulaPending);
    EXPECT_TRUE(ui().btnExcluir->isHidden());
    EXPECT_FALSE(ui().btnNovo->isHidden());
    EXPECT_FALSE(ui().EditFormula->isEnabled());
    // Reads the row back through the scratch query, closed before and after so it is left as
    // found.
    dm().SQLQueryTemp.Close();
    dm().SQLQueryTemp.SetSQL(u"select FORMULA from FORMULAS where CODIGOFORM = 350"_qs);
    dm().SQLQueryTemp.Open();
    EXPECT_EQ(dm().SQLQueryTemp.FieldByName(u"FORMULA"_qs).AsString(), u"Outra Estacao"_qs);
    dm().SQLQueryTemp.Close();
    // The fixture is loaded only once per suite, so this row is removed; left in place, it would
    // raise the highest code later tests see.
    p().executeCentral(u"delete from FORMULAS where CODIGOFORM = 350"_qs);
}

TEST_F(FormulaEntryTest, TheFieldRulesShapeWhatReachesTheRecord)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    // Nova gives an empty record whose fields apply their rules as text is typed.
    click(ui().btnNovo);

    type(ui().EditFormula, u"CREME d'água"_qs);
    // Enter commits the name through the normalisation and moves on: CREME d'água becomes Creme d
    // agua, with the apostrophe turned into a space and ã into a.
    enter(ui().EditFormula);
    EXPECT_EQ(focused(), ui().DBUso);
    EXPECT_EQ(field("FORMULA"), u"Creme d agua"_qs);
    // The field just left turns white, and the one entered takes the highlight.
    EXPECT_TRUE(painted(ui().EditFormula, platform::clWhite));
    EXPECT_TRUE(painted(ui().DBUso, platform::clInfoBk));

    // A value outside the list is emptied and keeps the focus; a listed one in any case takes the list's form.
    type(ui().DBUso, u"xyz"_qs);
    enter(ui().DBUso);
    EXPECT_EQ(focused(), ui().DBUso);
    EXPECT_TRUE(ui().DBUso->currentText().isEmpty());
    EXPECT_TRUE(field("USO").isEmpty());
    EXPECT_TRUE(painted(ui().DBUso, platform::clInfoBk));
    EXPECT_TRUE(ui().DBFormaFar->currentText().isEmpty()) << "the combo passed on to was not checked";
    // oral matches the list entry ORAL regardless of case and is stored in the list's spelling.
    // GEL and mp below do the same, giving Gel and MP.
    type(ui().DBUso, u"oral"_qs);
    enter(ui().DBUso);
    EXPECT_EQ(field("USO"), u"ORAL"_qs);
    ASSERT_EQ(focused(), ui().DBFormaFar);
    QTest::keyClicks(ui().DBFormaFar, u"GEL"_qs);
    enter(ui().DBFormaFar);
    EXPECT_EQ(field("FORMAFARMA"), u"Gel"_qs);
    // The price takes 10. Enter on DBEdit101 with nothing typed moves on to the group.
    QTest::keyClicks(ui().DBEdit100, u"10"_qs);
    enter(ui().DBEdit100);
    enter(ui().DBEdit101);
    ASSERT_EQ(focused(), ui().DBGrupo);
    QTest::keyClicks(ui().DBGrupo, u"mp"_qs);
    enter(ui().DBGrupo);
    EXPECT_EQ(field("GRUPO"), u"MP"_qs);

    // The validity menu opens as its field is entered and writes its texts exactly; typed text stays free.
    EXPECT_TRUE(painted(ui().DBEdit105, platform::clInfoBk));
    // Entering the validity field opens its menu at once, before anything is typed.
    ASSERT_TRUE(ui().PopupMenu1->isVisible());
    ui().N1ano1->trigger();
    // Triggering the action from code does not close the menu, so it is hidden here before typing.
    ui().PopupMenu1->hide();
    EXPECT_EQ(field("VALIDADE"), u"Da MP"_qs);
    // End puts the cursor after Da MP, so the typed text is appended and kept as is on Enter.
    QTest::keyClick(ui().DBEdit105, Qt::Key_End);
    keys(ui().DBEdit105, u" x"_qs);
    enter(ui().DBEdit105);
    EXPECT_EQ(field("VALIDADE"), u"Da MP x"_qs);
    ASSERT_EQ(focused(), ui().DBEdit102);
    enter(ui().DBEdit102);

    // The unit keeps every character but A to Z as typed, and its colour does not change.
    ASSERT_EQ(focused(), ui().DBEdit103);
    // Ç is sent as text. The expected ml/Ç shows A to Z lower-cased and everything else kept.
    keys(ui().DBEdit103, u"ML/Ç"_qs);
    enter(ui().DBEdit103);
    EXPECT_EQ(field("UNIDADE"), u"ml/Ç"_qs);
    EXPECT_TRUE(painted(ui().DBEdit103, platform::clWhite));
    enter(ui().DBEdit104);

    // A memo takes no line break from Enter: the focus moves on.
    ASSERT_EQ(focused(), ui().DBEditOBS);
    QTest::keyClicks(ui().DBEditOBS, u"linha"_qs);
    enter(ui().DBEditOBS);
    // The text holds no newline, so Enter was taken as a move and not inserted into the memo.
    EXPECT_EQ(ui().DBEditOBS->toPlainText(), u"linha"_qs);
    EXPECT_EQ(focused(), ui().DBEdit107);
    EXPECT_EQ(field("OBSERVACAO"), u"linha"_qs);
}

TEST_F(FormulaEntryTest, AnEmptyCheckedComboLetsTheFocusGoToCancelarAndCancelarAfterAlterarRestoresTheFormula)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    ASSERT_NO_FATAL_FAILURE(showFormula240());

    // Alterar records the stored name as the name on entry before any edit.
    click(ui().btnAlterar);
    EXPECT_TRUE(s().FormulaChangesPending);
    EXPECT_EQ(state().FormulaNameOnEntry.text(), u"Gel Entrada"_qs);
    EXPECT_EQ(focused(), ui().EditFormula);

    // Typing B, leaving, coming back and typing C: the orders still carry the stored name.
    ui().EditFormula->selectAll();
    QTest::keyClicks(ui().EditFormula, u"B"_qs);
    enter(ui().EditFormula);
    // Coming back into the field after B was committed must not record B as the name on entry.
    ui().EditFormula->setFocus();
    ui().EditFormula->selectAll();
    QTest::keyClicks(ui().EditFormula, u"C"_qs);
    // Leaving the field commits C to the record.
    ui().DBEdit100->setFocus();
    EXPECT_EQ(field("FORMULA"), u"C"_qs);
    EXPECT_EQ(state().FormulaNameOnEntry.text(), u"Gel Entrada"_qs);

    ui().DBGrupo->setFocus();
    // The combo is emptied first so zz is its whole text; zz is not in the group list.
    ui().DBGrupo->setEditText(QString());
    QTest::keyClicks(ui().DBGrupo, u"zz"_qs);
    // Moving on is refused: the checked combo keeps the focus while its value is not acceptable.
    ui().DBEdit103->setFocus();
    EXPECT_EQ(focused(), ui().DBGrupo);
    // An item appended in memory and a queued item deletion give Cancelar more to undo than the
    // formula fields.
    dm().CompForm.Append();
    dm().CompForm.FieldByName(u"CODIGOCF"_qs).SetAsInteger(9999);
    dm().CompForm.FieldByName(u"CODIGOFORM"_qs).SetAsInteger(240);
    dm().CompForm.FieldByName(u"CODIGOCOMP"_qs).SetAsString(u"C3"_qs);
    dm().CompForm.FieldByName(u"COMPONENTE"_qs).SetAsString(u"Novo"_qs);
    dm().CompForm.Post();
    s().PendingStatements->append(u"delete from COMPFORM where CODIGOCF = 700"_qs);

    // This is a mouse click, not the handlers' click, so the press must reach Cancelar while
    // DBGrupo holds the focus. processEvents then runs what the click queued.
    QTest::mouseClick(ui().btnCancelar, Qt::LeftButton);
    p().processEvents();

    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_FALSE(s().FormulaChangesPending);
    EXPECT_TRUE(s().PendingStatements->isEmpty());
    EXPECT_EQ(field("FORMULA"), u"Gel Entrada"_qs);
    EXPECT_EQ(field("GRUPO"), u"MP"_qs);
    EXPECT_EQ(ui().EditFormula->text(), u"Gel Entrada"_qs);
    EXPECT_EQ(ui().DBGrupo->currentText(), u"MP"_qs);
    EXPECT_EQ(ui().DBEdit100->text(), field("PRECO"));
    // Two rows remain, 700 and 701: the appended 9999 is dropped and the queued deletion of 700
    // never ran.
    EXPECT_EQ(dm().CompForm.RecordCount(), 2);
    EXPECT_FALSE(ui().EditFormula->isEnabled());
    EXPECT_FALSE(ui().btnAlterar->isHidden());
    EXPECT_TRUE(ui().btnSalvar->isHidden());
    // The required-field markers and the highlight colours are cleared too.
    for (QLabel* marker : {ui().lblObrig1, ui().lblObrig2, ui().lblObrig3, ui().lblObrig4, ui().lblObrig5})
        EXPECT_TRUE(marker->isHidden());
    for (QWidget* white :
         std::initializer_list<QWidget*>{ui().GradeCompform, ui().DBGrupo, ui().DBFormaFar, ui().EditFormula})
        EXPECT_TRUE(painted(white, platform::clWhite)) << white->objectName().toStdString();
}

} // namespace
