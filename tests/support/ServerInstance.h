#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <unistd.h>

namespace korvante::test {

// A Firebird server of the test's own (scripts/firebird-instance) on 127.0.0.2, the usual port, with its
// engine root, lock folder and databases in a scratch folder: the program reaches it through a program folder
// under \\127.0.0.2\. Stopping kills it as a crash would; starting again brings back what it had committed.
class ServerInstance
{
public:
    static QString address() { return QStringLiteral("127.0.0.2"); }

    // Why no instance can run here, or empty.
    static QString unavailable()
    {
        if (qEnvironmentVariable("KORVANTE_TEST_SERVER") != QLatin1String("1"))
            return QStringLiteral("needs a Firebird server (KORVANTE_TEST_SERVER=1, firebird3.0-server)");
        if (geteuid() != 0)
            return QStringLiteral("starting a Firebird server of its own needs root");
        if (!QFileInfo::exists(QStringLiteral("/usr/sbin/firebird")))
            return QStringLiteral("/usr/sbin/firebird is not installed");
        return {};
    }

    ServerInstance() : dir_(QStringLiteral("/tmp/korvante-fbi-XXXXXX"))
    {
        // The server runs as the firebird user, who must reach the folder.
        if (dir_.isValid())
            QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFileDevice::ExeOther |
                                                   QFileDevice::ReadOther | QFileDevice::ExeGroup);
    }
    ~ServerInstance() { run({QStringLiteral("kill"), folder()}); }
    ServerInstance(const ServerInstance&) = delete;
    ServerInstance& operator=(const ServerInstance&) = delete;

    bool start() { return dir_.isValid() && run({QStringLiteral("start"), address(), folder()}); }
    bool stop() { return run({QStringLiteral("stop"), folder()}); }
    const QString& output() const { return output_; }

private:
    QString folder() const { return dir_.path() + QStringLiteral("/instance"); }

    bool run(const QStringList& arguments)
    {
        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral(KORVANTE_INSTANCE_SCRIPT), arguments);
        const bool ok =
            script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
        output_ = QString::fromLocal8Bit(script.readAll());
        return ok;
    }

    QTemporaryDir dir_;
    QString output_;
};

} // namespace korvante::test
