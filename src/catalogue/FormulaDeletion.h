#pragma once

#include <QString>

namespace korvante::controls {
struct FormFormulasControls;
}

namespace korvante::data {
class TDM;
}

namespace korvante::catalogue {

class ScreenStates;

inline const QString DeletionCaption = QStringLiteral("Exclusão");
inline const QString DeletionCancelledMessage = QStringLiteral("Procedimento cancelado!");
inline const QString FormulaDeletedMessage = QStringLiteral("Fórmula excluída com sucesso!");

// The three confirmations, and the failure message, for the formula of this name and code.
QString ConfirmDeletionQuestion(const QString& name);
QString IrreversibleDeletionQuestion(const QString& name);
QString LastDeletionQuestion(const QString& name);
QString DeletionFailedMessage(const QString& name, const QString& code);

// The statements of the deletion; the code stands quoted, as the server compares it with the integer column.
QString DeleteItemsStatement(const QString& code);
QString DeleteFormulaStatement(const QString& code);
QString RemainingItemsStatement(const QString& code);
QString DeletedFormulaStatement(const QString& code);

// "Excluir": removes the formula on screen and its items from the central database in one transaction, then
// checks in the database that both are gone.
class FormulaDeletion
{
public:
    FormulaDeletion(controls::FormFormulasControls& ui, data::TDM& dm, ScreenStates& screenStates)
        : ui(ui), DM(dm), screenStates_(screenStates)
    {
    }

    void btnExcluirClick() { DeleteFormula(); }

    // True when the formula and its items are gone from the database. A stored formula with items is deleted
    // only after three confirmations.
    bool DeleteFormula();

private:
    bool confirmed(const QString& name);

    controls::FormFormulasControls& ui;
    data::TDM& DM;
    ScreenStates& screenStates_;
};

} // namespace korvante::catalogue
