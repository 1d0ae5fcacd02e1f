#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

namespace korvante::platform {

// Every path here is in Windows form and goes through nativePath.

bool fileExists(const QString& windowsPath);
bool folderExists(const QString& windowsPath);

// Creates one folder; false when it exists already or cannot be made.
bool createFolder(const QString& windowsPath);

// Copies a file over another, replacing it: success or failure only. A failed copy (a full disk) leaves the
// target as it was.
bool copyFileOver(const QString& fromWindowsPath, const QString& toWindowsPath);

// Reads a text file of Windows-1252 lines (CR LF, LF or CR ends a line); nullopt when it cannot be read.
std::optional<QStringList> readTextLines(const QString& windowsPath);
// The lines of a file's Windows-1252 bytes, as readTextLines gives them.
QStringList splitTextLines(const QByteArray& bytes);

// Replaces a file whole with Windows-1252 lines, each ended by CR LF. Throws FileError when it cannot be
// written; the old file then stays as it was (except where the folder allows no new file and it is rewritten
// in place).
void writeTextLines(const QString& windowsPath, const QStringList& lines);

// What tells a file from another later put at the same native path: its birth time (nanoseconds since the
// epoch, 0 where the file system keeps none). Read without going through the local time zone.
struct FileIdentity
{
    bool exists = false;
    qint64 birth = 0;
};
FileIdentity fileIdentity(const QString& nativePath);

class FileError : public std::exception
{
public:
    explicit FileError(QString message);
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

} // namespace korvante::platform
