#pragma once

#include "driver/SQLConnection.h"

#include <QString>

namespace korvante::data {

using driver::SQLConnection;

inline const QString CentralConnectionMessage = QStringLiteral("Erro ao tentar conectar a base de dados central!");
inline const QString TemporaryConnectionMessage = QStringLiteral("Erro ao tentar conectar a base de dados temporária!");

// "127.0.0.1:C:\korvante\<name>\KORVANTE.BD" for a folder on drive C:, the host of a network folder
// "\\HOST\...", and an empty host (the local engine) for anything else.
QString BuildDatabaseString(const QString& folder, const QString& name);

// The client library the connections load: the folder named in c:\korvante\CaminhoGDS.txt with
// "GDS32.DLL", or "gds32.dll" when the file is missing or its first line empty.
QString ClientLibraryName();

// Configures a connection as both setups do, for the database folder "Dados" or "Interfac" under the
// program folder of the session.
void SetupConnection(SQLConnection& connection, const QString& databaseFolder);

// Connects and disconnects again; false on any error, with no message of its own. Leaves the connection
// disconnected in every case.
bool TestConnection(SQLConnection& connection);

// Copies the settings of `source` to `transaction`, rolls back whatever an earlier failure left open and
// connects it with a transaction started, so that everything executed on it until CommitPendingStatements
// is stored or dropped as one. False on any error.
bool PrepareTransactionConnection(SQLConnection& transaction, SQLConnection& source);

enum class Preparation { Ready, Failed, TableHeld };
// The same, for a transaction that also takes `table` for itself from its start (others may read it, not write
// it): TableHeld, at once, while another transaction holds the table or has written to it.
Preparation PrepareTransactionConnection(SQLConnection& transaction, SQLConnection& source, const QString& table);

// Runs the reads made while it lives in one transaction of the connection, when none is open there: a statement
// outside a transaction starts and commits one of its own, which costs more than a short read. Ending it can
// lose nothing, as it only reads; when it cannot start, each read runs on its own as before.
class ReadTransaction
{
public:
    explicit ReadTransaction(SQLConnection& connection);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    SQLConnection& connection_;
    bool started_ = false;
};

} // namespace korvante::data
