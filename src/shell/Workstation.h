#pragma once

#include <QString>

namespace korvante::controls {
struct FormFormulasControls;
class Handlers;
} // namespace korvante::controls

namespace korvante::data {
class TDM;
}

namespace korvante::shell {

// What the callers of SelectWorkstation show, followed by the upper-cased name, when it finds none.
inline const QString NoWorkstationMessage = QStringLiteral("Não foi identificada uma área de trabalho para o usuáro ");

// The operating system's name of the logged-on user (at most 49 characters; empty when there is none).
QString GetSystemUserName();

// The message shown when ESTACOES has no workstation for the user; single carriage returns break its lines.
QString WorkstationMissingMessage(const QString& userName);

// The window caption of an open session.
QString SessionCaption(const QString& userName, const QString& workstationCode);

// Binds the session to the workstation of UserName (ESTACOES of the central database).
class Workstation
{
public:
    Workstation(controls::FormFormulasControls& ui, data::TDM& dm) : ui(ui), dm_(dm) {}

    // The DATBASNAM of the user's workstation, or an empty text when the session cannot be bound. Sets
    // WorkstationCode (emptied first), UserName from argument 5 when given, the text of EditNome and, when
    // found, the window caption. The session mark stays in the in-memory row: ESTACOES is never written.
    QString SelectWorkstation();

private:
    controls::FormFormulasControls& ui;
    data::TDM& dm_;
};

} // namespace korvante::shell
