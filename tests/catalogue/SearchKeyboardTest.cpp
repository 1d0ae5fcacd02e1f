// The keyboard while the search panel covers the formula screen, in the running program.
#include "support/ShellFixture.h"

#include <QtTest/QTest>

namespace {

using namespace korvante;
using test::ShellTest;

using SearchKeyboardTest = ShellTest;

// Starting the shell with these arguments must leave the search panel showing; the window is
// activated first so key clicks reach the focused widget.
TEST_F(SearchKeyboardTest, TabAndShiftTabStayOnTheSearchPanelAndTheButtonsShownWithIt)
{
    startOrFail({QStringLiteral("Pesquisa"), QStringLiteral("01"), QStringLiteral("1234"), QStringLiteral("2"),
                 QStringLiteral("DEMO")});
    QApplication::setActiveWindow(&p().window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p().window()));
    auto& ui = p().ui();
    ASSERT_TRUE(ui.pnlProcura->isVisible());
    // A null focus widget counts as leaving the allowed set, so losing focus altogether also fails
    // the test.
    auto allowed = [&ui](QWidget* w) {
        return w && (ui.pnlProcura->isAncestorOf(w) || w == ui.btnCancelaPesq || w == ui.BotUsarForm);
    };
    QSet<QWidget*> reached;
    for (const auto key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        // Twelve presses forward and then twelve backward; collecting every widget reached lets
        // the later checks prove that both the cancel button and the panel's own search button
        // take part in the cycle.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QWidget* now = QApplication::focusWidget();
            ASSERT_TRUE(allowed(now)) << (now ? now->objectName().toStdString() : "none") << " after " << i;
            reached.insert(now);
        }
    }
    EXPECT_TRUE(reached.contains(ui.btnCancelaPesq));
    EXPECT_TRUE(reached.contains(ui.btnLocalizarForm));

    // Once the panel is gone, Tab goes where it always went.
    ui.pnlProcura->hide();
    // With the panel hidden, one Shift+Tab from btnSair must land outside the allowed set.
    ui.btnSair->setFocus();
    QTest::keyClick(ui.btnSair, Qt::Key_Backtab);
    EXPECT_FALSE(allowed(QApplication::focusWidget()));
}

} // namespace
