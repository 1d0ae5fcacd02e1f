// Bad input typed into each kind of control, and given on the command line, on a fresh installation: every
// case gets the system's own behaviour or a clear Portuguese message, and the databases afterwards hold what
// they held plus what was legitimately saved.
#include "items/ItemsFixture.h"

#include "data/dataset/RegionalSettings.h"
#include "platform/Cp1252.h"
#include "shell/Workstation.h"
#include "support/StoredRows.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <optional>

namespace {

using namespace korvante;
using test::centralRows;

// Shaped like a statement that ends a quoted literal and deletes rows. Each case expects it to be
// kept as text or refused as a number, never run.
const QString Sql = u"'; delete from FORMULAS; --"_qs;
// Letters that Windows-1252 can encode, including the euro sign and the oe ligature, so they must
// be accepted where text is stored as typed.
const QString Cp1252Letters = u"Ação çãé € œ"_qs;
// A character outside the basic plane, made of two UTF-16 units. typeKeys sends it as a single
// key.
const QString Emoji = QString::fromUtf8("\U0001F600");
const QString Saved = u"Procedimento realizado com sucesso!"_qs;
const QString Required = u"Todos os campos em amarelo são de preenchimento obrigatório!"_qs;

// The exact message expected when a typed character cannot be written. Cases compare against it
// character by character.
QString refusal(const QString& character)
{
    return u"O caractere \""_qs + character +
           u"\" não pode ser gravado. Use apenas letras, números e símbolos do teclado português."_qs;
}

// A stored formula whose name has a quote and an accent, with its stamp of last alteration, and a workstation for
// a user with an accented name.
const QStringList BadInputFixture{
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA, DATAHORA) values (9500, 'Creme D''Água', "
    "'ORAL', 'MP', 'Gel', '2024-05-06 07:08:09')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(9501, 9500, 'I01', 10, 'g', 0, 'UREIA')"_qs,
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (9600, 'Loção Antiga', 'ORAL', "
    "'MP', 'Gel')"_qs,
    u"insert into ESTACOES (ESTACAO, DATBASNAM, USUARIO) values ('02', 'D:\\K\\Interfac02', 'José da Silva')"_qs,
};

// Every table the input could reach, apart from the marks a workstation's binding leaves.
std::vector<QStringList> everything()
{
    // Each extra table is read in a fixed order, so two snapshots compare row by row. ESTACOES is
    // read only for its code, database and user, so the in-use mark and activity stamp left by a
    // binding do not count as a change.
    std::vector<QStringList> all = test::catalogueSnapshot();
    for (const char* sql : {"select * from USO order by USO", "select * from FORMAFAR order by FORMAFARMA",
                            "select * from COMPONEN order by CODIGO", "select * from SINONIMO order by APELIDO, CODIGO",
                            "select * from UNIDADES order by UNIDADE", "select * from USUARIOS order by USUARIO",
                            "select ESTACAO, DATBASNAM, USUARIO from ESTACOES order by ESTACAO"}) {
        for (auto& row : centralRows(QLatin1String(sql)))
            all.push_back(row);
    }
    return all;
}

class BadInputTest : public test::ItemsTest
{
protected:
    // Numbers and dates as the pharmacy's Windows writes them.
    data::RegionalSettingsScope brazilian{data::RegionalSettings::brazilian()};

    // The base suite's setup runs first. The fixture rows are inserted once per suite, and only
    // when the installation is valid.
    static void SetUpTestSuite()
    {
        ItemsTest::SetUpTestSuite();
        if (installed_->isValid()) {
            for (const QString& sql : BadInputFixture)
                installed_->executeCentral(sql);
        }
    }

    // Typed key by key; a character outside the basic plane is one key.
    static void typeKeys(QWidget* control, const QString& text)
    {
        control->setFocus();
        // A combo's keys go to its line edit, where the typed text is actually edited.
        if (auto* combo = qobject_cast<QComboBox*>(control))
            control = combo->lineEdit();
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A high surrogate followed by another unit makes a two-unit key. For example, "Creme
            // " plus the emoji is 8 units and is sent as 7 keys.
            const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
            i += n - 1;
        }
    }
    // Enter leaves an entry control for the next one; a refusal comes once the focus has moved.
    void leave(QWidget* control)
    {
        QTest::keyClick(control, Qt::Key_Return);
        // Events are processed after Enter so the focus change and any refusal from the control's
        // leaving rule happen before the test checks.
        p().processEvents();
    }
    QString field(const QString& name) { return dm().Formulas.FieldByName(name).AsString(); }
    // Clicked with the mouse: the focus moves to the button first, and the control left applies its rule.
    void press(QAbstractButton* button)
    {
        // Moving the focus with MouseFocusReason and processing events first lets the control
        // being left apply its rule before the click, as a real mouse click would.
        button->setFocus(Qt::MouseFocusReason);
        p().processEvents();
        click(button);
    }

    // What "Salvar" needs besides the control under test: the required fields and one item.
    void completeFormula(const QString& name = QString())
    {
        data::ClientDataSet& formulas = dm().Formulas;
        formulas.Edit();
        // A null name leaves FORMULA as it is, so a name typed by the case under test survives. An
        // empty but non-null name would overwrite it.
        if (!name.isNull())
            formulas.FieldByName(u"FORMULA"_qs).SetAsString(name);
        formulas.FieldByName(u"USO"_qs).SetAsString(u"ORAL"_qs);
        formulas.FieldByName(u"FORMAFARMA"_qs).SetAsString(u"Gel"_qs);
        formulas.FieldByName(u"GRUPO"_qs).SetAsString(u"MP"_qs);
        formulas.Post();
        data::ClientDataSet& items = dm().CompForm;
        items.Append();
        items.FieldByName(u"CODIGOCF"_qs).SetAsInteger(1);
        // The item takes the formula's own code, which links the two rows when they are saved.
        items.FieldByName(u"CODIGOFORM"_qs).SetAsInteger(formulas.FieldByName(u"CODIGOFORM"_qs).AsInteger());
        items.FieldByName(u"CODIGOCOMP"_qs).SetAsString(u"I01"_qs);
        items.FieldByName(u"QDE"_qs).SetAsInteger(1);
        items.FieldByName(u"UNID"_qs).SetAsString(u"g"_qs);
        items.FieldByName(u"ORDEM"_qs).SetAsInteger(0);
        items.FieldByName(u"COMPONENTE"_qs).SetAsString(u"UREIA"_qs);
        items.Post();
    }

    // The columns of the formula the last save stored, then the formula removed again.
    std::vector<QStringList> takeSavedFormula(const QString& columns)
    {
        // Formulas saved by these tests get codes above the fixture's 9600, so the largest such
        // code is the last save. The text "null" means nothing was saved.
        const QString code =
            centralRows(u"select max(CODIGOFORM) from FORMULAS where CODIGOFORM > 9600"_qs).at(0).at(0);
        if (code == u"null"_qs)
            return {};
        auto rows = centralRows(u"select "_qs + columns + u" from FORMULAS where CODIGOFORM = "_qs + code);
        // Deleted again, items first, so that the final comparison with the snapshot taken before
        // the loop holds.
        p().executeCentral(u"delete from COMPFORM where CODIGOFORM = "_qs + code);
        p().executeCentral(u"delete from FORMULAS where CODIGOFORM = "_qs + code);
        return rows;
    }

    // All messages shown, joined with "|", to be printed next to a failed assertion.
    std::string said() { return messages().join(u'|').toStdString(); }
};

// A case typed into one control of a new formula, left with Enter, then saved when the control took it.
struct TypedCase
{
    const char* what;
    QWidget* control;
    QString typed;
    QStringList messages;        // shown on leaving the control
    // Empty means the input was refused: the record holds nothing and the control keeps the focus.
    std::optional<QString> kept; // what the record holds then; none: refused, the control keeps the focus
    QString saveMessage;         // shown by "Salvar" (when the control took the input)
    QString stored;              // the column as stored (the save's message was success)
};

TEST_F(BadInputTest, TextEditsNormaliseTheNameStoreOtherTextAsTypedAndRefuseCharactersWithoutACode)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    auto* name = ui().EditFormula;
    auto* dosage = ui().DBEdit104; // POSOLOGIA, 100 characters, no rule of its own
    auto* unit = ui().DBEdit103;   // UNIDADE, lower-cased on leaving
    const QString long120 = QString(120, u'a');
    // The expected values show the name rule. A quote becomes a blank, common accents are dropped,
    // and the first letter is upper-cased when it is a letter. The name is cut at 50 characters,
    // so 120 a's give "A" followed by 49 a's. The injection text starts with a quote, so it
    // becomes a leading blank and the rest is lower-cased. Dosage and unit keep quotes, and a unit
    // is only lower-cased.
    const TypedCase cases[] = {
        {"a quote in the name becomes a blank",
         name,
         u"Creme d'água"_qs,
         {},
         u"Creme d agua"_qs,
         Saved,
         u"Creme d agua"_qs},
        {"SQL in the name is a name",
         name,
         Sql,
         {},
         u" ; delete from formulas; --"_qs,
         Saved,
         u" ; delete from formulas; --"_qs},
        {"a long name stops at the column's 50",
         name,
         long120,
         {},
         u"A"_qs + QString(49, u'a'),
         Saved,
         u"A"_qs + QString(49, u'a')},
        {"Windows-1252 letters in the name lose the common accents",
         name,
         Cp1252Letters,
         {},
         u"Acao cae € œ"_qs,
         Saved,
         u"Acao cae € œ"_qs},
        {"a Greek letter in the name", name, u"Creme Ω"_qs, {refusal(u"Ω"_qs)}, std::nullopt, {}, {}},
        {"an emoji in the name", name, u"Creme "_qs + Emoji, {refusal(Emoji)}, std::nullopt, {}, {}},
        {"an empty name", name, u""_qs, {}, u""_qs, Required, {}},
        {"a blank name", name, u"   "_qs, {}, u"   "_qs, Required, {}},
        {"a quote and SQL in the dosage are kept",
         dosage,
         u"2x ao dia'; delete from FORMULAS; --"_qs,
         {},
         u"2x ao dia'; delete from FORMULAS; --"_qs,
         Saved,
         u"2x ao dia'; delete from FORMULAS; --"_qs},
        {"a long dosage stops at the column's 100", dosage, long120, {}, QString(100, u'a'), Saved, QString(100, u'a')},
        {"Windows-1252 letters in the dosage are kept", dosage, Cp1252Letters, {}, Cp1252Letters, Saved, Cp1252Letters},
        {"an arrow in the dosage", dosage, u"1 → 2"_qs, {refusal(u"→"_qs)}, std::nullopt, {}, {}},
        {"a blank dosage is kept as typed", dosage, u"  "_qs, {}, u"  "_qs, Saved, u"  "_qs},
        {"a quote in the unit is kept, its letters lower-cased", unit, u"M'L"_qs, {}, u"m'l"_qs, Saved, u"m'l"_qs},
        {"a Greek letter in the unit", unit, u"mΩ"_qs, {refusal(u"Ω"_qs)}, std::nullopt, {}, {}},
    };
    // Taken before any case, so the final comparison covers everything the loop saved and removed.
    const auto before = everything();
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.what);
        p().dialogs().clear();
        click(ui().btnNovo);
        // Other controls need the required fields filled first. For the name itself,
        // completeFormula runs after typing with a null name, so the typed name is kept.
        if (c.control != name)
            completeFormula(u"Posologia Teste"_qs);
        typeKeys(c.control, c.typed);
        leave(c.control);

        EXPECT_EQ(messages(), c.messages);
        const QString column = c.control == name     ? u"FORMULA"_qs
                               : c.control == dosage ? u"POSOLOGIA"_qs
                                                     : u"UNIDADE"_qs;
        // A refused case cancels the new formula so that the next one starts clean.
        if (!c.kept) {
            EXPECT_EQ(QApplication::focusWidget(), c.control);
            EXPECT_TRUE(field(column).isEmpty());
            click(ui().btnCancelar);
            continue;
        }
        EXPECT_EQ(field(column), *c.kept);
        if (c.control == name)
            completeFormula();
        p().dialogs().clear();
        press(ui().btnSalvar);
        EXPECT_EQ(messages(), QStringList{c.saveMessage});
        // Only a successful save is read back and removed. An empty or blank name is refused by
        // "Salvar" with the required-fields message, and its record is cancelled.
        if (c.saveMessage == Saved)
            EXPECT_EQ(takeSavedFormula(column), (std::vector<QStringList>{{c.stored}}));
        else
            click(ui().btnCancelar);
    }
    EXPECT_EQ(everything(), before);
}

