/*
 * Checks the formula catalogue window that the CatalogueTest fixture builds, first without showing
 * it: each named control's geometry, visibility and caption against a table, then its fonts, list
 * contents, timer, popup menu, tab orders, and how the fields and grid show rows from the Formulas
 * and CompForm datasets of `dm`. The memo test appends a record to an empty Formulas dataset so
 * the memos have a record to edit. The last test starts the installed program and drives the login
 * with the keyboard, reading the messages and questions its dialogs recorded.
 */
#include "support/CatalogueFixture.h"
#include "support/InstalledProgram.h"

#include "controls/ListingView.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <iostream>

using namespace korvante;
using korvante::test::CatalogueTest;

namespace {

class WindowTest : public CatalogueTest
{
};

// One row of the design table, looked up by object name in the window.
struct Placed
{
    const char* name;
    const char* caption; // null: not checked
    // Written as {}, this is a null QRect and the loop skips the geometry comparison for that row.
    QRect geometry;
    // Compared with !isHidden(), so it is the widget's own hidden flag that is checked; the window
    // itself is not shown during this loop.
    bool visible;
};

TEST_F(WindowTest, ControlsStandWhereTheDesignPutsThem)
{
    EXPECT_EQ(window->objectName(), u"FormFormulas"_qs);
    // Compared exactly, the two leading spaces of the title included.
    EXPECT_EQ(window->windowTitle(), u"  Cadastro de Fórmulas"_qs);
    EXPECT_EQ(window->size(), QSize(800, 600));

    // Some rows share a place, for example BitBtn1 and btnSalvar both at (234, 8, 107, 45); in
    // each such pair only one starts visible.
    const Placed table[] = {
        {"btnPesquisar", "Pesquisar", {9, 8, 116, 45}, true},
        {"btnNovo", "Nova", {126, 8, 107, 45}, true},
        {"BitBtn1", "Relatório", {234, 8, 107, 45}, true},
        {"btnSalvar", "Salvar", {234, 8, 107, 45}, false},
        {"btnExcluir", "Excluir", {342, 8, 107, 45}, false},
        {"btnAlterar", "Alterar", {450, 8, 107, 45}, false},
        {"btnCancelar", "Cancelar", {558, 8, 107, 45}, false},
        {"btnSair", "Sair", {666, 8, 107, 45}, true},
        {"btnNovoItem", "Novo Item", {9, 500, 102, 35}, false},
        {"btnAlterarItem", "Alterar Item", {114, 500, 102, 35}, false},
        {"btnExcluirItem", "Excluir Item", {219, 500, 102, 35}, false},
        {"BotUsarForm", "&Usar Fórmula", {512, 501, 130, 33}, false},
        {"btnCancelaPesq", "Cancelar", {644, 501, 130, 33}, false},
        {"btnItensAnteriores", "Lista Anterior", {153, 60, 135, 30}, false},
        {"btnProxItens", "Próxima Lista", {295, 60, 135, 30}, false},
        {"btnMostrarDetalhes", "Exibir Registro", {11, 60, 135, 30}, false},
        {"BotSairFormulas", "&Sair", {666, 560, 107, 27}, false},
        {"PainelLogin", nullptr, {232, 141, 331, 130}, false},
        {"pnlProcura", nullptr, {9, 8, 766, 271}, false},
        {"Painel_Pesquisa_Item", nullptr, {121, 112, 552, 321}, false},
        {"PainelItem", nullptr, {206, 148, 386, 209}, false},
        {"RichEdit1", nullptr, {8, 64, 766, 471}, false},
        {"Label219", "Componentes da Fórmula", {9, 290, 740, 20}, true},
        {"GradeCompform", nullptr, {9, 310, 763, 185}, true},
        {"Label213", "&Descrição", {}, true},
        {"Label4", "Cód. Fórmula:", {}, false},
        {"Label5", "Última alteração:", {}, false},
        {"lbl_Lista", "Lista 0 de 0...", {}, true},
        {"Panel48", "Identificação do Usuário", {}, true},
        {"BotOkSenha", "OK", {}, true},
        {"BotCancSenha", "Cancela", {}, true},
    };
    for (const Placed& row : table) {
        QWidget* w = window->findChild<QWidget*>(QLatin1String(row.name));
        // A missing control stops the test here, because the lines below use w.
        ASSERT_NE(w, nullptr) << row.name;
        if (!row.geometry.isNull()) {
            EXPECT_EQ(w->geometry(), row.geometry) << row.name;
        }
        EXPECT_EQ(!w->isHidden(), row.visible) << row.name;
        if (row.caption) {
            // The caption is read as button text when the widget is a QAbstractButton and as label
            // text otherwise, so every row with a caption must name a button or a QLabel.
            const QString text = qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                                                   : qobject_cast<QLabel*>(w)->text();
            // Captions are kept as UTF-8 so accented ones such as "Relatório" compare correctly.
            EXPECT_EQ(text, QString::fromUtf8(row.caption)) << row.name;
        }
    }
    // The search panel, at its tallest, leaves the caption of the items and their grid uncovered.
    EXPECT_GE(window->ui.Label219->y(), 8 + 280);

    // The formula screen and the login start hidden; activation decides.
    EXPECT_TRUE(window->ui.PainelLogin->isHidden());
    // The names lblObrig1 to lblObrig7 are built from the counter; each of the seven must exist,
    // since the result of findChild is used directly.
    for (int i = 1; i <= 7; ++i)
        EXPECT_TRUE(window->findChild<QLabel*>(u"lblObrig%1"_qs.arg(i))->isHidden()) << i;

    // The formula screen fills the client area, whatever its size.
    window->show();
    // The size differs from the design's 800×600, so a panel kept at its design size would fail
    // the next check.
    window->resize(900, 700);
    // The expected rectangle starts at (0, 0) because a child's geometry is relative to the
    // window's client area.
    EXPECT_EQ(window->ui.PainelDeFormulas->geometry(), QRect(0, 0, 900, 700));
    window->hide();

    // Every button whose home activation records stands on the main panel under the name it is recorded by.
    for (const auto& home : window->ui.homeButtons()) {
        // The recorded name must be the button's object name exactly, and the button must lie
        // somewhere under PainelDeFormulas.
        EXPECT_EQ(home.button->objectName(), QLatin1String(home.name));
        EXPECT_TRUE(window->ui.PainelDeFormulas->isAncestorOf(home.button)) << home.name;
    }
}

// The window asks for the fonts of its design; their metric-compatible substitutes stand in where installed.
TEST_F(WindowTest, FontsAreTheDesignsOrTheirMetricCompatibleSubstitutes)
{
    // The control to check and the family it should resolve to when that family is installed.
    struct Case
    {
        QWidget* control;
        const char* substitute;
    };
    const Case cases[] = {
        {window->ui.EditFormula, "Liberation Sans"},
        {window->ui.btnNovo, "Liberation Sans Narrow"},
        {window->ui.btnNovoItem, "Liberation Serif"},
        {window->ui.RichEdit1, "Liberation Mono"},
    };
    for (const Case& c : cases) {
        const QString substitute = QString::fromLatin1(c.substitute);
        // A missing family is reported on standard error and skipped, so the test passes on
        // systems without it.
        if (!QFontDatabase::hasFamily(substitute)) {
            std::cerr << c.substitute << " is not installed: the window system's fallback is used\n";
            continue;
        }
        // QFontInfo gives the family actually resolved, not the one requested, so this checks what
        // is drawn.
        EXPECT_EQ(QFontInfo(c.control->font()).family(), substitute) << c.control->objectName().toStdString();
    }
    // A listing line of 80 characters fits the listing's view without scrolling sideways.
    window->ui.RichEdit1->show();
    // RichEdit1 starts hidden, so it and the window are shown to give its viewport a real width.
    window->show();
    const QFontMetrics metrics(window->ui.RichEdit1->font());
    // Eighty copies of the wide letter M must be strictly narrower than the viewport.
    EXPECT_LT(metrics.horizontalAdvance(QString(80, u'M')), window->ui.RichEdit1->viewport()->width());
    window->hide();
}

TEST_F(WindowTest, ListsTimerAndMenusAreAsDesigned)
{
    QStringList pages;
    for (int i = 0; i < window->ui.cbb1->count(); ++i)
        pages << window->ui.cbb1->itemText(i);
    EXPECT_EQ(pages, (QStringList{u"5"_qs, u"10"_qs, u"15"_qs, u"20"_qs, u"25"_qs, u"30"_qs, u"35"_qs, u"40"_qs,
                                  u"45"_qs, u"50"_qs, u"Todas"_qs}));
    // Editable without a completer, so typed text is not completed from the page sizes.
    EXPECT_TRUE(window->ui.cbb1->isEditable());
    EXPECT_EQ(window->ui.cbb1->completer(), nullptr);

    QStringList groups;
    for (int i = 0; i < window->ui.DBGrupo->count(); ++i)
        groups << window->ui.DBGrupo->itemText(i);
    EXPECT_EQ(groups, (QStringList{u"EXC"_qs, u"MP"_qs, u"VEI"_qs, u"REV"_qs}));

    // The interval is in milliseconds: 30000 is 30 seconds.
    EXPECT_EQ(window->ui.Timer1->interval(), 30000);
    EXPECT_FALSE(window->ui.Pesquisa1->isVisible());
    EXPECT_FALSE(window->ui.Sair1->isVisible());
    QStringList validity;
    // Each action gives "objectName=text", so names and captions are checked together, in menu
    // order.
    for (QAction* a : window->ui.PopupMenu1->actions())
        validity << a->objectName() + u'=' + a->text();
    EXPECT_EQ(validity, (QStringList{u"UsaravalidadedaMatriaPrima1=1 mes"_qs, u"N3meses1=2 meses"_qs,
                                     u"N6meses1=3 meses"_qs, u"N3meses2=6 meses"_qs, u"N6meses2=1 ano"_qs,
                                     u"N1ano1=Usar a validade da Matéria Prima"_qs}));

    EXPECT_EQ(window->ui.PesqFormula->maxLength(), 50);
    // Without the TabFocus bit the search field is left out of the Tab chain.
    EXPECT_EQ(window->ui.PesqFormula->focusPolicy() & Qt::TabFocus, 0);
    EXPECT_EQ(window->ui.EditSenhaU->echoMode(), QLineEdit::Password);
    // The mask character comes from the style hint, an int, compared with the code of '#'.
    EXPECT_EQ(window->ui.EditSenhaU->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                        window->ui.EditSenhaU),
              '#');
}

