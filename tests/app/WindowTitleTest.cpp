// The title the window system receives, read back from a real X server (Xvfb): what the title bar shows.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace {

using namespace korvante;

// The names of the top-level windows of one program on an X display, as xwininfo lists them.
QStringList windowNames(const QString& display, const QString& program)
{
    // Runs xwininfo on the given display rather than the test's own, by overriding DISPLAY in a
    // copy of the environment.
    QProcess xwininfo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    xwininfo.setProcessEnvironment(environment);
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    xwininfo.waitForFinished(10000);
    QStringList names;
    // Matches lines of the form 0x… "title": ("program" and captures the title between the first
    // pair of quotes. The program name is placed into the pattern as it is given.
    const QRegularExpression line(QStringLiteral("^\\s*0x[0-9a-f]+ \"(.*)\": \\(\"%1\" ").arg(program));
    for (const QString& text : QString::fromUtf8(xwininfo.readAllStandardOutput()).split(u'\n')) {
        if (const auto match = line.match(text); match.hasMatch())
            names << match.captured(1);
    }
    return names;
}

TEST(WindowTitleTest, TheTitleBarShowsTheCaptionAsGivenWithNothingAppended)
{
    // Skipped rather than failed when either tool is missing.
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "Xvfb and xwininfo (x11-utils) are needed";

    test::ScratchDrive drive;
    const QString folder = drive.drive('D') + QStringLiteral("/K");
    QProcess setup;
    setup.setProcessChannelMode(QProcess::MergedChannels);
    // Installs the program into a scratch folder with the setup tool and allows it up to two
    // minutes.
    setup.start(test::setupToolPath(), {QStringLiteral("--program"), test::programPath(), folder});
    ASSERT_TRUE(setup.waitForFinished(120000) && setup.exitCode() == 0) << setup.readAll().toStdString();

    // The first free display number.
    int number = 90;
    // A display is taken as busy when either its socket or its lock file exists, so numbering
    // starts at 90 and counts up past any running server.
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
           QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
        ++number;
    const QString display = QStringLiteral(":%1").arg(number);
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted(10000));
    // Waits at most 100 times 50 ms for Xvfb's socket to appear before starting the program.
    for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); ++i)
        QThread::msleep(50);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    // Forces the X11 platform plugin so the window really reaches the Xvfb server.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    // Started with no arguments, the program opens in maintenance mode, whose caption the loop
    // below waits for.
    program.start(folder + QStringLiteral("/korvante-formulas"), {});
    ASSERT_TRUE(program.waitForStarted(10000));

    QStringList names;
    // Polls at most 100 times, 100 ms apart, until the expected caption appears, with its two
    // leading blanks kept.
    for (int i = 0; i < 100 && !names.contains(QStringLiteral("  Cadastro de Fórmulas")); ++i) {
        QThread::msleep(100);
        names = windowNames(display, QStringLiteral("korvante-formulas"));
    }
    // Both processes are stopped before the expectations run, so a failed expectation leaves no
    // program or display running.
    program.terminate();
    program.waitForFinished(10000);
    xvfb.terminate();
    xvfb.waitForFinished(10000);

    EXPECT_TRUE(names.contains(QStringLiteral("  Cadastro de Fórmulas"))) << names.join(u'|').toStdString();
    // No window of the program may carry that text in its title.
    for (const QString& name : names)
        EXPECT_FALSE(name.contains(QStringLiteral("Pré-Definidas"))) << name.toStdString();
}

} // namespace
