/*
 * Connects the shell's controls to their handlers. Each login field and button, each exit command
 * and the activity timer are registered with Handlers under the handler's name, through lambdas
 * that capture the Login, Closing and control objects by reference. Those objects must therefore
 * outlive the connections. The Esc shortcut is connected directly. It picks one action in a fixed
 * order of precedence.
 */
#include "shell/ShellWiring.h"

#include "controls/FormFormulasControls.h"

#include "controls/Handlers.h"
#include "shell/ActivityTimer.h"
#include <QLineEdit>

#include <QAction>
#include <QFrame>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace korvante::shell {

void wireShell(controls::Handlers& handlers, controls::FormFormulasControls& ui, Shell& shell)
{
    Login& login = shell.login;
    handlers.onKeyPress(ui.EditNome, "EditNomeKeyPress", [&login](QKeyEvent& e) { return login.EditNomeKeyPress(e); });
    handlers.onExit(ui.EditNome, "EditNomeExit", [&login] { login.EditNomeExit(); });
    handlers.onKeyPress(ui.EditSenhaU, "EditSenhaUKeyPress",
                        [&login](QKeyEvent& e) { return login.EditSenhaUKeyPress(e); });
    handlers.onClick(ui.BotOkSenha, "BotOkSenhaClick", [&login] { login.BotOkSenhaClick(); });
    handlers.onClick(ui.BotCancSenha, "BotCancSenhaClick", [&login] { login.BotCancSenhaClick(); });

    Closing& closing = shell.closing;
    handlers.onClick(ui.btnSair, "btnSairClick", [&closing] { closing.btnSairClick(); });
    handlers.onClick(ui.BotSairFormulas, "BotSairFormulasClick", [&closing] { closing.BotSairFormulasClick(); });
    handlers.onTriggered(ui.Sair1, "Sair1Click", [&closing] { closing.Sair1Click(); });

    // Passes the same timer so the tick can stop and restart it.
    handlers.onTimeout(ui.Timer1, "Timer1Timer", [&ui] { Timer1Timer(*ui.Timer1); });

    // Esc closes the item panel or the item search while one is shown; otherwise it clicks the button named for
    // it while it can take the focus, or the search's "Cancelar" while it is shown.
    QObject::connect(ui.EscapeShortcut, &QShortcut::activated, &handlers, [&handlers, &ui] {
        // The item panel takes precedence over the item search, and both take precedence over the
        // buttons below.
        if (!ui.PainelItem->isHidden()) {
            handlers.click(ui.btn4);
            return;
        }
        if (!ui.Painel_Pesquisa_Item->isHidden()) {
            handlers.click(ui.btn3);
            return;
        }
        // EscapeButton may be null, as after a successful login, and is then skipped in favour of
        // the search's cancel button.
        for (QPushButton* candidate : {ui.EscapeButton, ui.btnCancelaPesq}) {
            if (candidate && candidate->isVisible() && candidate->isEnabled()) {
                handlers.click(candidate);
                return;
            }
        }
    });
}

} // namespace korvante::shell
