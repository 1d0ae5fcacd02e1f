#include "app/Program.h"

#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/InstallationLock.h"
#include "platform/Paths.h"
#include "platform/ProgramExit.h"
#include "session/Session.h"

#include <QApplication>
#include <QProxyStyle>
#include <QTimer>

namespace korvante::app {

namespace {

// "&" in a caption marks an Alt accelerator, always shown underlined as the suite's users know it.
class UnderlinedAcceleratorsStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_UnderlineShortcut)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

FormulaProgram::FormulaProgram(data::TDM& dm, data::TDM2& dm2)
    : window_(std::make_unique<catalogue::TFormFormulas>(dm, dm2)), handlers_(new controls::Handlers(*window_)),
      shell_(window_->ui, *handlers_, dm, dm2), catalogue_(window_->ui, dm),
      items_(window_->ui, dm, catalogue_.screenStates, catalogue_.state),
      orders_(window_->ui, dm, dm2, *handlers_, catalogue_.screenStates)
{
    controls::FormFormulasControls& ui = window_->ui;
    shell::wireShell(*handlers_, ui, shell_);
    catalogue::wireCatalogue(*handlers_, ui, dm, catalogue_);
    items::wireItems(*handlers_, ui, dm, items_);
    orders::wireOrders(*handlers_, ui, orders_);

    shell_.startup.LockFormulaFields = [this] { catalogue_.screenStates.LockFormulaFields(); };
    window_->onFirstActivation = [this] { handlers_->run("FormActivate", [this] { shell_.startup.FormActivate(); }); };
    window_->onCloseRequest = [this] {
        // A listing in progress stops first; the window is asked to close again once it has ended.
        if (orders_.listing.holdCloseRequest())
            return true;
        bool veto = true; // a closing that failed half-way keeps the window open
        handlers_->run("FormClose", [this, &veto] { veto = shell_.closing.FormClose(); });
        return veto;
    };
    shell_.startup.FormCreate();
}

FormulaProgram::~FormulaProgram()
{
    // No handler may run while the behaviour it calls is going away with the window.
    delete handlers_;
}

int runProgram(int argc, char** argv)
{
    // The command line as given, read before the application object takes Qt's own options out of it: to the
    // suite, "-session" or "-style" are arguments like any other.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    QApplication app(argc, argv);
    QApplication::setStyle(new UnderlinedAcceleratorsStyle);
    platform::installFontSubstitutes();
    // Held while the program runs: the installation tool does not replace the installation under it.
    const auto installationLock =
        platform::InstallationLock::holdShared(platform::installationLockPath(platform::programFolder()));
    session().Arguments = arguments;

    data::TDM dm;
    data::TDM2 dm2;
    std::unique_ptr<FormulaProgram> program;
    try {
        program = std::make_unique<FormulaProgram>(dm, dm2);
    } catch (const platform::ProgramExit& exit) {
        return exit.code;
    } catch (const std::exception& error) {
        platform::dialogs().message(QString::fromUtf8(error.what()));
        return 1;
    }

    catalogue::TFormFormulas& window = program->window();
    // For measuring start-up (bench/): end once the first activation has opened its panel.
    if (qEnvironmentVariableIsSet("KORVANTE_QUIT_AFTER_ACTIVATION")) {
        window.onFirstActivation = [activate = window.onFirstActivation] {
            if (activate)
                activate();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        };
    }
    // Closing the main window ends the program.
    QObject::connect(&window, &QObject::destroyed, &app, [] { QCoreApplication::quit(); });
    window.setAttribute(Qt::WA_QuitOnClose, true);
    window.show();
    window.activateWindow();
    const int code = app.exec();
    return program->exitCode() != 0 ? program->exitCode() : code;
}

} // namespace korvante::app
