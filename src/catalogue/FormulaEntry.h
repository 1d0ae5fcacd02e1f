#pragma once

#include <QString>

class QComboBox;
class QKeyEvent;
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

QString NewFormulaStatement();
QString StoredFormulaStatement(const QString& code);
inline const QString NewItemsStatement = QStringLiteral("Select * from COMPFORM WHERE CODIGOFORM = null");
inline const QString HighestFormulaCodeStatement = QStringLiteral("Select max(CodigoForm) as UltCod from Formulas");
inline const QString HighestItemCodeStatement = QStringLiteral("Select max(CodigoCF) as UltCodCF from CompForm");

// "Nova", "Alterar" and "Cancelar", and the rules the fourteen entry controls apply while a formula is entered
// or altered: Enter moves on, the focused field is painted clInfoBk, the name is normalised, the unit
// lower-cased, the three combos take only listed values, and the validity menu writes its fixed texts.
class FormulaEntry
{
public:
    FormulaEntry(controls::FormFormulasControls& ui, data::TDM& dm, ScreenStates& screenStates, CatalogueState& state)
        : ui(ui), DM(dm), screenStates_(screenStates), state_(state)
    {
    }

    void btnNovoClick();
    void btnAlterarClick();
    void btnCancelarClick();

    // Enter moves the focus to the next control, as Tab does; true when the key was taken.
    bool EntryKeyPress(QWidget* control, const QKeyEvent& key);
    // The focused field's ground: clInfoBk with the focus, clWhite without.
    void PaintFocused(QWidget* control);
    void PaintLeft(QWidget* control);
    void EditFormulaExit();
    void DBEdit103Exit();
    // The list check of DBUso, DBFormaFar and DBGrupo.
    void ListCheckExit(QComboBox* combo, const QString& fieldName);
    void DBEdit105Enter();
    // The validity menu's items.
    void ValidityChosen(const QString& text);

    // Applies the exit rule of the entry control holding the focus, as leaving it would: what it shows then
    // reaches the record. The close box and a save started from the keyboard move no focus.
    void HandOverFocusedField();

private:
    void putIntoRecord(const QString& fieldName, const QString& text);
    // Reads a highest code; false, having said so, when the central database is unreachable.
    bool readHighest(const QString& statement, const QString& column, qint64& highest);

    controls::FormFormulasControls& ui;
    data::TDM& DM;
    ScreenStates& screenStates_;
    CatalogueState& state_;
};

} // namespace korvante::catalogue
