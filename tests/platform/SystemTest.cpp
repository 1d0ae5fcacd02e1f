/*
 * Tests the system services. systemUserName gives a non-empty name of at most 49 characters.
 * ScriptedDialogsScope swaps in scripted dialogs, a settable clock and a recording pause, and
 * restores the real ones when it ends. ScratchDrive sets the drive variables and restores them
 * when it ends, removing its folder.
 */
#include "platform/System.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace korvante::platform;
using namespace korvante::test;

TEST(SystemTest, UserNameFitsTheBuffer)
{
    const QString name = systemUserName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_LE(name.size(), 49);
}

TEST(SystemTest, ScopeInstallsAndRestoresClockPauseAndDialogs)
{
    {
        // While the scope lives, dialogs(), clock() and pause() return its objects.
        korvante::test::ScriptedDialogsScope scope;
        EXPECT_EQ(&dialogs(), &scope.dialogs());
        const QDateTime at(QDate(2023, 1, 2), QTime(3, 4, 5));
        scope.clock().set(at);
        EXPECT_EQ(korvante::platform::clock().now(), at);
        korvante::platform::pause().sleep(3000);
        korvante::platform::pause().sleep(500);
        // The recording pause sums the requested milliseconds and counts the calls.
        EXPECT_EQ(scope.pause().totalMilliseconds(), 3500);
        EXPECT_EQ(scope.pause().calls(), 2);
    }
    // After the scope ends, the dialogs are Qt boxes again, the clock is within 5 seconds of real
    // time and the pause no longer records.
    EXPECT_NE(dynamic_cast<QtDialogs*>(&dialogs()), nullptr);
    EXPECT_LE(qAbs(korvante::platform::clock().now().secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(dynamic_cast<RecordingPause*>(&korvante::platform::pause()), nullptr);
}

TEST(SystemTest, ScratchDriveRestoresTheEnvironment)
{
    // A preset C variable and an unset D variable check that both states come back.
    qputenv("KORVANTE_DRIVE_C", "/kvt-before");
    qunsetenv("KORVANTE_DRIVE_D");
    QString root;
    {
        korvante::test::ScratchDrive drive;
        root = drive.root();
        EXPECT_TRUE(root.startsWith("/tmp/"));
        EXPECT_EQ(drive.native("C:\\x"), drive.drive('C') + "/x");
        EXPECT_TRUE(QDir(drive.drive('d')).exists());
        EXPECT_EQ(qEnvironmentVariable("KORVANTE_UNC_ROOT"), drive.uncRoot());
    }
    EXPECT_EQ(qgetenv("KORVANTE_DRIVE_C"), "/kvt-before");
    EXPECT_FALSE(qEnvironmentVariableIsSet("KORVANTE_DRIVE_D"));
    // The scratch folder is removed with the object.
    EXPECT_FALSE(QDir(root).exists());
    qunsetenv("KORVANTE_DRIVE_C");
}
