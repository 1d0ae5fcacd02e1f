/*
 * Prepares the main window when it is created and when it is first activated. FormCreate sets the
 * default background colour, sizes and centres the window, installs the order column lists, reads
 * the configuration and starts the activity timer. FormActivate tests the two connections when the
 * command line has arguments, resets the session's lists and flags, sets up both connections and
 * paints the formula panel. It then opens either the login panel or, when argument 1 selects
 * search mode, the search panel. Search mode depends on Workstation::SelectWorkstation binding the
 * user first, and LockFormulaFields is a callback the window's side may leave unset.
 */
#include "shell/Startup.h"

#include "controls/Focus.h"
#include "controls/FormFormulasControls.h"
#include "data/DataModules.h"
#include "platform/Colours.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "session/Session.h"
#include "shell/Configuration.h"
#include "shell/Workstation.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace korvante::shell {

namespace {
// Sets the palette's Window role and turns on auto-fill, because a plain QWidget paints no
// background of its own without it.
void paint(QWidget& widget, std::uint32_t colour)
{
    // "No colour" and "the default colour" leave the widget as the style paints it.
    const QColor painted = platform::colourFromEncoding(colour);
    // An invalid colour returns before the palette is touched, so the widget keeps its style's
    // background.
    if (!painted.isValid())
        return;
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, painted);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}
} // namespace

bool IsSearchModeCommandLine(const QStringList& arguments)
{
    // The comparison is exact QString equality on argument 1, so {"prog", "pesquisa"} gives false
    // and the program starts in maintenance mode.
    return arguments.size() > 1 && arguments.at(1) == SearchModeArgument;
}

QString UserNameFromArgument(const QString& argument)
{
    // Works on a copy of the argument: "José_da_Silva" gives "José da Silva", and an argument with
    // no underscore comes back unchanged.
    return QString(argument).replace(u'_', u' ');
}

void Startup::FormCreate()
{
    Session& s = session();
    s.BackgroundColour = DefaultBackgroundColour;

    ui.FormFormulas->resize(800, 600);
    // Falls back to the primary screen when the window has none yet. If neither is available, the
    // window keeps Qt's own placement.
    if (const QScreen* screen =
            ui.FormFormulas->screen() ? ui.FormFormulas->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Subtracts half of 800 by 600 from the centre of the available area. For an area at (0,0)
        // of 1024 by 768, the centre is (511,383) and the window moves to (111,83).
        ui.FormFormulas->move(area.center() - QPoint(400, 300));
    }

    s.OrderFormulaColumns = columns::OrderFormulaColumns;
    s.OrderItemColumns = columns::OrderItemColumns;

    ReadConfiguration();

    // Stamps the activity from the moment the event loop runs, in both modes.
    if (!ui.Timer1->isActive())
        ui.Timer1->start();
}

void Startup::FormActivate()
{
    Session& s = session();
    s.CloseWithoutAsking = false;

    // The test runs only when there are arguments besides the program name. The central connection
    // is tested first, and the temporary one only when the central one works, so at most one
    // message is shown.
    if (s.Arguments.size() > 1) {
        if (!data::TestConnection(dm_.SQLConnection1)) {
            s.CloseWithoutAsking = true;
            platform::dialogs().message(data::CentralConnectionMessage);
        } else if (!data::TestConnection(dm2_.SQLConnection1)) {
            platform::dialogs().message(data::TemporaryConnectionMessage);
            s.CloseWithoutAsking = true;
        }
    }

    s.StatementLog = QStringList();
    s.PendingStatements = QStringList();
    s.PageSize = 5;
    // Records each home button's x position as it stands at activation, keyed by the button's
    // name.
    for (const auto& home : ui.homeButtons())
        s.HomeLeft[QString::fromLatin1(home.name)] = home.button->x();
    s.NewFormulaPending = false;
    s.FormulaChangesPending = false;

    dm_.SetupCentralConnection();
    dm2_.SetupTemporaryConnection();

    s.ComponentColumns = columns::ComponentColumns;
    s.FormulaColumns = columns::FormulaColumns;

    auto& painel = *ui.PainelDeFormulas;
    paint(painel, s.BackgroundColour);
    paint(*ui.FormFormulas, s.BackgroundColour);
    painel.show();

    // Cleared before the branch. Only searchStart sets it again, and only after a workstation is
    // found.
    s.SearchMode = false;
    if (IsSearchModeCommandLine(s.Arguments))
        searchStart();
    else
        maintenanceStart();

    lockFormulaFields();
    ui.cbb1->setCurrentIndex(0);
}

void Startup::maintenanceStart()
{
    Session& s = session();
    // Maintenance mode hides the formula panel and shows only the login panel, pre-filled with the
    // operating system's user name.
    ui.PainelDeFormulas->hide();

    s.UserName = GetSystemUserName();
    auto& editNome = *ui.EditNome;
    editNome.setText(s.UserName);

    auto& painelLogin = *ui.PainelLogin;
    painelLogin.setGeometry(232, 141, 331, 130);
    painelLogin.show();
    painelLogin.raise();

    // Focus is given only to a field that can take it.
    if (editNome.isEnabled() && editNome.isVisible())
        controls::focusControl(&editNome);
    // Records the cancel button of the login panel as the window's escape button.
    ui.EscapeButton = ui.BotCancSenha;
}

bool Startup::searchStart()
{
    Session& s = session();
    s.UserName = UserNameFromArgument(s.argument(5));

    // An empty result means no workstation. SelectWorkstation has already put the user name into
    // EditNome, so the message ends with that name upper-cased. The window is then closed and
    // false is returned, although FormActivate does not use this value.
    if (workstation_.SelectWorkstation().isEmpty()) {
        platform::dialogs().message(NoWorkstationMessage + platform::upperAscii(ui.EditNome->text()));
        ui.FormFormulas->close();
        return false;
    }

    s.SearchMode = true;
    lockFormulaFields();

    // Both datasets are closed before being made read-only, so search mode reopens them without
    // editing.
    dm_.Formulas.Close();
    dm_.Formulas.SetReadOnly(true);
    dm_.CompForm.Close();
    dm_.CompForm.SetReadOnly(true);

    ui.BotUsarForm->show();
    lockFormulaFields();

    auto& procura = *ui.pnlProcura;
    procura.setGeometry(9, 8, 766, 271);
    procura.show();
    procura.raise();
    ui.btnCancelaPesq->show();
    controls::focusControl(ui.PesqFormula);

    // Only moving through the list: first, prior, next and last.
    for (QToolButton* button : {ui.nbInsert, ui.nbDelete, ui.nbEdit, ui.nbPost, ui.nbCancel, ui.nbRefresh})
        button->hide();
    for (QToolButton* button : {ui.nbFirst, ui.nbPrior, ui.nbNext, ui.nbLast})
        button->show();
    return true;
}

void Startup::lockFormulaFields()
{
    if (LockFormulaFields)
        LockFormulaFields();
}

} // namespace korvante::shell
