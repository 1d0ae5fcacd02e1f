#pragma once

#include <QLineEdit>
#include <QWidget>

namespace korvante::controls {

// Gives a control the focus as the program does: an edit's text is selected, so that typing replaces it (the
// suite's edits select everything when they are entered).
inline void focusControl(QWidget* control)
{
    control->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

} // namespace korvante::controls
