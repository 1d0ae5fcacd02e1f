#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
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

// The entry of the folder whose name equals the given one ignoring case, or an empty text; of several, the first
// in name order. Every connection test maps the path of a file that is usually missing (CaminhoGDS.txt), so the
// folder is read by name alone, without looking at each entry or sorting them.
QString caseInsensitiveEntry(const QString& folder, const QString& name)
{
    const QByteArray path = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR* dir = opendir(path.constData());
    if (!dir)
        return {};
    QString found;
    while (const dirent* entry = readdir(dir)) {
        const QString entryName = QFile::decodeName(entry->d_name);
        if (entryName == u'.' || entryName == QStringLiteral(".."))
            continue;
        if (entryName.compare(name, Qt::CaseInsensitive) == 0 && (found.isEmpty() || entryName < found))
            found = entryName;
    }
    closedir(dir);
    return found;
}

// A link counts even when what it points to is missing. One look at the entry: every connection test maps a path.
bool entryExists(const QString& path)
{
    struct stat status;
    return lstat(QFile::encodeName(path.isEmpty() ? QStringLiteral(".") : path).constData(), &status) == 0;
}

// Appends the components to the base, each under its existing spelling when only the case differs.
QString resolve(QString base, const QStringList& components)
{
    bool existing = entryExists(base);
    for (const QString& component : components) {
        if (component.isEmpty())
            continue;
        QString next = join(base, component);
        if (existing && component != u'.' && component != QStringLiteral("..") && !entryExists(next)) {
            const QString found = caseInsensitiveEntry(base, component);
            if (!found.isEmpty())
                next = join(base, found);
        }
        base = next;
        existing = existing && entryExists(base);
    }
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
#ifdef Q_OS_WIN
    return windowsPath;
#else
    if (windowsPath.isEmpty())
        return windowsPath;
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
    QString result = resolve(base, components);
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
