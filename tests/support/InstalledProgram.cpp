/*
 * Installs a fresh copy of the program with an external setup tool, then runs that installed
 * program inside the test process so a test can drive its window. The constructor runs the tool
 * once and points the executable path at the installed copy. `start` may be called many times:
 * each call tears down the previous program and its two data objects, then builds new ones. The
 * destructor undoes the executable path and the session. `execute` opens a connection of its own
 * for each statement, apart from the program's connections.
 */
#include "support/InstalledProgram.h"

#include "app/Program.h"
#include "data/Connections.h"
#include "platform/Paths.h"
#include "platform/ProgramExit.h"
#include "session/Session.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

namespace korvante::test {

InstalledProgram::InstalledProgram(const QStringList& setupOptions, const QString& windowsFolder)
    : windowsFolder_(windowsFolder)
{
    application();
    resetSession();
    const QString tool = setupToolPath();
    const QString program = programPath();
    // If the scratch drive is not valid or either path is empty, construction stops here with
    // `valid_` still false, which `isValid` reports to the test.
    if (!drive_.isValid() || tool.isEmpty() || program.isEmpty()) {
        std::fprintf(stderr, "InstalledProgram: KORVANTE_SETUP_TOOL and KORVANTE_PROGRAM must name the tools\n");
        return;
    }
    QProcess setup;
    setup.setProcessChannelMode(QProcess::MergedChannels);
    // The arguments go in this order: `--program`, the program path, the caller's options, and
    // last the native install folder.
    setup.start(tool, QStringList{QStringLiteral("--program"), program} + setupOptions + QStringList{nativeFolder()});
    // A catalogue of the benchmarks' size takes minutes on a busy machine.
    if (!setup.waitForFinished(600000) || setup.exitStatus() != QProcess::NormalExit || setup.exitCode() != 0) {
        // Channels are merged, so this prints the tool's output and errors together in the order
        // it wrote them. After a timeout it prints whatever had been buffered.
        std::fprintf(stderr, "InstalledProgram: the installation failed:\n%s\n", setup.readAll().constData());
        return;
    }
    // This is set before `programFolder()` is read, so the session's `ProgramFolder` is taken with
    // the installed executable's path in place.
    platform::setExecutablePathForTesting(nativeFolder() + QStringLiteral("/korvante-formulas"));
    session().ProgramFolder = platform::programFolder();
    valid_ = true;
}

InstalledProgram::~InstalledProgram()
{
    // The program is released before the two data objects it was built on, which is the reverse of
    // the order `start` creates them in.
    program_.reset();
    dm2_.reset();
    dm_.reset();
    platform::setExecutablePathForTesting(QString());
    resetSession();
}

QString InstalledProgram::nativeFolder() const
{
    // Trailing slashes are dropped so callers can append `"/korvante-formulas"` without doubling
    // them; for example, `"/x/K/"` becomes `"/x/K"`.
    QString folder = drive_.native(windowsFolder_);
    while (folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

bool InstalledProgram::start(const QStringList& arguments)
{
    program_.reset();
    dm2_.reset();
    dm_.reset();
    // Dialog answers, the exit code and the session are all reset, so nothing from a previous
    // start is read as belonging to this one.
    dialogs().clear();
    exitCode_ = 0;
    resetSession();
    // Argument 0 is the installed executable, as a real launch would give it; callers supply only
    // the arguments after it.
    session().Arguments = QStringList{nativeFolder() + QStringLiteral("/korvante-formulas")} + arguments;
    dm_ = std::make_unique<data::TDM>();
    dm2_ = std::make_unique<data::TDM2>();
    try {
        program_ = std::make_unique<app::FormulaProgram>(*dm_, *dm2_);
    } catch (const platform::ProgramExit& exit) {
        // `program_` was reset above and the construction threw, so it stays empty and
        // `exitCode()` reports the code.
        exitCode_ = exit.code;
        return false;
    }

    return showAndAwaitActivation(*program_, 5000);
}

bool showAndAwaitActivation(app::FormulaProgram& program, int timeoutMs)
{
    catalogue::TFormFormulas& w = program.window();
    bool activated = false;
    // The window's existing callback is chained rather than replaced, so the program's own
    // first-activation work still runs before the flag is set.
    auto firstActivation = w.onFirstActivation;
    w.onFirstActivation = [&activated, firstActivation] {
        if (firstActivation)
            firstActivation();
        activated = true;
    };
    w.show();
    w.activateWindow();
    const QDeadlineTimer deadline(timeoutMs);
    // Events are processed in slices of up to 20 ms until the flag is set or the deadline passes.
    while (!activated && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The callback is restored before returning, because the lambda refers to `activated`, a local
    // that dies with this call.
    w.onFirstActivation = firstActivation;
    // A few extra passes let events that the activation handler queued run before the caller
    // proceeds.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return activated;
}

QWidget& InstalledProgram::window()
{
    return program_->window();
}

controls::FormFormulasControls& InstalledProgram::ui()
{
    return program_->ui();
}

void InstalledProgram::processEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void InstalledProgram::executeCentral(const QString& sql)
{
    execute(QStringLiteral("Dados"), sql);
}

void InstalledProgram::executeTemporary(const QString& sql)
{
    execute(QStringLiteral("Interfac"), sql);
}

void InstalledProgram::execute(const QString& databaseFolder, const QString& sql)
{
    // A new connection is set up, opened and closed for each statement, so statements never go
    // through the program's connections or transactions.
    data::SQLConnection connection(QStringLiteral("TestConnection"));
    data::SetupConnection(connection, databaseFolder);
    connection.Open();
    connection.ExecuteDirect(sql);
    connection.Close();
}

} // namespace korvante::test
