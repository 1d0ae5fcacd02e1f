/*
 * Tests Field conversions on their own, over a FieldOwner that holds one value. Every Field made
 * by the fixture reads and writes holder.value, so a test can set the value directly and read it
 * back through the Field, or set it through the Field and inspect it. Brazilian settings are
 * active for each test except where a test installs the system settings. The cases cover text
 * produced from each type, text parsed into each type or refused with the value left intact, the
 * numeric and date accessors, and the grouped number format of RegionalSettings.
 */
#include "data/dataset/Field.h"
#include "data/dataset/DataSetError.h"
#include "data/dataset/RegionalSettings.h"

#include <gtest/gtest.h>

using namespace korvante::data;
using korvante::driver::Value;

namespace {

// One field over one value, always writable: the conversions alone.
class Holder : public FieldOwner
{
public:
    const QString& ownerName() const override { return name; }
    // The Field argument is ignored, so every Field created over this holder shares the one value.
    const Value& fieldValue(const Field&) const override { return value; }
    void setFieldValue(Field&, Value v) override { value = std::move(v); }

    QString name = QStringLiteral("Teste");
    Value value;
};

class FieldTest : public ::testing::Test
{
protected:
    RegionalSettingsScope brazilian{RegionalSettings::brazilian()};
    Holder holder;

