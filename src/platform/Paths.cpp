#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <iterator>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#endif

namespace korvante::platform {

namespace {

std::mutex executableMutex;
QString executableOverride;

QString executablePath()
{
    {
        std::lock_guard lock(executableMutex);
        if (!executableOverride.isEmpty())
            return executableOverride;
    }
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
#ifdef Q_OS_WIN
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    return QString::fromWCharArray(buffer, int(length));
#else
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
#endif
}

#ifndef Q_OS_WIN

QString environmentFolder(const char* name)
{
    QString value = qEnvironmentVariable(name);
    while (value.size() > 1 && value.endsWith(u'/'))
        value.chop(1);
    return value;
}

// Every drive letter has a folder: the one its variable names, else one under ~/.korvante.
QString driveRoot(QChar letter)
{
    const QChar upper = letter.toUpper();
    const QByteArray variable = "KORVANTE_DRIVE_" + QByteArray(1, char(upper.unicode()));
    const QString configured = environmentFolder(variable.constData());
    if (!configured.isEmpty())
        return configured;
    return QDir::homePath() + QStringLiteral("/.korvante/drive_") + upper.toLower();
}

QString uncRoot()
{
    const QString configured = environmentFolder("KORVANTE_UNC_ROOT");
    return configured.isEmpty() ? QStringLiteral("/net") : configured;
}

bool isDriveLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

QString join(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

// A folder's names, and by their case-folded form the first in name order of those that fold alike.
struct Listing
{
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    QSet<QString> names;
    QHash<QString, QString> byFolded;
};

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::optional<Listing> readListing(const QByteArray& path, const struct stat& before)
{
    DIR* dir = opendir(path.constData());
    if (!dir)
        return std::nullopt;
    Listing listing{before.st_dev, before.st_ino, before.st_mtim, before.st_ctim, {}, {}};
    while (const dirent* entry = readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == u'.' || name == QStringLiteral(".."))
            continue;
        listing.names.insert(name);
        QString& kept = listing.byFolded[name.toCaseFolded()];
        if (kept.isEmpty() || name < kept)
            kept = name;
    }
    closedir(dir);
    return listing;
}

// A link counts even when what it points to is missing.
bool entryExists(const QByteArray& path)
{
    struct stat status;
    return lstat(path.constData(), &status) == 0;
}

bool entryExists(const QString& path)
{
    return entryExists(QFile::encodeName(path.isEmpty() ? QStringLiteral(".") : path));
}

// Every connection test maps the path of a file that is usually missing (CaminhoGDS.txt), often through a folder
// written in another case than the disk's, so the names of the folders looked through are kept while the
// folder's times prove them current: one look at the folder then answers for any name in it. A folder changed
// within the last seconds before it was read is read again every time: a change in the same tick of the file
// system's clock (two seconds on some) leaves its times as they were.
class ListingCache
{
public:
    // The spelling under which the name exists in the folder: its own, else the first in name order that
    // differs only in case; empty when there is none.
    QString lookup(const QString& folder, const QString& name)
    {
        const QByteArray path = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
        struct stat status;
        if (stat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
            return {};
        // A relative folder is another folder after a change of the working directory: only absolute ones kept.
        const bool keepable = path.startsWith('/');
        std::lock_guard lock(mutex_);
        if (keepable) {
            const auto kept = listings_.constFind(path);
            if (kept != listings_.cend() && current(*kept, status))
                return spelling(*kept, name);
        }
        if (entryExists(path + '/' + QFile::encodeName(name)))
            return name;
        std::optional<Listing> listing = readListing(path, status);
        if (!listing)
            return {};
        const QString result = spelling(*listing, name);
        if (keepable && settled(status) && listing->names.size() <= 4096) {
            if (listings_.size() >= 64)
                listings_.clear();
            listings_.insert(path, std::move(*listing));
        } else {
            listings_.remove(path);
        }
        return result;
    }

private:
    static QString spelling(const Listing& listing, const QString& name)
    {
        return listing.names.contains(name) ? name : listing.byFolded.value(name.toCaseFolded());
    }

    static bool current(const Listing& listing, const struct stat& status)
    {
        return listing.device == status.st_dev && listing.inode == status.st_ino &&
               sameTime(listing.modified, status.st_mtim) && sameTime(listing.changed, status.st_ctim);
    }

    static bool settled(const struct stat& status)
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const auto nanoseconds = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
        constexpr qint64 Margin = 3000000000;
        return nanoseconds(status.st_mtim) + Margin < nanoseconds(now) &&
               nanoseconds(status.st_ctim) + Margin < nanoseconds(now);
    }

