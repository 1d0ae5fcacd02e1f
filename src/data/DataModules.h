#pragma once

#include "data/Connections.h"
#include "data/dataset/ClientDataSet.h"
#include "data/dataset/DataSource.h"
#include "data/dataset/SQLQuery.h"

#include <QString>

namespace korvante::data {

// What the central data module needs of the main window: the caption above the item list, and whether the
// search list's grid has the input focus.
class MainWindowHooks
{
public:
    virtual ~MainWindowHooks() = default;
    virtual void setLabel219Caption(const QString& caption) = 0;
    virtual bool gradeFormulasHasFocus() const = 0;
};

// The central data module: every connection and dataset of the central database, by component name.
class TDM
{
public:
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    void setWindow(MainWindowHooks* window) { window_ = window; }

    SQLConnection SQLConnection1{QStringLiteral("SQLConnection1")};
    SQLConnection SQLConnection_Transacao{QStringLiteral("SQLConnection_Transacao")};

    SQLDataSet SQLDS_Formulas{QStringLiteral("SQLDS_Formulas"), &SQLConnection1};
    DataSetProvider DSetP_Formulas{QStringLiteral("DSetP_Formulas"), &SQLDS_Formulas};
    ClientDataSet Formulas{QStringLiteral("Formulas"), &DSetP_Formulas};
    DataSource DS_Formulas{QStringLiteral("DS_Formulas"), &Formulas};

    SQLDataSet SQLDS_CompForm{QStringLiteral("SQLDS_CompForm"), &SQLConnection1};
    DataSetProvider DSP_CompForm{QStringLiteral("DSP_CompForm"), &SQLDS_CompForm};
    ClientDataSet CompForm{QStringLiteral("CompForm"), &DSP_CompForm};
    DataSource DS_CompForm{QStringLiteral("DS_CompForm"), &CompForm};

    SQLDataSet SQLDS_USO{QStringLiteral("SQLDS_USO"), &SQLConnection1};
    DataSetProvider DSP_USO{QStringLiteral("DSP_USO"), &SQLDS_USO};
    ClientDataSet USO{QStringLiteral("USO"), &DSP_USO};
    DataSource DS_USO{QStringLiteral("DS_USO"), &USO};

    SQLDataSet SQLDS_Usuarios{QStringLiteral("SQLDS_Usuarios"), &SQLConnection1};
    DataSetProvider DSP_Usuarios{QStringLiteral("DSP_Usuarios"), &SQLDS_Usuarios};
    ClientDataSet Usuarios{QStringLiteral("Usuarios"), &DSP_Usuarios};
    DataSource DS_Usuarios{QStringLiteral("DS_Usuarios"), &Usuarios};

    SQLDataSet SQLDS_Estacoes{QStringLiteral("SQLDS_Estacoes"), &SQLConnection1};
    DataSetProvider DSP_Estacoes{QStringLiteral("DSP_Estacoes"), &SQLDS_Estacoes};
    ClientDataSet Estacoes{QStringLiteral("Estacoes"), &DSP_Estacoes};

    SQLDataSet SQLDS_FormaFar{QStringLiteral("SQLDS_FormaFar"), &SQLConnection1};
    DataSetProvider DSP_FormaFar{QStringLiteral("DSP_FormaFar"), &SQLDS_FormaFar};
    ClientDataSet FormaFar{QStringLiteral("FormaFar"), &DSP_FormaFar};

    SQLQuery SQLQuery1{QStringLiteral("SQLQuery1"), &SQLConnection1};
    DataSetProvider DSP_SQLQuery1{QStringLiteral("DSP_SQLQuery1"), &SQLQuery1};
    ClientDataSet CDS_SQLQuery1{QStringLiteral("CDS_SQLQuery1"), &DSP_SQLQuery1};
    DataSource DS_SQLQuery1{QStringLiteral("DS_SQLQuery1"), &CDS_SQLQuery1};

