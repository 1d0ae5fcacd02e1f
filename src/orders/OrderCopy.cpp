/*
 * Copies the formula shown on screen into one order slot of the temporary database and then closes
 * the program. BotUsarFormClick checks the list selection and the formula code, then calls
 * CopyFormulaToOrder. CopyFormulaToOrder validates the slot from command-line arguments 2, 3 and
 * 4, tests both connections, and has ReadItems collect the items and look them up in the central
 * register. WriteOrder then rewrites the slot's PEDIFORM and COMPEDID rows inside one transaction
 * of DM2. Notices about missing or repeated components are gathered while reading, but they are
 * shown only after WriteOrder succeeds.
 */
#include "orders/OrderCopy.h"

#include "catalogue/FormulaDetails.h"
#include "controls/FormFormulasControls.h"
#include "controls/Handlers.h"
#include "data/DataModules.h"
#include "data/StatementBuilder.h"
#include "driver/DatabaseError.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "session/Session.h"
#include "shell/Closing.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <set>

namespace korvante::orders {

namespace {

const QChar DQ = QChar(u'"');
const QString NotCopied = QStringLiteral(" A fórmula não foi copiada para o pedido.");
// The width of COMPEDID.COMPONENTE, part of the row's key.
constexpr int ComponentKeyWidth = 40;

QString field(const char* name)
{
    return QString::fromLatin1(name);
}

// The pattern allows an optional sign and 1 to 18 digits, so toLongLong cannot overflow and the
// range test alone keeps the result within qint32. For example, "2147483648" passes the pattern
// but is above the maximum and gives nullopt, while "" or " 12" fail the pattern itself.
std::optional<qint32> wholeNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

// An empty text gets the "not informed" wording; any other text is quoted back to the user inside
// the message.
QString numberRefusal(const QString& what, const QString& given)
{
    if (given.isEmpty())
        return what + QStringLiteral(" não foi informado.") + NotCopied;
    return what + QStringLiteral(" ") + DQ + given + DQ +
           QStringLiteral(" não é um número inteiro válido (de -2147483648 a 2147483647).") + NotCopied;
}

// This WHERE clause is shared by the deletes and the selects; andWord only sets the case of the
// joining word, so the clause reads "... NPEDIDO = 15 AND NFORMULA = 2" for order 15 and formula
// 2. The workstation goes between quotes after passing through data::LiteralText.
QString slotCondition(const OrderSlot& slot, const char* andWord)
{
    const QString a = QLatin1String(andWord);
    return QStringLiteral("ESTACAO = '") + data::LiteralText(slot.workstation) + QStringLiteral("' ") + a +
           QStringLiteral(" NPEDIDO = ") + QString::number(slot.order) + QStringLiteral(" ") + a +
           QStringLiteral(" NFORMULA = ") + QString::number(slot.formula);
}

// The server compares texts with trailing blanks ignored, so two names differing only there are one key.
QString componentKey(const QString& name)
{
    // The name is cut before the trailing blanks are trimmed, so two names sharing their first 40
    // characters give one key even if they differ after that.
    QString key = name.left(ComponentKeyWidth);
    while (key.endsWith(u' '))
        key.chop(1);
    return key;
}

// Prefers message() from the two known error kinds, and falls back to what() read as UTF-8.
QString failureText(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const driver::DatabaseError*>(&error))
        return e->message();
    if (const auto* e = dynamic_cast<const data::DataSetError*>(&error))
        return e->message();
    return QString::fromUtf8(error.what());
}

} // namespace

QString UseFormulaFailedMessage(const QString& formulaName)
{
    return QStringLiteral("Ero ao tentar usar a fórmula") + QStringLiteral(" ") + DQ + QStringLiteral(" ") +
           formulaName + QStringLiteral(" ") + DQ + QStringLiteral("!");
}

QString MissingComponentMessage(const QString& code, const QString& name)
{
    return QStringLiteral("Erro nos dados. Não encontrei o Código ") + code + QStringLiteral("(") + name +
           QStringLiteral(") no Cadastro de Componentes.");
}

