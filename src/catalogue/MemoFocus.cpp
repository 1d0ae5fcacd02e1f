/*
 * Enter and exit handlers for four formula memos. Entering a memo makes it a tall box, raises it
 * over its neighbours and paints it clInfoBk. Leaving it shrinks it back to the 30-pixel line and
 * paints it white. The two procedure memos first put the formulas record into edit mode and take a
 * fixed, wider box at left 268. DBMemo1 also hides Label2 and EditProced_Manip while it is large
 * and shows them again on exit.
 */
#include "catalogue/MemoFocus.h"

#include "controls/FormFormulasControls.h"
#include "data/DataModules.h"
#include "platform/Colours.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace korvante::catalogue {

namespace {

void paint(QPlainTextEdit* memo, std::uint32_t colour)
{
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, platform::colourFromEncoding(colour));
    memo->setPalette(palette);
}

void grow(QPlainTextEdit* memo, int left, int width, int height)
{
    memo->setGeometry(left, memo->y(), width, height);
    // Later siblings are drawn over earlier ones, so without raising, the grown memo would be
    // hidden under the controls created after it.
    memo->raise();
    paint(memo, platform::clInfoBk);
}

void shrink(QPlainTextEdit* memo, int left, int width)
{
    memo->setGeometry(left, memo->y(), width, 30);
    paint(memo, platform::clWhite);
}

// The procedure memos change the record as soon as they are entered, as the suite's do.
void editFormula(data::TDM& dm)
{
    // Edit mode is entered only on an open, writable formulas set; otherwise entering the memo
    // leaves the record as it is.
    if (dm.Formulas.Active() && !dm.Formulas.ReadOnly())
        dm.Formulas.Edit();
}

} // namespace

void MemoFocus::DBEditOBSEnter()
{
    grow(ui.DBEditOBS, ui.DBEditOBS->x(), ui.DBEditOBS->width(), 200);
}

void MemoFocus::DBEditOBSExit()
{
    shrink(ui.DBEditOBS, ui.DBEditOBS->x(), ui.DBEditOBS->width());
}

void MemoFocus::DBEdit107Enter()
{
    grow(ui.DBEdit107, ui.DBEdit107->x(), ui.DBEdit107->width(), 200);
}

void MemoFocus::DBEdit107Exit()
{
    shrink(ui.DBEdit107, ui.DBEdit107->x(), ui.DBEdit107->width());
}

void MemoFocus::EditProced_ManipEnter()
{
    editFormula(DM);
    grow(ui.EditProced_Manip, 268, 503, 157);
}

void MemoFocus::EditProced_ManipExit()
{
    // Width 244 and left 268 (kept from Enter) are the box it was built with.
    shrink(ui.EditProced_Manip, ui.EditProced_Manip->x(), 244);
}

void MemoFocus::DBMemo1Enter()
{
    editFormula(DM);
    grow(ui.DBMemo1, 268, 503, 157);
    ui.Label2->hide();
    ui.EditProced_Manip->hide();
}

void MemoFocus::DBMemo1Exit()
{
    ui.Label2->show();
    ui.EditProced_Manip->show();
    shrink(ui.DBMemo1, 523, 249);
}

} // namespace korvante::catalogue
