/*
 * Checks that DATAHORA values in the midnight hour the São Paulo clock skipped keep their
 * wall-clock value. This holds when the value is typed, set from a driver timestamp, shown, saved
 * to the central database or read back from it. SetUp opens CompForm on code 7. Each test posts
 * rows there, saves them with StatementBuilder through the transaction connection and reads the
 * server back with centralQuery.
 */
#include "data/GroupedWrite.h"
#include "data/StatementBuilder.h"
#include "support/ModulesFixture.h"

using namespace korvante;
using namespace korvante::data;

// Run under TZ=America/Sao_Paulo, where summer time began at midnight of 4 November 2018: 00:00 to 00:59 of that
// day never happened on the local clock. Stored and typed values of that hour keep their value all the same.
class DaylightSavingTest : public korvante::test::ModulesTest
{
protected:
    void SetUp() override
    {
        ModulesTest::SetUp();
        // A local QDateTime at that midnight is invalid where the clock skipped it, so this
        // assertion stops the tests when they run elsewhere.
        ASSERT_FALSE(QDateTime(QDate(2018, 11, 4), QTime(0, 0)).isValid()) << "not run in the Sao Paulo time zone";
        dm->SQLDS_CompForm.SetCommandText(u"Select * from COMPFORM where CODIGOFORM = 7"_qs);
        dm->CompForm.Open();
    }

    // Looked up by name each time, so it reads the current row.
    Field& stamp() { return dm->CompForm.FieldByName(u"DATAHORA"_qs); }
};

TEST_F(DaylightSavingTest, AnHourTheLocalClockSkippedKeepsItsValue)
{
    ClientDataSet& c = dm->CompForm;
    // A date typed alone means midnight and is shown without a time. The driver-style value is
    // built in UTC, so it carries the wall-clock fields without a local conversion.
    const struct
    {
        int code;
        std::function<void(Field&)> set;
        const char* shown;
        const char* stored;
    } cases[] = {
        {41, [](Field& f) { f.SetAsString(u"04/11/2018"_qs); }, "04/11/2018", "2018-11-04 00:00:00"},
        {42, [](Field& f) { f.SetAsString(u"04/11/2018 00:30:00"_qs); }, "04/11/2018 00:30:00", "2018-11-04 00:30:00"},
        // As the driver hands a stored value over: a wall-clock date and time.
        {43,
         [](Field& f) { f.SetValue(driver::Value::timestamp(QDateTime(QDate(2018, 11, 4), QTime(0, 0), Qt::UTC))); },
         "04/11/2018", "2018-11-04 00:00:00"},
    };
    for (const auto& item : cases) {
        c.Append();
        c.FieldByName(u"CODIGOCF"_qs).SetAsInteger(item.code);
        c.FieldByName(u"CODIGOFORM"_qs).SetAsInteger(7);
        c.FieldByName(u"CODIGOCOMP"_qs).SetAsString(u"00123"_qs);
        item.set(stamp());
        c.Post();
        // shown checks AsString, while stored formats AsDateTime to compare the full wall-clock
        // value.
        EXPECT_EQ(stamp().AsString(), QLatin1String(item.shown)) << item.code;
        EXPECT_EQ(stamp().AsDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_qs), QLatin1String(item.stored)) << item.code;
    }

    ASSERT_TRUE(dm->PrepareTransactionConnection());
    ASSERT_TRUE(StatementBuilder(*dm).WriteRowsToTable(c, u"COMPFORM"_qs, dm->SQLConnection1));
    dm->SQLConnection_Transacao.Commit();
    for (const auto& item : cases) {
        // Each row is counted on the server by its exact stamp, and the statement log is printed
        // if the count is not 1.
        const auto count =
            centralQuery(u"select count(*) from COMPFORM where CODIGOCF = %1 and DATAHORA = '%2'"_qs.arg(item.code).arg(
                QLatin1String(item.stored)));
        EXPECT_EQ(count.rows[0][0].asDouble(), 1)
            << item.code << ' ' << session().StatementLog->join(u'\n').toStdString();
    }
}

// A stored value of that hour reads as itself and a save of the row writes it back unchanged.
TEST_F(DaylightSavingTest, AStoredValueOfTheSkippedHourSurvivesASaveOfItsRow)
{
    central(u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, DATAHORA) "
            u"values (44, 7, '00123', 1, '2018-11-04 00:00:00')"_qs);
    ClientDataSet& c = dm->CompForm;
    c.Close();
    dm->SQLDS_CompForm.SetCommandText(u"Select * from COMPFORM where CODIGOCF = 44"_qs);
    c.Open();
    ASSERT_EQ(c.RecordCount(), 1);
    // A stored midnight reads back as the date alone.
    EXPECT_EQ(stamp().AsString(), u"04/11/2018"_qs);
    c.Edit();
    // Only QDE is edited, so the save writes DATAHORA back from the value that was read.
    c.FieldByName(u"QDE"_qs).SetAsFloat(2);
    c.Post();

    ASSERT_TRUE(dm->PrepareTransactionConnection());
    ASSERT_TRUE(StatementBuilder(*dm).WriteRowsToTable(c, u"COMPFORM"_qs, dm->SQLConnection1));
    dm->SQLConnection_Transacao.Commit();
    const auto row = centralQuery(u"select QDE, DATAHORA from COMPFORM where CODIGOCF = 44"_qs);
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.rows[0][0].asDouble(), 2);
    // The stamp must neither turn null nor shift to another hour.
    EXPECT_FALSE(row.rows[0][1].isNull()) << session().StatementLog->join(u'\n').toStdString();
    EXPECT_EQ(row.rows[0][1].asTimestamp().toString(u"yyyy-MM-dd hh:mm"_qs), u"2018-11-04 00:00"_qs);
}
