/*
 * Keeps Tab and Shift+Tab inside the search panel while it is visible. An application-wide event
 * filter, owned by the main window, checks each key press sent to the focused widget of that
 * window. It walks the focus chain in the requested direction and gives the focus to the first
 * control the panel allows. When no control qualifies, the key is still swallowed and the focus
 * stays where it is.
 */
#include "catalogue/SearchKeyboard.h"

#include "controls/FormFormulasControls.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>

namespace korvante::catalogue {

namespace {

class TabConfinement : public QObject
{
public:
    explicit TabConfinement(controls::FormFormulasControls& ui) : QObject(ui.FormFormulas), ui(ui)
    {
        // Installed on the application, so the press is seen before the focused control handles
        // it; parented to the main window, so it goes with it.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !ui.pnlProcura->isVisible())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool backwards =
            key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        // Ctrl+Tab and every non-Tab key pass through untouched.
        if ((key->key() != Qt::Key_Tab && !backwards) || (key->modifiers() & Qt::ControlModifier))
            return false;
        QWidget* focused = QApplication::focusWidget();
        // Only the press addressed to the focused control itself is handled, so each key press
        // moves the focus once.
        if (!focused || focused->window() != ui.FormFormulas || watched != focused)
            return false;
        // The next control in tab order that the panel allows, as Tab would find it.
        for (QWidget* next = step(focused, backwards); next && next != focused; next = step(next, backwards)) {
            // The walk ends when it comes back round to the focused control, so a chain with no
            // allowed control cannot loop forever.
            if (allowed(next)) {
                next->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                return true;
            }
        }
        return true; // nothing else to go to: the focus stays
    }

private:
    static QWidget* step(QWidget* from, bool backwards)
    {
        return backwards ? from->previousInFocusChain() : from->nextInFocusChain();
    }

    bool allowed(QWidget* widget) const
    {
        // Widgets with a focus proxy are skipped, because their focus would go to the proxy.
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible() || !widget->isEnabled() ||
            widget->focusProxy())
            return false;
        // Besides the panel's own controls, only the two buttons shown beside it below the panel
        // are allowed.
        return ui.pnlProcura->isAncestorOf(widget) || widget == ui.btnCancelaPesq || widget == ui.BotUsarForm;
    }

    controls::FormFormulasControls& ui;
};

} // namespace

void confineTabToSearchPanel(controls::FormFormulasControls& ui)
{
    new TabConfinement(ui);
}

} // namespace korvante::catalogue
