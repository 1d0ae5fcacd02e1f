/*
 * Drives the setup tool as a separate process on scratch drives and checks what it leaves behind:
 * the exact bytes of the configuration file, a copied executable, the workstation folder, and the
 * central and Interfac databases, which are read back through the Firebird driver. Every run goes
 * through runTool, which can also start the tool under a zero file-size limit so that writes fail
 * as on a full disk; openDatabase, text, column and number read the results back. The tests cover
 * bad arguments that must leave both drives empty, replacement only with --force, refusal while a
 * program of the installation holds its lock, and recovery after a killed or failed run.
 * DemoInstallation builds one demonstration installation per suite and shares its open attachment
 * among its tests.
 */
#include "data/Credential.h"
#include "driver/Attachment.h"
#include "driver/FirebirdDriver.h"
#include "platform/InstallationLock.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <functional>

namespace {

namespace driver = korvante::driver;
using korvante::data::EncodeCredential;
using korvante::test::ScratchDrive;

// Result of one tool run, with the exit code and both output streams decoded as UTF-8.
struct ToolRun
{
    // Stays -1 when Qt reports a crash or a kill, a value no test expects, so that run fails its
    // exit-code check.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the real tool, in the environment of the test (the scratch drive mapping included). On a full disk no
// file can grow (SIGXFSZ ignored, so the writes fail as they do on a full disk).
ToolRun runTool(const QStringList& arguments, bool fullDisk = false)
{
    QProcess process;
    if (fullDisk) {
        process.setProgram(QStringLiteral("/bin/sh"));
        // The shell ignores SIGXFSZ, sets a file-size limit of 0 blocks, and then execs the tool
        // with $0 as its path and $@ as its arguments, so the tool receives the same argv as in
        // the direct case below.
        process.setArguments(QStringList{QStringLiteral("-c"),
                                         QStringLiteral("trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\""),
                                         korvante::test::setupToolPath()} +
                             arguments);
    } else {
        process.setProgram(korvante::test::setupToolPath());
        process.setArguments(arguments);
    }
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start();
    // The wait's result is not checked; the output read afterwards is whatever the tool has
    // written by then.
    process.waitForFinished(10 * 60 * 1000);
    ToolRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

using korvante::test::programPath;

// Lists every name in the folder, hidden and system entries included, without . and ..; a folder
// that does not exist gives an empty list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System | QDir::Hidden);
}

// A program of the installation, started as the user starts it, stopped (killed) when the object goes.
class RunningProgram
{
public:
    // Starts the installed copy under the offscreen platform plugin, so it runs without a display.
    // waitForStarted returns once the process has started, not once it holds the lock, which is
    // why callers poll lockIsHeldByAProgram.
    RunningProgram(const QString& folder, const QStringList& arguments)
    {
        process_.setProgram(folder + QStringLiteral("/korvante-formulas"));
        process_.setArguments(arguments);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(environment);
        process_.start();
        process_.waitForStarted();
    }
    ~RunningProgram() { stop(); }
    // Kills and waits only if the process is still present, so calling stop early and then again
    // from the destructor does nothing the second time.
    void stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    // True only in the Running state, not while the process is Starting or after it has exited.
    bool isRunning() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
};

// Waits until some program holds the installation's lock (the check lasts an instant; a program starting
// then waits for it).
bool lockIsHeldByAProgram(const QString& folder)
{
    // The lock is the file KORVANTE.LCK, named in the folder's Windows form.
    const QString lock = korvante::platform::windowsPath(folder) + QStringLiteral("\\KORVANTE.LCK");
    const QDeadlineTimer deadline(30000);
    // Polls every 50 ms for up to 30 s; a Busy state means another process holds the lock, while
    // any other state lets the loop try again.
    while (!deadline.hasExpired()) {
        if (korvante::platform::InstallationLock::tryExclusive(lock).state() ==
            korvante::platform::InstallationLock::State::Busy)
            return true;
        QThread::msleep(50);
    }
    return false;
}

// A missing or unreadable file gives an empty array, so a comparison with expected contents fails
// instead of stopping the test.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Attaches as SYSDBA to KORVANTE.BD under C:\korvante\<folder>, where folder is Dados for the
// central database and Interfac for the other. Callers detach before the pointer goes away.
std::unique_ptr<driver::Attachment> openDatabase(const QString& folder)
{
    driver::AttachParameters parameters;
    parameters.database = QStringLiteral(":C:\\korvante\\%1\\KORVANTE.BD").arg(folder);
    parameters.user = QStringLiteral("SYSDBA");
    parameters.password = QStringLiteral("pinecrest");
    return driver::attach(parameters);
}

// A null gives an empty string, an integer with scale 0 is printed as its plain value (12 gives
// "12"), and every other value goes through asText.
QString text(const driver::Value& value)
{
    if (value.isNull())
        return {};
    if (value.kind() == driver::Value::Kind::Integer && value.scale() == 0)
        return QString::number(value.unscaled());
    return value.asText();
}

// Collects the first column of every row, each converted by text.
QStringList column(driver::Attachment& database, const QString& sql)
{
    QStringList values;
    for (const auto& row : database.query(sql).rows)
        values << text(row.at(0));
    return values;
}

// Reads the first column of the first row unscaled; it expects at least one row, as count(*) and
// max() queries always return one.
qint64 number(driver::Attachment& database, const QString& sql)
{
    return database.query(sql).rows.at(0).at(0).unscaled();
}

TEST(SetupTool, MakesAWorkingInstallation)
{
    ScratchDrive drive;
    ASSERT_TRUE(drive.isValid());
    const QString folder = drive.drive('D') + QStringLiteral("/k");
    // No --program: the tool finds the program it was built with.
    const ToolRun run = runTool({folder});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The installation folder is on D:, yet the reported central database lies under C:\korvante.
    EXPECT_TRUE(run.out.contains(QStringLiteral(":C:\\korvante\\Dados\\KORVANTE.BD"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("DEMO, senha 1234"))) << run.out.toStdString();

    // Windows-1252, CR LF, values from column 50.
    const QByteArray expected = QByteArray("IP DO SERVIDOR CENTRAL.........................: 127.0.0.1\r\n"
                                           "IP DA ESTACAO DO USUARIO.......................: 127.0.0.1\r\n"
                                           "IP DO BACKUP DO BD LOCAL (BKPPED)..............: 127.0.0.1\r\n"
                                           "COR DE FUNDO DAS TELAS.........................: 16315375\r\n"
                                           "LOG DE ATIVIDADES..............................: N\xE3o\r\n"
                                           "USAR PRECO PADRAO DAS FORMULAS PREDEFINIDAS....: Sim\r\n"
                                           "LOG ATIVADO....................................: N\xE3o\r\n"
                                           "TEMPO PARA LOGOFF AUTOMATICO...................: 30\r\n");
    // Compared byte for byte, so the encoding, the CR LF line endings and the column where the
    // values start all count.
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/KORVANTE.INI")), expected);

    // A copy: the program looks for its configuration beside its own executable.
    const QFileInfo executable(folder + QStringLiteral("/korvante-formulas"));
    EXPECT_TRUE(executable.isFile());
    EXPECT_FALSE(executable.isSymLink());
    EXPECT_TRUE(executable.isExecutable());
    // Byte equality with the built program, together with isSymLink being false, shows a real copy
    // rather than a link.
    EXPECT_EQ(fileBytes(executable.filePath()), fileBytes(programPath()));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Interfac01")).isDir());
    // Both databases are created on drive C: even though the installation folder is on D:.
    EXPECT_TRUE(QFileInfo(drive.drive('C') + QStringLiteral("/korvante/Dados/KORVANTE.BD")).isFile());
    EXPECT_TRUE(QFileInfo(drive.drive('C') + QStringLiteral("/korvante/Interfac/KORVANTE.BD")).isFile());

    auto central = openDatabase(QStringLiteral("Dados"));
    const auto users = central->query(QStringLiteral("select USUARIO, SENHA, ACESSO from USUARIOS"));
    ASSERT_EQ(users.rows.size(), 1u);
    EXPECT_EQ(text(users.rows[0][0]), EncodeCredential(QStringLiteral("DEMO")));
    EXPECT_EQ(text(users.rows[0][1]), EncodeCredential(QStringLiteral("1234")));
    const QString access = text(users.rows[0][2]);
    // ACESSO is 100 characters long. Index 17 holds the first letter of the user plus 19: 'D' is
    // 68, and 68 + 19 = 87, which is 'W'.
    ASSERT_EQ(access.size(), 100);
    EXPECT_EQ(access[17].unicode(), u'D' + 19);

    const auto stations = central->query(QStringLiteral("select ESTACAO, DATBASNAM, USUARIO from ESTACOES"));
    ASSERT_EQ(stations.rows.size(), 1u);
    EXPECT_EQ(text(stations.rows[0][0]), QStringLiteral("01"));
    // Only checks that the station's database name is not blank.
    EXPECT_FALSE(text(stations.rows[0][1]).trimmed().isEmpty());
    EXPECT_EQ(text(stations.rows[0][2]), QStringLiteral("DEMO"));

    EXPECT_GT(number(*central, QStringLiteral("select count(*) from USO")), 0);
    EXPECT_GT(number(*central, QStringLiteral("select count(*) from FORMAFAR")), 0);
    EXPECT_TRUE(column(*central, QStringLiteral("select UNIDADE from UNIDADES")).contains(QStringLiteral("qsp")));
    // Without --formulas or --demo, the tool leaves the formula table empty.
    EXPECT_EQ(number(*central, QStringLiteral("select count(*) from FORMULAS")), 0);
    central->detach();
    // The temporary attachment is only opened and detached, to show that the Interfac database can
    // be attached.
    openDatabase(QStringLiteral("Interfac"))->detach();
}

TEST(SetupTool, StoresUserAndWorkstationAsTheLoginLooksThemUp)
{
    ScratchDrive drive;
    const QString folder = drive.drive('D') + QStringLiteral("/farmacia");
    // "--password=xy1" exercises the option=value form next to options that take their value as a
    // separate argument.
    const ToolRun run = runTool({QStringLiteral("--user"), QStringLiteral("ana"), QStringLiteral("--password=xy1"),
                                 QStringLiteral("--workstation"), QStringLiteral("012"), QStringLiteral("--program"),
                                 programPath(), QStringLiteral("--colour"), QStringLiteral("255"), folder});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    auto central = openDatabase(QStringLiteral("Dados"));
    // Name and password are upper-cased before encoding; ANA is admitted by a T (65 + 19) in position 18.
    const auto users = central->query(QStringLiteral("select USUARIO, SENHA, ACESSO from USUARIOS"));
    ASSERT_EQ(users.rows.size(), 1u);
    EXPECT_EQ(text(users.rows[0][0]), EncodeCredential(QStringLiteral("ANA")));
    EXPECT_EQ(text(users.rows[0][1]), EncodeCredential(QStringLiteral("XY1")));
    EXPECT_EQ(text(users.rows[0][2]).mid(17, 1), QStringLiteral("T"));
    // The workstation keeps all three characters, "012", and is linked to the user ANA.
    EXPECT_EQ(column(*central, QStringLiteral("select ESTACAO || '/' || upper(USUARIO) from ESTACOES")),
              QStringList{QStringLiteral("012/ANA")});
    central->detach();
    // The workstation folder takes the first two characters of the code.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Interfac01")).isDir());
    // The --colour value replaces the default background colour line of the configuration.
    EXPECT_TRUE(fileBytes(folder + QStringLiteral("/KORVANTE.INI"))
                    .contains("COR DE FUNDO DAS TELAS.........................: 255\r\n"));
}

TEST(SetupTool, RefusesBadRequestsWithoutTouchingAnything)
{
    // A folder whose Windows form ("D:\" + name + "\") has the given length.
    auto folderOfLength = [](const ScratchDrive& drive, int length) {
        // The Windows form adds four characters ("D:\" and the closing "\"), so a length of 61
        // gives 57 x's.
        return drive.drive('D') + u'/' + QString(length - 4, u'x');
    };
    // Each case gives the arguments, the expected exit code and a fragment of the message:
    // refusals exit with 2, the last three cases succeed with 0.
    const struct
    {
        const char* what;
        std::function<QStringList(const ScratchDrive&)> arguments;
        int exitCode;
        const char* message; // in the standard error, or the standard output on success
    } cases[] = {
        {"unknown option",
         [](auto& d) {
             return QStringList{"--bogus", d.drive('D') + "/k"};
         },
         2, "Opção desconhecida: --bogus"},
        {"missing value",
         [](auto& d) {
             // --formulas is the last argument, so it has no value to take.
             return QStringList{d.drive('D') + "/k", "--formulas"};
         },
         2, "A opção --formulas exige um valor."},
        {"non-numeric count",
         [](auto& d) {
             // The count must be a whole number; "12x" is refused rather than read as 12.
             return QStringList{"--formulas", "12x", d.drive('D') + "/k"};
         },
         2, "número inteiro de 0 a 10000000: \"12x\""},
        {"count above ten million",
         [](auto& d) {
             // One above the limit of 10000000.
             return QStringList{"--formulas", "10000001", d.drive('D') + "/k"};
         },
         2, "número inteiro de 0 a 10000000: \"10000001\""},
        // The program reads the colour as 32 bits and would refuse this one at every start.
        {"colour beyond 32 bits",
         [](auto& d) {
             // 9999999999 is above 4294967295, the largest value accepted.
             return QStringList{"--colour", "9999999999", d.drive('D') + "/k"};
         },
         2, "A cor de fundo deve ser um número inteiro de -2147483648 a 4294967295: \"9999999999\"."},
        // Written as "?", "1Ψ" would be the password "1?".
        {"user outside Windows-1252",
         [](auto& d) {
             return QStringList{"--user", "anaΨ", d.drive('D') + "/k"};
         },
         2, "O nome do usuário contém o caractere \"Ψ\", que não existe no Windows-1252."},
        {"password outside Windows-1252",
         [](auto& d) {
             return QStringList{"--password", "1Ψ", d.drive('D') + "/k"};
         },
         2, "A senha contém o caractere \"Ψ\", que não existe no Windows-1252."},
        {"no folder", [](auto&) { return QStringList{"--demo"}; }, 2, "Informe a pasta da instalação."},
        {"two folders",
         [](auto& d) {
             // Two positional arguments are refused even though both folders are valid.
             return QStringList{d.drive('D') + "/a", d.drive('D') + "/b"};
         },
         2, "Informe uma só pasta"},
        {"folder of 61 characters", [&](auto& d) { return QStringList{folderOfLength(d, 61)}; }, 2,
         "61 caracteres; o máximo é 60"},
        {"user of 16 characters",
         [](auto& d) {
             return QStringList{"--user", "ABCDEFGHIJKLMNOP", d.drive('D') + "/k"};
         },
         2, "o máximo é 15"},
        {"password of 7 characters",
         [](auto& d) {
             return QStringList{"--password", "1234567", d.drive('D') + "/k"};
         },
         2, "o máximo é 6"},
        {"workstation of 4 characters",
         [](auto& d) {
             // Four characters is one more than the three allowed.
             return QStringList{"--workstation", "0123", d.drive('D') + "/k"};
         },
         2, "deve ter de 1 a 3 letras ou algarismos"},
        {"embedded folder on drive C:", [](auto& d) { return QStringList{d.drive('C') + "/k"}; }, 2,
         "servidor 127.0.0.1. Use --server"},
        {"server for a folder of the embedded engine",
         [](auto& d) {
             // A folder on D: uses the embedded engine, so asking for the server is refused.
             return QStringList{"--server", d.drive('D') + "/k"};
         },
         2, "usa o motor embutido"},
        {"missing program",
         [](auto& d) {
             // A path under the scratch root that the test never creates.
             return QStringList{"--program", d.root() + "/nada", d.drive('D') + "/k"};
         },
         2, "Programa não encontrado"},
        {"help", [](auto&) { return QStringList{"--help"}; }, 0, "Uso: korvante-setup"},
        {"folder of 60 characters", [&](auto& d) { return QStringList{folderOfLength(d, 60)}; }, 0,
         "Instalação pronta"},
        {"colour at the top of 32 bits",
         [](auto& d) {
             // 4294967295 is 2^32 − 1, the top of the accepted range.
             return QStringList{"--colour", "4294967295", d.drive('D') + "/k"};
         },
         0, "Instalação pronta"},
    };
    // Each case gets a fresh scratch drive, so no case sees what an earlier one left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDrive drive;
        QStringList arguments = c.arguments(drive);
        // --program is prepended unless the case passes its own, as the missing-program case does,
        // so the other cases do not rely on the tool finding its built program.
        if (!arguments.contains(QStringLiteral("--program")))
            arguments = QStringList{QStringLiteral("--program"), programPath()} + arguments;
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // Success messages go to the standard output and refusals to the standard error.
        const QString shown = c.exitCode == 0 ? run.out : run.err;
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.message))) << shown.toStdString();
        // A refusal must create nothing: no C:\korvante and no entries at all on D:.
        if (c.exitCode != 0) {
            EXPECT_FALSE(QFileInfo::exists(drive.drive('C') + QStringLiteral("/korvante")));
            EXPECT_EQ(QDir(drive.drive('D')).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        }
    }
}

