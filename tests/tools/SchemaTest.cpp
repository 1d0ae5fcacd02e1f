/*
 * Checks the schema scripts by building the central and temporary databases once per suite on a
 * scratch drive, then reading the Firebird system tables to compare keys, column order, widths,
 * numeric scales, character set and expression indexes with what the program expects.
 * SetUpTestSuite owns the drive and both attachments through static pointers, and
 * TearDownTestSuite detaches and frees them, then drops the drive so the mapped environment comes
 * back. The column, primaryKey, columns and shape helpers turn system-table rows into strings or a
 * Shape. A separate test runs splitStatements on a small script.
 */
#include "data/Schema.h"

#include "driver/Attachment.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <map>

namespace {

using korvante::data::Database;
using korvante::data::schemaStatements;
using korvante::data::splitStatements;
namespace driver = korvante::driver;

// Turns one result value into comparable text: null gives an empty string and integers their raw
// number, so count(*) compares as "0".
QString text(const driver::Value& value)
{
    if (value.isNull())
        return {};
    if (value.kind() == driver::Value::Kind::Integer)
        return QString::number(value.unscaled());
    // Trimmed because names in the system tables come padded with blanks to a fixed width.
    return value.asText().trimmed();
}

// Both databases made from the scripts once, in a scratch drive, for every test of the suite.
class SchemaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Made first: the Windows-form paths below resolve to native folders through the
        // environment this drive sets.
        drive = new korvante::test::ScratchDrive;
        // release() moves ownership into the static raw pointers, which TearDownTestSuite deletes.
        central = create(QStringLiteral("C:\\schema\\CENTRAL.BD"), Database::Central).release();
        temporary = create(QStringLiteral("C:\\schema\\TEMP.BD"), Database::Temporary).release();
    }

    static void TearDownTestSuite()
    {
        // The null check covers a suite whose setup failed before both databases existed.
        for (driver::Attachment* database : {central, temporary}) {
            if (database)
                database->detach();
            delete database;
        }
        central = temporary = nullptr;
        // The drive goes last, after both databases are detached from files inside it.
        delete drive;
        drive = nullptr;
    }

    static std::unique_ptr<driver::Attachment> create(const QString& windowsPath, Database which)
    {
        // Makes the native parent folder of the database file before the database is created
        // there.
        QDir().mkpath(QFileInfo(korvante::platform::nativePath(windowsPath)).path());
        driver::AttachParameters parameters;
        parameters.database = u':' + windowsPath;
        parameters.user = QStringLiteral("SYSDBA");
        parameters.password = QStringLiteral("pinecrest");
        auto database = driver::createDatabase(parameters);
        // Every schema statement runs in one transaction, committed only after the last one.
        auto transaction = database->startTransaction();
        for (const QString& statement : schemaStatements(which))
            database->execute(statement, transaction.get());
        transaction->commit();
        return database;
    }

    static QStringList column(driver::Attachment& database, const QString& sql)
    {
        QStringList values;
        // Only the first column of each row is kept.
        for (const auto& row : database.query(sql).rows)
            values << text(row[0]);
        return values;
    }

    static QStringList primaryKey(driver::Attachment& database, const QString& table)
    {
        // Segments are ordered by position inside the key index, so a compound key compares in
        // declared order; a table without a primary key gives an empty list.
        return column(database, QStringLiteral("select s.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS c "
                                               "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                                               "where c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and c.RDB$RELATION_NAME "
                                               "= '%1' order by s.RDB$FIELD_POSITION")
                                    .arg(table));
    }

    static QStringList columns(driver::Attachment& database, const QString& table)
    {
        return column(database, QStringLiteral("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where "
                                               "RDB$RELATION_NAME = '%1' order by RDB$FIELD_POSITION")
                                    .arg(table));
    }

    // Character length, null flag, type and scale of a column.
    struct Shape
    {
        int length = 0;
        bool notNull = false;
        int type = 0;
        int scale = 0;
    };

    static Shape shape(driver::Attachment& database, const QString& table, const QString& name)
    {
        // coalesce turns the missing character length of non-text columns, an absent null flag and
        // an absent scale into 0, so notNull holds only when the flag is 1.
        const auto result = database.query(
            QStringLiteral("select coalesce(f.RDB$CHARACTER_LENGTH, 0), coalesce(r.RDB$NULL_FLAG, 0), "
                           "f.RDB$FIELD_TYPE, coalesce(f.RDB$FIELD_SCALE, 0) from RDB$RELATION_FIELDS r join "
                           "RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = '%1' "
                           "and r.RDB$FIELD_NAME = '%2'")
                .arg(table, name));
        // A column or table that does not exist gives a default Shape (length 0, nullable, type 0,
        // scale 0), so the expectations fail instead of reading past the rows.
        if (result.rows.size() != 1)
            return {};
        const auto& row = result.rows[0];
        return {int(row[0].unscaled()), row[1].unscaled() == 1, int(row[2].unscaled()), int(row[3].unscaled())};
    }

    static inline korvante::test::ScratchDrive* drive = nullptr;
    static inline driver::Attachment* central = nullptr;
    static inline driver::Attachment* temporary = nullptr;
};

