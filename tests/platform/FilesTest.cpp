/*
 * Tests the file helpers on a scratch drive C, using Windows-style paths. writeTextLines must
 * write Windows-1252 lines ended by CRLF, replace the whole file and throw FileError naming the
 * path. readTextLines must accept any line ending, copyFileOver must replace a target or fail
 * without harm, and the create and exists helpers must match names in any case. Off Windows, a
 * child process with a file size limit imitates a full disk, to show that a failed write or copy
 * leaves the old file and no temporary file behind.
 */
#include "platform/Files.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace korvante::platform;
using korvante::test::ScratchDrive;

namespace {

// Each test gets a fresh scratch drive, and c is the native folder standing for C:.
class FilesTest : public ::testing::Test
{
protected:
    void put(const QString& nativePath, const QByteArray& bytes)
    {
        QFile file(nativePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray bytesOf(const QString& nativePath)
    {
        QFile file(nativePath);
        // "<missing>" lets a check tell a missing file from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    ScratchDrive drive;
    const QString c = drive.drive('C');
};

TEST_F(FilesTest, WritesWindows1252LinesEndedByCrLf)
{
    // Every line, including the last empty one, ends with CRLF, and é, ç, ã and € become single
    // Windows-1252 bytes.
    writeTextLines("C:\\Relatório de Erros.txt", {QString::fromUtf8("Relatório"), QString::fromUtf8("ação €"), ""});
    EXPECT_EQ(bytesOf(c + QString::fromUtf8("/Relatório de Erros.txt")), "Relat\xF3rio\r\na\xE7\xE3o \x80\r\n\r\n");

    // A shorter text replaces the file whole.
    writeTextLines("c:\\relatório de erros.txt", {"x"});
    EXPECT_EQ(bytesOf(c + QString::fromUtf8("/Relatório de Erros.txt")), "x\r\n");
    // An empty list gives an empty file, not a missing one.
    writeTextLines("C:\\vazio.txt", {});
    EXPECT_EQ(bytesOf(c + "/vazio.txt"), "");
}

TEST_F(FilesTest, WriteFailureNamesTheFile)
{
    try {
        // The parent folder does not exist, so the write must throw and the message must contain
        // the path as written.
        writeTextLines("C:\\nao-existe\\ULTATIV.LLF", {"x"});
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_TRUE(error.message().contains("C:\\nao-existe\\ULTATIV.LLF")) << error.message().toStdString();
    }
    ASSERT_TRUE(QDir(c).mkdir("pasta"));
    // A folder with that name is not a file that can be written.
    EXPECT_THROW(writeTextLines("C:\\pasta", {"x"}), FileError);
}

TEST_F(FilesTest, ReadsLinesWithAnyEnding)
{
    // A final line ending adds no empty line: "a\nb" and "a\nb\n" both read as two lines. A file
    // of just "\r\n" is one empty line, and an empty file is an empty list, not a missing one.
    const std::pair<QByteArray, QStringList> cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb\n\n", {"a", "", "b", ""}},
        {"\r\n", {""}},
        {"", {}},
        {"caf\xE9 \x93x\x94", {QString::fromUtf8("café “x”")}},
    };
    for (const auto& [bytes, lines] : cases) {
        put(c + "/KORVANTE.INI", bytes);
        const auto read = readTextLines("C:\\korvante.ini");
        ASSERT_TRUE(read.has_value()) << bytes.toStdString();
        EXPECT_EQ(*read, lines) << bytes.toStdString();
    }
    // Both a missing file and a folder give no value.
    EXPECT_FALSE(readTextLines("C:\\falta.txt").has_value());
    EXPECT_FALSE(readTextLines("C:\\").has_value());
}

TEST_F(FilesTest, CopyFileOverReplacesTheTarget)
{
    put(c + "/KORVANTE.INI", "novo\r\n");
    ASSERT_TRUE(QDir(c).mkdir("Interfac01"));
    put(c + "/Interfac01/ADICIONA.TXT", "antigo e mais longo\r\n");

    // Both paths are matched regardless of case, and the shorter source fully replaces the longer
    // target.
    EXPECT_TRUE(copyFileOver("C:\\korvante.ini", "C:\\INTERFAC01\\ADICIONA.TXT"));
    EXPECT_EQ(bytesOf(c + "/Interfac01/ADICIONA.TXT"), "novo\r\n");
    EXPECT_TRUE(copyFileOver("C:\\KORVANTE.INI", "C:\\copia.txt"));
    EXPECT_EQ(bytesOf(c + "/copia.txt"), "novo\r\n");
    // A file copied onto itself is kept.
    EXPECT_TRUE(copyFileOver("C:\\KORVANTE.INI", "C:\\KORVANTE.INI"));
    EXPECT_EQ(bytesOf(c + "/KORVANTE.INI"), "novo\r\n");
}

TEST_F(FilesTest, CopyFileOverFailsWithoutHarm)
{
    put(c + "/alvo.txt", "alvo");
    // A missing source fails before the target is touched.
    EXPECT_FALSE(copyFileOver("C:\\falta.txt", "C:\\alvo.txt"));
    EXPECT_EQ(bytesOf(c + "/alvo.txt"), "alvo");
    EXPECT_FALSE(copyFileOver("C:\\alvo.txt", "C:\\sem-pasta\\alvo.txt"));
    // The copy does not create the target's folder.
    EXPECT_FALSE(QFile::exists(c + "/sem-pasta"));
    ASSERT_TRUE(QDir(c).mkdir("pasta"));
    // A target that is a folder fails, as does a source that is a folder, and nothing is left
    // inside the folder.
    EXPECT_FALSE(copyFileOver("C:\\alvo.txt", "C:\\pasta"));
    EXPECT_FALSE(copyFileOver("C:\\pasta", "C:\\outro.txt"));
    EXPECT_TRUE(QDir(c + "/pasta").isEmpty());
}

TEST_F(FilesTest, CreatesOneFolderAtATime)
{
    EXPECT_TRUE(createFolder("C:\\Korvante"));
    EXPECT_TRUE(folderExists("c:\\KORVANTE"));
    // createFolder returns false when the folder already exists, in any case.
    EXPECT_FALSE(createFolder("C:\\korvante"));
    // Only the last folder of the path is made, so a missing parent means failure.
    EXPECT_FALSE(createFolder("C:\\a\\b"));
    EXPECT_FALSE(folderExists("C:\\a"));

    put(c + "/Korvante/x.txt", "x");
    EXPECT_TRUE(fileExists("C:\\KORVANTE\\X.TXT"));
    // fileExists is false for a folder, and folderExists is false for a file.
    EXPECT_FALSE(fileExists("C:\\korvante"));
    EXPECT_FALSE(folderExists("C:\\korvante\\x.txt"));
}

#ifndef _WIN32
// Runs `step` in a child process whose files cannot grow past `limit` bytes, as on a full disk, and returns
// what the step reported (through a pipe, which the limit does not touch).
QString underFileSizeLimit(rlim_t limit, const std::function<QString()>& step)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // The soft and hard limits are set the same, so the step cannot raise its own limit.
        const rlimit bound{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &bound);
        const QByteArray reported = step().toUtf8();
        (void)!::write(channel[1], reported.constData(), reported.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray reported;
    char buffer[512];
    // Reads until end of file, which comes once the child has exited and closed its end of the
    // pipe.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        reported.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that was killed reports nothing, so this is told apart from an empty report.
    if (!WIFEXITED(status))
        return QStringLiteral("<child died>");
    return QString::fromUtf8(reported);
}

TEST_F(FilesTest, AFullDiskKeepsTheOldFileAndReportsTheFailure)
{
    ASSERT_TRUE(QDir(c).mkpath("korvante"));
    ASSERT_TRUE(QDir(c).mkpath("k/Interfac01"));
    put(c + "/korvante/ULTATIV.LLF", "01/02/03\r\n04:05:06\r\n");
    put(c + "/k/Interfac01/ADICIONA.TXT", "aviso anterior\r\n");
    // 600 bytes is already over the 16-byte limit, so this source cannot be copied in the child.
    put(c + "/k/KORVANTE.INI", QByteArray(600, 'x'));

    auto writing = [](const QString& path, const QStringList& lines) {
        return [=]() -> QString {
            try {
                writeTextLines(path, lines);
                return QStringLiteral("gravado");
            } catch (const FileError& error) {
                return error.message();
            }
        };
    };
    const struct
    {
        const char* what;
        std::function<QString()> step;
        QString reported;
        QString file;
        QByteArray kept;
    } cases[] = {
        {"activity stamp", writing("C:\\korvante\\ULTATIV.LLF", {"07/03/09", "14:05:30"}),
         QString::fromUtf8("Não foi possível gravar o arquivo \"C:\\korvante\\ULTATIV.LLF\"."), "/korvante/ULTATIV.LLF",
         "01/02/03\r\n04:05:06\r\n"},
        {"notice copy",
         [] {
             // copyFileOver gives only a bool, so the step turns it into text the parent can
             // compare.
             return copyFileOver("C:\\k\\KORVANTE.INI", "C:\\k\\Interfac01\\ADICIONA.TXT") ? QStringLiteral("copiado")
                                                                                           : QStringLiteral("falhou");
         },
         "falhou", "/k/Interfac01/ADICIONA.TXT", "aviso anterior\r\n"},
        {"configuration", writing("C:\\k\\KORVANTE.INI", {QString(600, u'y')}),
         QString::fromUtf8("Não foi possível gravar o arquivo \"C:\\k\\KORVANTE.INI\"."), "/k/KORVANTE.INI",
         QByteArray(600, 'x')},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        // Room for a few bytes: the temporary file is made, its writing fails.
        EXPECT_EQ(underFileSizeLimit(16, t.step), t.reported);
        EXPECT_EQ(bytesOf(c + t.file), t.kept);
        const QFileInfo file(c + t.file);
        // The file under test must be the only file left in its folder.
        EXPECT_EQ(file.dir().entryList(QDir::Files), QStringList{file.fileName()}) << "a temporary file was left";
    }
}
#endif

} // namespace
