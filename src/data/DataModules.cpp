#include "data/DataModules.h"

#include "platform/Dialogs.h"
#include "session/Session.h"

namespace korvante::data {

namespace {
QString joined(const char* columns)
{
    return QString::fromLatin1(columns);
}
} // namespace

TDM::TDM()
{
    SQLConnection1.BeforeConnect = [this](SQLConnection&) { SQLConnection1BeforeConnect(); };
    SQLConnection_Transacao.BeforeConnect = [this](SQLConnection&) { SQLConnection1BeforeConnect(); };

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

    Formulas.SetKeyFields({QStringLiteral("CODIGOFORM")});
    CompForm.SetKeyFields({QStringLiteral("CODIGOCF")});
    Usuarios.SetKeyFields({QStringLiteral("USUARIO")});
    Estacoes.SetKeyFields({QStringLiteral("ESTACAO")});
    FormaFar.SetKeyFields({QStringLiteral("FORMAFARMA")});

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
    if (reloadSuspended_ == 0)
        reloadItems(Formulas);
}

void TDM::CDS_Formulas2AfterScroll()
{
    reloadItems(CDS_Formulas2);
}

void TDM::CDS_Formulas2AfterInsert()
{
    // Rows of the search list come only from the search, never from the grid.
    if (window_ && window_->gradeFormulasHasFocus())
        CDS_Formulas2.Cancel();
}

void TDM::reloadItems(const ClientDataSet& formulas)
{
    try {
        CompForm.Close();
        SQLDS_CompForm.SetCommandText(
            QStringLiteral("Select CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, COMPONENTE, "
                           "DATAHORA from COMPFORM where CODIGOFORM = ") +
            formulas.FieldByName(QStringLiteral("CODIGOFORM")).AsString() + QStringLiteral(" order by ORDEM"));
        if (!TestConnection(SQLConnection1)) {
            platform::dialogs().message(CentralConnectionMessage);
            return;
        }
        CompForm.Open();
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

    SQLDS_Pediform.SetCommandText(QStringLiteral("select ") + columns::OrderFormulaColumns +
                                  QStringLiteral(" from PEDIFORM order by ESTACAO, NPEDIDO, NFORMULA"));
    SQLDS_Compedid.SetCommandText(QStringLiteral("select ") + columns::OrderItemColumns +
                                  QStringLiteral(" from COMPEDID"));

    PEDIFORM.SetKeyFields({QStringLiteral("ESTACAO"), QStringLiteral("NPEDIDO"), QStringLiteral("NFORMULA")});
    COMPEDID.SetKeyFields({QStringLiteral("ESTACAO"), QStringLiteral("NPEDIDO"), QStringLiteral("NFORMULA"),
                           QStringLiteral("COMPONENTE")});
    PEDIFORM.SetTableName(QStringLiteral("PEDIFORM"));
    COMPEDID.SetTableName(QStringLiteral("COMPEDID"));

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
    platform::dialogs().message(error.message());
}

} // namespace korvante::data
