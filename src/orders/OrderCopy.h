#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace korvante {
struct Session;
}

namespace korvante::controls {
struct FormFormulasControls;
class Handlers;
} // namespace korvante::controls

namespace korvante::data {
class TDM;
class TDM2;
} // namespace korvante::data

namespace korvante::orders {

inline const QString NothingListedMessage = QStringLiteral("Nenhum item listado!");
inline const QString ItemsNotLoadedMessage =
    QStringLiteral("Os componentes da fórmula não foram carregados. A fórmula não foi copiada para o pedido.");

QString UseFormulaFailedMessage(const QString& formulaName);
QString MissingComponentMessage(const QString& code, const QString& name);
QString RepeatedComponentMessage(const QString& name);

// The order slot the command line names (arguments 2, 3 and 4).
struct OrderSlot
{
    QString workstation;
    qint32 order = 0;
    qint32 formula = 0;
};

// The slot, or the message that refuses the arguments.
struct SlotCheck
{
    std::optional<OrderSlot> slot;
    QString refusal;
};
SlotCheck CheckOrderSlot(const QString& workstation, const QString& order, const QString& formula);

// The statements of the copy, as sent.
QString DeleteOrderItemsStatement(const OrderSlot& slot);
QString DeleteOrderFormulaStatement(const OrderSlot& slot);
QString SelectOrderFormulaStatement(const OrderSlot& slot, const QString& columns);
QString SelectOrderItemsStatement(const OrderSlot& slot, const QString& columns);
QString SelectComponentStatement(const QString& code, const QString& columns);
inline const QString DeleteItemsWithoutWorkstationStatement =
    QStringLiteral("delete from COMPEDID where (ESTACAO is null) OR (ESTACAO = '')");

// "&Usar Fórmula": copies the formula on screen (DM.Formulas with its items in DM.CompForm) into the order slot
// of the temporary database, leaves the notice for the order-entry application and closes the program.
class OrderCopy
{
public:
    OrderCopy(controls::FormFormulasControls& ui, data::TDM& dm, data::TDM2& dm2, controls::Handlers& handlers,
              Session& session)
        : ui(ui), DM(dm), DM2(dm2), handlers_(handlers), session_(session)
    {
    }

    void BotUsarFormClick();
    void CopyFormulaToOrder();

private:
    // One item of the formula as it goes into the order.
    struct OrderItem
    {
        QString code;
        QString name; // as written in the formula
        double quantity = 0;
        QString unit;
        QString group;
        qint64 order = 0;
        QString componentName; // the register's, or the item's own when the code is missing
        double price = 0;
    };

    // Reads the items in ORDEM order and looks each one up in the register; the notices are shown later.
    std::vector<OrderItem> ReadItems(QStringList& notices);
    // Each item's name and price from the register, in the given order; repeated components are left out.
    std::vector<OrderItem> LookUpItems(std::vector<OrderItem>& items, QStringList& notices);
    // The slot rewritten in one transaction of the temporary database; false, having shown why, when nothing
    // was stored.
    bool WriteOrder(const OrderSlot& slot, const std::vector<OrderItem>& items);
    void AppendItemRow(const OrderSlot& slot, const OrderItem& item, bool defaultPrice);
    void WriteFormulaRow(const OrderSlot& slot, bool defaultPrice);
    // Asks the main window to close, as the closing buttons do.
    void RequestClose();

    controls::FormFormulasControls& ui;
    data::TDM& DM;
    data::TDM2& DM2;
    controls::Handlers& handlers_;
    Session& session_;
};

} // namespace korvante::orders