TEST(SetupTool, ReplacesAnExistingInstallationOnlyWithForce)
{
    ScratchDrive drive;
    const QString folder = drive.drive('D') + QStringLiteral("/k");
    const QStringList arguments = {QStringLiteral("--program"), programPath(), folder};
    // The first run goes into an empty folder and needs no --force.
    ASSERT_EQ(runTool(arguments).exitCode, 0);
    {
        auto central = openDatabase(QStringLiteral("Dados"));
        // A marker row that a full replacement must remove.
        central->execute(QStringLiteral("insert into USO (USO) values ('MARCA')"));
        central->detach();
    }
    const QString ini = folder + QStringLiteral("/KORVANTE.INI");
    const QByteArray configuration = fileBytes(ini);

    // A second run without --force is refused with exit 2 and leaves the configuration byte for
    // byte as it was.
    ToolRun again = runTool(arguments);
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_TRUE(again.err.contains(QStringLiteral("Use --force"))) << again.err.toStdString();
    EXPECT_EQ(fileBytes(ini), configuration);

    // The databases alone are an installation too.
    QFile::remove(ini);
    // The refusal now names KORVANTE.BD, and the configuration file is not recreated.
    again = runTool(arguments);
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_TRUE(again.err.contains(QStringLiteral("KORVANTE.BD"))) << again.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ini));

    // With --force and the same arguments, the configuration comes back identical, the marker is
    // gone and a single user remains.
    const ToolRun forced = runTool(QStringList{QStringLiteral("--force")} + arguments);
    ASSERT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_EQ(fileBytes(ini), configuration);
    auto central = openDatabase(QStringLiteral("Dados"));
    EXPECT_EQ(number(*central, QStringLiteral("select count(*) from USO where USO = 'MARCA'")), 0);
    EXPECT_EQ(number(*central, QStringLiteral("select count(*) from USUARIOS")), 1);
    central->detach();
}

