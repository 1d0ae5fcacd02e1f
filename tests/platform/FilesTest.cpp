#include "platform/Files.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace korvante::platform;
using korvante::test::ScratchDrive;

namespace {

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
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    ScratchDrive drive;
    const QString c = drive.drive('C');
};

TEST_F(FilesTest, WritesWindows1252LinesEndedByCrLf)
{
    writeTextLines("C:\\Relatório de Erros.txt", {QString::fromUtf8("Relatório"), QString::fromUtf8("ação €"), ""});
    EXPECT_EQ(bytesOf(c + QString::fromUtf8("/Relatório de Erros.txt")), "Relat\xF3rio\r\na\xE7\xE3o \x80\r\n\r\n");

    // A shorter text replaces the file whole.
    writeTextLines("c:\\relatório de erros.txt", {"x"});
    EXPECT_EQ(bytesOf(c + QString::fromUtf8("/Relatório de Erros.txt")), "x\r\n");
    writeTextLines("C:\\vazio.txt", {});
    EXPECT_EQ(bytesOf(c + "/vazio.txt"), "");
}

TEST_F(FilesTest, WriteFailureNamesTheFile)
{
    try {
        writeTextLines("C:\\nao-existe\\ULTATIV.LLF", {"x"});
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_TRUE(error.message().contains("C:\\nao-existe\\ULTATIV.LLF")) << error.message().toStdString();
    }
    ASSERT_TRUE(QDir(c).mkdir("pasta"));
    EXPECT_THROW(writeTextLines("C:\\pasta", {"x"}), FileError);
}

TEST_F(FilesTest, ReadsLinesWithAnyEnding)
{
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
    EXPECT_FALSE(readTextLines("C:\\falta.txt").has_value());
    EXPECT_FALSE(readTextLines("C:\\").has_value());
}

TEST_F(FilesTest, CopyFileOverReplacesTheTarget)
{
    put(c + "/KORVANTE.INI", "novo\r\n");
    ASSERT_TRUE(QDir(c).mkdir("Interfac01"));
    put(c + "/Interfac01/ADICIONA.TXT", "antigo e mais longo\r\n");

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
    EXPECT_FALSE(copyFileOver("C:\\falta.txt", "C:\\alvo.txt"));
    EXPECT_EQ(bytesOf(c + "/alvo.txt"), "alvo");
    EXPECT_FALSE(copyFileOver("C:\\alvo.txt", "C:\\sem-pasta\\alvo.txt"));
    EXPECT_FALSE(QFile::exists(c + "/sem-pasta"));
    ASSERT_TRUE(QDir(c).mkdir("pasta"));
    EXPECT_FALSE(copyFileOver("C:\\alvo.txt", "C:\\pasta"));
    EXPECT_FALSE(copyFileOver("C:\\pasta", "C:\\outro.txt"));
    EXPECT_TRUE(QDir(c + "/pasta").isEmpty());
}

TEST_F(FilesTest, CreatesOneFolderAtATime)
{
    EXPECT_TRUE(createFolder("C:\\Korvante"));
    EXPECT_TRUE(folderExists("c:\\KORVANTE"));
    EXPECT_FALSE(createFolder("C:\\korvante"));
    EXPECT_FALSE(createFolder("C:\\a\\b"));
    EXPECT_FALSE(folderExists("C:\\a"));

    put(c + "/Korvante/x.txt", "x");
    EXPECT_TRUE(fileExists("C:\\KORVANTE\\X.TXT"));
    EXPECT_FALSE(fileExists("C:\\korvante"));
    EXPECT_FALSE(folderExists("C:\\korvante\\x.txt"));
}

} // namespace