QStringList list(const char* commaSeparated)
{
    // For example list("A, B") gives {"A", "B"}: splitting on commas leaves a leading blank that
    // trimming removes.
    QStringList names = QString::fromLatin1(commaSeparated).split(u',');
    for (QString& name : names)
        name = name.trimmed();
    return names;
}

TEST_F(SchemaTest, EveryPrimaryKeyIsOnExactlyTheKeyColumns)
{
    // An empty key list means the table must have no primary key at all.
    const std::map<QString, QStringList> centralKeys = {
        {"FORMULAS", {"CODIGOFORM"}},
        {"COMPFORM", {"CODIGOCF"}},
        {"FORMAFAR", {"FORMAFARMA"}},
        {"SINONIMO", {"APELIDO"}},
        {"INCOMPAT", {"SUBSTANCIA", "CODIGO"}},
        {"USUARIOS", {"USUARIO"}},
        {"ESTACOES", {"ESTACAO"}},
        {"COMPONEN", {"CODIGO"}},
        {"USO", {}},
        {"UNIDADES", {}},
        {"REL_FORMULAS", {}},
    };
    for (const auto& [table, key] : centralKeys) {
        EXPECT_EQ(primaryKey(*central, table), key) << table.toStdString();
        // Each key column is also checked to be declared not null.
        for (const QString& name : key)
            EXPECT_TRUE(shape(*central, table, name).notNull) << table.toStdString() << "." << name.toStdString();
    }
    EXPECT_EQ(primaryKey(*temporary, "PEDIFORM"), list("ESTACAO, NPEDIDO, NFORMULA"));
    EXPECT_EQ(primaryKey(*temporary, "COMPEDID"), list("ESTACAO, NPEDIDO, NFORMULA, COMPONENTE"));
    EXPECT_TRUE(shape(*temporary, "COMPEDID", "COMPONENTE").notNull);

    // The key constraint's index must carry the name PK_PEDIFORM.
    EXPECT_EQ(column(*temporary, "select RDB$INDEX_NAME from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME = "
                                 "'PEDIFORM' and RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
              QStringList{"PK_PEDIFORM"});
    // Items are written before their formula.
    EXPECT_EQ(column(*central, "select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_TYPE = "
                               "'FOREIGN KEY'"),
              QStringList{"0"});
}

TEST_F(SchemaTest, ColumnsStandInTheOrderTheDatasetsSelectThem)
{
    // Whole lists are compared, so an added, missing or moved column fails the test.
    EXPECT_EQ(columns(*central, "FORMULAS"),
              list("CODIGOFORM, FORMULA, USO, PRECO, POSOLOGIA, VOLUMETOTAL, QDECAPSULAS, UNIDADE, VALIDADE, CODIGO, "
                   "OBSERVACAO, PROCED_MANIP, PROCED_MANIP2, GRUPO, FORMAFARMA, ROTULO, DATAHORA"));
    EXPECT_EQ(columns(*central, "COMPFORM"),
              list("CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, COMPONENTE, DATAHORA"));
    EXPECT_EQ(columns(*central, "COMPONEN"),
              list("CODIGO, COMPONENTE, GRUPO, FAMILIA, UNID, CONTROLADA, CUSTOUNITUS, CUSTOUNITR, MULTIPLICADOR, "
                   "DIVISORUNID, PRECOUS, PRECOR, QDEESTOQUE, ESTOQUECRITICO, ESTOQUEMAXIMO, TRIBUTACAO, ICMS, "
                   "FABRICANTE, FORNECEDOR, LOTE, FATORCORRECAO, DENSIDADE, USAEXCIPIENTE, DOSAGEMMIN, DOSAGEMMAX, "
                   "DOSEMINPERC, DOSEMAXPERC, FICHATECNICA, EXCIPIENTE, VALIDADE, DCB, LISTA, USOCONTINUO, "
                   "VALIDADEPRODMANIP, FATORDILUICAO, CORCAPSULA, COMISSAO, MEQ, GRUPOF, TEMPOMANIP, BC, UNID_VENDA, "
                   "CUSTOFIXO, USAR_FORMPRECO, GRUPOS, TIPORECEITA, REGMSMEDICAM, EXCIPIENTE2, EXCIPIENTE3, "
                   "EXCIPIENTE4, EXCIPIENTE5, CLASSE, DESCONTO, CONDARMAZENA, ALIQIPI, ALIQISS, BASEICMS, SUBSTRIB, "
                   "LUCROST, ICMSECF, CST, NOMECIENTIFICO, GRUPOPRECO"));
    EXPECT_EQ(columns(*temporary, "PEDIFORM"),
              list("ESTACAO, NPEDIDO, NFORMULA, FORMAFARMA, POSOLOGIA, PRECOFORMULA, QDECAPSULAS, QDEROTULOS, "
                   "TAMROTULO, VALIDADE, VOLUMETOTAL, UNIDADE, USO, ROTULO, USASUBSTCONTR, LIVRO, CODLIVRO, "
                   "VOLUME_MIN, VOLUME_MAX, DESDOBRAMENTO, PRONTO, ENTREGUE, OBSERVACAO, IMPORTADO, PADRAOPRECO, "
                   "ROTPRONTO, CONFERIDO, DATAPROXPED, QUANTIDADEDIAS, NOMEFORMULA, OBSDOSAGEM, GRUPOF, QDEGOTASCALC, "
                   "QDEGOTASSOLIC, CUSTOFORMULA, ODESPE, ODCILI, ODEIXO, ODADIC, OEESPE, OECILI, OEEIXO, OEADIC, "
                   "LOTE, FORMULA, PROCED_MANIP, PROCED_MANIP2, NUMERONOTIFICACAO, DATAPRESCRICAO, USO_SNGPC, "
                   "QDE_CAPS_PRESCRITA, RESF_TRANSPORTE, LABORATORIO, NUMDAV"));
    EXPECT_EQ(columns(*temporary, "COMPEDID"),
              list("ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE, UNID, VALOR, COMPONENTEDIG, QDEDIG, UNIDDIG, GRUPO, "
                   "USADO, ORDEM, TIPOPEDIDO, CONTROLADA, JANOLIVRO, IMPORTADO, VALIDADE, FORMULAPREDEFINIDA, "
                   "GRUPOF, CODIGOCOMP, QDEGOTASCALC, QDEGOTASSOLIC, CODIGO, CUSTO, TEMPOMANIP, LOTE, FORNECEDOR, "
                   "CUSTOFIXO, USAR_FORMPRECO, DCB, REGMSMEDICAM, QDEESTOQUE, VALIDADELOTE, DENSIDADE, "
                   "FATORCORRECAO, FATORDILUICAO"));
    // The central database also has a PEDIFORM table; its NOMEFORMULA width is checked in the next
    // test.
    EXPECT_TRUE(columns(*central, "PEDIFORM").contains("NOMEFORMULA"));
}

TEST_F(SchemaTest, WidthsAndExactNumericsAreTheOnesTheProgramCutsTo)
{
    const struct
    {
        bool central;
        const char* table;
        const char* name;
        int length;
    } widths[] = {
        {true, "FORMULAS", "FORMULA", 50},     {true, "USO", "USO", 12},
        {true, "FORMAFAR", "FORMAFARMA", 15},  {true, "COMPONEN", "COMPONENTE", 70},
        {true, "COMPFORM", "COMPONENTE", 60},  {true, "COMPONEN", "UNID_VENDA", 4},
        {true, "COMPFORM", "UNID", 5},         {true, "UNIDADES", "UNIDADE", 5},
        {true, "ESTACOES", "ESTACAO", 3},      {true, "USUARIOS", "USUARIO", 30},
        {true, "USUARIOS", "SENHA", 12},       {true, "USUARIOS", "ACESSO", 100},
        {true, "PEDIFORM", "NOMEFORMULA", 50}, {false, "PEDIFORM", "ESTACAO", 2},
        {false, "PEDIFORM", "UNIDADE", 3},     {false, "PEDIFORM", "PROCED_MANIP", 250},
        {false, "COMPEDID", "COMPONENTE", 40}, {false, "COMPEDID", "CODIGOCOMP", 20},
    };
    // The flag picks the database; length is the character length, not the byte length.
    for (const auto& w : widths)
        EXPECT_EQ(shape(w.central ? *central : *temporary, w.table, w.name).length, w.length)
            << w.table << "." << w.name;

    // The longest listing line: a 50-character name, " - ", a 20-character form, the capsules, a volume such
    // as "-1,23456789012346E+308" and a 5-character unit.
    EXPECT_GE(shape(*central, "REL_FORMULAS", "LINHARELAT").length, 50 + 3 + 20 + 13 + 11 + 3 + 24 + 1 + 5);

    // NUMERIC(15,s) is stored as a 64-bit integer (type 16) with scale -s.
    const Shape price = shape(*central, "FORMULAS", "PRECO");
    EXPECT_EQ(price.type, 16);
    // With scale -6, a price of 12.5 is stored as the integer 12500000.
    EXPECT_EQ(price.scale, -6);
    EXPECT_EQ(shape(*central, "COMPONEN", "PRECOR").scale, -8);
}

TEST_F(SchemaTest, TextIsCharacterSetNoneAndOnlyPlainLettersAreUpperCased)
{
    // Both databases are checked the same way.
    for (driver::Attachment* database : {central, temporary}) {
        EXPECT_EQ(column(*database, "select RDB$CHARACTER_SET_NAME from RDB$DATABASE"), QStringList{"NONE"});
        // Counts user columns of the listed field types whose character set id is not 0; any such
        // column would break the expectation of 0.
        EXPECT_EQ(column(*database, "select count(*) from RDB$RELATION_FIELDS r join RDB$FIELDS f on "
                                    "f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 "
                                    "and f.RDB$FIELD_TYPE in (14, 37) and f.RDB$CHARACTER_SET_ID <> 0"),
                  QStringList{"0"});
    }
    // The program's searches rely on UPPER leaving accented letters alone, as its own upper-casing does.
    auto transaction = central->startTransaction();
    // Runs inside a transaction that is rolled back below, so the shared database stays empty for
    // the other tests.
    central->execute("insert into FORMULAS (CODIGOFORM, FORMULA) values (1, 'ácido glicólico')", transaction.get());
    EXPECT_EQ(central->query("select UPPER(FORMULA) from FORMULAS", transaction.get()).rows.at(0).at(0).asText(),
              QStringLiteral("áCIDO GLICóLICO"));
    transaction->rollback();
}

TEST_F(SchemaTest, TheNameSearchesHaveExpressionIndexes)
{
    // Each expression index comes out as its table, a colon and its source upper-cased, for
    // example "FORMULAS:(UPPER(FORMULA))"; the source is cast to varchar so upper() and
    // concatenation can apply to it.
    const QStringList expressions =
        column(*central, "select trim(RDB$RELATION_NAME) || ':' || upper(cast(RDB$EXPRESSION_SOURCE as varchar(200))) "
                         "from RDB$INDICES where RDB$EXPRESSION_SOURCE is not null");
    // contains() allows other expression indexes besides these four.
    for (const char* wanted : {"FORMULAS:(UPPER(FORMULA))", "COMPONEN:(UPPER(COMPONENTE))", "SINONIMO:(UPPER(APELIDO))",
                               "INCOMPAT:(UPPER(SUBSTANCIA))"})
        EXPECT_TRUE(expressions.contains(QString::fromLatin1(wanted)))
            << wanted << " in " << expressions.join(" ").toStdString();
    // Items are read by formula in ORDEM order.
    EXPECT_EQ(column(*central, "select s.RDB$FIELD_NAME from RDB$INDICES i join RDB$INDEX_SEGMENTS s on "
                               "s.RDB$INDEX_NAME = i.RDB$INDEX_NAME where i.RDB$RELATION_NAME = 'COMPFORM' and "
                               "s.RDB$FIELD_NAME in ('CODIGOFORM', 'ORDEM') order by s.RDB$FIELD_POSITION"),
              list("CODIGOFORM, ORDEM"));
}

TEST(SchemaScript, SplitsOnSemicolonsAtLineEndsAndDropsComments)
{
    // The script mixes a heading comment, a CRLF line end, a semicolon inside a trailing comment,
    // a blank line, a quoted "--" and ";" with trailing blanks, and a last statement with no
    // semicolon.
    const QString script = QStringLiteral("-- heading\n"
                                          "CREATE TABLE A (\r\n"
                                          "    X VARCHAR(5) -- a comment; not an end\n"
                                          ");\n"
                                          "\n"
                                          "INSERT INTO A VALUES ('a -- b;');   \n"
                                          "CREATE INDEX I ON A (X)\n");
    // Expected: the heading is gone, CRLF becomes LF, the trailing comment is dropped without
    // splitting, the quoted text stays whole, and the unterminated last statement is still
    // returned.
    EXPECT_EQ(splitStatements(script), QStringList({"CREATE TABLE A (\n    X VARCHAR(5)\n)",
                                                    "INSERT INTO A VALUES ('a -- b;')", "CREATE INDEX I ON A (X)"}));
    // The real central script must yield at least one statement.
    EXPECT_FALSE(schemaStatements(Database::Central).isEmpty());
}

} // namespace