TEST(SetupTool, NeverReplacesWhatItDidNotMake)
{
    const struct
    {
        const char* what;
        const char* file;  // under the installation folder
        const char* named; // in the refusal
        bool force;
    } cases[] = {
        {"an engine's lib folder", "firebird/lib/libfbclient.so", "firebird/lib", false},
        {"an engine's lib folder, with --force", "firebird/lib/libfbclient.so", "firebird/lib", true},
        {"an engine's intl folder, with --force", "firebird/intl/fbintl.conf", "firebird/intl", true},
        {"another firebird.conf, with --force", "firebird/firebird.conf", "firebird/firebird.conf", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDrive drive;
        const QString folder = drive.drive('D') + QStringLiteral("/k");
        // The file is placed in a path the tool also uses, but the tool did not create it.
        const QString file = folder + u'/' + QString::fromLatin1(c.file);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        {
            QFile own(file);
            ASSERT_TRUE(own.open(QIODevice::WriteOnly));
            // Content the tool never writes, so the check below shows the file was left as it was.
            own.write("ServerMode = Super\n");
        }
        QStringList arguments = {QStringLiteral("--program"), programPath(), folder};
        if (c.force)
            arguments.prepend(QStringLiteral("--force"));
        const ToolRun run = runTool(arguments);
        // Refused with exit 2 whether or not --force is given.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("que esta ferramenta não criou")) &&
                    run.err.contains(folder + u'/' + QString::fromLatin1(c.named)))
            << run.err.toStdString();
        EXPECT_EQ(fileBytes(file), "ServerMode = Super\n");
        // The installation folder holds nothing but the firebird folder the test made.
        EXPECT_EQ(entries(folder), QStringList{QStringLiteral("firebird")});
        EXPECT_FALSE(QFileInfo::exists(drive.drive('C') + QStringLiteral("/korvante")));
    }
}

