/*
 * Provides the shared fixture for the item tests on the formula screen. ItemsTest builds on
 * ShellTest: once per suite it adds six components, two synonyms, two incompatibilities with UREIA
 * and three formulas (9100 with three items, 9300 with two, 9200 with one) to the central
 * database. Its helpers log in, open a stored formula for alteration, search, choose a listed
 * component, type quantity and unit, and read the items back. ClosedByTimerDialogs shows real
 * message boxes that a timer closes and records their texts, and scriptedDialogsAgain returns to
 * the program's own recorded dialogs. A failed ASSERT in a helper ends only that helper, not the
 * test.
 */
#pragma once

#include "support/ShellFixture.h"

#include "controls/FormFormulasControls.h"
#include "data/DataModules.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

namespace korvante::test {

// Components, synonyms and incompatibilities, and three stored formulas with items.
inline const QStringList ItemsFixtureStatements{
    u"insert into COMPONEN (CODIGO, COMPONENTE, GRUPO, FAMILIA, UNID, UNID_VENDA) values "
    "('I01', 'UREIA', 'MP', 'Queratoliticos', 'g', 'g')"_qs,
    u"insert into COMPONEN (CODIGO, COMPONENTE, GRUPO, FAMILIA, UNID, UNID_VENDA) values "
    "('I02', 'GLICERINA', 'MP', 'Umectantes', 'ml', 'ml')"_qs,
    u"insert into COMPONEN (CODIGO, COMPONENTE, GRUPO, FAMILIA, UNID, UNID_VENDA) values "
    "('I03', 'ACIDO SALICILICO', 'MP', 'Queratoliticos', 'g', 'g')"_qs,
    u"insert into COMPONEN (CODIGO, COMPONENTE, GRUPO, FAMILIA, UNID, UNID_VENDA) values "
    "('I04', 'ACIDO BORICO', 'MP', 'Antissepticos', 'g', 'g')"_qs,
    u"insert into COMPONEN (CODIGO, COMPONENTE, GRUPO, FAMILIA, UNID, UNID_VENDA) values "
    "('I05', 'OLEO D''OLIVA', 'MP', 'Oleos', 'ml', null)"_qs,
    u"insert into COMPONEN (CODIGO, COMPONENTE, GRUPO, FAMILIA, UNID, UNID_VENDA) values "
    "('I06', 'EXTRATO GLICOLICO DE CAMOMILA FLORES SECAS', 'EX', 'Extratos', 'ml', 'ml')"_qs,
    u"insert into SINONIMO (APELIDO, CODIGO, GRUPO) values ('CARBAMIDA', 'I01', 'MP')"_qs,
    u"insert into SINONIMO (APELIDO, CODIGO, GRUPO) values ('GLICEROL', 'I02', 'MP')"_qs,
    u"insert into INCOMPAT (SUBSTANCIA, CODIGO) values ('UREIA', 'I03')"_qs,
    u"insert into INCOMPAT (SUBSTANCIA, CODIGO) values ('UREIA', 'I04')"_qs,
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (9100, 'Itens Base', 'TÓPICO', "
    "'MP', 'Creme')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(9101, 9100, 'I01', 10, 'g', 0, 'UREIA')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(9102, 9100, 'I03', 2, 'g', 1, 'ACIDO SALICILICO')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(9103, 9100, 'I04', 1, 'g', 2, 'ACIDO BORICO')"_qs,
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (9300, 'Itens Remover', 'TÓPICO', "
    "'MP', 'Creme')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(9301, 9300, 'I01', 10, 'g', 0, 'UREIA')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(9302, 9300, 'I02', 5, 'ml', 1, 'GLICERINA')"_qs,
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (9200, 'Itens Ureia', 'TÓPICO', "
    "'MP', 'Creme')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(9201, 9200, 'I01', 10, 'g', 0, 'UREIA')"_qs,
};

// Real message boxes, each closed by a timer, with their texts recorded.
class ClosedByTimerDialogs : public platform::Dialogs
{
public:
    // The text is recorded and the close is scheduled before the real box is shown. The real call
    // blocks in the box's modal loop, and the timer fires inside that loop.
    void message(const QString& text) override
    {
        texts << text;
        closeSoon();
        real_.message(text);
    }
    bool ask(const QString& text, const QString& caption) override
    {
        texts << text;
        closeSoon();
        return real_.ask(text, caption);
    }
    QStringList texts;

private:
    // The timer looks up whatever modal widget is active after 50 ms, not a particular box; if
    // none is open by then, nothing is closed.
    static void closeSoon()
    {
        QTimer::singleShot(50, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
    }
    platform::QtDialogs real_;
};

class ItemsTest : public ShellTest
{
protected:
    // The base setup runs first, because it creates installed_. The fixture rows are inserted only
    // into a valid installation, once per suite, so every test in the suite starts from the same
    // stored formulas.
    static void SetUpTestSuite()
    {
        ShellTest::SetUpTestSuite();
        if (installed_->isValid()) {
            for (const QString& sql : ItemsFixtureStatements)
                installed_->executeCentral(sql);
        }
    }

    // Back to the scripted dialogs after real ones.
    void scriptedDialogsAgain()
    {
        // The dialogs object belongs to p(), so the shared_ptr gets a deleter that does nothing
        // and never deletes it.
        platform::setDialogs(std::shared_ptr<platform::Dialogs>(&p().dialogs(), [](platform::Dialogs*) {}));
    }

    controls::FormFormulasControls& ui() { return p().ui(); }
    data::TDM& dm() { return p().dm(); }
    void click(QAbstractButton* button) { p().program().handlers().click(button); }
    // Reads the named field of the CompForm row under the cursor, as text.
    QString item(const char* name) { return dm().CompForm.FieldByName(QLatin1String(name)).AsString(); }

    void startLoggedIn()
    {
        ASSERT_NO_FATAL_FAILURE(startOrFail());
        QApplication::setActiveWindow(&p().window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&p().window()));
        // Logs in as the demo user; the formulas panel must then be showing, or the login failed.
        login(u"DEMO"_qs, u"1234"_qs);
        ASSERT_FALSE(ui().PainelDeFormulas->isHidden());
    }

    // A stored formula on screen and altered, as "Exibir Registro" and "Alterar" leave it.
    void alterFormula(const QString& name)
    {
        // The formula is found by name and the first result opened with Enter. Opening must show
        // that name, and Alterar must produce no message, since a message would mean the change
        // was refused.
        click(ui().btnPesquisar);
        ui().PesqFormula->setText(name);
        click(ui().btnLocalizarForm);
        QTest::keyClick(ui().GradeFormulas, Qt::Key_Return);
        ASSERT_EQ(ui().EditFormula->text(), name);
        click(ui().btnAlterar);
        ASSERT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    }

    void search(const QString& text)
    {
        // The search button is clicked here rather than pressing Enter, so the focus is not moved
        // to the result grid.
        ui().EditPesqItem->setText(text);
        click(ui().btnPesquisaItem);
    }

    // The result's texts, in the order listed.
    QStringList listed()
    {
        // With no search run yet, the result is inactive and the list is empty. Otherwise the walk
        // leaves the cursor at Eof.
        QStringList names;
        data::ClientDataSet& result = dm().CDS_SQLQuery1;
        if (!result.Active())
            return names;
        for (result.First(); !result.Eof(); result.Next())
            names << result.FieldByName(u"Componente"_qs).AsString();
        return names;
    }

    // "Novo Item", a search, and the listed row of that text chosen by a key in the result.
    void choose(const QString& searchText, const QString& listedText)
    {
        click(ui().btnNovoItem);
        ASSERT_FALSE(ui().Painel_Pesquisa_Item->isHidden());
        search(searchText);
        ASSERT_TRUE(listed().contains(listedText)) << listed().join(u'|').toStdString();
        data::ClientDataSet& result = dm().CDS_SQLQuery1;
        // This loop has no Eof guard. It relies on the assertion above, which proves the row is
        // present, so the walk stops on it.
        for (result.First(); result.FieldByName(u"Componente"_qs).AsString() != listedText;)
            result.Next();
        QTest::keyClick(ui().DBGridPesqItem, Qt::Key_Return);
    }

    static void keys(QWidget* control, const QString& text)
    {
        // Each character is sent as one key event with Key_unknown and that character as its text.
        // This way accented characters with no Qt key code still reach the widget as typed text.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void type(QWidget* control, const QString& text)
    {
        control->setFocus();
        // For a combo box, the keys go to its line edit, which is what holds the typed text.
        if (auto* combo = qobject_cast<QComboBox*>(control))
            control = combo->lineEdit();
        keys(control, text);
    }

    // Quantity and unit typed into the item panel, then "Confirma" reached by the focus and clicked.
    void confirmItem(const QString& quantity, const QString& unit)
    {
        type(ui().DBEditQde, quantity);
        // Selecting all first makes the typed unit replace the current text instead of being
        // appended to it.
        ui().dbcbbUNID->lineEdit()->selectAll();
        type(ui().dbcbbUNID, unit);
        // The focus moves to Confirma before the click, so the unit editor loses focus as it would
        // when a user reaches the button.
        ui().btnSalvarItem->setFocus();
        click(ui().btnSalvarItem);
    }

    void addItem(const QString& searchText, const QString& listedText, const QString& quantity, const QString& unit)
    {
        // A fatal failure in choose ends addItem here, before any typing into a panel that may not
        // be open.
        ASSERT_NO_FATAL_FAILURE(choose(searchText, listedText));
        ASSERT_FALSE(ui().PainelItem->isHidden()) << messages().join(u'|').toStdString();
        confirmItem(quantity, unit);
        ASSERT_TRUE(ui().PainelItem->isHidden()) << messages().join(u'|').toStdString();
    }

    // The items as "name:ORDEM", in the dataset's order.
    QStringList itemsWithOrder()
    {
        // The CompForm cursor is walked from the first row to Eof, giving entries such as
        // "UREIA:0". The cursor is left past the last row.
        QStringList rows;
        data::ClientDataSet& items = dm().CompForm;
        for (items.First(); !items.Eof(); items.Next())
            rows << item("COMPONENTE") + u':' + item("ORDEM");
        return rows;
    }
};

} // namespace korvante::test
