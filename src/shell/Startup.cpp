#include "Startup.h"

#include "Colours.h"
#include "Configuration.h"
#include "Controls.h"
#include "Cp1252.h"
#include "DataModules.h"
#include "Dialogs.h"
#include "Session.h"
#include "Workstation.h"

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
const char* const homeButtons[] = {"btnSalvar",      "btnCancelar", "btnPesquisar", "btnNovo",
                                   "btnAlterar",     "btnExcluir",  "btnProxItens", "btnItensAnteriores",
                                   "btnCancelaPesq", "BotUsarForm", "btnNovoItem",  "btnExcluirItem",
                                   "btnAlterarItem"};

void paint(QWidget& widget, std::uint32_t colour)
{
    // "No colour" and "the default colour" leave the widget as the style paints it.
    const QColor painted = platform::colourFromEncoding(colour);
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
    return arguments.size() > 1 && arguments.at(1) == SearchModeArgument;
}

QString UserNameFromArgument(const QString& argument)
{
    return QString(argument).replace(u'_', u' ');
}

void Startup::FormCreate()
{
    Session& s = session();
    s.BackgroundColour = DefaultBackgroundColour;

    window_.resize(800, 600);
    if (const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window_.move(area.center() - QPoint(400, 300));
    }

    s.OrderFormulaColumns = columns::OrderFormulaColumns;
    s.OrderItemColumns = columns::OrderItemColumns;

    ReadConfiguration();

    // Stamps the activity from the moment the event loop runs, in both modes.
    if (auto* timer = platform::findControl<QTimer>(window_, "Timer1"); timer && !timer->isActive())
        timer->start();
}

void Startup::FormActivate()
{
    Session& s = session();
    s.CloseWithoutAsking = false;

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
    for (const char* name : homeButtons)
        s.HomeLeft[QString::fromLatin1(name)] = platform::control<QWidget>(window_, name).x();
    s.NewFormulaPending = false;
    s.FormulaChangesPending = false;

    dm_.SetupCentralConnection();
    dm2_.SetupTemporaryConnection();

    s.ComponentColumns = columns::ComponentColumns;
    s.FormulaColumns = columns::FormulaColumns;

    auto& painel = platform::control<QWidget>(window_, "PainelDeFormulas");
    paint(painel, s.BackgroundColour);
    paint(window_, s.BackgroundColour);
    painel.show();

    s.SearchMode = false;
    if (IsSearchModeCommandLine(s.Arguments))
        searchStart();
    else
        maintenanceStart();

    lockFormulaFields();
    platform::control<QComboBox>(window_, "cbb1").setCurrentIndex(0);
}

void Startup::maintenanceStart()
{
    Session& s = session();
    platform::control<QWidget>(window_, "PainelDeFormulas").hide();

    s.UserName = GetSystemUserName();
    auto& editNome = platform::control<QLineEdit>(window_, "EditNome");
    editNome.setText(s.UserName);

    auto& painelLogin = platform::control<QWidget>(window_, "PainelLogin");
    painelLogin.setGeometry(232, 141, 331, 130);
    painelLogin.show();
    painelLogin.raise();

    if (editNome.isEnabled() && editNome.isVisible())
        editNome.setFocus();
    platform::setEscapeButton(window_, &platform::control<QPushButton>(window_, "BotCancSenha"));
}

bool Startup::searchStart()
{
    Session& s = session();
    s.UserName = UserNameFromArgument(s.argument(5));

    if (workstation_.SelectWorkstation().isEmpty()) {
        platform::dialogs().message(NoWorkstationMessage +
                                    platform::upperAscii(platform::control<QLineEdit>(window_, "EditNome").text()));
        window_.close();
        return false;
    }

    s.SearchMode = true;
    lockFormulaFields();

    dm_.Formulas.Close();
    dm_.Formulas.SetReadOnly(true);
    dm_.CompForm.Close();
    dm_.CompForm.SetReadOnly(true);

    platform::control<QPushButton>(window_, "BotUsarForm").show();
    lockFormulaFields();

    auto& procura = platform::control<QWidget>(window_, "pnlProcura");
    procura.setGeometry(9, 8, 766, 271);
    procura.show();
    procura.raise();
    platform::control<QPushButton>(window_, "btnCancelaPesq").show();
    platform::control<QLineEdit>(window_, "PesqFormula").setFocus();

    // Only moving through the list: first, prior, next and last.
    auto& navigator = platform::control<QWidget>(window_, "DBNavigator4");
    for (QToolButton* button : navigator.findChildren<QToolButton*>()) {
        const QString name = button->objectName();
        const bool kept = name == QLatin1String("nbFirst") || name == QLatin1String("nbPrior") ||
                          name == QLatin1String("nbNext") || name == QLatin1String("nbLast");
        button->setVisible(kept);
    }
    return true;
}

void Startup::lockFormulaFields()
{
    if (LockFormulaFields)
        LockFormulaFields();
}

} // namespace korvante::shell