#ifndef _WIN32
// Only on non-Windows systems, since the full disk is produced through /bin/sh, trap and ulimit.
TEST(SetupTool, AFullDiskFailsWithAMessageAndKeepsTheInstallation)
{
    ScratchDrive drive;
    const QString folder = drive.drive('D') + QStringLiteral("/k");
    const QString ini = folder + QStringLiteral("/KORVANTE.INI");
    const QStringList arguments = {QStringLiteral("--program"), programPath(), folder};

    // A first run into an empty folder with no room to write.
    ToolRun run = runTool(arguments, true);
    // A write failure exits with 1, not the 2 used for refusals, and the ready message is not
    // printed.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Não foi possível gravar %1").arg(ini))) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("Instalação pronta")));
    // Nothing left that stands in the way of the next run.
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("KORVANTE.LCK")});

    // The same arguments succeed once writes are allowed again.
    ASSERT_EQ(runTool(arguments).exitCode, 0);
    const QByteArray configuration = fileBytes(ini);
    const QStringList installed = entries(folder);
    // A forced rerun with a different colour fails as well, but the configuration, the folder's
    // entries and the user row all stay as the last successful run left them.
    run = runTool(QStringList{QStringLiteral("--force"), QStringLiteral("--colour"), QStringLiteral("255")} + arguments,
                  true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Não foi possível gravar %1").arg(ini))) << run.err.toStdString();
    EXPECT_EQ(fileBytes(ini), configuration);
    EXPECT_EQ(entries(folder), installed);
    auto central = openDatabase(QStringLiteral("Dados"));
    EXPECT_EQ(number(*central, QStringLiteral("select count(*) from USUARIOS")), 1);
    central->detach();
}
#endif

