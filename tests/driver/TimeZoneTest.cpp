#include "driver/Attachment.h"
#include "support/ScratchDatabase.h"

#include <gtest/gtest.h>

using namespace korvante::driver;
using korvante::test::ScratchDatabase;

namespace {

// Run under TZ=America/Sao_Paulo, where clocks jumped from 2018-11-04 00:00 to 01:00: that midnight exists in
// the database but not in local time.
class TimeZoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QDateTime(QDate(2018, 11, 4), QTime(0, 0)).isValid()) << "needs TZ=America/Sao_Paulo";
        db->execute(QStringLiteral("CREATE TABLE F (ID INTEGER, DATAHORA TIMESTAMP, DIA DATE)"));
    }

    QString stored(int id)
    {
        return db->query(QStringLiteral("SELECT CAST(DATAHORA AS VARCHAR(30)) FROM F WHERE ID = %1").arg(id))
            .rows.at(0)
            .at(0)
            .asText();
    }

    ScratchDatabase scratch;
    std::unique_ptr<Attachment> db = scratch.create();
};

// Read back and written again unchanged, the skipped midnight stays what it was instead of turning null.
TEST_F(TimeZoneTest, ATimestampInADaylightSavingGapIsReadAndWrittenBackAsStored)
{
    db->execute(QStringLiteral("INSERT INTO F VALUES (1, '2018-11-04 00:00:00', '2018-11-04')"));
    const QueryResult read = db->query(QStringLiteral("SELECT DATAHORA, DIA FROM F"));
    const Value stamp = read.rows.at(0).at(0);
    ASSERT_EQ(stamp.kind(), Value::Kind::Timestamp);
    EXPECT_EQ(stamp.asText(), QStringLiteral("2018-11-04 00:00:00.000"));
    EXPECT_EQ(stamp.asTimestamp().date(), QDate(2018, 11, 4));
    EXPECT_EQ(stamp.asTimestamp().time(), QTime(0, 0));
    EXPECT_EQ(read.rows.at(0).at(1).asTimestamp().time(), QTime(0, 0));

    db->prepare(QStringLiteral("UPDATE F SET DATAHORA = ? WHERE ID = 1"))->execute({stamp});
    EXPECT_EQ(stored(1), QStringLiteral("2018-11-04 00:00:00.0000"));
}

// The ways a date-time reaches a parameter: typed as a local date (void in the gap), given apart, or as text.
TEST_F(TimeZoneTest, TimestampsGivenInAnyFormKeepTheirWallClock)
{
    const struct
    {
        const char* form;
        Value value;
    } cases[] = {
        {"local date at midnight", Value::timestamp(QDateTime(QDate(2018, 11, 4), QTime(0, 0)))},
        {"date and time", Value::timestamp(QDate(2018, 11, 4), QTime(0, 30))},
        {"text", Value::text(QStringLiteral("2018-11-04 00:45:00"))},
    };
    const QString expected[] = {QStringLiteral("2018-11-04 00:00:00.0000"), QStringLiteral("2018-11-04 00:30:00.0000"),
                                QStringLiteral("2018-11-04 00:45:00.0000")};
    auto insert = db->prepare(QStringLiteral("INSERT INTO F (ID, DATAHORA) VALUES (?, ?)"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].form);
        ASSERT_FALSE(cases[i].value.isNull());
        insert->execute({Value::integer(qint64(i)), cases[i].value});
        EXPECT_EQ(stored(int(i)), expected[i]);
        if (cases[i].value.kind() == Value::Kind::Text)
            EXPECT_EQ(cases[i].value.asTimestamp().date(), QDate(2018, 11, 4));
    }
}

} // namespace
