#pragma once

#include "data/DataModules.h"

namespace korvante::data {

// Runs the session's PendingStatements on the transaction connection, inside the transaction that
// PrepareTransactionConnection started (or a new one), and commits everything executed there since. On a
// refusal the whole transaction is rolled back and the error report of the workstation is written. False
// without touching anything when the transaction connection is not connected.
bool CommitPendingStatements(TDM& dm);

// Rolls back whatever the transaction connection still holds after a save or deletion failed on its way, so that
// no row it wrote stays locked for the other workstations; a connection that cannot roll back is disconnected,
// which drops its transaction all the same. Never raises.
void RollbackTransactionConnection(TDM& dm);

// ProgramFolder + "Interfac" + WorkstationCode + "\Relatório de Erros.txt", bounded as the suite builds it.
QString ErrorReportPath();
QString ErrorReportPath(const QString& programFolder, const QString& workstationCode);

} // namespace korvante::data
