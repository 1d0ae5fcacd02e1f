#pragma once

namespace korvante::controls {
struct FormFormulasControls;
}

namespace korvante::data {
class TDM;
}

namespace korvante::catalogue {

// The four memos of a formula while it is entered: a memo with the focus grows, lies above its neighbours and
// is painted clInfoBk; losing the focus it shrinks back to one line and is white again.
class MemoFocus
{
public:
    MemoFocus(controls::FormFormulasControls& ui, data::TDM& dm) : ui(ui), DM(dm) {}

    void DBEditOBSEnter();
    void DBEditOBSExit();
    void DBEdit107Enter();
    void DBEdit107Exit();
    void EditProced_ManipEnter();
    void EditProced_ManipExit();
    void DBMemo1Enter();
    void DBMemo1Exit();

private:
    controls::FormFormulasControls& ui;
    data::TDM& DM;
};

} // namespace korvante::catalogue
