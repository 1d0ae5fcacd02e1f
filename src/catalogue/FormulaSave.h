#pragma once

#include <QSet>
#include <QString>
#include <functional>

class QWidget;

namespace korvante::controls {
struct FormFormulasControls;
}

namespace korvante::data {
class TDM;
}

namespace korvante::catalogue {

class ScreenStates;
struct CatalogueState;

inline const QString RequiredFieldsMessage =
    QStringLiteral("Todos os campos em amarelo são de preenchimento obrigatório!");
inline const QString DuplicateNameMessage = QStringLiteral("Já existe uma fórmula cadastrada com o nome informado!");
inline const QString WriteFailedMessage = QStringLiteral("Erro ao tentar gravar as informações no banco de dados!");
inline const QString CommitFailedMessage = QStringLiteral("Falha ao tentar gravar as informações!");
inline const QString SavedMessage = QStringLiteral("Procedimento realizado com sucesso!");

// The statements of the save. Spliced texts have their quotes doubled; names are upper-cased in a to z only.
QString LastFormulaCodeStatement();
// `exceptCode` (a key literal) leaves the altered formula itself out; empty for a new formula.
QString DuplicateNameStatement(const QString& name, const QString& exceptCode = {});
QString LastItemCodeStatement();
QString StoredItemStatement(const QString& itemCode, const QString& formulaCode);
QString RenameOrderFormulasStatement(const QString& newName, const QString& oldName);

// "Salvar": stores the formula on screen and its items in the central database, all in one transaction, and
// returns the screen to browsing.
class FormulaSave
{
public:
    FormulaSave(controls::FormFormulasControls& ui, data::TDM& dm, ScreenStates& screenStates, CatalogueState& state)
        : ui(ui), DM(dm), screenStates_(screenStates), state_(state)
    {
    }

    // Any save that does not store the formula leaves MayClose false, so that a closing that asked for it keeps
    // the window open.
    void btnSalvarClick();

    // Hands the focused field's text over to the formula and applies its exit rule: the close box saves without
    // moving the focus. Run first by every save.
    std::function<void()> HandOverFocusedField;

private:
    bool save();
    bool requiredFieldsComplete();
    bool allocateFormulaCode();
    bool nameIsFree();
    bool allocateItemCodes();
    bool write();
    void hideRequiredMarkers();
    void returnToBrowsing();

    controls::FormFormulasControls& ui;
    data::TDM& DM;
    ScreenStates& screenStates_;
    CatalogueState& state_;
    // The item codes the last allocation gave: those rows are new whatever another workstation stored since.
    QSet<qint64> newItemCodes_;
};

} // namespace korvante::catalogue