TEST_F(BadInputTest, NumberFieldsTakeRegionalNumbersAndRefuseTheRestWithAMessage)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    auto* price = ui().DBEdit100;    // PRECO, NUMERIC(15,6)
    auto* capsules = ui().DBEdit101; // QDECAPSULAS, INTEGER
    auto* volume = ui().DBEdit102;   // VOLUMETOTAL, NUMERIC(15,6)
    // Brazilian settings make the comma the decimal sign: "12,5" stays "12,5" in the field and is
    // stored as 12.5. NUMERIC(15,6) keeps 9 digits before the point, so a 14-digit value is out of
    // range. INTEGER stops at 2147483647, so 3000000000 is refused. A blank number empties the
    // field and is stored as null.
    const TypedCase cases[] = {
        {"a regional decimal", price, u"12,5"_qs, {}, u"12,5"_qs, Saved, u"12.5"_qs},
        {"letters", price, u"doze"_qs, {u"'doze' não é um número válido."_qs}, std::nullopt, {}, {}},
        {"SQL", price, Sql, {u"'"_qs + Sql + u"' não é um número válido."_qs}, std::nullopt, {}, {}},
        {"beyond the column",
         price,
         u"99999999999999"_qs,
         {u"O valor 99999999999999 está fora dos limites do campo 'PRECO'."_qs},
         std::nullopt,
         {},
         {}},
        {"a decimal for a whole number",
         capsules,
         u"2,5"_qs,
         {u"'2,5' não é um número inteiro válido."_qs},
         std::nullopt,
         {},
         {}},
        {"beyond 32 bits",
         capsules,
         u"3000000000"_qs,
         {u"O valor 3000000000 está fora dos limites do campo 'QDECAPSULAS'."_qs},
         std::nullopt,
         {},
         {}},
        {"a whole number", capsules, u"30"_qs, {}, u"30"_qs, Saved, u"30"_qs},
        {"a blank number is no number", capsules, u"   "_qs, {}, u""_qs, Saved, u"null"_qs},
        {"a Greek letter", volume, u"Ω"_qs, {u"'Ω' não é um número válido."_qs}, std::nullopt, {}, {}},
        {"Windows-1252 letters", volume, u"€ 5"_qs, {u"'€ 5' não é um número válido."_qs}, std::nullopt, {}, {}},
    };
    const auto before = everything();
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.what);
        p().dialogs().clear();
        click(ui().btnNovo);
        // Required fields are filled before typing here, since no number control depends on the
        // name.
        completeFormula(u"Numeros Teste"_qs);
        typeKeys(c.control, c.typed);
        leave(c.control);

        EXPECT_EQ(messages(), c.messages);
        const QString column = c.control == price      ? u"PRECO"_qs
                               : c.control == capsules ? u"QDECAPSULAS"_qs
                                                       : u"VOLUMETOTAL"_qs;
        if (!c.kept) {
            EXPECT_EQ(QApplication::focusWidget(), c.control);
            EXPECT_EQ(field(column), QString());
            click(ui().btnCancelar);
            continue;
        }
        EXPECT_EQ(field(column), *c.kept);
        p().dialogs().clear();
        press(ui().btnSalvar);
        EXPECT_EQ(messages(), QStringList{c.saveMessage});
        // Every accepted number case saves successfully, so each one is read back and removed.
        EXPECT_EQ(takeSavedFormula(column), (std::vector<QStringList>{{c.stored}}));
    }
    EXPECT_EQ(everything(), before);
}

