/*
 * Exercises ReadConfiguration, which reads KORVANTE.INI from the program folder into the session,
 * and TrimBlanks. The fixture points the executable at D:\K, so the program folder becomes D:\K\,
 * and writes the file as Windows-1252 lines ended by CR LF. A line is recognised only by an exact
 * 48-character label. Its value starts at column 50, is trimmed of spaces and is cut to a width
 * set per setting, and the last of any repeated label wins. Dialogs are captured by the scripted
 * scope so their text can be checked, and fatal errors surface as a thrown ProgramExit.
 */
#include "shell/Configuration.h"

#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/ProgramExit.h"
#include "session/Session.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using namespace korvante;
using shell::ReadConfiguration;
using shell::TrimBlanks;

// Every label is 48 characters, so the single space lands in column 49 and the value begins in
// column 50, where ReadConfiguration starts reading.
QString line(const char* label, const QString& value)
{
    return QString::fromLatin1(label) + u' ' + value;
}

// Labels reused by several tests; each must equal a recognised label character for character, dots
// and colon included.
const char* const Colour = "COR DE FUNDO DAS TELAS.........................:";
const char* const Price = "USAR PRECO PADRAO DAS FORMULAS PREDEFINIDAS....:";
const char* const ActivityLog = "LOG DE ATIVIDADES..............................:";
const char* const Central = "IP DO SERVIDOR CENTRAL.........................:";

class ConfigurationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::application();
        resetSession();
        ASSERT_TRUE(QDir().mkpath(drive.drive('D') + QStringLiteral("/K")));
        platform::setExecutablePathForTesting(drive.drive('D') + QStringLiteral("/K/korvante-formulas"));
    }
    // Clears the executable override so later code falls back to the real executable path.
    void TearDown() override { platform::setExecutablePathForTesting(QString()); }

    // Writes the lines as Windows-1252 with CR LF after each one, the last included; an empty last
    // entry therefore adds a blank line.
    void writeIni(const QStringList& lines)
    {
        QFile file(drive.drive('D') + QStringLiteral("/K/KORVANTE.INI"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(platform::toCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

    test::ScratchDrive drive;
    test::ScriptedDialogsScope scope;
};

TEST(TrimBlanksTest, RemovesOnlySpacesAtBothEnds)
{
    EXPECT_EQ(TrimBlanks(QStringLiteral("  Sim  ")), QStringLiteral("Sim"));
    // Only the space character is trimmed: a tab at either end, and spaces inside the text, stay.
    EXPECT_EQ(TrimBlanks(QStringLiteral("\tSim a \t")), QStringLiteral("\tSim a \t"));
    // Text made only of spaces trims to an empty string.
    EXPECT_EQ(TrimBlanks(QStringLiteral("   ")), QString());
    EXPECT_EQ(TrimBlanks(QString()), QString());
}

TEST_F(ConfigurationTest, ReadsEachRecognisedLabelFromTheFixedColumns)
{
    // The central address loses its surrounding spaces, and "Sim, sempre" under the activity log
    // label is cut to its first three characters, "Sim"; a well-formed file shows no dialog.
    writeIni({
        QStringLiteral("[KORVANTE]"),
        line(Central, QStringLiteral("  192.168.0.10  ")),
        line("IP DA ESTACAO DO USUARIO.......................:", QStringLiteral("10.0.0.2")),
        line("IP DO BACKUP DO BD LOCAL (BKPPED)..............:", QStringLiteral("10.0.0.3")),
        line(Colour, QStringLiteral("16315375")),
        line(ActivityLog, QStringLiteral("Sim, sempre")),
        line(Price, QStringLiteral("   Sim   ")),
        line("LOG ATIVADO....................................:", QStringLiteral("Não")),
        line("TEMPO PARA LOGOFF AUTOMATICO...................:", QStringLiteral("30")),
        QString(),
    });
    ReadConfiguration();
    const Session& s = session();
    // The program folder is the executable's folder in Windows form, with a trailing backslash.
    EXPECT_EQ(s.ProgramFolder.text(), QStringLiteral("D:\\K\\"));
    EXPECT_EQ(s.CentralServerAddress.text(), QStringLiteral("192.168.0.10"));
    EXPECT_EQ(s.WorkstationAddress.text(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(s.LocalBackupAddress.text(), QStringLiteral("10.0.0.3"));
    EXPECT_EQ(s.BackgroundColour, 16315375u);
    EXPECT_EQ(s.ActivityLogSetting.text(), QStringLiteral("Sim"));
    EXPECT_EQ(s.UseDefaultFormulaPrice.text(), QStringLiteral("Sim"));
    EXPECT_EQ(s.LogEnabledSetting.text(), QStringLiteral("Não"));
    EXPECT_EQ(s.AutoLogoffTime.text(), QStringLiteral("30"));
    EXPECT_TRUE(scope.dialogs().messages().isEmpty());
}

struct LineCase
{
    const char* name;
    QString line;
    // Empty when the line must not be recognised, since the price setting then keeps its empty
    // default.
    QString expectedPrice; // UseDefaultFormulaPrice after reading the line
};

TEST_F(ConfigurationTest, LinesAreMatchedByTheirExactLabelAndColumns)
{
    const QString label = QString::fromLatin1(Price);
    // Removing or inserting a dot at index 40 changes the label text, so the line is ignored.
    // "XSim" shows that column 49 is skipped whatever it holds. A 49-character line has no value
    // column at all.
    const LineCase cases[] = {
        {"exact", line(Price, QStringLiteral("Sim")), QStringLiteral("Sim")},
        {"lower-case value kept as typed", line(Price, QStringLiteral("sim")), QStringLiteral("sim")},
        {"lower-case label", line(Price, QStringLiteral("Sim")).replace(0, 4, QStringLiteral("usar")), QString()},
        {"one dot less", QString(label).remove(40, 1) + QStringLiteral("  Sim"), QString()},
        {"one dot more", QString(label).insert(40, u'.') + QStringLiteral(" Sim"), QString()},
        {"column 49 is not read", label + QStringLiteral("XSim"), QStringLiteral("Sim")},
        {"shorter than 50 characters", label + u' ', QString()},
        {"tabs are not blanks", line(Price, QStringLiteral("\tSim")), QStringLiteral("\tSim")},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case so a value read in one case cannot pass for the next case's result.
        resetSession();
        writeIni({c.line});
        ReadConfiguration();
        EXPECT_EQ(session().UseDefaultFormulaPrice.text(), c.expectedPrice);
    }
}

TEST_F(ConfigurationTest, TheLastOfRepeatedLabelsWinsAndWidthsCut)
{
    // Worked widths: the central address keeps 60 characters, so 58 nines plus "yy" stay and "ZZ"
    // is dropped. The activity log keeps three, so "ABCDEF" becomes "ABC". The fourth central line
    // also replaces "first" and "second".
    writeIni({line(Central, QStringLiteral("first")), line(Central, QStringLiteral("second")),
              line(ActivityLog, QStringLiteral("ABCDEF")), line(Central, QString(58, u'9') + QStringLiteral("yyZZ"))});
    ReadConfiguration();
    EXPECT_EQ(session().CentralServerAddress.text(), QString(58, u'9') + QStringLiteral("yy"));
    EXPECT_EQ(session().ActivityLogSetting.text(), QStringLiteral("ABC"));
}

TEST_F(ConfigurationTest, WithoutRecognisedLinesEverySettingKeepsItsDefault)
{
    writeIni({QStringLiteral("qualquer coisa"), QString()});
    ReadConfiguration();
    // 0xFF00000F is the colour's default; the text settings default to empty.
    EXPECT_EQ(session().BackgroundColour, 0xFF00000Fu);
    EXPECT_TRUE(session().UseDefaultFormulaPrice.isEmpty());
    EXPECT_TRUE(session().CentralServerAddress.isEmpty());
}

TEST_F(ConfigurationTest, WindowsTextIsReadAsWindows1252)
{
    QFile file(drive.drive('D') + QStringLiteral("/K/KORVANTE.INI"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Raw Windows-1252 bytes are written without writeIni, so the decoding of non-ASCII letters is
    // checked on its own.
    file.write(QByteArray(Central) + " Est\xe1\xe7\xe3o\r\n");
    file.close();
    ReadConfiguration();
    EXPECT_EQ(session().CentralServerAddress.text(), QStringLiteral("Estáção"));
}

TEST_F(ConfigurationTest, ColourAcceptsSystemColoursAndReportsTextThatIsNoNumber)
{
    // The colour is taken as a 32-bit value: 4278190095 is 0xFF00000F itself, and -16777192 wraps
    // to 4294967296 − 16777192 = 4278190104, which is 0xFF000018.
    writeIni({line(Colour, QStringLiteral("4278190095"))});
    ReadConfiguration();
    EXPECT_EQ(session().BackgroundColour, 0xFF00000Fu);

    writeIni({line(Colour, QStringLiteral("-16777192"))});
    ReadConfiguration();
    EXPECT_EQ(session().BackgroundColour, 0xFF000018u);

    resetSession();
    writeIni({line(Colour, QStringLiteral("255")), line(Colour, QStringLiteral("azul"))});
    ReadConfiguration();
    EXPECT_EQ(session().BackgroundColour, 0xFF00000Fu);
    ASSERT_EQ(scope.dialogs().messages().size(), 1);
    EXPECT_TRUE(scope.dialogs().messages().at(0).contains(QStringLiteral("linha 2")));
    EXPECT_TRUE(scope.dialogs().messages().at(0).contains(QStringLiteral("D:\\K\\KORVANTE.INI")));
}

TEST_F(ConfigurationTest, MissingFileIsReportedAndEndsTheProgramWithCodeZero)
{
    // With no file written, reading shows the message and throws ProgramExit with code 0 instead
    // of returning.
    try {
        ReadConfiguration();
        FAIL() << "the program should end";
    } catch (const platform::ProgramExit& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    EXPECT_EQ(scope.dialogs().messages(),
              QStringList{
                  QStringLiteral("Arquivo KORVANTE.INI não encontrado. Execute o programa Dorvex.exe para criá-lo.")});
}

TEST_F(ConfigurationTest, UnreadableFileIsReportedByNameAndEndsTheProgram)
{
    const QString ini = drive.drive('D') + QStringLiteral("/K/KORVANTE.INI");
    writeIni({line(Central, QStringLiteral("x"))});
    // Clearing every permission makes the open fail for ordinary users; the test is skipped when
    // even the link fallback below cannot be made.
    QFile::setPermissions(ini, QFileDevice::Permissions());
    if (QFile probe(ini); probe.open(QIODevice::ReadOnly)) {
        // Permissions do not stop the superuser: a file whose reading fails does.
        probe.close();
        QFile::remove(ini);
        if (!QFile::link(QStringLiteral("/proc/self/mem"), ini))
            GTEST_SKIP() << "no unreadable file can be made here";
    }
    try {
        ReadConfiguration();
        FAIL() << "the program should end";
    } catch (const platform::ProgramExit& exit) {
        // Unlike a missing file, an unreadable one ends the program with a non-zero code.
        EXPECT_NE(exit.code, 0);
    }
    ASSERT_EQ(scope.dialogs().messages().size(), 1);
    EXPECT_TRUE(scope.dialogs().messages().at(0).contains(QStringLiteral("D:\\K\\KORVANTE.INI")));
}

TEST_F(ConfigurationTest, AProgramFolderOver60CharactersIsCutAndTheFileLookedUpThere)
{
    // "D:\" plus 70 letters is 73 characters. The program folder keeps only the first 60, a folder
    // that does not exist, so the file is not found there and the program ends.
    const QString longFolder = QStringLiteral("/") + QString(70, u'p');
    ASSERT_TRUE(QDir().mkpath(drive.drive('D') + longFolder));
    platform::setExecutablePathForTesting(drive.drive('D') + longFolder + QStringLiteral("/prog"));
    EXPECT_THROW(ReadConfiguration(), platform::ProgramExit);
    EXPECT_EQ(session().ProgramFolder.text(), (QStringLiteral("D:\\") + QString(70, u'p')).left(60));
}

} // namespace
