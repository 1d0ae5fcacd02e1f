/*
 * Sets up a scratch C: drive holding the program's Dados and Interfac folders, and builds SYSDBA
 * attach parameters to create or open a database at a Windows-style path, by default the one under
 * Dados.
 */
#pragma once

#include "driver/Attachment.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace korvante::test {

// A scratch drive C: with an empty database at C:\korvante\Dados\KORVANTE.BD, opened by the embedded engine.
class ScratchDatabase
{
public:
    static inline const QString windowsPath = QStringLiteral("C:\\korvante\\Dados\\KORVANTE.BD");

    ScratchDatabase()
    {
        // The Dados folder must exist before create can make the database file in it.
        QDir().mkpath(drive.drive('C') + QStringLiteral("/korvante/Dados"));
        QDir().mkpath(drive.drive('C') + QStringLiteral("/korvante/Interfac"));
    }

    driver::AttachParameters parameters(const QString& path = windowsPath) const
    {
        driver::AttachParameters parameters;
        parameters.database = u':' + path;
        parameters.user = QStringLiteral("SYSDBA");
        parameters.password = QStringLiteral("pinecrest");
        return parameters;
    }

    std::unique_ptr<driver::Attachment> create(const QString& path = windowsPath) const
    {
        return driver::createDatabase(parameters(path));
    }

    // Maps a Windows-style path, such as windowsPath, to the scratch drive's file on the host.
    QString nativeFile(const QString& path = windowsPath) const { return drive.native(path); }

    ScratchDrive drive;
};

} // namespace korvante::test