TEST_F(BadInputTest, TheItemQuantityTakesOnlyItsKeysAndThePriceAndUnitRefuseWhatTheirColumnsCannotHold)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    click(ui().btnNovo);
    ASSERT_NO_FATAL_FAILURE(choose(u"ureia"_qs, u"UREIA"_qs));
    ASSERT_FALSE(ui().PainelItem->isHidden()) << said();

    // The quantity's key rule lets only digits and separators through.
    const std::pair<QString, QString> quantities[] = {
        {Sql, u""_qs}, {u"Ω1😀2"_qs, u"12"_qs}, {u"1,5e3"_qs, u"1,53"_qs}, {u"€ œ ç"_qs, u""_qs}};
    for (const auto& [typed, shown] : quantities) {
        ui().DBEditQde->clear();
        typeKeys(ui().DBEditQde, typed);
        EXPECT_EQ(ui().DBEditQde->text(), shown) << typed.toStdString();
    }

    // A quantity, so that leaving it for the next control asks for none.
    ui().DBEditQde->clear();
    typeKeys(ui().DBEditQde, u"2,5"_qs);

    struct Case
    {
        QWidget* control;
        QString typed;
        QStringList messages;
    };
    // For each control, a bad value is typed and the focus is then moved to the quantity, which
    // runs the control's leaving rule. The refusal keeps the focus on the control.
    const Case cases[] = {
        {ui().DBEditPreco, u"doze"_qs, {u"'doze' não é um número válido."_qs}},
        {ui().DBEditPreco, Sql, {u"'"_qs + Sql + u"' não é um número válido."_qs}},
        {ui().dbcbbUNID, u"Ω"_qs, {refusal(u"Ω"_qs)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        p().dialogs().clear();
        if (auto* combo = qobject_cast<QComboBox*>(c.control))
            combo->setEditText(QString());
        else
            static_cast<QLineEdit*>(c.control)->clear();
        typeKeys(c.control, c.typed);
        ui().DBEditQde->setFocus();
        p().processEvents();
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(QApplication::focusWidget(), c.control);
        // Corrected before the next case.
        if (auto* combo = qobject_cast<QComboBox*>(c.control))
            combo->setEditText(QString());
        else
            static_cast<QLineEdit*>(c.control)->clear();
        typeKeys(c.control, u"1"_qs);
        ui().DBEditQde->setFocus();
        p().processEvents();
    }

    // Corrected, the item takes a quoted unit and a regional price, and the formula is saved with it.
    p().dialogs().clear();
    ui().DBEditPreco->clear();
    typeKeys(ui().DBEditPreco, u"1,25"_qs);
    ui().dbcbbUNID->setEditText(QString());
    typeKeys(ui().dbcbbUNID, u"m'l"_qs);
    ui().btnSalvarItem->setFocus();
    click(ui().btnSalvarItem);
    // The item panel closing is the sign that the item was accepted.
    ASSERT_TRUE(ui().PainelItem->isHidden()) << said();
    click(ui().btn3);
    // The required fields are set on the dataset directly, without typing into the controls.
    dm().Formulas.Edit();
    for (const auto& [column, value] : {std::pair{"FORMULA", "Item Teste"}, std::pair{"USO", "ORAL"},
                                        std::pair{"FORMAFARMA", "Gel"}, std::pair{"GRUPO", "MP"}})
        dm().Formulas.FieldByName(QLatin1String(column)).SetAsString(QString::fromUtf8(value));
    dm().Formulas.Post();
    // Taken before the save. The rows the save stores are deleted afterwards, so the final
    // comparison holds.
    const auto before = everything();
    p().dialogs().clear();
    press(ui().btnSalvar);
    EXPECT_EQ(messages(), QStringList{Saved});
    const QString code = centralRows(u"select CODIGOFORM from FORMULAS where FORMULA = 'Item Teste'"_qs).at(0).at(0);
    // The regional "2,5" and "1,25" are stored as 2.5 and 1.25, and the quote in the unit is kept.
    EXPECT_EQ(centralRows(u"select COMPONENTE, QDE, UNID, PRECO from COMPFORM where CODIGOFORM = "_qs + code),
              (std::vector<QStringList>{{u"UREIA"_qs, u"2.5"_qs, u"m'l"_qs, u"1.25"_qs}}));
    p().executeCentral(u"delete from COMPFORM where CODIGOFORM = "_qs + code);
    p().executeCentral(u"delete from FORMULAS where CODIGOFORM = "_qs + code);
    EXPECT_EQ(everything(), before);
}

TEST_F(BadInputTest, TheStampOfTheLastAlterationTakesNoTypingAndSurvivesTheSave)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    ASSERT_NO_FATAL_FAILURE(alterFormula(u"Creme D'Água"_qs));
    // The stored stamp is read before editing so that it can be compared after the save.
    const auto stored = centralRows(u"select DATAHORA from FORMULAS where CODIGOFORM = 9500"_qs);
    // The line shows with a double click on an empty spot of the panel.
    QTest::mouseDClick(ui().PainelDeFormulas, Qt::LeftButton, {}, QPoint(785, 300));
    auto* stamp = ui().DBText2;
    ASSERT_TRUE(stamp->isVisible());
    const QString shown = stamp->text();
    // The stored stamp is shown day first, as the Brazilian settings write dates.
    ASSERT_EQ(shown, u"06/05/2024 07:08:09"_qs);
    // Each attempt starts with a Backspace and then types character by character. Neither the
    // control's text nor the field may change.
    for (const QString& typed : {Sql, u"31/02/2024 25:61:00"_qs, u"ontem"_qs, u"Ω"_qs, u""_qs, u"   "_qs}) {
        SCOPED_TRACE(typed.toStdString());
        QTest::keyClick(stamp, Qt::Key_Backspace);
        for (QChar character : typed)
            QTest::sendKeyEvent(QTest::Click, stamp, Qt::Key_unknown, QString(character), Qt::NoModifier);
        EXPECT_EQ(stamp->text(), shown);
        EXPECT_EQ(field(u"DATAHORA"_qs), shown);
    }
    EXPECT_TRUE(messages().isEmpty()) << said();
    press(ui().btnSalvar);
    EXPECT_EQ(messages(), QStringList{Saved});
    // The save leaves DATAHORA exactly as it was stored.
    EXPECT_EQ(centralRows(u"select DATAHORA from FORMULAS where CODIGOFORM = 9500"_qs), stored);
    // Saved from the name field, the name was normalised: the other cases search for it as it was.
    p().executeCentral(u"update FORMULAS set FORMULA = 'Creme D''Água' where CODIGOFORM = 9500"_qs);
}

