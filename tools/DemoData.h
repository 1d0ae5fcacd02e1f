#pragma once

#include "driver/Attachment.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace korvante::tools {

// Realistic Portuguese data for a compounding pharmacy, generated from the lists in DemoData.cpp.

struct LookupLists
{
    QStringList uses;              // USO.USO
    QStringList pharmaceuticForms; // FORMAFAR.FORMAFARMA
    QStringList units;             // UNIDADES.UNIDADE, "qsp" among them
};
const LookupLists& lookupLists();

struct FillCounts
{
    int components = 0;
    int synonyms = 0;
    int incompatibilities = 0;
    int formulas = 0;
    int items = 0;
};

// USO, FORMAFAR and UNIDADES.
void insertLookupLists(driver::Attachment& database, driver::Transaction& transaction);

// COMPONEN, SINONIMO and INCOMPAT: over 300 components with their synonyms and incompatibilities.
FillCounts insertComponentRegister(driver::Attachment& database, driver::Transaction& transaction);

// The 200 demonstration formulas with 2 to 8 items each, codes from 1.
FillCounts insertDemoFormulas(driver::Attachment& database, driver::Transaction& transaction);

// `count` more formulas of 5 items each, with generated names, codes after the highest stored ones; commits
// in batches and reports the formulas written so far after each.
FillCounts insertGeneratedFormulas(driver::Attachment& database, int count,
                                   const std::function<void(int written)>& progress = {});

// The formula name as the program stores it: only the first letter upper-cased (and the one after
// "vitamina "), no single quotes, no accents.
QString normalizedFormulaName(const QString& name);

} // namespace korvante::tools
