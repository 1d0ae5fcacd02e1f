#pragma once

#include <QString>
#include <cstdint>

class QKeyEvent;
class QModelIndex;

namespace korvante::controls {
struct FormFormulasControls;
class Handlers;
} // namespace korvante::controls

namespace korvante::data {
class TDM;
class DataSetModel;
} // namespace korvante::data

namespace korvante::catalogue {

class ScreenStates;
struct CatalogueState;

inline const QString NameMissingMessage = QStringLiteral("Informe o nome da fórmula por favor!");
inline const QString InvalidPageSizeMessage = QStringLiteral("Valor inválido!");
inline const QString RefusedPageSizeMessage = QStringLiteral("Valor não aceito!");
inline const QString NoFormulaFoundMessage = QStringLiteral("Nenhuma fórmula encontrada!");

// The statements of the paged list. The search text is upper-cased in a to z only and its quotes are doubled;
// its own "%" and "_" stay wildcards of the pattern.
QString CountStatement(bool filterByName, const QString& searchText);
QString PageStatement(std::int32_t pageSize, std::int64_t skip, bool filterByName, const QString& searchText);
QString ReturnFormulaStatement(const QString& code);
// "Lista 2 de 7..."
QString PageCaption(int page, int pages);

// The page size the combo's text asks for: "Todas" in any case and with blanks anywhere puts every match on one
// page; a whole number is taken as it is (zero and negatives are refused later); anything else is invalid.
struct PageSizeChoice
{
    enum class Kind { All, Number, Invalid } kind = Kind::Invalid;
    std::int32_t number = 0;
};
PageSizeChoice ReadPageSize(const QString& comboText);

// The search panel: finds formulas by the beginning of their name (or all of them), lists them a page at a time,
// marks one to show and closes the search. Its state lasts from one search to the next.
class FormulaSearch
{
public:
    FormulaSearch(controls::FormFormulasControls& ui, data::TDM& dm, ScreenStates& screenStates, CatalogueState& state)
        : ui(ui), DM(dm), screenStates_(screenStates), state_(state)
    {
    }

    void btnPesquisarClick();
    void btnLocalizarFormClick();
    void btnListarTodasClick();
    void btnProxItensClick() { RunSearch(true, false); }
    void btnItensAnterioresClick() { RunSearch(false, true); }
    // Enter starts a search by name from the list; true when the key was taken.
    bool PesqFormulaKeyPress(const QKeyEvent& key, controls::Handlers& handlers);
    void cbb1Click();
    bool cbb1KeyPress(const QKeyEvent& key);
    void cbb1Exit(controls::Handlers& handlers);
    void GradeFormulasCellClick(const QModelIndex& index);
    // Enter marks the row under the cursor and shows it; every other typed character is dropped.
    bool GradeFormulasKeyPress(const QKeyEvent& key, controls::Handlers& handlers);
    // A double click on a row does what Enter does.
    void GradeFormulasDblClick(const QModelIndex& index, controls::Handlers& handlers);
    void btnCancelaPesqClick(controls::Handlers& handlers);

    // Builds and shows a page: the next one, the previous one, or (both false) page 1 of a new search.
    void RunSearch(bool next, bool previous);

    int CurrentPage = 0;
    int PageCount = 0;
    bool FilterByName = false;
    bool NextWasVisible = false;
    bool PrevWasVisible = false;

private:
    data::DataSetModel* listModel() const;
    bool listHasRows() const;
    void markCurrentRow();
    void showMarkedFormula(controls::Handlers& handlers);
    void leaveNothingShown();

    controls::FormFormulasControls& ui;
    data::TDM& DM;
    ScreenStates& screenStates_;
    CatalogueState& state_;
};

} // namespace korvante::catalogue
