/*
 * Decides whether the component marked in the search result (CDS_SQLQuery1) may join the formula's
 * items in CompForm. It makes two passes over the items: first a duplicate check by name or by
 * blank-trimmed code, then an INCOMPAT lookup through SQLQueryTemp in both directions for each
 * item. Neither pass stops at the first finding, so each finding shows its own message and the
 * result is whether any was found. A failed connection test shows the central-connection message
 * and refuses the candidate.
 */
#include "items/ItemConflicts.h"

#include "data/Connections.h"
#include "data/DataModules.h"
#include "data/StatementBuilder.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"

namespace korvante::items {

namespace {

// A CHAR column comes back padded with blanks.
QString code(const QString& text)
{
    // Only trailing blanks go: "AB  " becomes "AB", while leading and inner blanks stay.
    QString trimmed = text;
    while (trimmed.endsWith(u' '))
        trimmed.chop(1);
    return trimmed;
}

} // namespace

QString IncompatibilityStatement(const QString& substance, const QString& componentCode)
{
    // Only the substance is upper-cased here; the code is inserted as given and compared with
    // UPPER(CODIGO), so it matches only when it is already upper-case.
    return QStringLiteral("Select SUBSTANCIA, CODIGO from INCOMPAT where UPPER(SUBSTANCIA) = '") +
           data::LiteralText(platform::upperAscii(substance)) + QStringLiteral("' AND UPPER(CODIGO) = '") +
           data::LiteralText(componentCode) + QStringLiteral("'");
}

QString DuplicateItemMessage(const QString& component)
{
    return QStringLiteral("Componente \"") + component + QStringLiteral("\" já cadastrado!");
}

QString IncompatibleItemMessage(const QString& candidate, const QString& item)
{
    return candidate + QStringLiteral(" é incompatível com \"") + item + QStringLiteral("\".");
}

bool ItemConflicts::incompatible(const QString& substance, const QString& componentCode, bool& unreachable)
{
    data::SQLQuery& query = DM.SQLQueryTemp;
    // The query is closed before its statement changes, and the connection is tested before Open;
    // on a failed test unreachable is set and false is returned, which the caller treats as a
    // refusal.
    query.Close();
    query.SetSQL(IncompatibilityStatement(substance, componentCode));
    if (!data::TestConnection(DM.SQLConnection1)) {
        platform::dialogs().message(data::CentralConnectionMessage);
        unreachable = true;
        return false;
    }
    query.Open();
    const bool found = !query.IsEmpty();
    query.Close();
    return found;
}

bool ItemConflicts::CheckItemConflicts()
{
    platform::Dialogs& dialogs = platform::dialogs();
    data::ClientDataSet& items = DM.CompForm;
    const data::ClientDataSet& result = DM.CDS_SQLQuery1;
    // The candidate is the current record of the search result, read once before both passes.
    const QString candidate = result.FieldByName(QStringLiteral("COMPONENTE")).AsString();
    const QString candidateCode = code(result.FieldByName(QStringLiteral("CODIGO")).AsString());
    // The count is taken once, and both loops step the cursor with Next that many times instead of
    // testing for the end.
    const int count = items.RecordCount();
    bool refused = false;

    // By name, or by the component under another of its names: one component never enters twice.
    items.First();
    for (int i = 0; i < count; ++i) {
        const bool sameName = items.FieldByName(QStringLiteral("COMPONENTE")).AsString() == candidate;
        const bool sameComponent = code(items.FieldByName(QStringLiteral("CODIGOCOMP")).AsString()) == candidateCode;
        if (sameName || sameComponent) {
            dialogs.message(DuplicateItemMessage(candidate));
            refused = true;
        }
        items.Next();
    }

    items.First();
    if (!data::TestConnection(DM.SQLConnection1)) {
        dialogs.message(data::CentralConnectionMessage);
        // An unreachable database refuses the candidate even when no duplicate was found, since
        // its incompatibilities could not be checked.
        return true;
    }
    for (int i = 0; i < count; ++i) {
        const QString item = items.FieldByName(QStringLiteral("COMPONENTE")).AsString();
        const QString itemCode = items.FieldByName(QStringLiteral("CODIGOCOMP")).AsString();
        bool unreachable = false;
        // Either way round: the pair is as incompatible whichever of the two was entered first.
        bool found = incompatible(candidate, itemCode, unreachable);
        // The reverse lookup runs only when the first found nothing and the connection held: for
        // candidate A and item B it asks A against B's code, then B against A's code.
        if (!found && !unreachable)
            found = incompatible(item, candidateCode, unreachable);
        // A connection lost during the loop refuses at once, leaving the remaining items
        // unchecked.
        if (unreachable)
            return true;
        if (found) {
            dialogs.message(IncompatibleItemMessage(candidate, item));
            refused = true;
        }
        items.Next();
    }
    return refused;
}

} // namespace korvante::items
