/*
 * Builds and runs the application. runProgram creates the Qt application, stores the command line
 * in the session, creates DM, DM2 and a FormulaProgram, then runs the event loop. FormulaProgram
 * owns the main window and the subsystem objects, which all work on that window and DM. Its
 * constructor wires every control signal through handle, which runs the handler under
 * shell::guarded and turns a shell::ProgramExit into leaving the loop with the requested code. A
 * ProgramExit thrown during start-up instead leaves the constructor and becomes the process's exit
 * code directly.
 */
#include "Program.h"

#include "Guarded.h"
#include "ProgramExit.h"
#include "Session.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QTimer>

namespace korvante::catalogue {

namespace {

// "&" in a caption marks an Alt accelerator, always shown underlined as the suite's users know it.
class UnderlinedAcceleratorsStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Answering 1 makes accelerator underlines drawn at all times, whatever the base style
        // would choose; every other hint is left to the base style.
        if (hint == SH_UnderlineShortcut)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Hands the key presses and the focus loss of one control to handlers; a key the handler takes is not typed.
class ControlEvents : public QObject
{
public:
    // The filter is a child of the control, so it is deleted with it; the handlers are moved in
    // and live as long as the filter.
    ControlEvents(QWidget* control, std::function<bool(QKeyEvent&)> keyPress, std::function<void()> exit)
        : QObject(control), keyPress_(std::move(keyPress)), exit_(std::move(exit))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The key handler's result decides whether the control still receives the key. A focus-out
        // is only reported, never consumed, and always falls through to the default filter.
        if (event->type() == QEvent::KeyPress && keyPress_)
            return keyPress_(static_cast<QKeyEvent&>(*event));
        if (event->type() == QEvent::FocusOut && exit_)
            exit_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QKeyEvent&)> keyPress_;
    std::function<void()> exit_;
};

} // namespace

FormulaProgram::FormulaProgram(data::TDM& dm, data::TDM2& dm2)
    : window_(std::make_unique<TFormFormulas>(dm, dm2)), screenStates_(*window_, dm), workstation_(*window_, dm),
      startup_(*window_, dm, dm2, workstation_), login_(*window_, dm, dm2, workstation_), closing_(*window_, dm)
{
    // Set before FormCreate runs, so that start-up code can already reach ScreenStates through
    // this hook.
    startup_.LockFormulaFields = [this] { screenStates_.LockFormulaFields(); };
    wire();
    // Runs last, once every handler is wired; a shell::ProgramExit thrown here leaves the
    // constructor and is caught in runProgram.
    startup_.FormCreate();
}

FormulaProgram::~FormulaProgram() = default;

template <typename F> bool FormulaProgram::handle(const char* name, F&& handler)
{
    try {
        return shell::guarded(name, std::forward<F>(handler));
    } catch (const shell::ProgramExit& exit) {
        // The code is kept because QCoreApplication::exit only ends the loop; runProgram prefers a
        // nonzero exitCode_ to exec's result.
        exitCode_ = exit.code;
        QCoreApplication::exit(exit.code);
        return false;
    }
}

void FormulaProgram::wire()
{
    TFormFormulas& w = *window_;
    // Each click runs its handler through handle under the given name. The window is the
    // connection's context object, so the connection ends with the window.
    auto on = [this](QAbstractButton* button, const char* name, std::function<void()> handler) {
        QObject::connect(button, &QAbstractButton::clicked, window_.get(),
                         [this, name, handler] { handle(name, handler); });
    };

    w.onFirstActivation = [this] { handle("FormActivate", [this] { startup_.FormActivate(); }); };
    w.onCloseRequest = [this] {
        bool veto = true; // a closing that failed half-way keeps the window open
        handle("FormClose", [this, &veto] { veto = closing_.FormClose(); });
        return veto;
    };

    // The timer's timeout is routed through handle like any click, with the timer itself passed to
    // the handler.
    QObject::connect(w.Timer1, &QTimer::timeout, &w,
                     [this] { handle("Timer1Timer", [this] { shell::Timer1Timer(*window_->Timer1); }); });

    // Login.
    new ControlEvents(
        w.EditNome,
        [this](QKeyEvent& e) {
            // taken starts false, so a key whose handler does not finish is still typed into the
            // edit.
            bool taken = false;
            handle("EditNomeKeyPress", [&] { taken = login_.EditNomeKeyPress(e); });
            return taken;
        },
        [this] { handle("EditNomeExit", [this] { login_.EditNomeExit(); }); });
    // No focus-out handler for the password edit: the empty function makes the filter ignore
    // FocusOut.
    new ControlEvents(w.EditSenhaU,
                      [this](QKeyEvent& e) {
                          bool taken = false;
                          handle("EditSenhaUKeyPress", [&] { taken = login_.EditSenhaUKeyPress(e); });
                          return taken;
                      },
                      {});
    on(w.BotOkSenha, "BotOkSenhaClick", [this] { login_.BotOkSenhaClick(); });
    on(w.BotCancSenha, "BotCancSenhaClick", [this] { login_.BotCancSenhaClick(); });

    // Closing.
    on(w.btnSair, "btnSairClick", [this] { closing_.btnSairClick(); });
    on(w.BotSairFormulas, "BotSairFormulasClick", [this] { closing_.BotSairFormulasClick(); });
    QObject::connect(w.Sair1, &QAction::triggered, &w,
                     [this] { handle("Sair1Click", [this] { closing_.Sair1Click(); }); });
}

int runProgram(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Fórmulas Pré-Definidas"));
    QApplication::setStyle(new UnderlinedAcceleratorsStyle);

    // The command line as given: Qt's own options are not the program's arguments.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    session().Arguments = arguments;

    // DM and DM2 are declared before the program, so they are destroyed after it and after the
    // window that refers to them.
    data::TDM dm;
    data::TDM2 dm2;
    std::unique_ptr<FormulaProgram> program;
    try {
        program = std::make_unique<FormulaProgram>(dm, dm2);
    } catch (const shell::ProgramExit& exit) {
        return exit.code;
    } catch (const std::exception& error) {
        // Any other start-up error is shown in a dialog and ends the process with code 1.
        platform::dialogs().message(QString::fromUtf8(error.what()));
        return 1;
    }

    TFormFormulas& window = program->window();
    // For measuring start-up (bench/): end once the first activation has opened its panel.
    if (qEnvironmentVariableIsSet("KORVANTE_QUIT_AFTER_ACTIVATION")) {
        // The handler set by wire is captured by copy, so the wrapper still runs it first and only
        // then queues the quit.
        window.onFirstActivation = [activate = window.onFirstActivation] {
            if (activate)
                activate();
            // A zero-delay single shot quits on the next pass of the event loop, after the
            // activation handler has returned.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        };
    }
    // Closing the main window ends the program.
    QObject::connect(&window, &QObject::destroyed, &app, [] { QCoreApplication::quit(); });
    // Closing the window ends the loop through Qt's last-window-closed quit as well as through the
    // destroyed connection above.
    window.setAttribute(Qt::WA_QuitOnClose, true);
    window.show();
    window.activateWindow();
    const int code = app.exec();
    // A handler's nonzero exit request wins. For example, exitCode_ 3 with exec returning 0 gives
    // 3, while exitCode_ 0 passes exec's own code through.
    return program->exitCode() != 0 ? program->exitCode() : code;
}

} // namespace korvante::catalogue
