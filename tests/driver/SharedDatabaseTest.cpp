/*
 * Tests the engine root that writeFirebirdRoot builds and useFirebirdRoot selects. One test plants
 * foreign files in a root folder and expects writeFirebirdRoot to throw and leave them in place.
 * The other writes a root twice and checks its configuration and links, then selects it before the
 * client library loads. It then holds a transaction on a scratch database while this binary, rerun
 * for SharedDatabaseChild.WritesARow, attaches and inserts a row. A last step shows that selecting
 * a root after the library is loaded changes nothing.
 */
#include "driver/Attachment.h"
#include "driver/FirebirdDriver.h"
#include "support/ScratchDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace korvante::driver;
using korvante::test::ScratchDatabase;

namespace {

// Set only in the child's environment, to the database file; its presence marks a child run.
constexpr const char* childDatabaseVariable = "KORVANTE_SHARED_TEST_DATABASE";

// The other process: this test binary run again for this test alone, writing into the database the parent
// holds open.
TEST(SharedDatabaseChild, WritesARow)
{
    const QString database = qEnvironmentVariable(childDatabaseVariable);
    if (database.isEmpty())
        GTEST_SKIP() << "run by SharedDatabase.TwoProcessesWorkOnOneEmbeddedDatabase";
    AttachParameters parameters;
    parameters.database = u':' + database;
    parameters.user = QStringLiteral("SYSDBA");
    auto db = attach(parameters);
    db->execute(QStringLiteral("INSERT INTO T VALUES (2, 'filho')"));
    // Two rows: the parent's committed row and this one.
    EXPECT_EQ(db->query(QStringLiteral("SELECT COUNT(*) FROM T")).rows[0][0].unscaled(), 2);
}

// A root holding what someone else put there is refused whole, and what was there stays.
TEST(SharedDatabase, TheRootNeverReplacesWhatItDidNotMake)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString&)> plant;
        // Path, relative to the root, of the planted file that must survive.
        const char* kept;
    };
    const Case cases[] = {
        {"a real lib folder",
         [](const QString& folder) {
             QDir().mkpath(folder + QStringLiteral("/lib"));
             QFile file(folder + QStringLiteral("/lib/libfbclient.so"));
             file.open(QIODevice::WriteOnly);
             file.write("theirs");
         },
         "lib/libfbclient.so"},
        {"another firebird.conf",
         [](const QString& folder) {
             QDir().mkpath(folder);
             QFile file(folder + QStringLiteral("/firebird.conf"));
             file.open(QIODevice::WriteOnly);
             file.write("theirs");
         },
         "firebird.conf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root(QStringLiteral("/tmp/kvr-XXXXXX"));
        const QString folder = root.path() + QStringLiteral("/firebird");
        c.plant(folder);
        EXPECT_THROW(writeFirebirdRoot(folder), DatabaseError);
        QFile kept(folder + u'/' + QLatin1String(c.kept));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The planted bytes are unchanged.
        EXPECT_EQ(kept.readAll(), QByteArray("theirs"));
    }
}

TEST(SharedDatabase, TwoProcessesWorkOnOneEmbeddedDatabase)
{
    if (qEnvironmentVariableIsSet(childDatabaseVariable))
        GTEST_SKIP() << "child run";
    QTemporaryDir root(QStringLiteral("/tmp/kvr-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path() + QStringLiteral("/firebird");
    writeFirebirdRoot(folder);
    // A second call over a root this code made succeeds, unlike the planted roots above.
    writeFirebirdRoot(folder); // refreshing an existing root works too
    QFile conf(folder + QStringLiteral("/firebird.conf"));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(conf.readAll().contains("ServerMode = SuperClassic"));
    // Each listed entry must be a symbolic link, not a copy.
    for (const char* entry : {"plugins", "intl", "lib", "UDF", "firebird.msg", "plugins.conf"})
        EXPECT_TRUE(QFileInfo(folder + u'/' + QLatin1String(entry)).isSymLink()) << entry;

    // The client library is loaded only below, so the root takes effect for this process and its child.
    qunsetenv("FIREBIRD");
    useFirebirdRoot(folder);
    // useFirebirdRoot exports the folder as FIREBIRD, so the child started below inherits it
    // through systemEnvironment.
    ASSERT_EQ(qEnvironmentVariable("FIREBIRD"), folder);

    ScratchDatabase scratch;
    auto db = scratch.create();
    db->execute(QStringLiteral("CREATE TABLE T (ID INTEGER, S VARCHAR(10))"));
    db->execute(QStringLiteral("INSERT INTO T VALUES (1, 'pai')"));
    // This open transaction keeps the parent attached and reading while the child writes.
    auto holding = db->startTransaction();
    EXPECT_EQ(db->query(QStringLiteral("SELECT COUNT(*) FROM T"), holding.get()).rows[0][0].unscaled(), 1);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childDatabaseVariable), scratch.nativeFile());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                {QStringLiteral("--gtest_filter=SharedDatabaseChild.WritesARow")});
    // Two minutes for the child to start, attach and insert.
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();

    // Read committed: the parent's open transaction sees the child's committed row.
    const QueryResult rows = db->query(QStringLiteral("SELECT S FROM T ORDER BY ID"), holding.get());
    ASSERT_EQ(rows.rows.size(), 2u);
    // The child's row sorts second by ID.
    EXPECT_EQ(rows.rows[1][0].asText(), QStringLiteral("filho"));
    holding->commit();

    // Once the library is loaded, a root can no longer be chosen.
    qunsetenv("FIREBIRD");
    // After the library is loaded, the call leaves FIREBIRD unset instead of pointing it
    // elsewhere.
    useFirebirdRoot(QStringLiteral("/elsewhere"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("FIREBIRD"));
    // FIREBIRD is set back to the root for the rest of this process.
    qputenv("FIREBIRD", QFile::encodeName(folder));
}

} // namespace
