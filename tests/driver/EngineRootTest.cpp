/*
 * Checks that two processes started from one installation can open and write the same local
 * database, for several installation layouts. The parent test builds a scratch installation for
 * each case, sets the environment, and reruns this binary filtered to EngineRootChild.Run with
 * role first. That child creates the database, holds a transaction open, and starts a second child
 * that inserts a row. The parent then expects either a firebird.conf in SuperClassic mode under
 * the installation or, for the refused layout, a failed exit that carries the refusal message.
 */
#include "driver/Attachment.h"
#include "driver/FirebirdDriver.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvante::driver;

namespace {

// Each case runs in processes of its own: the engine's configuration is chosen when the client library is
// first loaded. The first process opens the database as the installed program would, holds it, and starts a
// second one that must be able to open and write it too.
constexpr const char* roleVariable = "KORVANTE_ROOT_TEST_ROLE";
// The child hands this path to setExecutablePathForTesting, so the program's path lies inside the
// scratch installation; the file itself is never created.
constexpr const char* programVariable = "KORVANTE_ROOT_TEST_PROGRAM";
constexpr const char* databaseVariable = "KORVANTE_ROOT_TEST_DATABASE";

// Resolves the running test binary through the /proc/self/exe link, which ties these cases to
// Linux.
QString self()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

// The returned process is already started and owned by the caller, which wraps it in a unique_ptr;
// merged channels let one readAll collect both the child's gtest output and its ERRO line.
QProcess* startChild(const QString& role, const QProcessEnvironment& base)
{
    auto* child = new QProcess;
    QProcessEnvironment environment = base;
    environment.insert(QString::fromLatin1(roleVariable), role);
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(self(), {QStringLiteral("--gtest_filter=EngineRootChild.Run")});
    return child;
}

TEST(EngineRootChild, Run)
{
    const QString role = qEnvironmentVariable(roleVariable);
    if (role.isEmpty())
        GTEST_SKIP() << "run by EngineRootTest";
    // Done before any attach or create, so the program path from programVariable is in place when
    // the client library is first loaded.
    korvante::platform::setExecutablePathForTesting(qEnvironmentVariable(programVariable));
    AttachParameters parameters;
    parameters.database = u':' + qEnvironmentVariable(databaseVariable);
    parameters.user = QStringLiteral("SYSDBA");
    try {
        if (role == QLatin1String("second")) {
            attach(parameters)->execute(QStringLiteral("INSERT INTO T VALUES (2)"));
            return;
        }
        auto db = createDatabase(parameters);
        db->execute(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
        db->execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        auto holding = db->startTransaction();
        db->query(QStringLiteral("SELECT COUNT(*) FROM T"), holding.get());
        std::unique_ptr<QProcess> second(
            startChild(QStringLiteral("second"), QProcessEnvironment::systemEnvironment()));
        ASSERT_TRUE(second->waitForFinished(60000));
        EXPECT_EQ(second->exitCode(), 0) << "second process:\n" << second->readAll().toStdString();
        // Two rows in the still-open transaction: this process's row and the one the second
        // process wrote.
        EXPECT_EQ(db->query(QStringLiteral("SELECT COUNT(*) FROM T"), holding.get()).rows.at(0).at(0).unscaled(), 2);
    } catch (const DatabaseError& error) {
        // Printed to stdout so the parent, reading the merged output, can match the ERRO line in
        // the refused case.
        std::printf("ERRO: %s\n", error.what());
        FAIL() << error.what();
    }
}

// The installation's own engine configuration is found, repaired or refused, whatever the folder's name and
// whatever FIREBIRD the program inherits.
TEST(EngineRootTest, TwoProgramsOfOneInstallationShareTheLocalDatabase)
{
    if (qEnvironmentVariableIsSet(roleVariable))
        GTEST_SKIP() << "child run";
    const struct
    {
        const char* name;
        const char* folder;   // the installation folder, under a scratch folder
        bool writeRoot;       // the installation already has its firebird/ folder
        const char* firebird; // FIREBIRD inherited from the environment ("" for none)
        const char* refusal;  // the message when the engine cannot be configured ("" when it can)
    } cases[] = {
        {"backslash in the folder name", "Farm\\acia", true, "", ""},
        {"no firebird folder", "Korvante", false, "", ""},
        {"a foreign FIREBIRD", "Korvante", true, "/usr/lib/x86_64-linux-gnu/firebird/3.0", ""},
        {"a file where the folder should be", "Korvante", false, "", "firebird"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir scratch(QStringLiteral("/tmp/kvr-XXXXXX"));
        ASSERT_TRUE(scratch.isValid());
        const QString installation = scratch.path() + u'/' + QString::fromLatin1(c.folder);
        ASSERT_TRUE(QDir().mkpath(installation));
        ASSERT_TRUE(QDir().mkpath(scratch.path() + QStringLiteral("/dados")));
        // Cases without writeRoot leave the firebird folder for the first child's run to create or
        // refuse.
        if (c.writeRoot)
            writeFirebirdRoot(installation + QStringLiteral("/firebird"));
        // An empty regular file takes the firebird folder's name; writeRoot is false here, so
        // nothing else stands in the way.
        if (*c.refusal) {
            QFile blocker(installation + QStringLiteral("/firebird"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The inherited FIREBIRD is dropped, so only the case's value, if any, reaches the
        // children.
        environment.remove(QStringLiteral("FIREBIRD"));
        if (*c.firebird)
            environment.insert(QStringLiteral("FIREBIRD"), QString::fromLatin1(c.firebird));
        environment.insert(QString::fromLatin1(programVariable), installation + QStringLiteral("/korvante-formulas"));
        environment.insert(QString::fromLatin1(databaseVariable), scratch.path() + QStringLiteral("/dados/K.BD"));
        std::unique_ptr<QProcess> first(startChild(QStringLiteral("first"), environment));
        // Longer than the 60 seconds the first child gives the second.
        ASSERT_TRUE(first->waitForFinished(120000));
        const QString output = QString::fromUtf8(first->readAll());
        if (*c.refusal) {
            EXPECT_NE(first->exitCode(), 0);
            EXPECT_TRUE(output.contains(QStringLiteral("ERRO: A configuração do Firebird desta instalação (%1) "
                                                       "está incompleta e não pôde ser refeita")
                                            .arg(installation + QStringLiteral("/firebird"))))
                << output.toStdString();
            continue;
        }
        EXPECT_EQ(first->exitCode(), 0) << output.toStdString();
        // Every accepted case must end with this file, including the one that started without a
        // firebird folder and the one given a foreign FIREBIRD.
        QFile conf(installation + QStringLiteral("/firebird/firebird.conf"));
        ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(conf.readAll().contains("ServerMode = SuperClassic"));
    }
}

} // namespace
