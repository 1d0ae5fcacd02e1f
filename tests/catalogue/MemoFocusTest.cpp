// The memos of a formula being entered, in the running program: what the person sees as the focus moves.
#include "support/ShellFixture.h"

#include "platform/Colours.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest/QTest>

namespace {

using namespace korvante;
using test::ShellTest;

using MemoFocusTest = ShellTest;

// The colour the memo shows in its lower right corner, clear of text and scroll bar.
QColor shownColour(QPlainTextEdit* memo)
{
    // The whole memo is rendered to an image, so the colour is what is painted, not a stylesheet
    // value.
    const QImage image = memo->grab().toImage();
    return image.pixelColor(image.width() - 30, image.height() - 6);
}

TEST_F(MemoFocusTest, AFocusedMemoGrowsOverItsNeighboursInInfoColourAndShrinksBackWhite)
{
    startOrFail();
    login(QStringLiteral("demo"), QStringLiteral("1234"));
    ASSERT_TRUE(p().ui().PainelDeFormulas->isVisible());
    // No formula has code -1, so the dataset opens empty and Append starts a new record.
    p().dm().SQLDS_Formulas.SetCommandText(QStringLiteral("Select * from FORMULAS where CODIGOFORM = -1"));
    p().dm().Formulas.Open();
    p().dm().Formulas.Append();
    p().program().catalogue().screenStates.UnlockFormulaFields();
    // Qt only delivers focus events in the active window, and the memos grow and shrink on those
    // events.
    QApplication::setActiveWindow(&p().window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p().window()));

    const QColor white = platform::colourFromEncoding(platform::clWhite);
    const QColor info = platform::colourFromEncoding(platform::clInfoBk);
    auto& ui = p().ui();
    EXPECT_EQ(shownColour(ui.DBEditOBS), white);

    ui.DBEditOBS->setFocus();
    // On focus, the observation memo grows from 30 to 200 high, over the widgets below it.
    EXPECT_EQ(ui.DBEditOBS->geometry(), QRect(9, 175, 763, 200));
    EXPECT_EQ(shownColour(ui.DBEditOBS), info);
    // The point at (100, 230) lies inside the grown memo, which is now drawn above the memo
    // beneath it.
    EXPECT_EQ(ui.PainelDeFormulas->childAt(100, 230), ui.DBEditOBS->viewport()) << "above the label's memo";

    ui.DBMemo1->setFocus();
    EXPECT_EQ(ui.DBEditOBS->geometry(), QRect(9, 175, 763, 30));
    EXPECT_EQ(shownColour(ui.DBEditOBS), white);
    // DBMemo1 grows leftwards to x 268 and to 157 high, hiding EditProced_Manip and its label,
    // which it now covers.
    EXPECT_EQ(ui.DBMemo1->geometry(), QRect(268, 225, 503, 157));
    EXPECT_EQ(shownColour(ui.DBMemo1), info);
    EXPECT_TRUE(ui.EditProced_Manip->isHidden());
    EXPECT_TRUE(ui.Label2->isHidden());
    EXPECT_EQ(p().dm().Formulas.State(), data::DataSetState::Insert) << "the record is being entered";

    ui.DBEdit107->setFocus();
    // On leaving, DBMemo1 goes back to x 523, 249 wide and 30 high, and the hidden pair reappears.
    EXPECT_EQ(ui.DBMemo1->geometry(), QRect(523, 225, 249, 30));
    EXPECT_EQ(shownColour(ui.DBMemo1), white);
    EXPECT_FALSE(ui.EditProced_Manip->isHidden());
    EXPECT_FALSE(ui.Label2->isHidden());
    EXPECT_EQ(ui.DBEdit107->geometry(), QRect(9, 225, 253, 200));

    ui.EditProced_Manip->setFocus();
    EXPECT_EQ(ui.DBEdit107->geometry(), QRect(9, 225, 253, 30));
    EXPECT_EQ(ui.EditProced_Manip->geometry(), QRect(268, 225, 503, 157));
    ui.DBEditOBS->setFocus();
    // EditProced_Manip shrinks back to 244 wide and 30 high but keeps its left of 268.
    EXPECT_EQ(ui.EditProced_Manip->geometry(), QRect(268, 225, 244, 30));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
}

} // namespace