TEST_F(BadInputTest, TheListCombosTakeOnlyListedValuesAndEmptyTheRest)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    click(ui().btnNovo);
    struct Case
    {
        QComboBox* combo;
        QString typed;
        QString kept; // empty: the combo is emptied and keeps the focus
    };
    // A combo keeps only a value from its list, matched without regard to case, so "oral" becomes
    // "ORAL" and "gel" becomes "Gel". Anything else, including quotes, wildcards, blanks and
    // over-long text, empties the combo with no message.
    const Case cases[] = {
        {ui().DBUso, u"'; delete from USO; --"_qs, {}},
        {ui().DBUso, u"OR'AL"_qs, {}},
        {ui().DBUso, u"Ω"_qs, {}},
        {ui().DBUso, Emoji, {}},
        {ui().DBUso, QString(40, u'X'), {}},
        {ui().DBUso, u"   "_qs, {}},
        {ui().DBUso, u""_qs, {}},
        {ui().DBUso, u"oral"_qs, u"ORAL"_qs},
        {ui().DBFormaFar, u"gel"_qs, u"Gel"_qs},
        {ui().DBGrupo, u"M%"_qs, {}},
        {ui().DBGrupo, u"ç"_qs, {}},
        {ui().DBGrupo, u"mp"_qs, u"MP"_qs},
    };
    const auto before = everything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        c.combo->setFocus();
        c.combo->setEditText(QString());
        typeKeys(c.combo, c.typed);
        leave(c.combo);
        EXPECT_TRUE(messages().isEmpty()) << said();
        const QString column = c.combo == ui().DBUso        ? u"USO"_qs
                               : c.combo == ui().DBFormaFar ? u"FORMAFARMA"_qs
                                                            : u"GRUPO"_qs;
        EXPECT_EQ(field(column), c.kept);
        EXPECT_EQ(c.combo->currentText(), c.kept);
        // The focus stays on the combo exactly when the combo was emptied.
        EXPECT_EQ(QApplication::focusWidget() == c.combo, c.kept.isEmpty());
    }
    ui().PopupMenu1->hide(); // the validity's menu, opened as the group was left
    EXPECT_EQ(everything(), before);
}

