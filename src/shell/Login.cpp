/*
 * Runs the login panel. Enter in the name field moves on like Tab, and Enter in the password field
 * or the OK button starts RunLogin. RunLogin rejects an empty, overlong or unencodable name or
 * password and requires the central connection. It then looks the user up in Usuarios by the
 * encoded upper-case name, compares the encoded password and checks the module access code. On
 * success it swaps the login panel for the formula panel, records the user in the session and
 * selects a workstation; the window closes when none is found.
 */
#include "shell/Login.h"

#include "controls/Focus.h"
#include "controls/FormFormulasControls.h"
#include "data/Credential.h"
#include "data/DataModules.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "session/Session.h"
#include "shell/Workstation.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace korvante::shell {

namespace {
bool isEnter(const QKeyEvent& event)
{
    // Takes both the main Return key and the keypad Enter.
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

unsigned char codeOf(QChar character)
{
    const QByteArray bytes = platform::toCp1252(QString(character));
    // The first Windows-1252 byte of the character, or 0 when the conversion gives no bytes.
    return bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes.at(0));
}
} // namespace

QString NotAuthorisedMessage(const QString& name)
{
    return QStringLiteral("Usuário ") + name + QStringLiteral(" não autorizado");
}

bool HasModuleAccess(const QString& accessRights, QChar initial)
{
    // An access text too short to have an 18th character grants nothing.
    if (accessRights.size() < 18)
        return false;
    // The subtraction wraps in an unsigned byte; for the initial 'A' (65) the 18th character must
    // have code 84, and a code of 10 would give 247.
    return static_cast<unsigned char>(codeOf(accessRights.at(17)) - 19) == codeOf(initial);
}

void Login::EditNomeExit()
{
    auto& edit = *ui.EditNome;
    // Upper-cases ASCII letters when the field loses focus.
    edit.setText(platform::upperAscii(edit.text()));
}

bool Login::EditNomeKeyPress(QKeyEvent& event)
{
    if (!isEnter(event))
        return false;
    // As Tab would: the next control in tab order that can take the focus.
    QWidget& edit = *ui.EditNome;
    // The walk stops on returning to the edit itself, so when nothing else can take the focus it
    // stays where it is; Enter is still consumed.
    for (QWidget* next = edit.nextInFocusChain(); next && next != &edit; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    return true;
}

bool Login::EditSenhaUKeyPress(QKeyEvent& event)
{
    if (!isEnter(event))
        return false;
    RunLogin();
    return true;
}

void Login::BotOkSenhaClick()
{
    // These checks only warn; RunLogin runs either way and tests the central connection again.
    if (!data::TestConnection(dm_.SQLConnection1))
        platform::dialogs().message(data::CentralConnectionMessage);
    else if (!data::TestConnection(dm2_.SQLConnection1))
        platform::dialogs().message(data::TemporaryConnectionMessage);
    RunLogin();
}

void Login::BotCancSenhaClick()
{
    ui.PainelLogin->hide();
    // Tells the close handler to skip its save and connection questions.
    session().CloseWithoutAsking = true;
    ui.FormFormulas->close();
}

void Login::RunLogin()
{
    Session& s = session();
    auto& editNome = *ui.EditNome;
    auto& editSenha = *ui.EditSenhaU;
    data::ClientDataSet& usuarios = dm_.Usuarios;

    // Made on every attempt, before any input is checked.
    platform::createFolder(bounded<60>(s.ProgramFolder.text() + QStringLiteral("LOG")));

    if (editNome.text().isEmpty()) {
        platform::dialogs().message(EmptyNameMessage);
        controls::focusControl(&editNome);
        return;
    }
    // The stored encoding is defined only up to 31 characters: longer input is refused before it.
    if (editNome.text().size() > data::MaxCredentialLength) {
        platform::dialogs().message(NameTooLongMessage);
        controls::focusControl(&editNome);
        return;
    }
    if (editSenha.text().size() > data::MaxCredentialLength) {
        platform::dialogs().message(PasswordTooLongMessage);
        controls::focusControl(&editSenha);
        return;
    }
    // Nor is it defined for a character outside Windows-1252: read as "?", it would let another password in.
    if (!data::CanEncodeCredential(editNome.text())) {
        platform::dialogs().message(NameCharacterMessage);
        controls::focusControl(&editNome);
        return;
    }
    if (!data::CanEncodeCredential(editSenha.text())) {
        platform::dialogs().message(PasswordCharacterMessage);
        controls::focusControl(&editSenha);
        return;
    }
    if (!data::TestConnection(dm_.SQLConnection1)) {
        platform::dialogs().message(data::CentralConnectionMessage);
        return;
    }

    const data::CloseOnExit closer(usuarios);

    usuarios.Open();
    const QString nameUpper = bounded<60>(platform::upperAscii(editNome.text()));
    // Safe to index because an empty name was refused above.
    const QChar initial = nameUpper.at(0);
    const QString key = bounded<60>(data::EncodeCredential(platform::upperAscii(editNome.text())));

    // Exact: the key field would cut a longer key to its width and could match another user.
    if (!usuarios.FindKey(QStringList{key}) || usuarios.FieldByName(QStringLiteral("USUARIO")).AsString() != key) {
        platform::dialogs().message(NotAuthorisedMessage(editNome.text()));
        controls::focusControl(&editNome);
        return;
    }
    const QString stored = bounded<20>(usuarios.FieldByName(QStringLiteral("SENHA")).AsString());
    // Both sides use the encoded upper-cased text, so the password's letter case does not matter.
    if (data::EncodeCredential(platform::upperAscii(editSenha.text())) != stored) {
        platform::dialogs().message(WrongPasswordMessage);
        controls::focusControl(&editSenha);
        return;
    }
    // Cut to the field's 50 characters; the access check below still needs only the 18th.
    s.AccessRights = usuarios.FieldByName(QStringLiteral("ACESSO")).AsString();
    usuarios.Close();
    // Uses the initial captured from the upper-cased name before the dataset was closed.
    if (!HasModuleAccess(s.AccessRights, initial)) {
        platform::dialogs().message(NotAuthorisedMessage(editNome.text()));
        controls::focusControl(&editNome);
        return;
    }

    ui.PainelDeFormulas->show();
    ui.PainelLogin->hide();
    editNome.clear();
    editSenha.clear();
    // Clearing it leaves the Esc shortcut nothing to click from the login panel.
    ui.EscapeButton = nullptr;
    s.UserName = nameUpper;

    // Without a workstation the window is asked to close; CloseWithoutAsking stays false, so the
    // close handler still asks its questions.
    if (workstation_.SelectWorkstation().isEmpty()) {
        platform::dialogs().message(NoWorkstationMessage + platform::upperAscii(editNome.text()));
        ui.FormFormulas->close();
    }
}

} // namespace korvante::shell