TEST_F(WindowTest, TabOrdersFollowTheDesign)
{
    // Walks the focus chain from `from`, recording `steps` names, the start included; widgets
    // without TabFocus or without an object name are skipped, which leaves out inner parts such as
    // a combo box's line edit.
    auto chain = [](QWidget* from, int steps) {
        QStringList names;
        QWidget* w = from;
        for (int i = 0; i < steps; ++i) {
            names << w->objectName();
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty()); // skips inner parts
        }
        return names;
    };
    EXPECT_EQ(chain(window->ui.EditNome, 4),
              (QStringList{u"EditNome"_qs, u"EditSenhaU"_qs, u"BotOkSenha"_qs, u"BotCancSenha"_qs}));
    const QStringList entry{u"EditFormula"_qs,      u"DBUso"_qs,     u"DBFormaFar"_qs, u"DBEdit100"_qs,
                            u"DBEdit101"_qs,        u"DBGrupo"_qs,   u"DBEdit105"_qs,  u"DBEdit102"_qs,
                            u"DBEdit103"_qs,        u"DBEdit104"_qs, u"DBEditOBS"_qs,  u"DBEdit107"_qs,
                            u"EditProced_Manip"_qs, u"DBMemo1"_qs};
    // The walk is exactly as long as the expected list, so the chain is checked for order but
    // nothing after DBMemo1 is.
    EXPECT_EQ(chain(window->ui.EditFormula, int(entry.size())), entry);
}

