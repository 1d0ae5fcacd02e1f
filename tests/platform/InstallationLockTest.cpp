/*
 * Tests the installation lock file. Programs hold it shared and the tool takes it exclusively.
 * holdShared fails while the file does not exist, and tryExclusive creates it. A shared holder
 * makes tryExclusive Busy and an exclusive holder makes every other attempt Busy. Moving a lock
 * moves the hold, and the file stays after release.
 */
#include "platform/InstallationLock.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace korvante::platform;
using korvante::test::ScratchDrive;
using State = InstallationLock::State;

namespace {

TEST(InstallationLock, ProgramsShareItAndTheToolTakesItOnlyWhenNoneRuns)
{
    ScratchDrive drive;
    // The lock file sits in the given folder, with or without a trailing backslash.
    EXPECT_EQ(installationLockPath("D:\\k\\"), "D:\\k\\KORVANTE.LCK");
    EXPECT_EQ(installationLockPath("D:\\k"), "D:\\k\\KORVANTE.LCK");
    const QString path = installationLockPath("D:\\");
    // The tool makes the file; a program never does.
    EXPECT_EQ(InstallationLock::holdShared(path, 0).state(), State::Failed);
    EXPECT_FALSE(QFileInfo::exists(drive.drive('D') + "/KORVANTE.LCK"));
    // The lock returned here is a temporary, and the shared holds below succeed, so it does not
    // outlast this statement.
    EXPECT_EQ(InstallationLock::tryExclusive(path).state(), State::Held);

    {
        // The maintenance window and a search-mode run at once.
        InstallationLock maintenance = InstallationLock::holdShared(path, 0);
        InstallationLock search = InstallationLock::holdShared(path, 0);
        EXPECT_EQ(maintenance.state(), State::Held);
        EXPECT_EQ(search.state(), State::Held);

        EXPECT_EQ(InstallationLock::tryExclusive(path).state(), State::Busy);
        maintenance.release();
        // One shared holder left is enough to keep the tool out.
        EXPECT_EQ(InstallationLock::tryExclusive(path).state(), State::Busy);
    }

    InstallationLock tool = InstallationLock::tryExclusive(path);
    EXPECT_EQ(tool.state(), State::Held);
    EXPECT_EQ(InstallationLock::holdShared(path, 0).state(), State::Busy);
    EXPECT_EQ(InstallationLock::tryExclusive(path).state(), State::Busy);
    InstallationLock moved = std::move(tool);
    // After the move only the new object holds the lock, and the moved-from one reports not held.
    EXPECT_FALSE(tool.isHeld());
    EXPECT_EQ(InstallationLock::holdShared(path, 0).state(), State::Busy);
    moved.release();
    EXPECT_EQ(InstallationLock::holdShared(path, 0).state(), State::Held);

    // The file stays: removing it would let a later holder lock a new file beside an old holder.
    EXPECT_TRUE(QFileInfo(drive.drive('D') + "/KORVANTE.LCK").isFile());
    // A missing folder is Failed, not Busy.
    EXPECT_EQ(InstallationLock::tryExclusive("D:\\sem-pasta\\KORVANTE.LCK").state(), State::Failed);
}

} // namespace
