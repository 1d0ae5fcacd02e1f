/*
 * Tests the mapping between Windows-style paths and native paths. Drive letters map to folders set
 * by environment variables or under the home folder, and UNC paths map under a shared root.
 * Existing names are found regardless of case, while folder contents read before stay current.
 * windowsPath maps back using the longest matching root, and programFolder is the executable's
 * folder in Windows form.
 */
#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

using namespace korvante::platform;
using korvante::test::ScratchDrive;

namespace {

// Sets or clears one environment variable for the lifetime of the object.
class ScopedVariable
{
public:
    // Remembers whether the variable was set and its old value, so the destructor can restore
    // either state.
    ScopedVariable(const char* name, std::optional<QString> value) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            previous_ = qgetenv(name);
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    ~ScopedVariable()
    {
        if (previous_)
            qputenv(name_, *previous_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    std::optional<QByteArray> previous_;
};

class PathsTest : public ::testing::Test
{
protected:
    // Clears any executable path a test set, so later tests see the real executable again.
    void TearDown() override { setExecutablePathForTesting(QString()); }

    // "{c}", "{d}" and "{net}" stand for the scratch folders.
    QString expand(QString text) const
    {
        return text.replace("{c}", drive.drive('C')).replace("{d}", drive.drive('D')).replace("{net}", drive.uncRoot());
    }

    void makeFile(const QString& nativePath) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(nativePath).absolutePath()));
        QFile file(nativePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    ScratchDrive drive;
};

struct Case
{
    const char* input;
    const char* expected;
};

TEST_F(PathsTest, MapsWindowsFormToNative)
{
    // Drive letters match in any case, and forward slashes and doubled backslashes are accepted. A
    // UNC path goes under the shared root. A path with no drive keeps its form, with slashes
    // turned around, and an empty path stays empty.
    const Case cases[] = {
        {"C:\\korvante\\Dados\\KORVANTE.BD", "{c}/korvante/Dados/KORVANTE.BD"},
        {"c:\\korvante\\", "{c}/korvante/"},
        {"C:\\", "{c}/"},
        {"d:", "{d}"},
        {"D:\\Interfac01\\ADICIONA.TXT", "{d}/Interfac01/ADICIONA.TXT"},
        {"C:/korvante/CaminhoGDS.txt", "{c}/korvante/CaminhoGDS.txt"},
        {"C:\\a\\\\b", "{c}/a/b"},
        {"\\\\SERVIDOR\\korvante\\Dados\\", "{net}/SERVIDOR/korvante/Dados/"},
        {"\\kvt-nowhere\\k\\", "/kvt-nowhere/k/"},
        {"kvt-nowhere\\x.txt", "kvt-nowhere/x.txt"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nativePath(QString::fromUtf8(c.input)), expand(QString::fromUtf8(c.expected))) << c.input;
}

TEST_F(PathsTest, FindsExistingNamesIgnoringCase)
{
    makeFile(expand("{c}/Korvante/Dados/KORVANTE.BD"));
    makeFile(expand("{c}/Relatório/a.txt"));
    makeFile(expand("{c}/dup/Name"));
    makeFile(expand("{c}/dup/NAME"));
    ASSERT_TRUE(QDir().mkpath(expand("{net}/Host1/Share")));

    // Each part of the path is matched in turn, so the existing folders keep their stored case and
    // only the missing parts keep the case as written.
    const Case cases[] = {
        {"C:\\KORVANTE\\dados\\korvante.bd", "{c}/Korvante/Dados/KORVANTE.BD"},
        {"c:\\korvante\\DADOS\\", "{c}/Korvante/Dados/"},
        // Missing names are kept as written so that they can be created.
        {"C:\\korvante\\Dados\\Novo.txt", "{c}/Korvante/Dados/Novo.txt"},
        {"C:\\korvante\\Nova\\Sub\\korvante.bd", "{c}/Korvante/Nova/Sub/korvante.bd"},
        {"C:\\RELATÓRIO\\A.TXT", "{c}/Relatório/a.txt"},
        // The exact spelling wins over another that differs only in case.
        {"C:\\dup\\NAME", "{c}/dup/NAME"},
        {"C:\\dup\\Name", "{c}/dup/Name"},
        // Neither: the first in name order, whatever order the folder lists them in.
        {"C:\\dup\\name", "{c}/dup/NAME"},
        {"\\\\HOST1\\share\\", "{net}/Host1/Share/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nativePath(QString::fromUtf8(c.input)), expand(QString::fromUtf8(c.expected))) << c.input;
}

// Folders looked through are remembered while unchanged: a name added, removed or renamed since is seen at once.
TEST_F(PathsTest, SeesChangesOfAFolderReadBefore)
{
    makeFile(expand("{c}/Quiet/Name.txt"));
    // Only a folder unchanged for some seconds is remembered.
    QThread::msleep(3200);
    EXPECT_EQ(nativePath("C:\\quiet\\name.TXT"), expand("{c}/Quiet/Name.txt"));
    EXPECT_EQ(nativePath("C:\\QUIET\\NAME.txt"), expand("{c}/Quiet/Name.txt"));

    makeFile(expand("{c}/Quiet/Other.txt"));
    // A file added after the folder was remembered is found at once.
    EXPECT_EQ(nativePath("C:\\quiet\\OTHER.TXT"), expand("{c}/Quiet/Other.txt"));
    ASSERT_TRUE(QFile::rename(expand("{c}/Quiet/Name.txt"), expand("{c}/Quiet/NAME.TXT")));
    // A rename that changes only case is seen, and the new spelling is returned.
    EXPECT_EQ(nativePath("C:\\quiet\\name.txt"), expand("{c}/Quiet/NAME.TXT"));
    ASSERT_TRUE(QFile::remove(expand("{c}/Quiet/NAME.TXT")));
    // Once the file is gone, the name is kept as written.
    EXPECT_EQ(nativePath("C:\\quiet\\name.txt"), expand("{c}/Quiet/name.txt"));
    // The same path made anew is another folder.
    ASSERT_TRUE(QDir(expand("{c}/Quiet")).removeRecursively());
    makeFile(expand("{c}/QUIET/Name.txt"));
    EXPECT_EQ(nativePath("C:\\quiet\\NAME.TXT"), expand("{c}/QUIET/Name.txt"));
}

TEST_F(PathsTest, UnsetDrivesLiveUnderTheHomeFolder)
{
    // HOME points at the scratch root and both drive variables are cleared, so the default
    // location under the home folder is used.
    ScopedVariable home("HOME", drive.root());
    ScopedVariable c("KORVANTE_DRIVE_C", std::nullopt);
    ScopedVariable f("KORVANTE_DRIVE_F", std::nullopt);
    EXPECT_EQ(nativePath("C:\\korvante\\"), drive.root() + "/.korvante/drive_c/korvante/");
    EXPECT_EQ(nativePath("f:\\x"), drive.root() + "/.korvante/drive_f/x");
    // The default folder maps back to its drive letter.
    EXPECT_EQ(windowsPath(drive.root() + "/.korvante/drive_c/korvante"), "C:\\korvante");
}

TEST_F(PathsTest, MapsNativeBackToWindowsForm)
{
    ASSERT_TRUE(QDir().mkpath(expand("{c}/inner")));
    // Drive E's root lies inside drive C's, so the paths below check which one wins.
    ScopedVariable e("KORVANTE_DRIVE_E", expand("{c}/inner/"));
    const Case cases[] = {
        {"{c}/korvante/KORVANTE.INI", "C:\\korvante\\KORVANTE.INI"},
        {"{c}", "C:\\"},
        {"{c}/", "C:\\"},
        {"{d}/Dados/../Interfac01", "D:\\Interfac01"},
        {"{net}/SERVIDOR/korvante/x.txt", "\\\\SERVIDOR\\korvante\\x.txt"},
        // The longest root holding the path names the drive.
        {"{c}/inner/x", "E:\\x"},
        {"{c}/innerx", "C:\\innerx"},
        {"/kvt-nowhere/a/b", "\\kvt-nowhere\\a\\b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowsPath(expand(QString::fromUtf8(c.input))), QString::fromUtf8(c.expected)) << c.input;

    // Links are resolved when the written path is under no root.
    ASSERT_TRUE(QFile::link(expand("{d}"), drive.root() + "/link-to-d"));
    EXPECT_EQ(windowsPath(drive.root() + "/link-to-d/x"), "D:\\x");

    // Each Windows path maps to native and back unchanged.
    for (const char* path : {"C:\\korvante\\Dados\\KORVANTE.BD", "\\\\SRV\\k", "D:\\"})
        EXPECT_EQ(windowsPath(nativePath(path)), path);
}

TEST_F(PathsTest, ProgramFolderIsTheExecutableFolderInWindowsForm)
{
    // programFolder always ends with a backslash, even at a drive root or UNC share.
    const Case cases[] = {
        {"{c}/korvante/korvante-formulas", "C:\\korvante\\"},
        {"{c}/korvante-formulas", "C:\\"},
        {"{net}/SRV/korvante/korvante-formulas", "\\\\SRV\\korvante\\"},
        {"/kvt-nowhere/bin/korvante-formulas", "\\kvt-nowhere\\bin\\"},
    };
    for (const Case& c : cases) {
        setExecutablePathForTesting(expand(QString::fromUtf8(c.input)));
        EXPECT_EQ(programFolder(), QString::fromUtf8(c.expected)) << c.input;
    }

    setExecutablePathForTesting(QString());
    // With no override, the folder of the running executable, taken from /proc/self/exe, must
    // match.
    const QString running = QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).absolutePath();
    EXPECT_TRUE(programFolder().endsWith("\\"));
    EXPECT_EQ(QFileInfo(nativePath(programFolder())).canonicalFilePath(), QFileInfo(running).canonicalFilePath());
}

} // namespace