TEST_F(BadInputTest, MemosKeepWhatIsTypedUpToTheirColumnAndRefuseTheRest)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    auto* observation = ui().DBEditOBS; // OBSERVACAO, 240 characters
    auto* label = ui().DBEdit107;       // ROTULO, a large text
    auto* procedure = ui().EditProced_Manip;
    auto* continuation = ui().DBMemo1;
    // A bare line feed, which the expected values show stored as a carriage return and line feed.
    const QString multiLine = u"linha'1\nlinha 2"_qs;
    // OBSERVACAO takes exactly 240 characters. At 241, the message gives both counts and nothing
    // is kept.
    const TypedCase cases[] = {
        {"quotes and SQL", observation, Sql, {}, Sql, Saved, Sql},
        {"the column's 240", observation, QString(240, u'o'), {}, QString(240, u'o'), Saved, QString(240, u'o')},
        {"one more than the column's 240",
         observation,
         QString(241, u'o'),
         {u"O texto tem 241 caracteres; o campo OBSERVACAO aceita no máximo 240."_qs},
         std::nullopt,
         {},
         {}},
        {"Windows-1252 letters in the label", label, Cp1252Letters, {}, Cp1252Letters, Saved, Cp1252Letters},
        {"lines in the label", label, multiLine, {}, u"linha'1\r\nlinha 2"_qs, Saved, u"linha'1\r\nlinha 2"_qs},
        {"an emoji in the label", label, u"Uso "_qs + Emoji, {refusal(Emoji)}, std::nullopt, {}, {}},
        {"a Greek letter in the procedure's continuation",
         continuation,
         u"Aquecer a 40 Ω"_qs,
         {refusal(u"Ω"_qs)},
         std::nullopt,
         {},
         {}},
        {"blanks in the procedure", procedure, u"   "_qs, {}, u"   "_qs, Saved, u"   "_qs},
    };
    const auto before = everything();
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.what);
        p().dialogs().clear();
        click(ui().btnNovo);
        completeFormula(u"Memo Teste"_qs);
        auto* memo = static_cast<QPlainTextEdit*>(c.control);
        memo->setFocus();
        // Pasted, as long texts and lines come in.
        memo->insertPlainText(c.typed);
        leave(memo);

        EXPECT_EQ(messages(), c.messages);
        const QString column = c.control == observation ? u"OBSERVACAO"_qs
                               : c.control == label     ? u"ROTULO"_qs
                               : c.control == procedure ? u"PROCED_MANIP"_qs
                                                        : u"PROCED_MANIP2"_qs;
        // ROTULO is a large text, so it is read back through a cast to varchar(240) to compare it
        // as plain text.
        const QString read = c.control == label ? u"cast(ROTULO as varchar(240))"_qs : column;
        if (!c.kept) {
            EXPECT_EQ(QApplication::focusWidget(), c.control);
            EXPECT_EQ(field(column), QString());
            click(ui().btnCancelar);
            continue;
        }
        EXPECT_EQ(field(column), *c.kept);
        p().dialogs().clear();
        press(ui().btnSalvar);
        EXPECT_EQ(messages(), QStringList{c.saveMessage});
        EXPECT_EQ(takeSavedFormula(read), (std::vector<QStringList>{{c.stored}}));
    }
    EXPECT_EQ(everything(), before);
}

