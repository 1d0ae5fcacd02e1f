#pragma once

#include <QString>

class QKeyEvent;

namespace korvante::controls {
struct FormFormulasControls;
class Handlers;
} // namespace korvante::controls

namespace korvante::data {
class TDM;
class TDM2;
} // namespace korvante::data

namespace korvante::shell {

class Workstation;

inline const QString EmptyNameMessage = QStringLiteral("Não foi informado o Nome do Usuário.");
inline const QString WrongPasswordMessage = QStringLiteral("Senha incorreta. Tente novamente.");
inline const QString NameTooLongMessage =
    QStringLiteral("O nome do usuário pode ter no máximo 31 caracteres. Verifique o nome informado.");
inline const QString NameCharacterMessage =
    QStringLiteral("O nome do usuário contém um caractere não permitido. Verifique o nome informado.");
inline const QString PasswordCharacterMessage =
    QStringLiteral("A senha contém um caractere não permitido. Verifique a senha informada.");
inline const QString PasswordTooLongMessage =
    QStringLiteral("A senha pode ter no máximo 31 caracteres. Verifique a senha informada.");

// "Usuário <name> não autorizado": a name not found and a missing access right read the same.
QString NotAuthorisedMessage(const QString& name);

// Whether the access text admits a user whose upper-cased name begins with `initial`: the Windows-1252 code
// at position 18, less 19 (modulo 256), is the initial's code.
bool HasModuleAccess(const QString& accessRights, QChar initial);

// The login panel PainelLogin of the main window.
class Login
{
public:
    Login(controls::FormFormulasControls& ui, data::TDM& dm, data::TDM2& dm2, Workstation& workstation)
        : ui(ui), dm_(dm), dm2_(dm2), workstation_(workstation)
    {
    }

    void EditNomeExit();
    // Key handlers: true when the key was taken (Enter), false to let it be typed.
    bool EditNomeKeyPress(QKeyEvent& event);
    bool EditSenhaUKeyPress(QKeyEvent& event);
    void BotOkSenhaClick();
    void BotCancSenhaClick();

    void RunLogin();

private:
    controls::FormFormulasControls& ui;
    data::TDM& dm_;
    data::TDM2& dm2_;
    Workstation& workstation_;
};

} // namespace korvante::shell
