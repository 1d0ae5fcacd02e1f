#pragma once

#include "Dialogs.h"
#include "ProgramExit.h"

#include <QString>
#include <exception>
#include <utility>

namespace korvante::shell {

// Runs an event handler so that an error no step of it caught ends the handler alone: its text is shown and
// the program goes on with its next event. True when the handler ran to its end.
template <typename Handler> bool guarded(const char* handlerName, Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const ProgramExit&) {
        throw;
    } catch (const std::exception& error) {
        platform::dialogs().message(QString::fromUtf8(error.what()));
    } catch (...) {
        platform::dialogs().message(QStringLiteral("Erro inesperado em %1.").arg(QLatin1String(handlerName)));
    }
    return false;
}

} // namespace korvante::shell
