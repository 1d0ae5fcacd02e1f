#pragma once

#include <QString>

namespace korvante::data {
class TDM;
}

namespace korvante::items {

// The INCOMPAT lookup of a substance name against a component code: the name upper-cased in a to z, the code
// as stored, both with their quotes doubled.
QString IncompatibilityStatement(const QString& substance, const QString& componentCode);
// "Componente "X" já cadastrado!"
QString DuplicateItemMessage(const QString& component);
// "X é incompatível com "Y"."
QString IncompatibleItemMessage(const QString& candidate, const QString& item);

// Whether the component marked in the item search may not join the formula's items: one of them has its name
// or its component, or one of them is registered as incompatible with it in either direction. One message per
// finding; a database that cannot be reached refuses the candidate, since it could not be checked.
class ItemConflicts
{
public:
    explicit ItemConflicts(data::TDM& dm) : DM(dm) {}

    // Leaves the items' cursor after the last item.
    bool CheckItemConflicts();

private:
    bool incompatible(const QString& substance, const QString& componentCode, bool& unreachable);

    data::TDM& DM;
};

} // namespace korvante::items