QString RepeatedComponentMessage(const QString& name)
{
    return QStringLiteral("Componente \"") + name +
           QStringLiteral("\" aparece mais de uma vez na fórmula e foi copiado uma só vez.");
}

// The checks run in a fixed order, and the first failure returns with slot left empty. For
// example, ("1", "15", "x") passes the workstation and order checks and is refused for the formula
// number. The 2-character limit counts QString units.
SlotCheck CheckOrderSlot(const QString& workstation, const QString& order, const QString& formula)
{
    SlotCheck check;
    if (workstation.isEmpty()) {
        check.refusal = QStringLiteral("O código da estação do pedido não foi informado.") + NotCopied;
        return check;
    }
    if (workstation.size() > 2) {
        check.refusal = QStringLiteral("O código da estação do pedido ") + DQ + workstation + DQ +
                        QStringLiteral(" tem mais de 2 caracteres.") + NotCopied;
        return check;
    }
    const auto orderNumber = wholeNumber(order);
    if (!orderNumber) {
        check.refusal = numberRefusal(QStringLiteral("O número do pedido"), order);
        return check;
    }
    const auto formulaNumber = wholeNumber(formula);
    if (!formulaNumber) {
        check.refusal = numberRefusal(QStringLiteral("O número da fórmula no pedido"), formula);
        return check;
    }
    check.slot = OrderSlot{workstation, *orderNumber, *formulaNumber};
    return check;
}

QString DeleteOrderItemsStatement(const OrderSlot& slot)
{
    return QStringLiteral("DELETE FROM COMPEDID WHERE ") + slotCondition(slot, "AND");
}

QString DeleteOrderFormulaStatement(const OrderSlot& slot)
{
    return QStringLiteral("DELETE FROM PEDIFORM WHERE ") + slotCondition(slot, "AND");
}

// The ORDER BY follows the slot's key columns.
QString SelectOrderFormulaStatement(const OrderSlot& slot, const QString& columns)
{
    return QStringLiteral("Select ") + columns + QStringLiteral(" from PEDIFORM where ") + slotCondition(slot, "and") +
           QStringLiteral(" order by ESTACAO, NPEDIDO, NFORMULA");
}

QString SelectOrderItemsStatement(const OrderSlot& slot, const QString& columns)
{
    return QStringLiteral("Select ") + columns + QStringLiteral(" from COMPEDID where ") + slotCondition(slot, "and");
}

QString SelectComponentStatement(const QString& code, const QString& columns)
{
    return QStringLiteral("select ") + columns + QStringLiteral(" from COMPONEN where CODIGO = '") +
           data::LiteralText(code) + QStringLiteral("'");
}

// While the search panel is visible, the list must be active and the current row's Selecionar must
// be something other than "0". The details button is clicked through handlers_ so that its handler
// runs before DM.Formulas is read below.
void OrderCopy::BotUsarFormClick()
{
    platform::Dialogs& dialogs = platform::dialogs();
    if (!ui.pnlProcura->isHidden()) {
        if (!DM.CDS_Formulas2.Active()) {
            dialogs.message(NothingListedMessage);
            return;
        }
        if (DM.CDS_Formulas2.FieldByName(field("Selecionar")).AsString() == QLatin1String("0")) {
            dialogs.message(catalogue::SelectFormulaFromListMessage);
            return;
        }
        handlers_.click(ui.btnMostrarDetalhes);
    }

    QString code;
    QString name;
    if (DM.Formulas.Active()) {
        code = DM.Formulas.FieldByName(field("CODIGOFORM")).AsString();
        name = DM.Formulas.FieldByName(field("FORMULA")).AsString();
    }
    // Blanks are removed so that a code made only of spaces counts as empty, just like the code
    // left empty when DM.Formulas is inactive.
    code.remove(u' ');
    if (code.isEmpty()) {
        dialogs.message(UseFormulaFailedMessage(name));
        return;
    }

    // CopyFormulaToOrder returns nothing, so the pause, the screen-saver reset and the close all
    // follow whatever the outcome of the copy.
    CopyFormulaToOrder();
    platform::pause().sleep(3000);
    platform::clearScreenSaverRunning();
    RequestClose();
}

