// The date and time parsers behind every typed or stored date: parseDate, parseTime, parseDateTime, and the
// fields that use them. The first byte picks the date and time formats, the rest is the text (UTF-8).
#include "FuzzSupport.h"

#include "data/dataset/DataSetError.h"
#include "data/dataset/RegionalSettings.h"

using namespace korvante;
using data::FieldType;
using data::RegionalSettings;
using fuzz::check;

namespace {

// A dataset with one field of each date kind. It is built on the first call and never freed, so
// every input reuses the same three fields.
fuzz::RowDataSet& dateFields()
{
    static fuzz::RowDataSet* dataSet = [] {
        auto* ds = new fuzz::RowDataSet;
        ds->AddField(QStringLiteral("DIA"), FieldType::Date);
        ds->AddField(QStringLiteral("HORA"), FieldType::Time);
        ds->AddField(QStringLiteral("DATAHORA"), FieldType::DateTime);
        return ds;
    }();
    return *dataSet;
}

// The low two bits choose the date format and the next values choose the time format. For example,
// selector 9 gives 9 % 4 = 1, "M/d/yyyy", and 9 / 4 = 2, 2 % 3 = 2, "HH:mm:ss". The rest of the
// settings stay as brazilian() gives them.
RegionalSettings settingsFor(std::uint8_t selector)
{
    static const char* const dates[] = {"dd/MM/yyyy", "M/d/yyyy", "yyyy-MM-dd", "dd.MM.yy"};
    static const char* const times[] = {"hh:mm:ss", "h:mm:ss AP", "HH:mm:ss"};
    RegionalSettings settings = RegionalSettings::brazilian();
    settings.shortDateFormat = QLatin1String(dates[selector % 4]);
    settings.longTimeFormat = QLatin1String(times[(selector / 4) % 3]);
    return settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An empty input has no selector byte, so nothing is tried.
    if (size == 0)
        return 0;
    const RegionalSettings settings = settingsFor(data[0]);
    // This decides how strict the date round trip below is, since "dd.MM.yy" loses the century.
    const bool fullYear = settings.shortDateFormat.contains(QLatin1String("yyyy"));
    const QString text = fuzz::utf8(data + 1, size - 1);

    if (const auto date = settings.parseDate(text)) {
        check(date->isValid(), "parseDate gives a valid date", text);
        const QString shown = settings.formatDate(*date);
        // The date is shown with the chosen format and parsed again; the shown text must be
        // accepted by the parser that produced it.
        const auto again = settings.parseDate(shown);
        check(again.has_value(), "a formatted date parses", shown);
        // Two-digit years are read into 1950..2049.
        check(fullYear ? *again == *date : again->day() == date->day() && again->month() == date->month(),
              "a formatted date reads back", shown);
    }
    if (const auto time = settings.parseTime(text)) {
        check(time->isValid(), "parseTime gives a valid time", text);
        const QString shown = settings.formatTime(*time);
        const auto again = settings.parseTime(shown);
        check(again.has_value(), "a formatted time parses", shown);
        // The time formats above show no milliseconds, so only the hour, minute and second must
        // survive the round trip.
        check(again->hour() == time->hour() && again->minute() == time->minute() && again->second() == time->second(),
              "a formatted time reads back to the second", shown);
    }
    if (const auto stamp = settings.parseDateTime(text)) {
        // Parsed stamps are expected to carry Qt::UTC as their spec, as wall-clock values with no
        // zone conversion.
        check(stamp->isValid() && stamp->timeSpec() == Qt::UTC, "parseDateTime gives a valid wall-clock stamp", text);
        const QString shown = settings.formatDateTime(*stamp);
        const auto again = settings.parseDateTime(shown);
        check(again.has_value(), "a formatted stamp parses", shown);
        // The stamps are compared through their formatted text, so any part the format does not
        // show is free to differ.
        check(settings.formatDateTime(*again) == shown, "a formatted stamp reads back", shown);
    }

    // Through the fields, as typed into a control: a value of the field's kind, or a refusal with its message.
    const data::RegionalSettingsScope scope(settings);
    // The scope above makes the fields parse and show with this input's formats. It ends when the
    // function returns, before the next input picks new ones.
    fuzz::RowDataSet& fields = dateFields();
    for (int i = 0; i < fields.FieldCount(); ++i) {
        const data::Field& field = fields.Fields(i);
        try {
            // Parse either returns a value, which may be null, or throws DataSetError. A null
            // value has no text to round-trip and is skipped.
            const driver::Value value = field.Parse(text);
            if (!value.isNull()) {
                const QString shown = field.Text(value);
                // The read-back compares texts, not values, so a field may round-trip whatever its
                // display drops.
                check(field.Text(field.Parse(shown)) == shown, "a field's value reads back to the same text", shown);
            }
        } catch (const data::DataSetError& refusal) {
            check(!refusal.message().isEmpty(), "a refusal says why", text);
        }
    }
    return 0;
}
