/*
 * Gives the group named by sharedGroup read and write access to files and folders. shareWithGroup
 * changes one path, or a whole tree through shareOne, stopping at the first error;
 * shareEngineLockFolder makes the engine's lock folder, shares it and, under /tmp, writes a
 * tmpfiles.d entry. Errors come back as text, empty on success; on Windows nothing is changed and
 * both checks answer false.
 */
#include "platform/Sharing.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvante::platform {

QString sharedGroup()
{
    return QStringLiteral("firebird");
}

bool sharedGroupExists()
{
#ifdef Q_OS_WIN
    return false;
#else
    return getgrnam(sharedGroup().toLocal8Bit().constData()) != nullptr;
#endif
}

bool runningAsAdministrator()
{
#ifdef Q_OS_WIN
    return false;
#else
    return geteuid() == 0;
#endif
}

#ifndef Q_OS_WIN
namespace {

QString failure(const QString& path)
{
    // Other programs make and remove their lock files meanwhile: one gone is nothing to share.
    if (errno == ENOENT)
        return {};
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}

QString shareOne(const QString& path, gid_t group)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (lstat(name.constData(), &status) != 0)
        return failure(path);
    if (S_ISLNK(status.st_mode))
        return {};
    // An owner of uid -1 is left as it is, so only the group changes.
    if (lchown(name.constData(), uid_t(-1), group) != 0)
        return failure(path);
    // Existing bits are kept and group bits added: a folder 0755 becomes 02775, set-group-ID
    // making new entries inherit the group; a file 0744 becomes 0774, with group execute only
    // where the owner has it.
    mode_t mode = status.st_mode & 07777;
    if (S_ISDIR(status.st_mode))
        mode |= S_IRWXG | S_ISGID;
    else
        mode |= S_IRGRP | S_IWGRP | ((mode & S_IXUSR) ? S_IXGRP : 0);
    if (chmod(name.constData(), mode) != 0)
        return failure(path);
    return {};
}

} // namespace
#endif

QString shareWithGroup(const QString& nativePath, bool recursive)
{
#ifdef Q_OS_WIN
    Q_UNUSED(nativePath);
    Q_UNUSED(recursive);
    return {};
#else
    const struct group* entry = getgrnam(sharedGroup().toLocal8Bit().constData());
    if (!entry)
        return QStringLiteral("o grupo %1 não existe neste computador").arg(sharedGroup());
    const gid_t group = entry->gr_gid;
    QString error = shareOne(nativePath, group);
    // The tree is walked only after its root succeeded; a plain file or a non-recursive call stops
    // here.
    if (!error.isEmpty() || !recursive || !QFileInfo(nativePath).isDir())
        return error;
    QDirIterator it(nativePath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        error = shareOne(it.next(), group);
        if (!error.isEmpty())
            return error;
    }
    return {};
#endif
}

QString shareEngineLockFolder(QString* folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return {};
#else
    const QString lock = qEnvironmentVariableIsEmpty("FIREBIRD_LOCK") ? QStringLiteral("/tmp/firebird")
                                                                      : qEnvironmentVariable("FIREBIRD_LOCK");
    if (folder)
        *folder = lock;
    if (!QDir().mkpath(lock))
        return QStringLiteral("não foi possível criar a pasta %1").arg(lock);
    if (QString error = shareWithGroup(lock, true); !error.isEmpty())
        return error;
    // A restart empties /tmp; the first program to run would then make the folder its account's own.
    const QString tmpfiles = QStringLiteral("/etc/tmpfiles.d");
    if (lock.startsWith(QStringLiteral("/tmp/")) && QFileInfo(tmpfiles).isDir()) {
        QFile entry(tmpfiles + QStringLiteral("/korvante-firebird.conf"));
        // The entry "d path 2770 name name -" has tmpfiles recreate the folder at boot with
        // set-group-ID, owned by the user and group named by sharedGroup.
        if (!entry.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            entry.write(QStringLiteral("d %1 2770 %2 %2 -\n").arg(lock, sharedGroup()).toLocal8Bit()) < 0)
            return QStringLiteral("não foi possível gravar %1").arg(entry.fileName());
    }
    return {};
#endif
}

} // namespace korvante::platform