    // Size and scale default to 0; every field is named CAMPO and owned by holder.
    Field field(FieldType type, int size = 0, int scale = 0)
    {
        return Field(&holder, QStringLiteral("CAMPO"), type, size, scale);
    }
};

struct ReadCase
{
    const char* what;
    FieldType type;
    Value value;
    const char* text;
};

TEST_F(FieldTest, AsStringFollowsTheRegionalSettings)
{
    const QDate day(2024, 3, 15);
    // Decimals come as an unscaled integer with a scale: 12500000 at scale 6 is 12.5, printed
    // "12,5" with trailing zeros dropped, and -1 at scale 8 is -0,00000001.
    const ReadCase cases[] = {
        {"null", FieldType::FmtBCD, Value::null(), ""},
        {"integer", FieldType::Integer, Value::integer(-42), "-42"},
        {"decimal without trailing zeros", FieldType::FmtBCD, Value::integer(12500000, 6), "12,5"},
        {"whole decimal", FieldType::FmtBCD, Value::integer(3000000, 6), "3"},
        {"small decimal", FieldType::FmtBCD, Value::integer(-1, 8), "-0,00000001"},
        {"double", FieldType::Float, Value::real(0.1), "0,1"},
        {"double, 15 digits", FieldType::Float, Value::real(2.0 / 3.0), "0,666666666666667"},
        {"big double in plain notation", FieldType::Float, Value::real(1e20), "100000000000000000000"},
        {"tiny double in plain notation", FieldType::Float, Value::real(-1.5e-7), "-0,00000015"},
        {"date", FieldType::Date, Value::date(day), "15/03/2024"},
        {"timestamp at midnight", FieldType::DateTime, Value::timestamp(QDateTime(day, QTime(0, 0))), "15/03/2024"},
        {"timestamp", FieldType::DateTime, Value::timestamp(QDateTime(day, QTime(9, 5, 3))), "15/03/2024 09:05:03"},
        {"time", FieldType::Time, Value::time(QTime(23, 0, 1)), "23:00:01"},
        {"fixed char keeps its padding", FieldType::FixedChar, Value::text(QStringLiteral("01 ")), "01 "},
        {"binary blob as Windows-1252", FieldType::Blob, Value::bytes(QByteArray("R\xf3tulo")), "Rótulo"},
    };
    for (const ReadCase& c : cases) {
        // Every read case uses size 10 and scale 6; AsString formats the value stored in holder
        // with the value's own scale.
        Field f = field(c.type, 10, 6);
        holder.value = c.value;
        EXPECT_EQ(f.AsString(), QString::fromUtf8(c.text)) << c.what;
    }
}

struct WriteCase
{
    const char* what;
    FieldType type;
    int size;
    int scale;
    const char* input;
    const char* stored; // AsString afterwards; nullptr when the text must be refused
};

TEST_F(FieldTest, SetAsStringConvertsOrRefusesWithoutTouchingTheValue)
{
    // Widths cut text ("Pomada" at 3 gives "Pom"), decimals round to their scale (1,23456789 at
    // scale 6 gives 1,234568), and a two-digit year 24 reads as 2024.
    const WriteCase cases[] = {
        {"text within its width", FieldType::String, 10, 0, "Creme", "Creme"},
        {"text cut to its width", FieldType::String, 3, 0, "Pomada", "Pom"},
        {"empty text leaves no value", FieldType::String, 3, 0, "", ""},
        {"euro sign is Windows-1252", FieldType::String, 10, 0, "€ 5", "€ 5"},
        {"character outside Windows-1252", FieldType::String, 10, 0, "✓ ok", nullptr},
        {"memo is not cut", FieldType::Memo, 0, 0, "uma linha longa", "uma linha longa"},
        {"integer", FieldType::Integer, 0, 0, " 12 ", "12"},
        {"integer with a decimal part", FieldType::Integer, 0, 0, "12,5", nullptr},
        {"integer beyond 32 bits", FieldType::Integer, 0, 0, "3000000000", nullptr},
        {"integer from letters", FieldType::Integer, 0, 0, "doze", nullptr},
        {"empty number leaves no value", FieldType::Integer, 0, 0, "  ", ""},
        {"decimal with the regional separator", FieldType::FmtBCD, 0, 6, "12,5", "12,5"},
        {"decimal rounded to its scale", FieldType::FmtBCD, 0, 6, "1,23456789", "1,234568"},
        {"decimal with a point is no number here", FieldType::FmtBCD, 0, 6, "12.5", nullptr},
        {"decimal with thousands separator", FieldType::FmtBCD, 0, 6, "1.234,5", nullptr},
        {"double", FieldType::Float, 0, 0, "-0,25", "-0,25"},
        {"double with exponent", FieldType::Float, 0, 0, "1,5e3", "1500"},
        {"double from letters", FieldType::Float, 0, 0, "abc", nullptr},
        {"date", FieldType::Date, 0, 0, "5/3/2024", "05/03/2024"},
        {"date with two-digit year", FieldType::Date, 0, 0, "15/03/24", "15/03/2024"},
        {"impossible date", FieldType::Date, 0, 0, "31/02/2024", nullptr},
        {"date in another order", FieldType::Date, 0, 0, "2024-03-15", nullptr},
        {"empty date leaves no value", FieldType::Date, 0, 0, "", ""},
        {"timestamp", FieldType::DateTime, 0, 0, "15/03/2024 10:05", "15/03/2024 10:05:00"},
    };
    for (const WriteCase& c : cases) {
        Field f = field(c.type, c.size, c.scale);
        // Preset to "antes" so a refused text can be shown to leave the stored value unchanged.
        holder.value = Value::text(QStringLiteral("antes"));
        if (c.stored) {
            EXPECT_NO_THROW(f.SetAsString(QString::fromUtf8(c.input))) << c.what;
            EXPECT_EQ(f.AsString(), QString::fromUtf8(c.stored)) << c.what;
        } else {
            try {
                f.SetAsString(QString::fromUtf8(c.input));
                ADD_FAILURE() << c.what << ": accepted";
            } catch (const DataSetError& error) {
                // A refusal must carry a message, not only throw.
                EXPECT_FALSE(error.message().isEmpty()) << c.what;
            }
            EXPECT_EQ(holder.value.asText(), QStringLiteral("antes")) << c.what;
        }
    }
}

TEST_F(FieldTest, RefusalsSayWhatWasWrongInPortuguese)
{
    Field number = field(FieldType::FmtBCD, 0, 6);
    try {
        number.SetAsString(QStringLiteral("12a"));
        FAIL();
    } catch (const DataSetError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("'12a' não é um número válido."));
    }
    Field text = field(FieldType::String, 10);
    try {
        text.SetAsString(QStringLiteral("a→b"));
        FAIL();
    } catch (const DataSetError& error) {
        EXPECT_EQ(
            error.message(),
            QStringLiteral("O caractere \"→\" não pode ser gravado. Use apenas letras, números e símbolos do teclado "
                           "português."));
    }
}

