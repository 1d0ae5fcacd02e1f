// The number parsers behind every typed or stored number: parseFloat, parseDecimal, parseInteger, and the
// fields that use them. The first byte picks the settings and the scale, the rest is the text (UTF-8).
#include "FuzzSupport.h"

#include "data/dataset/DataSetError.h"
#include "data/dataset/RegionalSettings.h"

#include <cmath>

using namespace korvante;
using data::FieldType;
using data::RegionalSettings;
using fuzz::check;

namespace {

// A field of each numeric kind, as the tables have them (NUMERIC(15,2), (15,6), (18,4), INTEGER...).
fuzz::RowDataSet& numericFields()
{
    static fuzz::RowDataSet* dataSet = [] {
        auto* ds = new fuzz::RowDataSet;
        ds->AddField(QStringLiteral("SMALL"), FieldType::SmallInt);
        ds->AddField(QStringLiteral("WHOLE"), FieldType::Integer);
        ds->AddField(QStringLiteral("LARGE"), FieldType::LargeInt);
        ds->AddField(QStringLiteral("RATIO"), FieldType::Float);
        ds->AddField(QStringLiteral("PRICE"), FieldType::FmtBCD, 15, 2);
        ds->AddField(QStringLiteral("QUANTITY"), FieldType::FmtBCD, 15, 6);
        ds->AddField(QStringLiteral("WIDE"), FieldType::FmtBCD, 18, 4);
        return ds;
    }();
    return *dataSet;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t selector = data[0];
    const RegionalSettings settings = selector & 1 ? RegionalSettings::brazilian() : RegionalSettings{};
    const int scale = (selector >> 1) % 19; // the scales a NUMERIC column can have
    const QString text = fuzz::utf8(data + 1, size - 1);

    if (const auto value = settings.parseFloat(text)) {
        check(std::isfinite(*value), "parseFloat gives a finite number", text);
        // Shown with 15 significant digits, read back and shown again: the same text.
        const QString shown = settings.formatFloat(*value);
        const auto again = settings.parseFloat(shown);
        check(again.has_value(), "a formatted float parses", shown);
        check(settings.formatFloat(*again) == shown, "a formatted float reads back to the same text", shown);
        settings.formatGrouped(*value, scale % 7);
    }
    if (const auto unscaled = settings.parseDecimal(text, scale)) {
        const QString shown = settings.formatDecimal(*unscaled, scale);
        check(settings.parseDecimal(shown, scale) == unscaled, "a formatted decimal reads back exactly", shown);
    }
    if (const auto integer = settings.parseInteger(text)) {
        check(settings.parseInteger(QString::number(*integer)) == integer, "an integer reads back", text);
        check(settings.parseDecimal(text, 0) == integer, "an integer is a decimal of scale 0", text);
    }

    // Through the fields, as typed into a control: a value of the field's kind, or a refusal with its message.
    const data::RegionalSettingsScope scope(settings);
    fuzz::RowDataSet& fields = numericFields();
    for (int i = 0; i < fields.FieldCount(); ++i) {
        const data::Field& field = fields.Fields(i);
        try {
            const driver::Value value = field.Parse(text);
            if (!value.isNull()) {
                const QString shown = field.Text(value);
                check(field.Text(field.Parse(shown)) == shown, "a field's value reads back to the same text", shown);
            }
        } catch (const data::DataSetError& refusal) {
            check(!refusal.message().isEmpty(), "a refusal says why", text);
        }
    }
    return 0;
}