void OrderCopy::CopyFormulaToOrder()
{
    platform::Dialogs& dialogs = platform::dialogs();
    // Nothing is read or written until the slot and both connections pass their checks.
    const SlotCheck check = CheckOrderSlot(session_.argument(2), session_.argument(3), session_.argument(4));
    if (!check.slot) {
        dialogs.message(check.refusal);
        return;
    }
    if (!data::TestConnection(DM.SQLConnection1)) {
        dialogs.message(data::CentralConnectionMessage);
        return;
    }
    if (!data::TestConnection(DM2.SQLConnection1)) {
        dialogs.message(data::TemporaryConnectionMessage);
        return;
    }

    // The register is read before the slot is touched, so the temporary database's transaction stays short.
    QStringList notices;
    std::vector<OrderItem> items;
    try {
        items = ReadItems(notices);
    } catch (const std::exception& error) {
        dialogs.message(failureText(error));
        return;
    }

    // WriteOrder has already shown its own failure, and the notices are dropped along with it.
    if (!WriteOrder(*check.slot, items))
        return;
    for (const QString& notice : notices)
        dialogs.message(notice);

    // A failed notice is reported, but the window is still asked to close.
    if (!shell::CopyOrderNotice())
        dialogs.message(shell::NoticeFailedMessage);
    RequestClose();
}

// A visible window is closed normally. A hidden one receives a synthetic QCloseEvent, so its
// closing handler still runs.
void OrderCopy::RequestClose()
{
    QWidget& window = *ui.FormFormulas;
    if (!window.isHidden()) {
        window.close();
        return;
    }
    // A window already closed takes no further close() from Qt, yet every request runs the closing, its notice
    // included.
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
}

// Throws DataSetError when CompForm is inactive; CopyFormulaToOrder shows that message through
// failureText. The loop leaves CompForm's cursor at Eof. stable_sort keeps register order among
// equal ORDEM values, so rows with ORDEM 2, 1, 2 come out as the second, the first, then the
// third.
std::vector<OrderCopy::OrderItem> OrderCopy::ReadItems(QStringList& notices)
{
    data::ClientDataSet& compForm = DM.CompForm;
    if (!compForm.Active())
        throw data::DataSetError(ItemsNotLoadedMessage);

    std::vector<OrderItem> items;
    for (compForm.First(); !compForm.Eof(); compForm.Next()) {
        OrderItem item;
        item.code = compForm.FieldByName(field("CODIGOCOMP")).AsString();
        item.name = compForm.FieldByName(field("COMPONENTE")).AsString();
        item.quantity = compForm.FieldByName(field("QDE")).AsFloat();
        item.unit = compForm.FieldByName(field("UNID")).AsString();
        item.group = compForm.FieldByName(field("GRUPO")).AsString();
        item.order = compForm.FieldByName(field("ORDEM")).AsInteger();
        items.push_back(item);
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const OrderItem& a, const OrderItem& b) { return a.order < b.order; });

    // The lookups share one transaction: each statement run outside one would start and commit its own.
    data::ReadTransaction reads(DM.SQLConnection1);
    return LookUpItems(items, notices);
}

// Items are filled in place, including the ones later dropped. A match needs the first row's
// CODIGO to equal the item code exactly; otherwise the item keeps its own name, gets price 0 and
// adds a notice. The first item with a given componentKey is kept, and each later one only adds a
// notice. CloseOnExit closes the query at the end of every iteration, including on continue or
// when an exception propagates.
std::vector<OrderCopy::OrderItem> OrderCopy::LookUpItems(std::vector<OrderItem>& items, QStringList& notices)
{
    data::SQLQuery& query = DM.SQLQuery1;
    std::set<QString> keys;
    std::vector<OrderItem> copied;
    for (OrderItem& item : items) {
        query.Close();
        query.SetSQL(SelectComponentStatement(item.code, session_.ComponentColumns));
        data::CloseOnExit closeQuery(query);
        query.Open();
        if (!query.Eof() && query.FieldByName(field("CODIGO")).AsString() == item.code) {
            item.componentName = query.FieldByName(field("COMPONENTE")).AsString();
            item.price = query.FieldByName(field("PRECOR")).AsFloat();
        } else {
            item.componentName = item.name;
            item.price = 0;
            notices << MissingComponentMessage(item.code, item.name);
        }
        if (!keys.insert(componentKey(item.componentName)).second) {
            notices << RepeatedComponentMessage(item.componentName);
            continue;
        }
        copied.push_back(item);
    }
    return copied;
}