TEST_F(FieldTest, NumbersReadAndWrittenAsNumbers)
{
    Field decimal = field(FieldType::FmtBCD, 0, 6);
    // A null decimal reads as 0 both as integer and as float.
    EXPECT_EQ(decimal.AsInteger(), 0); // null reads as 0
    EXPECT_EQ(decimal.AsFloat(), 0.0);
    // The double is stored at the field's scale 6 and prints as "12,345".
    decimal.SetAsFloat(12.345);
    EXPECT_EQ(decimal.AsString(), QStringLiteral("12,345"));
    EXPECT_EQ(decimal.AsInteger(), 12);
    decimal.SetAsFloat(2.5);
    EXPECT_EQ(decimal.AsInteger(), 3); // rounded half away from zero

    Field integer = field(FieldType::Integer);
    integer.SetAsFloat(7.6);
    EXPECT_EQ(integer.AsInteger(), 8);
    // 1e12 does not fit an Integer field, so SetAsFloat throws.
    EXPECT_THROW(integer.SetAsFloat(1e12), DataSetError);

    Field text = field(FieldType::String, 20);
    // A String field stores a number as its regional text, "0,5", and reads 41 back as an integer.
    text.SetAsFloat(0.5);
    EXPECT_EQ(text.AsString(), QStringLiteral("0,5"));
    text.SetAsInteger(41);
    EXPECT_EQ(text.AsInteger(), 41);
    text.SetAsString(QStringLiteral("x"));
    // Text that is no number throws when read as an integer.
    EXPECT_THROW(text.AsInteger(), DataSetError);

    Field stamp = field(FieldType::DateTime);
    stamp.SetAsDateTime(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    EXPECT_EQ(stamp.AsDateTime(), QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    stamp.Clear();
    EXPECT_TRUE(stamp.IsNull());
    // A cleared timestamp reads back as an invalid QDateTime.
    EXPECT_FALSE(stamp.AsDateTime().isValid());
}

TEST_F(FieldTest, SystemSettingsUseTheLocaleSeparator)
{
    // Whatever the machine's locale, a text written with its own settings reads back the same.
    const RegionalSettings system = RegionalSettings::fromSystem();
    // Replaces the Brazilian settings of the fixture for this test only.
    RegionalSettingsScope scope(system);
    Field decimal = field(FieldType::FmtBCD, 0, 2);
    // Builds "3,25" or "3.25" according to the machine's decimal separator.
    decimal.SetAsString(QStringLiteral("3") + system.decimalSeparator + QStringLiteral("25"));
    EXPECT_EQ(decimal.AsFloat(), 3.25);
    Field date = field(FieldType::Date);
    date.SetAsString(system.formatDate(QDate(2024, 12, 31)));
    EXPECT_EQ(date.AsDateTime().date(), QDate(2024, 12, 31));
}

} // namespace

namespace {

TEST(RegionalSettingsTest, GroupedPatternRoundsHalfAwayFromZeroAndGroupsThousands)
{
    const struct
    {
        double value;
        const char* brazilian;
        const char* american;
    } cases[] = {
        {0, "0,00", "0.00"},
        {0.005, "0,01", "0.01"},  // a tie on the decimal value, not on its binary one
        {1.005, "1,01", "1.01"},  //
        {-0.004, "0,00", "0.00"}, // no "-0,00"
        {-2.5, "-2,50", "-2.50"},
        {999.999, "1.000,00", "1,000.00"},
        {1234.5, "1.234,50", "1,234.50"},
        {1234567.891, "1.234.567,89", "1,234,567.89"},
    };
    const RegionalSettings brazilian = RegionalSettings::brazilian();
    // Default-constructed settings format with a point for decimals and a comma between thousands.
    const RegionalSettings american;
    for (const auto& c : cases) {
        EXPECT_EQ(brazilian.formatGrouped(c.value, 2), QString::fromUtf8(c.brazilian)) << c.value;
        EXPECT_EQ(american.formatGrouped(c.value, 2), QString::fromUtf8(c.american)) << c.value;
    }
}

} // namespace