TEST_F(BadInputTest, SearchTextsFindWhatIsStoredAsTypedAndRefuseCharactersWithoutACode)
{
    ASSERT_NO_FATAL_FAILURE(startLoggedIn());
    const QString none = u"Nenhuma fórmula encontrada!"_qs;
    struct Case
    {
        QString typed;
        QStringList messages;
        QStringList listed;
    };
    // The expected results show that search is case-insensitive and keeps quotes and accents as
    // stored. "creme d'" finds "Creme D'Água", and a leading "%" still matches. Text of 60
    // characters is cut to at most 50 before it is used. Blanks get a request to type a name.
    const Case formulas[] = {
        {u"creme d'"_qs, {}, {u"Creme D'Água"_qs}},
        {Sql, {none}, {}},
        {u"loção"_qs, {}, {u"Loção Antiga"_qs}},
        {QString(60, u'c'), {none}, {}},
        {u"€ œ"_qs, {none}, {}},
        {u"%Água"_qs, {}, {u"Creme D'Água"_qs}},
        {u"creme Ω"_qs, {refusal(u"Ω"_qs)}, {}},
        {Emoji, {refusal(Emoji)}, {}},
        {u"   "_qs, {u"Informe o nome da fórmula por favor!"_qs}, {}},
    };
    const auto before = everything();
    click(ui().btnPesquisar);
    for (const Case& c : formulas) {
        SCOPED_TRACE(c.typed.toStdString());
        p().dialogs().clear();
        ui().PesqFormula->clear();
        typeKeys(ui().PesqFormula, c.typed);
        click(ui().btnLocalizarForm);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_LE(ui().PesqFormula->text().size(), 50);
        QStringList listed;
        data::ClientDataSet& list = dm().CDS_Formulas2;
        // The list is read only when the search showed no message, so a refused search cannot pass
        // on what an earlier search left in it.
        if (list.Active() && c.messages.isEmpty())
            for (list.First(); !list.Eof(); list.Next())
                listed << list.FieldByName(u"FORMULA"_qs).AsString();
        EXPECT_EQ(listed, c.listed);
        // After a refusal or a request for a name, the focus must return to the search field. The
        // "not found" message alone makes no such demand.
        if (!c.messages.isEmpty() && c.messages.first() != none)
            EXPECT_EQ(QApplication::focusWidget(), ui().PesqFormula);
    }
    click(ui().btnCancelaPesq);

    // "ÁCIDO" with an accent finds nothing. An injection-shaped name is searched as text and finds
    // nothing either.
    const Case components[] = {
        {u"oleo d'"_qs, {}, {u"OLEO D'OLIVA"_qs}},
        {u"'; delete from COMPONEN; --"_qs, {u"Nenhum item encontrado!"_qs}, {}},
        {u"ÁCIDO"_qs, {u"Nenhum item encontrado!"_qs}, {}},
        {u"ácido Ω"_qs, {refusal(u"Ω"_qs)}, {}},
        {u"   "_qs, {u"Informe o nome do item que deseja procurar por favor!"_qs}, {}},
    };
    // Opening a new formula and then a new item brings up the item search used below.
    click(ui().btnNovo);
    click(ui().btnNovoItem);
    for (const Case& c : components) {
        SCOPED_TRACE(c.typed.toStdString());
        p().dialogs().clear();
        ui().EditPesqItem->clear();
        typeKeys(ui().EditPesqItem, c.typed);
        click(ui().btnPesquisaItem);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(listed(), c.listed);
    }
    EXPECT_EQ(everything(), before);
}