bool OrderCopy::WriteOrder(const OrderSlot& slot, const std::vector<OrderItem>& items)
{
    data::SQLConnection& temporary = DM2.SQLConnection1;
    data::ClientDataSet& pediform = DM2.PEDIFORM;
    data::ClientDataSet& compedid = DM2.COMPEDID;
    // Prices are written only when the setting is exactly "Sim".
    const bool defaultPrice = session_.UseDefaultFormulaPrice == QStringLiteral("Sim");

    try {
        temporary.StartTransaction();
    } catch (const driver::DatabaseError&) {
        platform::dialogs().message(data::TemporaryConnectionMessage);
        return false;
    }

    // Everything below joins the transaction, the rows posted to PEDIFORM and COMPEDID included: their
    // write-through sends each row inside it. Nothing here connects DM2 anew, which would roll it back.
    const auto abandon = [&] {
        data::CloseOnExit closePediform(pediform);
        data::CloseOnExit closeCompedid(compedid);
        try {
            temporary.Rollback();
        } catch (...) {
            // A transaction the server already dropped stored nothing either.
        }
    };
    try {
        // Each dataset is closed before its rows are deleted, and both are reopened afterwards on
        // the slot they were just emptied of.
        compedid.Close();
        temporary.ExecuteDirect(DeleteOrderItemsStatement(slot));
        pediform.Close();
        temporary.ExecuteDirect(DeleteOrderFormulaStatement(slot));

        DM2.SQLDS_Pediform.SetCommandText(SelectOrderFormulaStatement(slot, session_.OrderFormulaColumns));
        pediform.Open();
        DM2.SQLDS_Compedid.SetCommandText(SelectOrderItemsStatement(slot, session_.OrderItemColumns));
        compedid.Open();

        for (const OrderItem& item : items)
            AppendItemRow(slot, item, defaultPrice);
        // Runs after the items are posted, so it also removes any COMPEDID row, whichever slot it
        // belongs to, whose ESTACAO is null or empty.
        temporary.ExecuteDirect(DeleteItemsWithoutWorkstationStatement);
        WriteFormulaRow(slot, defaultPrice);

        // Both datasets are closed before Commit.
        pediform.Close();
        compedid.Close();
        temporary.Commit();
        return true;
    } catch (const std::exception& error) {
        // A row the database refused is told by its write-through; the error reaching here only says that
        // changes are pending.
        QStringList refusals;
        // COMPEDID is checked before PEDIFORM, so its refusals come first in the joined text.
        for (const data::ClientDataSet* table : {&compedid, &pediform}) {
            if (table->Active() && table->ChangeCount() > 0)
                refusals << table->ApplyErrors();
        }
        const QString failure = refusals.isEmpty() ? failureText(error) : refusals.join(QStringLiteral("\n"));
        abandon();
        // Shown once nothing holds the slot's locks.
        platform::dialogs().message(failure);
        return false;
    } catch (...) {
        // Any error that is not a std::exception still rolls back before it propagates.
        abandon();
        throw;
    }
}

