#pragma once

#include "data/DataModules.h"

namespace korvante::data {

// Runs the session's PendingStatements on the transaction connection, inside the transaction that
// PrepareTransactionConnection started (or a new one), and commits everything executed there since. On a
// refusal the whole transaction is rolled back and the error report of the workstation is written. False
// without touching anything when the transaction connection is not connected.
bool CommitPendingStatements(TDM& dm);

// ProgramFolder + "Interfac" + WorkstationCode + "\Relatório de Erros.txt", bounded as the suite builds it.
QString ErrorReportPath();

} // namespace korvante::data
