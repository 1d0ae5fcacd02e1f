#pragma once

#include "session/BoundedText.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>

namespace korvante {

// The process-wide state every screen shares by field name. There is one, `session()`, from program start
// to exit.
struct Session
{
    BoundedText<60> UserName;
    BoundedText<2> WorkstationCode;
    BoundedText<50> AccessRights;
    BoundedText<60> ProgramFolder;
    BoundedText<60> CentralServerAddress;
    BoundedText<60> WorkstationAddress;
    BoundedText<60> LocalBackupAddress;
    std::uint32_t BackgroundColour = 0xFF00000F;
    BoundedText<3> ActivityLogSetting;
    BoundedText<30> UseDefaultFormulaPrice;
    BoundedText<30> LogEnabledSetting;
    BoundedText<30> AutoLogoffTime;

    bool SearchMode = false;
    bool CloseWithoutAsking = false;
    bool MayClose = false;
    bool NewFormulaPending = false;
    bool FormulaChangesPending = false;

    QString OrderNoticePath;
    QString AddedNoticePath;

    QString OrderFormulaColumns;
    QString OrderItemColumns;
    QString ComponentColumns;
    QString FormulaColumns;

    std::int32_t PageSize = 0;
    // Keyed by button name; captured at activation.
    std::map<QString, int> HomeLeft;

    // Created at activation and released at closing; absent before and after.
    std::optional<QStringList> StatementLog;
    std::optional<QStringList> PendingStatements;

    // The command line, argument 0 being the program itself.
    QStringList Arguments;

    // Argument n (1-based) or an empty text when there is none.
    QString argument(int n) const { return n < Arguments.size() ? Arguments.at(n) : QString(); }
};

Session& session();

// Starts a fresh record (tests; the program has one from start to exit).
void resetSession();

namespace columns {
extern const QString OrderFormulaColumns;
extern const QString OrderItemColumns;
extern const QString ComponentColumns;
extern const QString FormulaColumns;
} // namespace columns

} // namespace korvante
