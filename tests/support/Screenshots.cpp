// Pictures of the screens for the README: a fresh demo installation, the window on the offscreen platform, the
// login panel, the listing of the catalogue right after logging in with the demo user, the formula screen with one
// formula shown, then the search panel listing the first page of the creams, a new formula saved too soon with its
// required fields marked, then the item panel of a new formula over its first item.
#include "app/Program.h"
#include "support/InstalledProgram.h"

#include "controls/ListingView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest/QTest>
#include <cstdio>

using namespace korvante;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test::application();
    const QString target = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(target);

    test::InstalledProgram p({QStringLiteral("--demo")});
    if (!p.isValid() || !p.start()) {
        std::fprintf(stderr, "korvante-screenshots: the demo installation or the window failed\n");
        return 1;
    }
    p.processEvents();
    p.window().grab().save(target + QStringLiteral("/login.png"));

    p.ui().EditNome->setText(QStringLiteral("DEMO"));
    p.ui().EditSenhaU->setText(QStringLiteral("1234"));
    p.ui().BotOkSenha->click();
    p.processEvents();

    // "Relatório" right after logging in: the whole catalogue, listed; "Voltar" hides it again.
    p.program().handlers().click(p.ui().BitBtn1);
    p.processEvents();
    p.ui().RichEdit1->verticalScrollBar()->setValue(0);
    p.processEvents();
    p.window().grab().save(target + QStringLiteral("/listing.png"));
    p.program().handlers().click(p.ui().BitBtn1);

    // One formula on screen, as showing a chosen formula leaves it.
    data::TDM& dm = p.dm();
    dm.SQLDS_Formulas.SetCommandText(dm.SQLDS_Formulas.CommandText() +
                                     QStringLiteral(" where CODIGOFORM = (select min(CODIGOFORM) from FORMULAS f "
                                                    "where (select count(*) from COMPFORM c where c.CODIGOFORM = "
                                                    "f.CODIGOFORM) >= 4)"));
    dm.Formulas.Open();
    p.processEvents();
    p.window().grab().save(target + QStringLiteral("/formulas.png"));

    controls::Handlers& handlers = p.program().handlers();
    handlers.click(p.ui().btnPesquisar);
    p.ui().cbb1->setEditText(QStringLiteral("5"));
    p.ui().PesqFormula->setText(QStringLiteral("cre"));
    handlers.click(p.ui().btnLocalizarForm);
    p.processEvents();
    p.window().grab().save(target + QStringLiteral("/search.png"));

    // A new formula saved too soon: the required fields it lacks are numbered and painted yellow.
    handlers.click(p.ui().btnCancelaPesq);
    handlers.click(p.ui().btnNovo);
    for (const auto& [control, text] :
         {std::pair<QWidget*, QString>{p.ui().EditFormula, QStringLiteral("creme para maos")},
          {p.ui().DBUso, QStringLiteral("externo")},
          {p.ui().DBFormaFar, QStringLiteral("creme")}}) {
        QTest::keyClicks(control, text);
        QTest::keyClick(control, Qt::Key_Return);
    }
    handlers.click(p.ui().btnSalvar);
    p.processEvents();
    p.window().grab().save(target + QStringLiteral("/entry.png"));
    handlers.click(p.ui().btnCancelar);

    // A new formula with one item, and the next component chosen: the item panel waits for its quantity.
    handlers.click(p.ui().btnNovo);
    p.ui().EditFormula->setText(QStringLiteral("Cápsulas de vitaminas"));
    handlers.click(p.ui().btnNovoItem);
    p.ui().EditPesqItem->setText(QStringLiteral("vitamina c"));
    handlers.click(p.ui().btnPesquisaItem);
    QTest::keyClick(p.ui().DBGridPesqItem, Qt::Key_Return);
    p.ui().DBEditQde->setText(QStringLiteral("500"));
    dm.CompForm.FieldByName(QStringLiteral("QDE")).SetAsString(QStringLiteral("500"));
    handlers.click(p.ui().btnSalvarItem);
    p.ui().EditPesqItem->setText(QStringLiteral("vitamina"));
    handlers.click(p.ui().btnPesquisaItem);
    dm.CDS_SQLQuery1.Next();
    QTest::keyClick(p.ui().DBGridPesqItem, Qt::Key_Return);
    QTest::keyClicks(p.ui().DBEditQde, QStringLiteral("400"));
    p.processEvents();
    p.window().grab().save(target + QStringLiteral("/items.png"));

    for (const QString& message : p.dialogs().messages())
        std::fprintf(stderr, "korvante-screenshots: message shown: %s\n", qPrintable(message));
    for (const char* name : {"login", "listing", "formulas", "search", "entry", "items"})
        std::printf("%s/%s.png\n", qPrintable(target), name);
    return 0;
}
