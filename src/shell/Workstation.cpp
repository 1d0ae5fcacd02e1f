/*
 * Finds the session user's workstation in the ESTACOES table of the central database and builds
 * the texts that go with it. The free functions give the operating system's user name, the message
 * shown when no workstation exists and the window caption. SelectWorkstation reads the user name
 * from argument 5 or from the session and refuses names with characters that cannot be written. It
 * then queries ESTACOES, marks the matching row as in use with an activity stamp and returns its
 * DATBASNAM. Every failure ends in a message, where one is shown, and an empty result.
 */
#include "shell/Workstation.h"

#include "controls/FormFormulasControls.h"
#include "data/DataModules.h"
#include "data/StatementBuilder.h"
#include "data/dataset/Field.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "session/Session.h"

#include <QLineEdit>
#include <QWidget>

namespace korvante::shell {

namespace {
// A carriage return is the only line break the message uses; two in a row leave a blank line.
const QChar CR = QChar(13);
const QChar DQ = QChar(u'"');

QString quoted(const QString& text)
{
    return DQ + text + DQ;
}

} // namespace

QString GetSystemUserName()
{
    const QString name = platform::systemUserName();
    const qsizetype zero = name.indexOf(QChar(0));
    // Cuts at the first NUL character and then keeps at most 49 characters. For example,
    // "ana\0xyz" gives "ana".
    return (zero < 0 ? name : name.left(zero)).left(49);
}

QString WorkstationMissingMessage(const QString& userName)
{
    return QStringLiteral("Não foi possível selecionar uma área de trabalho para o usuário ") + quoted(userName) +
           QStringLiteral(". ") + CR + CR + QStringLiteral("Causas prováveis: ") + CR + CR +
           QStringLiteral("  1) Na tabela ") + quoted(QStringLiteral("Estacoes.db")) +
           QStringLiteral(" não foi incluída uma estação para o usuário ") + quoted(userName) + QStringLiteral(".") +
           CR +
           QStringLiteral("     Obs: Criar também a área de trabalho física (pasta C:\\Korvante\\InterfacXX) para "
                          "este usuário.") +
           CR + QStringLiteral("  --> Favor contactar o suporte técnico da TOVELA SISTEMAS <--");
}

QString SessionCaption(const QString& userName, const QString& workstationCode)
{
    // For user "DEMO" at workstation "01", this gives the fixed title followed by Usuário: "DEMO"
    // and then Estação: 01.
    return QStringLiteral("  FÓRMULAS PRÉ-DEFINIDAS  -  Usuário: ") + quoted(userName) +
           QStringLiteral("   Estação: ") + workstationCode;
}

QString Workstation::SelectWorkstation()
{
    Session& s = session();
    // Emptied first, so every early return leaves the session with no workstation code.
    s.WorkstationCode = QString();
    QString result;

    // A non-empty argument 5 replaces the user name. Without one, the name already in the session
    // is used.
    const QString argument5 = s.argument(5);
    if (!argument5.isEmpty())
        s.UserName = QString(argument5).replace(u'_', u' ');
    // An empty name returns with no message of its own; the caller reports it.
    if (s.UserName.isEmpty())
        return result;

    // Set before the checks, so the callers' messages read the name from EditNome.
    ui.EditNome->setText(s.UserName);

    // No stored user name holds a character Windows-1252 lacks: said as for any typed text, and no workstation.
    if (const QString refusal = data::UnwritableCharacterMessage(s.UserName); !refusal.isEmpty()) {
        platform::dialogs().message(refusal);
        return result;
    }

    // Both sides are upper-cased: upper() in SQL for the column, and platform::upperAscii for the
    // name, here and again when the row is compared.
    const QString userUpper = platform::upperAscii(s.UserName);
    // Closed before the command text changes, so the next Open runs the new statement.
    dm_.Estacoes.Close();
    // A quote in the name would break the statement: doubled, it is compared as typed.
    dm_.SQLDS_Estacoes.SetCommandText(
        QStringLiteral("Select ESTACAO, DATBASNAM, TIPO, ATCAIXA, ESVAZIAR, EMUSO, CAMINHOREQUISICAO, CAMINHOOM, "
                       "CAMINHOECF, CAMINHOSEQUENCIAL1, CAMINHO2, ROTULO1, ROTULO2, ROTULO3, ROTULO4, ROTULO5, "
                       "ROTULO6, USUARIO, CNPJ from ESTACOES where upper(USUARIO) = '") +
        data::LiteralText(userUpper) + QStringLiteral("'"));

    if (!data::TestConnection(dm_.SQLConnection1)) {
        platform::dialogs().message(data::CentralConnectionMessage);
        return result;
    }

    // A lookup that fails is no workstation: its error is shown, and the caller ends the session as for a user
    // without one (never a screen open without a workstation bound).
    try {
        // The dataset is open only inside the call, whatever ends it.
        const data::CloseOnExit closer(dm_.Estacoes);
        dm_.Estacoes.Open();
        // Only the first row returned is looked at. With no rows, rowUser stays empty and cannot
        // match the non-empty name.
        dm_.Estacoes.First();
        const QString rowUser =
            dm_.Estacoes.IsEmpty() ? QString() : dm_.Estacoes.FieldByName(QStringLiteral("USUARIO")).AsString();

        if (platform::upperAscii(rowUser) == userUpper) {
            s.WorkstationCode = dm_.Estacoes.FieldByName(QStringLiteral("ESTACAO")).AsString();
            result = dm_.Estacoes.FieldByName(QStringLiteral("DATBASNAM")).AsString();
            // The stamp is written as two-digit day, month and year, then the time in hours,
            // minutes and seconds, after the fixed "Ultima atividade: " prefix.
            const QDateTime now = platform::clock().now();
            dm_.Estacoes.Edit();
            dm_.Estacoes.FieldByName(QStringLiteral("EMUSO")).SetAsString(QStringLiteral("S"));
            dm_.Estacoes.FieldByName(QStringLiteral("ATCAIXA"))
                .SetAsString(QStringLiteral("Ultima atividade: ") + now.toString(QStringLiteral("dd/MM/yy")) +
                             QStringLiteral(" ") + now.toString(QStringLiteral("hh:mm:ss")));
            dm_.Estacoes.Post();
            ui.FormFormulas->setWindowTitle(SessionCaption(s.UserName, s.WorkstationCode));
        } else {
            platform::dialogs().message(WorkstationMissingMessage(s.UserName));
        }
    } catch (const std::exception& error) {
        // Cleared again because the code may already have been set by the row before the failure.
        s.WorkstationCode = QString();
        platform::dialogs().message(QString::fromUtf8(error.what()));
        return QString();
    }
    // Stays empty when no row matched, so the caller shows its own message after the one above.
    return result;
}

} // namespace korvante::shell
