/*
 * Builds the two data modules: TDM over the central database and TDM2 over the workstation's
 * temporary one. Each constructor first sets the fixed select statements. defineFields then reads
 * the matching table of the schema script and adds typed fields to both the SQL dataset and its
 * client dataset before anything opens. Finally the constructor sets the key fields and wires the
 * dataset events to member handlers. In TDM, moving through Formulas or CDS_Formulas2 reopens
 * CompForm with the current formula's items, unless an ItemReloadSuspension is alive for Formulas.
 * In TDM2, each Post or Delete on the order datasets is applied at once and the dataset refreshed.
 */
#include "data/DataModules.h"

#include "data/Schema.h"
#include "platform/Dialogs.h"
#include "session/Session.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace korvante::data {

namespace {

// Turns a Latin-1 literal of column names into a QString; every statement passed here is plain
// ASCII.
QString joined(const char* columns)
{
    return QString::fromLatin1(columns);
}

// Maps the type text of a schema column to a field type. The text must be as tableDefinition
// stores it: upper case, inner blanks collapsed, as in "DOUBLE PRECISION". NUMERIC(15,2) becomes
// FmtBCD, while NUMERIC(18) with scale 0 becomes LargeInt. Any other text raises DataSetError, so
// an unexpected column type makes the module constructor fail.
FieldType fieldTypeOf(const ColumnDefinition& column)
{
    const QString& type = column.type;
    if (type == u"VARCHAR")
        return FieldType::String;
    if (type == u"CHAR")
        return FieldType::FixedChar;
    if (type == u"SMALLINT")
        return FieldType::SmallInt;
    if (type == u"INTEGER")
        return FieldType::Integer;
    if (type == u"BIGINT")
        return FieldType::LargeInt;
    if (type == u"NUMERIC" || type == u"DECIMAL")
        return column.scale > 0 ? FieldType::FmtBCD : FieldType::LargeInt;
    if (type == u"DOUBLE PRECISION" || type == u"FLOAT")
        return FieldType::Float;
    if (type == u"DATE")
        return FieldType::Date;
    if (type == u"TIME")
        return FieldType::Time;
    if (type == u"TIMESTAMP")
        return FieldType::DateTime;
    if (type == u"BLOB SUB_TYPE TEXT")
        return FieldType::Memo;
    if (type == u"BLOB")
        return FieldType::Blob;
    if (type == u"BOOLEAN")
        return FieldType::Boolean;
    throw DataSetError(QStringLiteral("tipo de coluna desconhecido: %1").arg(type));
}

// The fields of a dataset with a fixed statement, as the schema defines the columns it selects, so that they
// exist (typed, with their widths and their key and required marks) before the dataset is first opened.
void defineFields(DataSet& dataSet, Database database, const QString& commandText)
{
    // Captures the column list lazily up to the first " from " and the single word after it as the
    // table. DotMatchesEverything lets the list span lines. A statement that does not start with
    // select raises below.
    static const QRegularExpression select(QStringLiteral("^\\s*select\\s+(.*?)\\s+from\\s+(\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    // Columns are cached per database and table for the life of the program. Each table is parsed
    // from its script once, even though its fields are defined twice, for the SQL dataset and for
    // the client dataset.
    static std::map<std::pair<Database, QString>, std::vector<ColumnDefinition>> tables;
    const auto parts = select.match(commandText);
    if (!parts.hasMatch())
        throw DataSetError(QStringLiteral("comando sem colunas fixas: %1").arg(commandText));
    // Upper-cased because the cache keys and the ColumnDefinition names are upper case, so "from
    // formulas" finds FORMULAS.
    const QString table = parts.captured(2).toUpper();
    auto known = tables.find({database, table});
    // A table the script does not create yields an empty definition, which is cached too; every
    // column of it then raises below.
    if (known == tables.end())
        known = tables.emplace(std::pair{database, table}, tableDefinition(database, table)).first;
    // Each comma-separated name is trimmed and upper-cased and must equal a schema column name
    // exactly; "*", an alias or an expression raises DataSetError.
    for (const QString& name : parts.captured(1).split(u',')) {
        const QString wanted = name.trimmed().toUpper();
        const auto column = std::find_if(known->second.begin(), known->second.end(),
                                         [&](const ColumnDefinition& c) { return c.name == wanted; });
        if (column == known->second.end())
            throw DataSetError(QStringLiteral("a coluna %1 não existe na tabela %2.").arg(wanted, table));
        const FieldType type = fieldTypeOf(*column);
        // Only text columns pass a size, their length in characters, and only FmtBCD passes a
        // scale. VARCHAR(60) gives 60 and 0, NUMERIC(15,2) gives 0 and 2, and INTEGER gives 0 and
        // 0.
        const bool text = type == FieldType::String || type == FieldType::FixedChar;
        Field& field = dataSet.AddField(column->name, type, text ? column->length : 0,
                                        type == FieldType::FmtBCD ? column->scale : 0);
        field.SetRequired(column->notNull);
        field.SetInKey(column->key);
        field.SetOrigin(table, column->name);
    }
}

// The SQL dataset and its client dataset both get their fields from the SQL dataset's statement,
// so the two field lists match column for column.
void defineFields(SQLDataSet& command, ClientDataSet& client, Database database)
{
    defineFields(command, database, command.CommandText());
    defineFields(client, database, command.CommandText());
}

} // namespace

TDM::TDM()
{
    SQLConnection1.BeforeConnect = [this](SQLConnection&) { SQLConnection1BeforeConnect(); };
    SQLConnection_Transacao.BeforeConnect = [this](SQLConnection&) { SQLConnection1BeforeConnect(); };

    // The statements must be set before the defineFields loop below, which parses them; their
    // column lists decide which fields exist.
    SQLDS_Formulas.SetCommandText(joined(
        "select CODIGOFORM, FORMULA, USO, PRECO, POSOLOGIA, VOLUMETOTAL, QDECAPSULAS, UNIDADE, VALIDADE, CODIGO, "
        "OBSERVACAO, PROCED_MANIP, PROCED_MANIP2, GRUPO, FORMAFARMA, ROTULO, DATAHORA from FORMULAS"));
    SQLDS_CompForm.SetCommandText(
        joined("select CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, COMPONENTE, DATAHORA "
               "from COMPFORM"));
    SQLDS_USO.SetCommandText(joined("select USO from USO order by USO"));
    SQLDS_Usuarios.SetCommandText(joined("select USUARIO, CODIGO, SENHA, ACESSO, ARQUIVO, LOGADO, ESTACAO, "
                                         "CONSIST_INICIAL, DEFVIDEOTOVELA from USUARIOS order by USUARIO"));
    SQLDS_Estacoes.SetCommandText(
        joined("select ESTACAO, DATBASNAM, TIPO, ATCAIXA, ESVAZIAR, EMUSO, CAMINHOREQUISICAO, CAMINHOOM, CAMINHOECF, "
               "CAMINHOSEQUENCIAL1, CAMINHO2, ROTULO1, ROTULO2, ROTULO3, ROTULO4, ROTULO5, ROTULO6, USUARIO, CNPJ from "
               "ESTACOES order by ESTACAO"));
    SQLDS_FormaFar.SetCommandText(joined("select FORMAFARMA, CUSTOFIXO, VALIDADE, USOPADRAO, PRECOMINIMO, "
                                         "CODTRIBUTACAO, FICHATECNICA, ICMSECF, ISS, CST from FORMAFAR"));

    // Pairs each SQL dataset with its client dataset, all looked up in the central schema.
    // SQLDS_Formulas2, the SQLQuery objects and CDS_Transacao get no fields here.
    for (auto [command, client] : {std::pair{&SQLDS_Formulas, &Formulas},
                                   {&SQLDS_CompForm, &CompForm},
                                   {&SQLDS_USO, &USO},
                                   {&SQLDS_Usuarios, &Usuarios},
                                   {&SQLDS_Estacoes, &Estacoes},
                                   {&SQLDS_FormaFar, &FormaFar}})
        defineFields(*command, *client, Database::Central);

    // USO gets no key fields.
    Formulas.SetKeyFields({QStringLiteral("CODIGOFORM")});
    CompForm.SetKeyFields({QStringLiteral("CODIGOCF")});
    Usuarios.SetKeyFields({QStringLiteral("USUARIO")});
    Estacoes.SetKeyFields({QStringLiteral("ESTACAO")});
    FormaFar.SetKeyFields({QStringLiteral("FORMAFARMA")});

    // Scrolling either formula list reloads CompForm, but only the Formulas path checks
    // reloadSuspended_.
    Formulas.AfterScroll = [this](ClientDataSet&) { FormulasAfterScroll(); };
    CDS_Formulas2.AfterScroll = [this](ClientDataSet&) { CDS_Formulas2AfterScroll(); };
    CDS_Formulas2.AfterInsert = [this](ClientDataSet&) { CDS_Formulas2AfterInsert(); };
}

TDM::~TDM() = default;

void TDM::SQLConnection1BeforeConnect()
{
    SetupCentralConnection();
}

void TDM::SetupCentralConnection()
{
    SetupConnection(SQLConnection1, QStringLiteral("Dados"));
}

void TDM::FormulasAfterScroll()
{
    // Every live ItemReloadSuspension raises the counter by one, so any guard in scope skips the
    // reload.
    if (reloadSuspended_ == 0)
        reloadItems(Formulas);
}

void TDM::CDS_Formulas2AfterScroll()
{
    // The search list reloads whatever the suspension counter holds.
    reloadItems(CDS_Formulas2);
}

void TDM::CDS_Formulas2AfterInsert()
{
    // Rows of the search list come only from the search, never from the grid.
    if (window_ && window_->gradeFormulasHasFocus())
        CDS_Formulas2.Cancel();
}

// Reopens CompForm with the items of the given formula's current record and updates the caption
// above the item list. CompForm is closed first, so on every early exit CompForm stays closed
// instead of showing the previous formula's items. The early exits are: no code, a failed
// connection test, or an exception.
void TDM::reloadItems(const ClientDataSet& formulas)
{
    try {
        CompForm.Close();
        // A record not yet given a code (just appended by "Nova") has no items to read, and the statement would
        // be refused; the caption must not go on naming the formula shown before.
        if (formulas.FieldByName(QStringLiteral("CODIGOFORM")).AsString().trimmed().isEmpty()) {
            if (window_)
                window_->setLabel219Caption(QStringLiteral("Componentes da Fórmula"));
            return;
        }
        // The code goes into the statement as its text, without quotes. CODIGOFORM 57 gives "...
        // where CODIGOFORM = 57 order by ORDEM".
        SQLDS_CompForm.SetCommandText(
            QStringLiteral("Select CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, COMPONENTE, "
                           "DATAHORA from COMPFORM where CODIGOFORM = ") +
            formulas.FieldByName(QStringLiteral("CODIGOFORM")).AsString() + QStringLiteral(" order by ORDEM"));
        // A failed test shows the central-connection message and returns with CompForm still
        // closed and the caption unchanged.
        if (!TestConnection(SQLConnection1)) {
            platform::dialogs().message(CentralConnectionMessage);
            return;
        }
        CompForm.Open();
        // A named formula gives the caption with its name in double quotes; an empty name gives
        // the plain caption.
        const QString name = formulas.FieldByName(QStringLiteral("FORMULA")).AsString();
        if (window_) {
            window_->setLabel219Caption(name.isEmpty() ? QStringLiteral("Componentes da Fórmula")
                                                       : QStringLiteral("Componentes da Fórmula \"") + name +
                                                             QStringLiteral("\""));
        }
    } catch (...) {
        // The reload is best effort: whatever state it reached stays.
    }
}

TDM2::TDM2()
{
    SQLConnection1.BeforeConnect = [this](SQLConnection&) { SQLConnection1BeforeConnect(); };

    // The column lists are shared constants. defineFields parses them back out of the finished
    // statement, so they must stay plain comma-separated column names.
    SQLDS_Pediform.SetCommandText(QStringLiteral("select ") + columns::OrderFormulaColumns +
                                  QStringLiteral(" from PEDIFORM order by ESTACAO, NPEDIDO, NFORMULA"));
    SQLDS_Compedid.SetCommandText(QStringLiteral("select ") + columns::OrderItemColumns +
                                  QStringLiteral(" from COMPEDID"));

    // Both order tables are looked up in the temporary database's script.
    defineFields(SQLDS_Pediform, PEDIFORM, Database::Temporary);
    defineFields(SQLDS_Compedid, COMPEDID, Database::Temporary);

    // Composite keys of three and four columns; COMPEDID's key is PEDIFORM's key plus COMPONENTE.
    PEDIFORM.SetKeyFields({QStringLiteral("ESTACAO"), QStringLiteral("NPEDIDO"), QStringLiteral("NFORMULA")});
    COMPEDID.SetKeyFields({QStringLiteral("ESTACAO"), QStringLiteral("NPEDIDO"), QStringLiteral("NFORMULA"),
                           QStringLiteral("COMPONENTE")});
    PEDIFORM.SetTableName(QStringLiteral("PEDIFORM"));
    COMPEDID.SetTableName(QStringLiteral("COMPEDID"));

    // Post and Delete on either dataset are written through at once; only PEDIFORM gets a
    // post-error handler.
    PEDIFORM.AfterPost = [this](ClientDataSet&) { PEDIFORMAfterPost(); };
    PEDIFORM.AfterDelete = [this](ClientDataSet&) { PEDIFORMAfterDelete(); };
    PEDIFORM.OnPostError = [this](ClientDataSet&, const DataSetError& error) { PEDIFORMPostError(error); };
    COMPEDID.AfterPost = [this](ClientDataSet&) { COMPEDIDAfterPost(); };
    COMPEDID.AfterDelete = [this](ClientDataSet&) { COMPEDIDAfterDelete(); };
}

void TDM2::SQLConnection1BeforeConnect()
{
    SetupTemporaryConnection();
}

void TDM2::SetupTemporaryConnection()
{
    SetupConnection(SQLConnection1, QStringLiteral("Interfac"));
}

void TDM2::PEDIFORMAfterPost()
{
    // Applies the change just posted and then refreshes, so the dataset shows the rows as the
    // server holds them.
    PEDIFORM.ApplyUpdates(-1);
    PEDIFORM.Refresh();
}

void TDM2::PEDIFORMAfterDelete()
{
    PEDIFORM.ApplyUpdates(-1);
    PEDIFORM.Refresh();
}

void TDM2::COMPEDIDAfterPost()
{
    COMPEDID.ApplyUpdates(-1);
    COMPEDID.Refresh();
}

void TDM2::COMPEDIDAfterDelete()
{
    COMPEDID.ApplyUpdates(-1);
    COMPEDID.Refresh();
}

void TDM2::PEDIFORMPostError(const DataSetError& error)
{
    // A refused Post is reported to the user with the error's own message.
    platform::dialogs().message(error.message());
}

} // namespace korvante::data
