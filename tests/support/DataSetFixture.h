#pragma once

#include "data/Schema.h"
#include "data/dataset/ClientDataSet.h"
#include "data/dataset/RegionalSettings.h"
#include "data/dataset/SQLQuery.h"
#include "driver/SQLConnection.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korvante::test {

// A scratch drive C: holding the central and the temporary database built from the real schema, opened by
// the embedded engine, and connections configured the way the program's setups do it.
class DataSetDatabase
{
public:
    static inline const QString central = QStringLiteral("C:\\korvante\\Dados\\KORVANTE.BD");
    static inline const QString temporary = QStringLiteral("C:\\korvante\\Interfac\\KORVANTE.BD");

    DataSetDatabase()
    {
        QDir().mkpath(drive.drive('C') + QStringLiteral("/korvante/Dados"));
        QDir().mkpath(drive.drive('C') + QStringLiteral("/korvante/Interfac"));
        QFile::copy(templates().central, drive.native(central));
        QFile::copy(templates().temporary, drive.native(temporary));
    }

    static void configure(driver::SQLConnection& connection, const QString& path)
    {
        connection.BeforeConnect = [path](driver::SQLConnection& c) {
            c.setParam(QStringLiteral("DataBase"), u':' + path);
            c.setParam(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
            c.setParam(QStringLiteral("PassWord"), QStringLiteral("pinecrest"));
            c.setParam(QStringLiteral("SQLDialect"), QStringLiteral("3"));
        };
    }

    ScratchDrive drive;

private:
    // Building the schema takes seconds, so each process builds it once and every test gets copies.
    struct Templates
    {
        QTemporaryDir folder{QStringLiteral("/tmp/kvt-tpl-XXXXXX")};
        QString central = folder.path() + QStringLiteral("/central.bd");
        QString temporary = folder.path() + QStringLiteral("/temporary.bd");

        Templates()
        {
            create(central, data::Database::Central);
            create(temporary, data::Database::Temporary);
        }
    };

    static const Templates& templates()
    {
        static const Templates built;
        return built;
    }

    static void create(const QString& nativeFile, data::Database which)
    {
        driver::AttachParameters parameters;
        parameters.database = u':' + nativeFile;
        parameters.user = QStringLiteral("SYSDBA");
        parameters.password = QStringLiteral("pinecrest");
        auto db = driver::createDatabase(parameters);
        for (const QString& statement : data::schemaStatements(which))
            db->execute(statement);
        db->detach();
    }
};

// A command dataset, its provider and a client dataset, named as the data modules name them.
struct Chain
{
    Chain(driver::SQLConnection& connection, const QString& name, const QString& sql)
        : command(QStringLiteral("SQLDS_") + name, &connection), provider(QStringLiteral("DSP_") + name, &command),
          data(name, &provider)
    {
        command.SetCommandText(sql);
    }

    data::SQLDataSet command;
    data::DataSetProvider provider;
    data::ClientDataSet data;
};

// Records the events of a client dataset as one line of words, e.g. "Insert Scroll Post".
struct EventLog
{
    explicit EventLog(data::ClientDataSet& dataSet)
    {
        const auto record = [this](const char* word) { return [this, word](data::ClientDataSet&) { add(word); }; };
        dataSet.BeforeInsert = record("BeforeInsert");
        dataSet.AfterInsert = record("Insert");
        dataSet.AfterEdit = record("Edit");
        dataSet.AfterPost = record("Post");
        dataSet.AfterCancel = record("Cancel");
        dataSet.BeforeDelete = record("BeforeDelete");
        dataSet.AfterDelete = record("Delete");
        dataSet.AfterScroll = record("Scroll");
        dataSet.OnPostError = [this](data::ClientDataSet&, const data::DataSetError&) { add("PostError"); };
    }
    void add(const char* word)
    {
        if (!text.isEmpty())
            text += u' ';
        text += QLatin1String(word);
    }
    QString take()
    {
        QString result = text;
        text.clear();
        return result;
    }

    QString text;
};

} // namespace korvante::test
