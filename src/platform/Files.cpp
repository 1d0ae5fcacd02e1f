#include "platform/Files.h"

#include "platform/Cp1252.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvante::platform {

namespace {

// Drops what was written; the temporary file goes, the target is left alone.
void discard(QSaveFile& file)
{
    file.cancelWriting();
    file.commit();
}

// QSaveFile::commit renames its temporary file over the target even when flushing the last buffered bytes
// failed (a full disk), which would replace the file by an empty or partial one. The flush and the sync are
// therefore checked here first; on failure the temporary file is dropped and the target stays as it was.
bool commitWhole(QSaveFile& file)
{
    bool ok = file.flush() && file.error() == QFileDevice::NoError;
#ifdef Q_OS_WIN
    ok = ok && ::_commit(file.handle()) == 0;
#else
    ok = ok && ::fsync(file.handle()) == 0;
#endif
    if (!ok) {
        discard(file);
        return false;
    }
    return file.commit();
}

} // namespace

FileError::FileError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

bool fileExists(const QString& windowsPath)
{
    // A missing file is known from the mapping alone: every connection test asks for one.
    bool found = false;
    const QString path = nativePath(windowsPath, &found);
    return found && QFileInfo(path).isFile();
}

FileIdentity fileIdentity(const QString& nativePath)
{
#ifdef Q_OS_WIN
    const QFileInfo file(nativePath);
    const QDateTime birth = file.birthTime();
    return {file.exists(), birth.isValid() ? birth.toMSecsSinceEpoch() * 1000000 : 0};
#else
    struct statx status;
    if (statx(AT_FDCWD, QFile::encodeName(nativePath).constData(), 0, STATX_BTIME, &status) != 0)
        return {};
    if (!(status.stx_mask & STATX_BTIME))
        return {true, 0};
    return {true, qint64(status.stx_btime.tv_sec) * 1000000000 + status.stx_btime.tv_nsec};
#endif
}

bool folderExists(const QString& windowsPath)
{
    return QFileInfo(nativePath(windowsPath)).isDir();
}

bool createFolder(const QString& windowsPath)
{
    const QString path = nativePath(windowsPath);
    if (path.isEmpty() || QFileInfo(path).exists())
        return false;
    return QDir().mkdir(path);
}

bool copyFileOver(const QString& fromWindowsPath, const QString& toWindowsPath)
{
    const QString from = nativePath(fromWindowsPath);
    const QString to = nativePath(toWindowsPath);
    if (!QFileInfo(from).isFile() || QFileInfo(to).isDir())
        return false;

    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // The target is replaced only once the whole copy is written, so a failed copy leaves it as it was, and
    // copying a file onto itself keeps it.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(64 * 1024);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            discard(target);
            return false;
        }
        if (target.write(chunk) != chunk.size()) {
            discard(target);
            return false;
        }
    }
    return commitWhole(target);
}

std::optional<QStringList> readTextLines(const QString& windowsPath)
{
    const QString path = nativePath(windowsPath);
    if (QFileInfo(path).isDir())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return splitTextLines(bytes);
}

QStringList splitTextLines(const QByteArray& bytes)
{
    const QString text = fromCp1252(bytes);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

void writeTextLines(const QString& windowsPath, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += toCp1252(line);
        bytes += "\r\n";
    }
    const QString path = nativePath(windowsPath);
    QSaveFile file(path);
    // A file in a folder we may not create files in can still be rewritten in place (only there can a failed
    // write not keep the old content).
    file.setDirectWriteFallback(true);
    bool written = false;
    if (!QFileInfo(path).isDir() && file.open(QIODevice::WriteOnly)) {
        if (file.write(bytes) == bytes.size())
            written = commitWhole(file);
        else
            discard(file);
    }
    if (!written)
        throw FileError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(windowsPath));
}

} // namespace korvante::platform