// Posts one COMPEDID row for the slot. VALOR is set only when prices are used: quantity 2.5 with
// price 4.0 gives 10.0.
void OrderCopy::AppendItemRow(const OrderSlot& slot, const OrderItem& item, bool defaultPrice)
{
    data::ClientDataSet& row = DM2.COMPEDID;
    row.Append();
    row.FieldByName(field("ESTACAO")).SetAsString(slot.workstation);
    row.FieldByName(field("NPEDIDO")).SetAsInteger(slot.order);
    row.FieldByName(field("NFORMULA")).SetAsInteger(slot.formula);
    row.FieldByName(field("UNIDDIG")).SetAsString(item.unit);
    row.FieldByName(field("QDEDIG")).SetAsFloat(item.quantity);
    row.FieldByName(field("GRUPO")).SetAsString(item.group);
    row.FieldByName(field("COMPONENTEDIG")).SetAsString(item.name);
    data::Field& component = row.FieldByName(field("COMPONENTE"));
    // COMPONENTE is cut to the key width, just as componentKey cuts it.
    const QString key = item.componentName.left(ComponentKeyWidth);
    if (key.isEmpty()) {
        // Part of the key, so an empty name is stored as an empty text: assigning one as text would leave the
        // column null, which the key refuses.
        row.setFieldValue(component, driver::Value::text(QStringLiteral("")));
    } else {
        component.SetAsString(key);
    }
    row.FieldByName(field("CODIGOCOMP")).SetAsString(item.code);
    row.FieldByName(field("FORMULAPREDEFINIDA")).SetAsString(QStringLiteral("FPD"));
    row.FieldByName(field("ORDEM")).SetAsInteger(item.order);
    if (defaultPrice)
        row.FieldByName(field("VALOR")).SetAsFloat(item.quantity * item.price);
    row.Post();
}

// Looks up the PEDIFORM row by the slot's key and edits it when found, otherwise appends it with
// the key filled in. It then copies the formula's fields across, with OEADIC also taking
// VOLUMETOTAL.
void OrderCopy::WriteFormulaRow(const OrderSlot& slot, bool defaultPrice)
{
    data::ClientDataSet& formula = DM.Formulas;
    data::ClientDataSet& row = DM2.PEDIFORM;
    const auto from = [&formula](const char* name) -> data::Field& { return formula.FieldByName(field(name)); };
    const auto to = [&row](const char* name) -> data::Field& { return row.FieldByName(field(name)); };

    if (row.FindKey(QStringList{slot.workstation, QString::number(slot.order), QString::number(slot.formula)})) {
        row.Edit();
    } else {
        row.Append();
        to("ESTACAO").SetAsString(slot.workstation);
        to("NPEDIDO").SetAsInteger(slot.order);
        to("NFORMULA").SetAsInteger(slot.formula);
    }
    to("FORMAFARMA").SetAsString(from("FORMAFARMA").AsString());
    to("USO").SetAsString(from("USO").AsString());
    to("POSOLOGIA").SetAsString(from("POSOLOGIA").AsString());
    to("VOLUMETOTAL").SetAsFloat(from("VOLUMETOTAL").AsFloat());
    to("OEADIC").SetAsFloat(from("VOLUMETOTAL").AsFloat());
    to("QDECAPSULAS").SetAsInteger(from("QDECAPSULAS").AsInteger());
    to("UNIDADE").SetAsString(from("UNIDADE").AsString());
    to("VALIDADE").SetAsString(from("VALIDADE").AsString());
    to("NOMEFORMULA").SetAsString(from("FORMULA").AsString());
    to("OBSERVACAO").SetAsString(from("OBSERVACAO").AsString());
    to("PROCED_MANIP").SetAsString(from("PROCED_MANIP").AsString());
    to("PROCED_MANIP2").SetAsString(from("PROCED_MANIP2").AsString());
    const QString label = from("ROTULO").AsString();
    // An empty label leaves ROTULO and ROTPRONTO untouched.
    if (!label.isEmpty()) {
        to("ROTULO").SetAsString(QStringLiteral("ROTULO PRE DEFINIDO ") + label);
        to("ROTPRONTO").SetAsString(QStringLiteral("P"));
    }
    if (defaultPrice) {
        to("PRECOFORMULA").SetAsFloat(from("PRECO").AsFloat());
        to("PADRAOPRECO").SetAsFloat(from("PRECO").AsFloat());
    }
    // ODCILI is set to 1.0 only when VALIDADE is exactly "Da MP".
    if (from("VALIDADE").AsString() == QLatin1String("Da MP"))
        to("ODCILI").SetAsFloat(1.0);
    row.Post();
}

} // namespace korvante::orders