TEST_F(WindowTest, FieldsAndGridsShowTheFormulaOnScreen)
{
    // One formula and one component row, both with code 7, are put in the central database.
    central(u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO) values (7, 'Creme Base', 'Externo', 'MP')"_qs);
    central(u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, ORDEM, COMPONENTE, QDE, UNID) "
            u"values (1, 7, 5, 0, 'Ureia', 10, '%')"_qs);
    dm->SQLDS_Formulas.SetCommandText(u"Select * from FORMULAS where CODIGOFORM = 7"_qs);
    dm->Formulas.Open();
    // CompForm is closed and reopened around its new command text so it rereads with the filter on
    // code 7.
    dm->CompForm.Close();
    dm->SQLDS_CompForm.SetCommandText(u"Select * from COMPFORM where CODIGOFORM = 7 order by ORDEM"_qs);
    dm->CompForm.Open();

    EXPECT_EQ(window->ui.EditFormula->text(), u"Creme Base"_qs);
    EXPECT_EQ(window->ui.DBUso->currentText(), u"Externo"_qs);
    EXPECT_EQ(window->ui.DBGrupo->currentText(), u"MP"_qs);
    // The code field shows the numeric key as text.
    EXPECT_EQ(window->ui.DBText1->text(), u"7"_qs);

    QAbstractItemModel* items = window->ui.GradeCompform->model();
    ASSERT_EQ(items->rowCount(), 1);
    EXPECT_EQ(items->headerData(0, Qt::Horizontal).toString(), u"Componente"_qs);
    EXPECT_EQ(items->data(items->index(0, 0)).toString(), u"Ureia"_qs);
    // Column 0 holds the component name, 430 pixels wide; columns 4 and 5 are kept but hidden.
    EXPECT_EQ(window->ui.GradeCompform->columnWidth(0), 430);
    EXPECT_TRUE(window->ui.GradeCompform->isColumnHidden(4));
    EXPECT_TRUE(window->ui.GradeCompform->isColumnHidden(5));
    // With no edit triggers the grid is read-only.
    EXPECT_EQ(window->ui.GradeCompform->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(WindowTest, ProcedureMemosKeepAtMost240Characters)
{
    // A comparison with null matches no row in SQL, so Formulas opens empty and Append gives a
    // fresh record for the memos.
    dm->SQLDS_Formulas.SetCommandText(u"Select * from FORMULAS where CODIGOFORM = null"_qs);
    dm->Formulas.Open();
    dm->Formulas.Append();
    // 250 characters go in and 240 remain, so the limit cuts the text rather than refusing it.
    window->ui.EditProced_Manip->setPlainText(QString(250, u'x'));
    EXPECT_EQ(window->ui.EditProced_Manip->toPlainText().size(), 240);
    // Exactly 240 characters stay whole.
    window->ui.DBMemo1->setPlainText(QString(240, u'y'));
    EXPECT_EQ(window->ui.DBMemo1->toPlainText().size(), 240);
}

// Enter clicks the focused button and Esc the button named for it, in the running program.
TEST(KeyboardTest, EnterClicksAFocusedButtonAndEscClicksTheNamedOne)
{
    test::InstalledProgram p;
    // The test stops if the program is not available or does not start.
    ASSERT_TRUE(p.isValid());
    ASSERT_TRUE(p.start());
    QApplication::setActiveWindow(&p.window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window()));

    p.ui().EditNome->clear();
    p.ui().BotOkSenha->setFocus();
    // Return and Enter both click the focused button; with the name empty each click adds the same
    // message, hence two.
    QTest::keyClick(p.ui().BotOkSenha, Qt::Key_Return);
    p.ui().BotOkSenha->setFocus();
    QTest::keyClick(p.ui().BotOkSenha, Qt::Key_Enter);
    EXPECT_EQ(p.dialogs().messages(), QStringList(2, u"Não foi informado o Nome do Usuário."_qs));

    // The login's "Cancela" answers Esc: the program closes without asking.
    p.ui().EditSenhaU->setFocus();
    QTest::keyClick(p.ui().EditSenhaU, Qt::Key_Escape);
    // Events are processed so the close has happened before visibility is checked.
    p.processEvents();
    EXPECT_FALSE(p.window().isVisible());
    // No question was asked before closing.
    EXPECT_TRUE(p.dialogs().questions().empty());
}

} // namespace
