// The dataset filter parser: any text gives an expression or a reason, and an expression is evaluated against
// a row of every kind of field without failing.
#include "FuzzSupport.h"

#include "data/dataset/FilterExpression.h"
#include "data/dataset/RegionalSettings.h"

using namespace korvante;
using data::FieldType;
using driver::Value;
using fuzz::check;

namespace {

// Holds the eight fields a filter can compare, one of each kind, and three rows to test against.
// The rows stay in this vector rather than in dataSet.row, because matches receives each row as an
// argument.
struct Rows
{
    fuzz::RowDataSet dataSet;
    std::vector<std::vector<Value>> rows;

    Rows()
    {
        dataSet.AddField(QStringLiteral("CODIGOFORM"), FieldType::Integer);
        dataSet.AddField(QStringLiteral("FORMULA"), FieldType::String, 60);
        dataSet.AddField(QStringLiteral("PRECO"), FieldType::FmtBCD, 15, 2);
        dataSet.AddField(QStringLiteral("RATIO"), FieldType::Float);
        dataSet.AddField(QStringLiteral("DATAHORA"), FieldType::DateTime);
        dataSet.AddField(QStringLiteral("VALIDADE"), FieldType::Date);
        dataSet.AddField(QStringLiteral("SELECIONAR"), FieldType::SmallInt);
        dataSet.AddField(QStringLiteral("ROTULO"), FieldType::Memo);
        rows.push_back({Value::integer(1), Value::text(QStringLiteral("Creme ação")), Value::integer(1250, 2),
                        Value::real(0.1), Value::timestamp(QDate(2024, 3, 15), QTime(10, 5, 3)),
                        Value::date(QDate(2024, 2, 29)), Value::integer(1),
                        Value::text(QStringLiteral("Uso externo"))});
        // The row is sized from the first one, so it has one value per field (eight) and stays in
        // step with the AddField calls above.
        rows.push_back(std::vector<Value>(rows.front().size())); // every value null
        // These are the extremes: an integer next to the 32-bit minimum, a text full of quotes and
        // SQL, a scaled value of fourteen digits, -1e300, the dates 1900-01-01 and 9999-12-31, and
        // an empty text.
        rows.push_back({Value::integer(-2147483647), Value::text(QStringLiteral("'; delete from FORMULAS; --")),
                        Value::integer(-99999999999999, 2), Value::real(-1e300),
                        Value::timestamp(QDate(1900, 1, 1), QTime(0, 0)), Value::date(QDate(9999, 12, 31)),
                        Value::integer(0), Value::text(QString())});
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // This is static, so the regional scope is entered once and stays in force for every input of
    // the run, for both parse and matches.
    static const data::RegionalSettingsScope brazilian(data::RegionalSettings::brazilian());
    // The fields are added once, on the first input, and then shared by all later inputs.
    static Rows rows;
    const QString text = fuzz::utf8(data, size);
    QString error;
    const auto expression = data::FilterExpression::parse(text, &error);
    if (!expression) {
        // A null expression must come with a reason; an empty error text aborts the run.
        check(!error.isEmpty(), "a refused filter says why", text);
        return 0;
    }
    // Only an expression naming fields the dataset has is evaluated, as SetFiltered refuses the others.
    if (!expression->missingField(rows.dataSet).isEmpty())
        return 0;
    // The result of matches is not checked. The property is only that evaluating against every
    // row, including the all-null one, returns without an exception or a crash.
    for (const auto& row : rows.rows)
        expression->matches(rows.dataSet, row);
    return 0;
}
