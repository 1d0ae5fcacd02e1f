#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvante::controls {
struct FormFormulasControls;
}

namespace korvante::data {
class TDM;
}

namespace korvante::catalogue {
class ScreenStates;
}

namespace korvante::orders {

inline const QString ListingHeading1 = QStringLiteral("RELAÇÃO DE FÓRMULAS ");
inline const QString ListingHeading2 = QStringLiteral("------------------- ");
inline const QString ListingBusyMessage =
    QStringLiteral("Outro relatório de fórmulas está sendo gerado. Tente novamente em instantes.");
QString FormulaLineFailedMessage(const QString& formulaCode);
QString PriceLineFailedMessage(const QString& formulaCode);

// The lines of the listing. Capsules and volume are given as text only when they count (greater than 0).
QString FormulaLine(const QString& name, const QString& form, const std::optional<QString>& capsules,
                    const std::optional<QString>& volume, const QString& unit);
QString PriceLine(double price);
QString ItemLine(const QString& component, const QString& quantity, const QString& unit);

// The statements of the listing, as sent.
inline const QString DeleteListingStatement = QStringLiteral("Delete from REL_FORMULAS");
QString InsertListingLineStatement(int number, const QString& text);
QString ListingItemsStatement(const QString& formulaCode);

// "Relatório" (BitBtn1): lists the formulas DM.Formulas holds in RichEdit1 and stores the numbered lines in
// REL_FORMULAS, in one transaction of the transaction connection that holds the table for itself; "Voltar"
// hides the listing, or stops a build in progress, which then stores nothing.
class FormulaListing
{
public:
    FormulaListing(controls::FormFormulasControls& ui, data::TDM& dm, catalogue::ScreenStates& screenStates)
        : ui(ui), DM(dm), screenStates_(screenStates)
    {
    }

    void BitBtn1Click();

    bool building() const { return building_; }
    // A close request while a build runs stops the build, and the window is asked to close again once it has
    // ended; true when the request was held for that.
    bool holdCloseRequest();

private:
    class InputHold;
    struct Stopped
    {
    };

    void hide();
    void build();
    void listFormulas(int& line);
    void insert(int number, const QString& text);
    void show(const QString& line);
    // Shows the lines added since the last call and lets the window repaint and take "Voltar"; throws Stopped
    // once "Voltar" was pressed.
    void repaint();
    void flush();
    void endBuild();

    controls::FormFormulasControls& ui;
    data::TDM& DM;
    catalogue::ScreenStates& screenStates_;
    bool building_ = false;
    bool stopRequested_ = false;
    bool closeRequested_ = false;
    QStringList pending_;
    QElapsedTimer sinceRepaint_;
};

} // namespace korvante::orders
