#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

class QAbstractButton;
class QAction;
class QKeyEvent;
class QTimer;
class QWidget;

namespace korvante::controls {

// Connects the handlers of the main window's controls, each subsystem its own, and runs every one of them
// through one guard: an error no step caught ends that handler alone (its text is shown) and the program goes
// on with its next event; a request to end the program (platform::ProgramExit) leaves the event loop.
class Handlers : public QObject
{
public:
    explicit Handlers(QWidget& window);
    ~Handlers() override;

    using Handler = std::function<void()>;
    // A key handler returns true when it took the key, so that it is not typed.
    using KeyHandler = std::function<bool(QKeyEvent&)>;

    void onClick(QAbstractButton* button, const char* name, Handler handler);
    void onTriggered(QAction* action, const char* name, Handler handler);
    void onTimeout(QTimer* timer, const char* name, Handler handler);
    void onKeyPress(QWidget* control, const char* name, KeyHandler handler);
    // A click or a double click of the left mouse button on a control that is no button (a label, a panel),
    // also where a child that takes no mouse clicks of its own passes it on.
    void onMouseClick(QWidget* control, const char* name, Handler handler);
    void onDoubleClick(QWidget* control, const char* name, Handler handler);
    // The control receives / loses the focus: only when the focus moves from one control of the window to
    // another (Tab, Shift+Tab, the mouse or the program), never when a message box, a pop-up menu or a drop-down
    // list takes the focus and gives it back.
    void onEnter(QWidget* control, const char* name, Handler handler);
    void onExit(QWidget* control, const char* name, Handler handler);

    // Runs a handler through the guard; true when it ran to its end.
    bool run(const char* name, const Handler& handler);

    // What clicking a button means: its handler runs as a user's click runs it, also when the button is
    // disabled or hidden. Inside another handler an error goes on to that handler, as any call does.
    void click(QAbstractButton* button);

    // The exit code a handler asked for when it ended the program, 0 otherwise.
    int exitCode() const { return exitCode_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Named
    {
        const char* name = "";
        Handler handler;
    };
    struct NamedKey
    {
        const char* name = "";
        KeyHandler handler;
    };

    void focusMoved(QWidget* now);
    QWidget* trackedControl(QWidget* focused) const;
    void runFocusHandler(const std::map<QWidget*, Named>& handlers, QWidget* control);

    QWidget& window_;
    std::map<QAbstractButton*, Named> clicks_;
    std::map<QWidget*, NamedKey> keys_;
    std::map<QWidget*, Named> mouseClicks_;
    std::map<QWidget*, Named> doubleClicks_;
    std::map<QWidget*, Named> enters_;
    std::map<QWidget*, Named> exits_;
    // The control of the window that has the focus, and the one whose Enter ran (none while its Exit runs).
    QPointer<QWidget> current_;
    QPointer<QWidget> entered_;
    QPointer<QWidget> exiting_;
    int depth_ = 0;
    int exitCode_ = 0;
};

} // namespace korvante::controls
