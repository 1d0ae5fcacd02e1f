/*
 * Implements the test helpers declared in TestSupport.h. application() creates the one
 * QApplication of the process and never frees it. ScratchDrive makes c, d and net folders in a
 * temporary folder and points three environment variables at them, saving the earlier values and
 * putting them back on destruction. ScriptedDialogsScope installs its doubles into the platform
 * layer while it lives. The two path functions let the environment override the paths the build
 * supplies.
 */
#include "support/TestSupport.h"

#include "platform/Fonts.h"

#include "platform/Paths.h"

#include <QDate>
#include <QDir>
#include <QTime>

namespace korvante::test {

QApplication& application()
{
    // Repeated calls from different suites return this same object.
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    // A core application without widgets cannot be turned into a QApplication, so the process
    // stops.
    if (QCoreApplication::instance())
        qFatal("A QCoreApplication without widgets exists already");
    // Offscreen lets tests run without a display; a platform the environment already names is
    // kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because Qt requires argc and argv to stay valid for the whole lifetime of the
    // application.
    static int argc = 1;
    static char name[] = "korvante-tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down after the static destructors have run is not safe.
    auto* app = new QApplication(argc, argv);
    platform::installFontSubstitutes(); // the program's fonts, as the program asks for them
    return *app;
}

ScratchDrive::ScratchDrive() : dir_(QStringLiteral("/tmp/kvt-XXXXXX"))
{
    if (!dir_.isValid())
        return;
    const std::pair<const char*, const char*> mapping[] = {
        {"KORVANTE_DRIVE_C", "c"},
        {"KORVANTE_DRIVE_D", "d"},
        {"KORVANTE_UNC_ROOT", "net"},
    };
    for (const auto& [variable, folder] : mapping) {
        QDir(dir_.path()).mkdir(QString::fromLatin1(folder));
        // An empty optional records that the variable was unset, which is different from set to an
        // empty value.
        SavedVariable saved{variable, std::nullopt};
        if (qEnvironmentVariableIsSet(variable))
            saved.value = qgetenv(variable);
        saved_.push_back(saved);
        // encodeName gives the bytes the local file system expects for the path.
        qputenv(variable, QFile::encodeName(dir_.path() + u'/' + QString::fromLatin1(folder)));
    }
}

ScratchDrive::~ScratchDrive()
{
    for (const SavedVariable& saved : saved_) {
        // Variables that had no value are removed rather than set to empty.
        if (saved.value)
            qputenv(saved.name.constData(), *saved.value);
        else
            qunsetenv(saved.name.constData());
    }
}

QString ScratchDrive::root() const
{
    return dir_.path();
}

QString ScratchDrive::native(const QString& windowsPath) const
{
    return platform::nativePath(windowsPath);
}

QString ScratchDrive::drive(char letter) const
{
    // Lower-casing makes 'C' and 'c' both give root + "/c".
    return dir_.path() + u'/' + QChar(letter).toLower();
}

QString ScratchDrive::uncRoot() const
{
    return dir_.path() + QStringLiteral("/net");
}

ScriptedDialogsScope::ScriptedDialogsScope()
    : dialogs_(std::make_shared<test::ScriptedDialogs>()),
      clock_(std::make_shared<test::FixedClock>(QDateTime(QDate(2024, 3, 15), QTime(10, 0, 0)))),
      pause_(std::make_shared<test::RecordingPause>())
{
    platform::setDialogs(dialogs_);
    platform::setClock(clock_);
    platform::setPause(pause_);
}

ScriptedDialogsScope::~ScriptedDialogsScope()
{
    platform::setDialogs(nullptr);
    platform::setClock(nullptr);
    platform::setPause(nullptr);
}

QString setupToolPath()
{
    // An empty variable counts as unset, so the built tool is used.
    return qEnvironmentVariable("KORVANTE_SETUP_TOOL", QStringLiteral(KORVANTE_BUILT_SETUP_TOOL));
}

QString programPath()
{
    return qEnvironmentVariable("KORVANTE_PROGRAM", QStringLiteral(KORVANTE_BUILT_PROGRAM));
}

} // namespace korvante::test
