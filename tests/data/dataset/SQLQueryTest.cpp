/*
 * Exercises SQLQuery against a database whose FORMULAS table the fixture fills with three rows.
 * The tests cover reading forward to Eof, reading fields by name and by position under Brazilian
 * number formatting, RecordCount as a fresh count from the server, and the errors for a missing
 * statement, connection, field or write. Each test gets a new fixture, so rows inserted or deleted
 * in one test do not carry over to the next.
 */
#include "support/DataSetFixture.h"

using namespace korvante::data;
using korvante::driver::SQLConnection;
using korvante::test::DataSetDatabase;

namespace {

class SQLQueryTest : public ::testing::Test
{
protected:
    SQLQueryTest()
    {
        DataSetDatabase::configure(connection, DataSetDatabase::central);
        // The third row has a null PRECO, which later reads as an empty string.
        for (const char* row : {"(1, 'Creme', 12.5)", "(2, 'Gel', 3)", "(3, 'Loção', null)"})
            connection.ExecuteDirect(QStringLiteral("insert into FORMULAS (CODIGOFORM, FORMULA, PRECO) values ") +
                                     QString::fromUtf8(row));
    }

    // Members are built in declaration order. The regional settings and the database come before
    // the connection that the constructor configures, and the connection comes before the query
    // that points at it.
    RegionalSettingsScope brazilian{RegionalSettings::brazilian()};
    DataSetDatabase db;
    SQLConnection connection{QStringLiteral("SQLConnection1")};
    SQLQuery query{QStringLiteral("SQLQuery1"), &connection};
};

TEST_F(SQLQueryTest, ReadsRowByRowUntilEof)
{
    query.SetSQL(QStringLiteral("Select CODIGOFORM, FORMULA, PRECO from FORMULAS order by FORMULA desc"));
    query.Open();
    QStringList seen;
    // Descending order by FORMULA gives Loção, Gel, Creme. Field names match without regard to
    // case, and Fields(2) is PRECO.
    for (query.First(); !query.Eof(); query.Next())
        seen << query.FieldByName(QStringLiteral("formula")).AsString() + u'=' + query.Fields(2).AsString();
    // Brazilian settings show 12.5 as '12,5', and the null PRECO reads as empty.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Loção="), QStringLiteral("Gel=3"), QStringLiteral("Creme=12,5")}));
    // After the loop, RecNo stays on the last row, 3, rather than moving past it.
    EXPECT_EQ(query.RecNo(), 3);
    query.Next(); // nothing once Eof is set
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.FieldCount(), 3);
    EXPECT_EQ(query.FieldByName(QStringLiteral("FORMULA")).Size(), 50);

    // Setting the text closes the query; its fields then read empty.
    query.SetSQL(QStringLiteral("Select max(CodigoForm) as UltCod from Formulas"));
    EXPECT_FALSE(query.Active());
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("ULTCOD")).AsInteger(), 3);
    query.Close();
    EXPECT_EQ(query.FieldByName(QStringLiteral("ULTCOD")).AsString(), QString());

    query.SetSQL(QStringLiteral("Select CODIGOFORM from FORMULAS where CODIGOFORM = '9'"));
    query.Open();
    // No row has code 9, so the query opens already at Eof, and its fields read empty.
    EXPECT_TRUE(query.Eof());
    EXPECT_TRUE(query.IsEmpty());
    EXPECT_EQ(query.Fields(0).AsString(), QString());
}

TEST_F(SQLQueryTest, RecordCountIsWhatTheStatementSelectsNow)
{
    // FIRST 2 SKIP 2 over three rows leaves only the third. The count and the RDB$DATABASE select
    // each return one row whatever they count.
    const std::pair<const char*, int> cases[] = {
        {"Select * from COMPFORM where CODIGOFORM = '1'", 0},
        {"Select CODIGOFORM, FORMULA from FORMULAS order by FORMULA", 3},
        {"Select FIRST 2 SKIP 2 CODIGOFORM from FORMULAS order by CODIGOFORM;", 1},
        {"Select count(CODIGOFORM)  QDEREG FROM FORMULAS where Upper(FORMULA) like 'G%'", 1},
        {"Select 1, 2 from RDB$DATABASE", 1},
    };
    for (const auto& [sql, count] : cases) {
        query.SetSQL(QString::fromUtf8(sql));
        query.Open();
        EXPECT_EQ(query.RecordCount(), count) << sql;
    }
    query.SetSQL(QStringLiteral("Select CODIGOFORM from FORMULAS"));
    query.Open();
    connection.ExecuteDirect(QStringLiteral("insert into FORMULAS (CODIGOFORM) values (4)"));
    EXPECT_EQ(query.RecordCount(), 4); // counted by the server, not from the rows read at Open
}

TEST_F(SQLQueryTest, RefusesWhatItCannotDo)
{
    EXPECT_THROW(query.Open(), DataSetError); // no statement
    query.SetSQL(QStringLiteral("Select FORMULA from FORMULAS"));
    query.Open();
    // Writing a field of this query throws, and so does naming a column the statement did not
    // select.
    EXPECT_THROW(query.FieldByName(QStringLiteral("FORMULA")).SetAsString(QStringLiteral("x")), DataSetError);
    EXPECT_THROW(query.FieldByName(QStringLiteral("USO")), DataSetError);

    // This query is built without a connection, so Open is refused.
    SQLQuery unbound(QStringLiteral("SQLQueryTemp"));
    unbound.SetSQL(QStringLiteral("Select 1 from RDB$DATABASE"));
    EXPECT_THROW(unbound.Open(), DataSetError);

    query.SetSQL(QStringLiteral("Select NADA from FORMULAS"));
    // A statement the server rejects raises the driver's DatabaseError rather than DataSetError,
    // and the query stays closed.
    EXPECT_THROW(query.Open(), korvante::driver::DatabaseError);
    EXPECT_FALSE(query.Active());

    query.SetSQL(QStringLiteral("delete from FORMULAS where CODIGOFORM = 3"));
    query.ExecSQL();
    query.SetSQL(QStringLiteral("Select FORMULA from FORMULAS"));
    // RecordCount is asked without Open and still counts the rows now on the server: 3 minus the
    // deleted one.
    EXPECT_EQ(query.RecordCount(), 2);
}

} // namespace
