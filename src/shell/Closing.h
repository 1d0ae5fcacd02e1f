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

inline const QString NewRecordCaption = QStringLiteral("Novo Registro");
inline const QString SaveChangesQuestion = QStringLiteral("Deseja salvar as alterações?");
inline const QString ForceCloseQuestion =
    QStringLiteral("Erro ao tentar conectar a base de dados central. Deseja forçar o encerramento da aplicação?");
inline const QString ExitCaption = QStringLiteral("Sair");
inline const QString NoticeFailedMessage = QStringLiteral("ERRO ao enviar aviso sobre inclusão da fórmula pronta.");

QString SaveNewFormulaQuestion(const QString& formulaName);
QString DataMayBeLostQuestion();

// Copies KORVANTE.INI to the workstation's ADICIONA.TXT, the notice the order-entry side waits for; false
// when the copy failed (nothing is shown).
bool CopyOrderNotice();

// Closing the main window.
class Closing
{
public:
    Closing(controls::FormFormulasControls& ui, controls::Handlers& handlers, data::TDM& dm)
        : ui(ui), handlers_(handlers), dm_(dm)
    {
    }

    // The close handler of the main window: true vetoes the closing, false lets the window close.
    bool FormClose();

    // "&Sair", the menu item "Sair" and "Sair" of the formula screen ask the window to close.
    void BotSairFormulasClick();
    void Sair1Click();
    void btnSairClick();

private:
    void restoreDataSets();

    controls::FormFormulasControls& ui;
    controls::Handlers& handlers_;
    data::TDM& dm_;
};

} // namespace korvante::shell