TEST(SetupTool, ForceRefusesWhileAProgramOfTheInstallationRuns)
{
    ScratchDrive drive;
    const QString folder = drive.drive('D') + QStringLiteral("/k");
    const QStringList force = {QStringLiteral("--force"), QStringLiteral("--program"), programPath(), folder};
    // --force is accepted for a first installation into an empty folder.
    ASSERT_EQ(runTool(force).exitCode, 0);
    {
        auto central = openDatabase(QStringLiteral("Dados"));
        // Marker row, used to show below that the refused runs changed nothing.
        central->execute(QStringLiteral("insert into USO (USO) values ('MARCA')"));
        central->detach();
    }
    const QString refusal = QStringLiteral("Um programa desta instalação está em execução");

    // A search-mode run and the maintenance window at once: each is enough to stop the tool.
    RunningProgram search(folder, {QStringLiteral("Pesquisa"), QStringLiteral("01"), QStringLiteral("1234"),
                                   QStringLiteral("1"), QStringLiteral("DEMO")});
    // The tool is run only once the search-mode program holds the lock, so the refusal cannot come
    // from a race.
    ASSERT_TRUE(lockIsHeldByAProgram(folder));
    ToolRun run = runTool(force);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(refusal)) << run.err.toStdString();

    // With no arguments, the program opens the maintenance window.
    RunningProgram maintenance(folder, {});
    ASSERT_TRUE(maintenance.isRunning());
    // The search program stops while maintenance keeps running, so the second refusal is due to
    // the maintenance window alone.
    search.stop();
    ASSERT_TRUE(lockIsHeldByAProgram(folder));
    run = runTool(force);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(refusal)) << run.err.toStdString();
    maintenance.stop();

    {
        auto central = openDatabase(QStringLiteral("Dados"));
        // The marker is still there, so neither refused run replaced the databases.
        EXPECT_EQ(number(*central, QStringLiteral("select count(*) from USO where USO = 'MARCA'")), 1);
        central->detach();
    }
    // With both programs stopped, the same forced run succeeds and the marker is gone.
    run = runTool(force);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    auto central = openDatabase(QStringLiteral("Dados"));
    EXPECT_EQ(number(*central, QStringLiteral("select count(*) from USO where USO = 'MARCA'")), 0);
    central->detach();
}