    std::mutex mutex_;
    QHash<QByteArray, Listing> listings_;
};

// Appends the components to the base, each under its existing spelling when only the case differs. `found`
// tells whether the whole path exists.
QString resolve(QString base, const QStringList& components, bool* found)
{
    static ListingCache entries;
    bool existing = entryExists(base);
    for (const QString& component : components) {
        if (component.isEmpty())
            continue;
        if (!existing) {
            base = join(base, component);
        } else if (component == u'.' || component == QStringLiteral("..")) {
            base = join(base, component);
            existing = entryExists(base);
        } else {
            const QString spelled = entries.lookup(base, component);
            existing = !spelled.isEmpty();
            base = join(base, existing ? spelled : component);
        }
    }
    if (found)
        *found = existing;
    return base;
}

// The path with links resolved in its longest existing part; the missing rest is kept as written.
QString resolvedPath(const QString& path)
{
    QString existing = path;
    QString missing;
    while (!existing.isEmpty() && existing != u'/') {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return missing.isEmpty() ? canonical : join(canonical, missing);
        const qsizetype slash = existing.lastIndexOf(u'/');
        const QString name = existing.mid(slash + 1);
        missing = missing.isEmpty() ? name : name + u'/' + missing;
        existing = slash > 0 ? existing.left(slash) : QStringLiteral("/");
    }
    return path;
}

struct Root
{
    QString native;
    QString windows; // without the final backslash: "C:" or "\\"
};

bool under(const QString& path, const QString& root, QString* rest)
{
    if (root.isEmpty())
        return false;
    if (path == root) {
        rest->clear();
        return true;
    }
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    if (path.startsWith(prefix)) {
        *rest = path.mid(prefix.size());
        return true;
    }
    return false;
}

#endif

} // namespace

QString nativePath(const QString& windowsPath)
{
    return nativePath(windowsPath, nullptr);
}

QString nativePath(const QString& windowsPath, bool* found)
{
#ifdef Q_OS_WIN
    if (found)
        *found = QFileInfo::exists(windowsPath);
    return windowsPath;
#else
    if (windowsPath.isEmpty()) {
        if (found)
            *found = false;
        return windowsPath;
    }
    QString path = windowsPath;
    path.replace(u'/', u'\\');
    const bool trailing = path.endsWith(u'\\');

    QString base;
    QString rest;
    if (path.startsWith(QStringLiteral("\\\\"))) {
        base = uncRoot();
        rest = path.mid(2);
    } else if (path.size() >= 2 && path[1] == u':' && isDriveLetter(path[0])) {
        base = driveRoot(path[0]);
        rest = path.mid(2);
    } else if (path.startsWith(u'\\')) {
        base = QStringLiteral("/");
        rest = path.mid(1);
    } else {
        rest = path;
    }

    const QStringList components = rest.split(u'\\', Qt::SkipEmptyParts);
    QString result = resolve(base, components, found);
    if (trailing && !result.endsWith(u'/'))
        result += u'/';
    return result;
#endif
}

QString windowsPath(const QString& nativePath)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(nativePath);
#else
    if (!nativePath.startsWith(u'/'))
        return QString(nativePath).replace(u'/', u'\\');

    const QString cleaned = QDir::cleanPath(nativePath);
    const QString canonical = resolvedPath(cleaned);

    std::vector<Root> roots;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        roots.push_back({QDir::cleanPath(driveRoot(QChar(letter))), QString(QChar(letter)) + u':'});
    roots.push_back({QDir::cleanPath(uncRoot()), QStringLiteral("\\\\")});

    // The longest root that holds the path wins, compared as written and with links resolved.
    int bestLength = -1;
    QString best;
    for (const Root& root : roots) {
        const QString canonicalRoot = resolvedPath(root.native);
        for (const auto& [path, rootPath] : {std::pair{cleaned, root.native}, std::pair{canonical, canonicalRoot}}) {
            QString rest;
            if (path.isEmpty() || !under(path, rootPath, &rest) || rootPath.size() <= bestLength)
                continue;
            bestLength = int(rootPath.size());
            rest.replace(u'/', u'\\');
            best = root.windows == QStringLiteral("\\\\") ? root.windows + rest : root.windows + u'\\' + rest;
        }
    }
    if (bestLength >= 0)
        return best;
    return QString(cleaned).replace(u'/', u'\\');
#endif
}

QString programFolder()
{
    const QString folder = QFileInfo(executablePath()).absolutePath();
    QString result = windowsPath(folder);
    if (!result.endsWith(u'\\'))
        result += u'\\';
    return result;
}

QString executableFolder()
{
    return QFileInfo(executablePath()).absolutePath();
}

void setExecutablePathForTesting(const QString& nativeExecutablePath)
{
    std::lock_guard lock(executableMutex);
    executableOverride = nativeExecutablePath;
}

} // namespace korvante::platform
