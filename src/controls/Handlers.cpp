/*
 * Routes the window's control events to named handlers and runs each through run(), which catches
 * every exception: ProgramExit stores its code and ends the event loop, and any other error is
 * shown as a message. Buttons, actions and timers are wired by signals, key presses and mouse
 * clicks by this object's event filter on each control, and enter and exit handlers by the
 * application's focus changes mapped to controls of the window. current_, entered_ and exiting_
 * are shared by nested focusMoved calls, since an exit handler may move the focus again before it
 * returns. depth_ counts the handlers now running, which lets click() decide whether to guard its
 * handler.
 */
#include "controls/Handlers.h"

#include "platform/Dialogs.h"
#include "platform/ProgramExit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <exception>

namespace korvante::controls {

Handlers::Handlers(QWidget& window) : QObject(&window), window_(window)
{
    // focusChanged is application-wide; trackedControl drops every widget outside this window.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

Handlers::~Handlers() = default;

bool Handlers::run(const char* name, const Handler& handler)
{
    // Every exception is caught below, so depth_ always comes back to its value on entry.
    ++depth_;
    bool ended = false;
    try {
        handler();
        ended = true;
    } catch (const platform::ProgramExit& exit) {
        // Stored so that exitCode() reports it once the event loop has returned; exit() only takes
        // effect when control goes back to the loop.
        exitCode_ = exit.code;
        QCoreApplication::exit(exit.code);
    } catch (const std::exception& error) {
        platform::dialogs().message(QString::fromUtf8(error.what()));
    } catch (...) {
        // An exception that is not a std::exception carries no text, so the message names the
        // handler instead.
        platform::dialogs().message(QStringLiteral("Erro inesperado em %1.").arg(QLatin1String(name)));
    }
    --depth_;
    return ended;
}

void Handlers::onClick(QAbstractButton* button, const char* name, Handler handler)
{
    // Tested before the assignment: the lambda looks the handler up in clicks_ at each click, so a
    // second registration only swaps the entry, whereas connecting again would run both handlers.
    const bool connected = clicks_.count(button) > 0;
    clicks_[button] = Named{name, std::move(handler)};
    if (connected)
        return; // the new handler replaces the old one
    connect(button, &QAbstractButton::clicked, this, [this, button] {
        const Named named = clicks_.at(button); // a copy: the handler may replace itself
        run(named.name, named.handler);
    });
}

void Handlers::onTriggered(QAction* action, const char* name, Handler handler)
{
    // Here the handler lives in the lambda, not in a map, so each call adds one more connection.
    connect(action, &QAction::triggered, this, [this, name, handler = std::move(handler)] { run(name, handler); });
}

void Handlers::onTimeout(QTimer* timer, const char* name, Handler handler)
{
    connect(timer, &QTimer::timeout, this, [this, name, handler = std::move(handler)] { run(name, handler); });
}

void Handlers::onKeyPress(QWidget* control, const char* name, KeyHandler handler)
{
    keys_[control] = NamedKey{name, std::move(handler)};
    control->installEventFilter(this);
}

void Handlers::onMouseClick(QWidget* control, const char* name, Handler handler)
{
    mouseClicks_[control] = Named{name, std::move(handler)};
    control->installEventFilter(this);
}

void Handlers::onDoubleClick(QWidget* control, const char* name, Handler handler)
{
    doubleClicks_[control] = Named{name, std::move(handler)};
    control->installEventFilter(this);
}

void Handlers::onEnter(QWidget* control, const char* name, Handler handler)
{
    // No event filter is needed: focusMoved reads enters_ and exits_ itself.
    enters_[control] = Named{name, std::move(handler)};
}

void Handlers::onExit(QWidget* control, const char* name, Handler handler)
{
    exits_[control] = Named{name, std::move(handler)};
}

void Handlers::click(QAbstractButton* button)
{
    const auto found = clicks_.find(button);
    if (found == clicks_.end()) {
        // With no registered handler, the button's own click runs.
        button->click();
        return;
    }
    // A copy, so a handler that replaces its own entry does not destroy the function while it
    // runs.
    const Named named = found->second;
    // Inside another handler it is called unguarded, so its exception ends the outer handler as
    // well; at top level it gets its own guard.
    if (depth_ > 0)
        named.handler();
    else
        run(named.name, named.handler);
}

bool Handlers::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto found = keys_.find(qobject_cast<QWidget*>(watched));
        if (found != keys_.end()) {
            // Stays false when the handler throws, so the key then reaches the control.
            bool taken = false;
            const KeyHandler& handler = found->second.handler;
            run(found->second.name, [&] { taken = handler(static_cast<QKeyEvent&>(*event)); });
            return taken;
        }
    }
    const bool released = event->type() == QEvent::MouseButtonRelease;
    if (released || event->type() == QEvent::MouseButtonDblClick) {
        // A release runs the click handlers and a double click runs the double-click handlers,
        // both looked up for the watched control.
        const auto& handlers = released ? mouseClicks_ : doubleClicks_;
        auto* control = qobject_cast<QWidget*>(watched);
        const auto found = handlers.find(control);
        const auto& mouse = static_cast<QMouseEvent&>(*event);
        // A click is a press and release of the left button over the control.
        if (found != handlers.end() && mouse.button() == Qt::LeftButton &&
            control->rect().contains(mouse.position().toPoint())) {
            const Named named = found->second;
            run(named.name, named.handler);
            // The event is consumed, so the control does not also handle it.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QWidget* Handlers::trackedControl(QWidget* focused) const
{
    if (!focused || focused->window() != &window_)
        return nullptr; // a message box, a pop-up menu, a drop-down list or another window
    // The parts of a composite control (the edit of a combo box) count as the control.
    QWidget* control = focused;
    // The loop climbs all the way to the window and keeps overwriting control, so the outermost
    // qualifying ancestor wins: an edit inside a combo box inside a registered panel counts as the
    // panel.
    for (QWidget* up = focused->parentWidget(); up && up != &window_; up = up->parentWidget()) {
        if (qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractSpinBox*>(up) || enters_.count(up) ||
            exits_.count(up))
            control = up;
    }
    return control;
}

void Handlers::runFocusHandler(const std::map<QWidget*, Named>& handlers, QWidget* control)
{
    const auto found = handlers.find(control);
    if (found != handlers.end())
        run(found->second.name, found->second.handler);
}

void Handlers::focusMoved(QWidget* now)
{
    QWidget* control = trackedControl(now);
    // Focus coming back to the same control (after a message box closes) runs nothing.
    if (!control || control == current_)
        return;
    // current_ is updated before the exit handler runs, so a focus move made inside that handler
    // starts from the new control.
    const QPointer<QWidget> previous = current_;
    current_ = control;
    // An exit runs only for a control whose enter ran; entered_ is cleared first, so a nested call
    // does not run that exit a second time.
    if (previous && previous == entered_) {
        entered_ = nullptr;
        // Trace: A is entered and Tab moves to B. A's exit sets focus back to A, and the nested
        // call sets entered_ = A and returns at the exiting_ check; back here current_ is A, not
        // B, so B's enter never runs and A stays entered.
        exiting_ = previous;
        runFocusHandler(exits_, previous);
        exiting_ = nullptr;
        // The exit handler moved the focus on: that move ran the handlers that were due.
        if (current_ != control)
            return;
    }
    // Set before the enter handler runs, so a focus move made inside that handler runs this
    // control's exit.
    entered_ = control;
    // Sent back by the exit handler of the control it was leaving: it never left.
    if (control == exiting_)
        return;
    runFocusHandler(enters_, control);
}

} // namespace korvante::controls