TEST(SetupTool, AnInterruptedOrFailedRunIsRepeatedWithForce)
{
    ScratchDrive drive;
    const QString folder = drive.drive('D') + QStringLiteral("/k");
    const QStringList arguments = {QStringLiteral("--program"), programPath(), folder};

    // Stopped while it writes the formulas.
    QProcess interrupted;
    interrupted.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // A million formulas keeps the tool writing long enough for it to be killed partway.
    interrupted.start(korvante::test::setupToolPath(),
                      QStringList{QStringLiteral("--formulas"), QStringLiteral("1000000")} + arguments);
    QByteArray out;
    // Reads the standard output until "Fórmulas geradas" appears or 60 s pass with nothing new.
    while (!out.contains("Fórmulas geradas") && interrupted.waitForReadyRead(60000))
        out += interrupted.readAllStandardOutput();
    ASSERT_TRUE(out.contains("Fórmulas geradas")) << out.toStdString();
    interrupted.kill();
    interrupted.waitForFinished();

    // What the killed run left counts as an installation, so a rerun without --force is refused.
    ToolRun run = runTool(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Use --force para substituí-la."))) << run.err.toStdString();

    // Failed: the temporary database's folder cannot be made.
    ASSERT_TRUE(QDir(drive.drive('C') + QStringLiteral("/korvante/Interfac")).removeRecursively());
    QFile blocker(drive.drive('C') + QStringLiteral("/korvante/Interfac"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    run = runTool(QStringList{QStringLiteral("--force")} + arguments);
    // The failure exits with 1 and asks for a repeat with --force.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("A instalação ficou incompleta; corrija o problema e repita com "
                                                "--force.")))
        << run.err.toStdString();

    ASSERT_TRUE(blocker.remove());
    // Once the file is gone, the forced repeat succeeds; with no --formulas given, the formula
    // table is empty.
    run = runTool(QStringList{QStringLiteral("--force")} + arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    auto central = openDatabase(QStringLiteral("Dados"));
    EXPECT_EQ(number(*central, QStringLiteral("select count(*) from FORMULAS")), 0);
    central->detach();
}

// One installation with the demonstration data and 500 generated formulas, shared by the tests below.
class DemoInstallation : public ::testing::Test
{
protected:
    // The number of generated formulas. The tests take them to be numbered after the demonstration
    // ones, which is how the two sets are told apart.
    static constexpr int Generated = 500;

    // Runs once for the suite. The attachment is opened only when the tool succeeded; otherwise
    // SetUp fails every test and shows the tool's standard error.
    static void SetUpTestSuite()
    {
        drive = new ScratchDrive;
        run = new ToolRun(
            runTool({QStringLiteral("--demo"), QStringLiteral("--formulas"), QString::number(Generated),
                     QStringLiteral("--program"), programPath(), drive->drive('D') + QStringLiteral("/k")}));
        if (run->exitCode == 0)
            central = openDatabase(QStringLiteral("Dados")).release();
    }

    // Detaches before deleting, then clears each pointer.
    static void TearDownTestSuite()
    {
        if (central)
            central->detach();
        delete central;
        central = nullptr;
        delete run;
        run = nullptr;
        delete drive;
        drive = nullptr;
    }

    void SetUp() override { ASSERT_NE(central, nullptr) << run->err.toStdString(); }

    static qint64 count(const QString& sql) { return number(*central, sql); }

    // Total formulas minus the 500 generated ones: 740 rows, for example, leave 240 demonstration
    // formulas.
    static qint64 demoFormulas() { return count(QStringLiteral("select count(*) from FORMULAS")) - Generated; }

    // Static, so the drive, the run and the attachment live across every test of the suite.
    static inline ScratchDrive* drive = nullptr;
    static inline ToolRun* run = nullptr;
    static inline driver::Attachment* central = nullptr;
};

TEST_F(DemoInstallation, HasAComponentRegisterWithSynonymsAndIncompatibilities)
{
    // Lower bounds only; the exact sizes of the demonstration data are not fixed by these tests.
    EXPECT_GE(count("select count(*) from COMPONEN"), 300);
    EXPECT_GE(count("select count(*) from SINONIMO"), 100);
    EXPECT_GE(count("select count(*) from INCOMPAT"), 50);
    // Every synonym must point to an existing component.
    EXPECT_EQ(count("select count(*) from SINONIMO s where not exists (select 1 from COMPONEN c where c.CODIGO = "
                    "s.CODIGO)"),
              0);
    // The check finds a substance by the text chosen in the item search: a component's name or a synonym.
    EXPECT_EQ(count("select count(*) from INCOMPAT i where not exists (select 1 from COMPONEN c where c.CODIGO = "
                    "i.CODIGO) or (not exists (select 1 from COMPONEN c where upper(c.COMPONENTE) = "
                    "upper(i.SUBSTANCIA)) and not exists (select 1 from SINONIMO s where upper(s.APELIDO) = "
                    "upper(i.SUBSTANCIA)))"),
              0);
    // Accented names travel as Windows-1252 both ways.
    EXPECT_EQ(column(*central, QStringLiteral("select COMPONENTE from COMPONEN where COMPONENTE = 'Ácido Glicólico' "
                                              "or COMPONENTE = 'Cafeína Anidra' order by 1")),
              QStringList({QStringLiteral("Cafeína Anidra"), QStringLiteral("Ácido Glicólico")}));
}

TEST_F(DemoInstallation, FormulasHaveUniqueNamesAndListedValues)
{
    EXPECT_GE(demoFormulas(), 200);
    const qint64 formulas = count("select count(*) from FORMULAS");
    // The highest formula code equals the row count.
    EXPECT_EQ(count("select max(CODIGOFORM) from FORMULAS"), formulas);
    // Names are unique without regard to case.
    EXPECT_EQ(count("select count(distinct upper(FORMULA)) from FORMULAS"), formulas);
    // Names are stored as the entry normalises them: no accents, no single quotes.
    for (const QString& name : column(*central, QStringLiteral("select FORMULA from FORMULAS"))) {
        ASSERT_FALSE(name.isEmpty());
        for (QChar c : name)
            ASSERT_TRUE(c.unicode() < 128 && c != u'\'') << name.toStdString();
    }
    // Every formula's USO and FORMAFARMA must exist in their tables, and GRUPO must be one of four
    // codes.
    EXPECT_EQ(count("select count(*) from FORMULAS f where not exists (select 1 from USO u where u.USO = f.USO) "
                    "or not exists (select 1 from FORMAFAR a where a.FORMAFARMA = f.FORMAFARMA) "
                    "or f.GRUPO not in ('EXC', 'MP', 'VEI', 'REV')"),
              0);
}

TEST_F(DemoInstallation, ItemsBelongToFormulasInOrder)
{
    // Codes up to this number are demonstration formulas, and codes above it are generated ones.
    const QString demo = QString::number(demoFormulas());
    // The highest item code equals the item count.
    EXPECT_EQ(count("select count(*) from COMPFORM"), count("select max(CODIGOCF) from COMPFORM"));
    EXPECT_EQ(count("select count(*) from FORMULAS f where not exists (select 1 from COMPFORM i where "
                    "i.CODIGOFORM = f.CODIGOFORM)"),
              0);
    // Demonstration formulas have between 2 and 8 items each.
    const auto sizes = central->query(QStringLiteral("select min(n), max(n) from (select count(*) n from COMPFORM "
                                                     "where CODIGOFORM <= %1 group by CODIGOFORM)")
                                          .arg(demo));
    EXPECT_GE(sizes.rows.at(0).at(0).unscaled(), 2);
    EXPECT_LE(sizes.rows.at(0).at(1).unscaled(), 8);
    // Every generated formula has exactly 5 items.
    EXPECT_EQ(count(QStringLiteral("select count(*) from (select CODIGOFORM from COMPFORM where CODIGOFORM > %1 "
                                   "group by CODIGOFORM having count(*) <> 5)")
                        .arg(demo)),
              0);
    // Exactly 500 formula codes lie above the demonstration ones.
    EXPECT_EQ(count(QStringLiteral("select count(*) from FORMULAS where CODIGOFORM > %1").arg(demo)), Generated);
    EXPECT_EQ(count("select count(*) from COMPFORM i where not exists (select 1 from COMPONEN c where c.CODIGO = "
                    "i.CODIGOCOMP) or not exists (select 1 from UNIDADES u where u.UNIDADE = i.UNID)"),
              0);
    // The vehicle completes the formula and is filed last, as the item entry does with "qsp".
    EXPECT_GT(count("select count(*) from COMPFORM where UNID = 'qsp'"), 0);
    // Every "qsp" item has ORDEM 99.
    EXPECT_EQ(count("select count(*) from COMPFORM where UNID = 'qsp' and ORDEM <> 99"), 0);
    // The demonstration formulas pass the incompatibility check of the item entry.
    EXPECT_EQ(count(QStringLiteral("select count(*) from COMPFORM a join COMPFORM b on b.CODIGOFORM = a.CODIGOFORM "
                                   "and b.CODIGOCF <> a.CODIGOCF join INCOMPAT i on upper(i.SUBSTANCIA) = "
                                   "upper(a.COMPONENTE) and i.CODIGO = b.CODIGOCOMP where a.CODIGOFORM <= %1")
                        .arg(demo)),
              0);
}

} // namespace
