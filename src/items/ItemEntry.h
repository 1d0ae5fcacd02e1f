#pragma once

#include <QChar>
#include <QString>

class QKeyEvent;
class QWidget;

namespace korvante::controls {
struct FormFormulasControls;
class Handlers;
} // namespace korvante::controls

namespace korvante::data {
class TDM;
}

namespace korvante::catalogue {
class ScreenStates;
}

namespace korvante::items {

class ItemSearch;

inline const QString QuantityBlankMessage = QStringLiteral("Este campo não pode ficar em branco. Favor corrigir");
inline const QString RequiredFieldsMessage =
    QStringLiteral("Todos os campos em amarelo são de preenchimento obrigatório!");

// The character rule of the quantity: digits, Backspace, and a comma or full stop unless the text already ends
// with the same one.
bool AcceptNumericKey(QChar key, const QString& text);

// "Delete from COMPFORM where " + the key condition + ";"
QString DeleteItemStatement(const QString& keyCondition);

// The item panel (quantity, unit and price of a new or altered item), "Alterar Item" and "Excluir Item".
class ItemEntry
{
public:
    ItemEntry(controls::FormFormulasControls& ui, data::TDM& dm, catalogue::ScreenStates& screenStates,
              ItemSearch& search)
        : ui(ui), DM(dm), screenStates_(screenStates), search_(search)
    {
    }

    void btnAlterarItemClick();
    void btnExcluirItemClick();
    void btnSalvarItemClick();
    void btn4Click();
    void PainelItemExit();

    // Enter moves on to the unit; other keys pass the key-down and character rules. True when the key was taken.
    bool DBEditQdeKeyPress(const QKeyEvent& key);
    // Editing keys work as in any edit; keys that would bring text past the character rule (a paste) do not.
    bool DBEditQdeKeyDown(const QKeyEvent& key);
    void DBEditQdeExit();
    bool dbcbbUNIDKeyPress(const QKeyEvent& key);
    bool DBEditPrecoKeyPress(const QKeyEvent& key);

    // The focus left a control of the item panel: the quantity's rule for the quantity, and the panel's own
    // when the focus went out of it.
    void PanelControlExit(QWidget* control);

private:
    void openItemPanel(const QString& caption);
    // The key condition of the current item; empty when the key of COMPFORM cannot be read.
    QString keyCondition();
    // Whether the current item is stored in the database under its formula (not one added since entry began).
    bool storedItem(const QString& condition, bool& unreachable);

    controls::FormFormulasControls& ui;
    data::TDM& DM;
    catalogue::ScreenStates& screenStates_;
    ItemSearch& search_;
};

} // namespace korvante::items