    SQLDataSet SQLDS_Formulas2{QStringLiteral("SQLDS_Formulas2"), &SQLConnection1};
    DataSetProvider DSP_Formulas2{QStringLiteral("DSP_Formulas2"), &SQLDS_Formulas2};
    ClientDataSet CDS_Formulas2{QStringLiteral("CDS_Formulas2"), &DSP_Formulas2};
    DataSource DS_Formulas2{QStringLiteral("DS_Formulas2"), &CDS_Formulas2};

    SQLQuery SQLQuery_Transacao{QStringLiteral("SQLQuery_Transacao"), &SQLConnection_Transacao};
    DataSetProvider DSP_Transacao{QStringLiteral("DSP_Transacao"), &SQLQuery_Transacao};
    ClientDataSet CDS_Transacao{QStringLiteral("CDS_Transacao"), &DSP_Transacao};
    DataSource DS_Transacao{QStringLiteral("DS_Transacao"), &CDS_Transacao};

    SQLQuery SQLQueryTemp{QStringLiteral("SQLQueryTemp"), &SQLConnection1};

    // Before-connect handler of SQLConnection1 and SQLConnection_Transacao.
    void SQLConnection1BeforeConnect();
    void SetupCentralConnection();
    // The transaction connection, prepared as a copy of the central one; see Connections.h.
    bool PrepareTransactionConnection()
    {
        return data::PrepareTransactionConnection(SQLConnection_Transacao, SQLConnection1);
    }

    void FormulasAfterScroll();
    void CDS_Formulas2AfterScroll();
    void CDS_Formulas2AfterInsert();

    // While a guard lives, moving through Formulas does not reload the items: the save moves through the
    // formula rows while its statements are still uncommitted on the transaction connection, and a reload
    // would read the stored items back over the user's changes.
    class ItemReloadSuspension
    {
    public:
        explicit ItemReloadSuspension(TDM& dm) : dm_(dm) { ++dm_.reloadSuspended_; }
        ~ItemReloadSuspension() { --dm_.reloadSuspended_; }
        ItemReloadSuspension(const ItemReloadSuspension&) = delete;
        ItemReloadSuspension& operator=(const ItemReloadSuspension&) = delete;

    private:
        TDM& dm_;
    };

private:
    void reloadItems(const ClientDataSet& formulas);

    MainWindowHooks* window_ = nullptr;
    int reloadSuspended_ = 0;
};

// The temporary data module: the order tables of the workstation, written through at every Post and
// Delete.
class TDM2
{
public:
    TDM2();
    TDM2(const TDM2&) = delete;
    TDM2& operator=(const TDM2&) = delete;

    SQLConnection SQLConnection1{QStringLiteral("SQLConnection1")};

    SQLDataSet SQLDS_Pediform{QStringLiteral("SQLDS_Pediform"), &SQLConnection1};
    DataSetProvider DSetP_Pediform{QStringLiteral("DSetP_Pediform"), &SQLDS_Pediform};
    ClientDataSet PEDIFORM{QStringLiteral("PEDIFORM"), &DSetP_Pediform};
    DataSource DS_PEDIFORM{QStringLiteral("DS_PEDIFORM"), &PEDIFORM};

    SQLDataSet SQLDS_Compedid{QStringLiteral("SQLDS_Compedid"), &SQLConnection1};
    DataSetProvider DSetP_Compedid{QStringLiteral("DSetP_Compedid"), &SQLDS_Compedid};
    ClientDataSet COMPEDID{QStringLiteral("COMPEDID"), &DSetP_Compedid};
    DataSource DS_COMPEDID{QStringLiteral("DS_COMPEDID"), &COMPEDID};

    SQLQuery SQLQuery1{QStringLiteral("SQLQuery1"), &SQLConnection1};

    void SQLConnection1BeforeConnect();
    void SetupTemporaryConnection();

    void PEDIFORMAfterPost();
    void PEDIFORMAfterDelete();
    void COMPEDIDAfterPost();
    void COMPEDIDAfterDelete();
    void PEDIFORMPostError(const DataSetError& error);
};

} // namespace korvante::data