TEST_F(BadInputTest, CommandLineArgumentsOpenTheirModeOrSayWhyNoWorkstationServes)
{
    struct Case
    {
        const char* what;
        QStringList arguments;
        QStringList messages; // empty: the window opens
        bool searchMode;
    };
    // Two messages in order: SelectWorkstation's message naming the user as given, then the search
    // start's message with the name upper-cased.
    const auto missing = [](const QString& user) {
        return QStringList{shell::WorkstationMissingMessage(user),
                           u"Não foi identificada uma área de trabalho para o usuáro "_qs + platform::upperAscii(user)};
    };
    // The user is the fifth entry of the list. With the program as argument 0, it becomes argument
    // 5, where underscores are read as blanks.
    const auto search = [](const QString& user, const QString& order = u"1234"_qs) {
        return QStringList{u"Pesquisa"_qs, u"01"_qs, order, u"1"_qs, user};
    };
    // "';_delete_from_ESTACOES;_--" becomes "'; delete from ESTACOES; --" and, with its quote
    // doubled, matches no row. A Greek letter or an emoji is refused before any lookup, so no
    // missing-workstation message follows. "José_da_Silva" finds the fixture's row and opens
    // search mode. An empty user returns without a message of its own, so only the search start
    // speaks. Any first argument other than "Pesquisa" opens maintenance.
    const Case cases[] = {
        {"a quote in the user", search(u"O'NEIL"_qs), missing(u"O'NEIL"_qs), false},
        {"SQL in the user", search(u"';_delete_from_ESTACOES;_--"_qs), missing(u"'; delete from ESTACOES; --"_qs),
         false},
        {"a Greek letter in the user",
         search(u"DEMOΩ"_qs),
         {refusal(u"Ω"_qs), u"Não foi identificada uma área de trabalho para o usuáro DEMOΩ"_qs},
         false},
        {"an emoji in the user",
         search(Emoji),
         {refusal(Emoji), u"Não foi identificada uma área de trabalho para o usuáro "_qs + Emoji},
         false},
        {"Windows-1252 letters in the user", search(u"José_da_Silva"_qs), {}, true},
        {"the order and the user empty",
         search(u""_qs, u""_qs),
         {u"Não foi identificada uma área de trabalho para o usuáro "_qs},
         false},
        {"an order number that is no number, used only by the copy", search(u"DEMO"_qs, u"1; delete"_qs), {}, true},
        {"SQL as the mode", {Sql}, {}, false},
        {"the mode in lower case", {u"pesquisa"_qs, u"01"_qs}, {}, false},
    };
    QDir().mkpath(p().nativeFolder() + u"/Interfac"_qs); // the notice of a closing without a workstation
    const auto before = everything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p().dialogs().clear();
        ASSERT_TRUE(p().start(c.arguments));
        EXPECT_EQ(messages(), c.messages);
        // The window stays visible exactly when no message was shown.
        EXPECT_EQ(p().window().isVisible(), c.messages.isEmpty());
        EXPECT_EQ(s().SearchMode, c.searchMode);
        // Without search mode, an opened window shows the login panel.
        if (c.messages.isEmpty() && !c.searchMode)
            EXPECT_TRUE(ui().PainelLogin->isVisible());
        if (c.searchMode)
            EXPECT_TRUE(ui().pnlProcura->isVisible());
    }
    // No case may change any table: the only writes a binding makes are the marks that
    // everything() leaves out.
    EXPECT_EQ(everything(), before);
}

} // namespace
