/*
 * The main window. Construction builds every control through ui, binds the data-aware controls to
 * fields of the DM data sources, attaches table models to three grids, and finally registers the
 * window with DM as its hooks. Its own behaviour is two lifecycle hooks: event reports the first
 * WindowActivate through onFirstActivation, and closeEvent lets onCloseRequest refuse a close.
 * Teardown runs in reverse: DM's window is cleared, then the field links are destroyed before the
 * controls they watch.
 */
#include "catalogue/TFormFormulas.h"

#include "data/qt/DataSetModel.h"
#include "data/qt/FieldLink.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QTableView>

namespace korvante::catalogue {

TFormFormulas::TFormFormulas(data::TDM& dm, data::TDM2& dm2, QWidget* parent) : QWidget(parent), DM(dm), DM2(dm2)
{
    // The controls must exist before bindData, which links to them by pointer.
    ui.setupControls(this);
    bindData();
    // Registered last, once the controls and bindings that the hooks reach exist.
    DM.setWindow(this);
}

TFormFormulas::~TFormFormulas()
{
    // Cleared first, so DM holds no pointer to a window whose members are being destroyed.
    DM.setWindow(nullptr);
    // The bindings go before the controls they watch.
    links_.clear();
}

void TFormFormulas::bindData()
{
    // Each link is owned by links_, and the field name is read as Latin-1.
    auto bind = [this](auto* control, data::DataSource& source, const char* field) {
        links_.push_back(std::make_unique<data::FieldLink>(control, source, QLatin1String(field)));
    };
    bind(ui.EditFormula, DM.DS_Formulas, "Formula");
    bind(ui.DBUso, DM.DS_Formulas, "Uso");
    bind(ui.DBFormaFar, DM.DS_Formulas, "FormaFarma");
    bind(ui.DBEdit100, DM.DS_Formulas, "Preco");
    bind(ui.DBEdit101, DM.DS_Formulas, "QdeCapsulas");
    bind(ui.DBGrupo, DM.DS_Formulas, "Grupo");
    bind(ui.DBEdit105, DM.DS_Formulas, "Validade");
    bind(ui.DBEdit102, DM.DS_Formulas, "VolumeTotal");
    bind(ui.DBEdit103, DM.DS_Formulas, "Unidade");
    bind(ui.DBEdit104, DM.DS_Formulas, "Posologia");
    bind(ui.DBEditOBS, DM.DS_Formulas, "Observacao");
    bind(ui.DBEdit107, DM.DS_Formulas, "Rotulo");
    bind(ui.EditProced_Manip, DM.DS_Formulas, "PROCED_MANIP");
    bind(ui.DBMemo1, DM.DS_Formulas, "PROCED_MANIP2");
    bind(ui.DBText1, DM.DS_Formulas, "CODIGOFORM");
    bind(ui.DBText2, DM.DS_Formulas, "DATAHORA");
    bind(ui.DBEditComponente, DM.DS_CompForm, "COMPONENTE");
    bind(ui.DBEditQde, DM.DS_CompForm, "QDE");
    bind(ui.dbcbbUNID, DM.DS_CompForm, "UNID");
    bind(ui.DBEditPreco, DM.DS_CompForm, "PRECO");

    using Column = data::DataSetModel::Column;
    // The models are children of the window, so Qt deletes them with it; the raw pointers only
    // give access.
    gradeCompformModel_ = new data::DataSetModel(DM.DS_CompForm, this);
    gradeCompformModel_->setObjectName(QStringLiteral("GradeCompformModel"));
    gradeCompformModel_->setColumns({
        Column{QStringLiteral("COMPONENTE"), QStringLiteral("Componente"), 430, true},
        Column{QStringLiteral("QDE"), QStringLiteral("Qde."), 130, true},
        Column{QStringLiteral("UNID"), QStringLiteral("Unid."), 70, true},
        Column{QStringLiteral("PRECO"), QStringLiteral("Preço"), 113, true},
        Column{QStringLiteral("CODIGOCOMP"), QStringLiteral("Cód. Compon."), -1, false},
        Column{QStringLiteral("ORDEM"), QStringLiteral(" "), -1, false},
    });
    // Each grid gets its own model over its own data source: items, the formula list, and the item
    // search.
    gradeCompformModel_->attach(ui.GradeCompform);

    gradeFormulasModel_ = new data::DataSetModel(DM.DS_Formulas2, this);
    gradeFormulasModel_->setObjectName(QStringLiteral("GradeFormulasModel"));
    gradeFormulasModel_->setColumns({
        Column{QStringLiteral("FORMULA"), QStringLiteral("Fórmula"), 465, true},
        Column{QStringLiteral("GRUPO"), QStringLiteral("Grupo"), -1, false},
        Column{QStringLiteral("FORMAFARMA"), QStringLiteral("Forma Farmacêutica"), 151, true},
        Column{QStringLiteral("SELECIONAR"), QStringLiteral("Selecionar"), 84, true, Qt::AlignCenter},
    });
    gradeFormulasModel_->attach(ui.GradeFormulas);

    gridPesqItemModel_ = new data::DataSetModel(DM.DS_SQLQuery1, this);
    gridPesqItemModel_->setObjectName(QStringLiteral("DBGridPesqItemModel"));
    // No columns are set for the item-search grid.
    gridPesqItemModel_->attach(ui.DBGridPesqItem);
}

data::FieldLink* TFormFormulas::fieldLink(const QWidget* control) const
{
    // Linear search over the twenty links; null when the control has no binding.
    for (const auto& link : links_)
        if (link->control() == control)
            return link.get();
    return nullptr;
}

void TFormFormulas::setLabel219Caption(const QString& caption)
{
    ui.Label219->setText(caption);
}

bool TFormFormulas::gradeFormulasHasFocus() const
{
    return ui.GradeFormulas->hasFocus();
}

bool TFormFormulas::event(QEvent* e)
{
    // The base handling runs first, so the panel is sized to the new rect and the hook runs after
    // Qt has processed the activation.
    const bool handled = QWidget::event(e);
    // The formula screen fills the client area whatever its size; its contents keep their places.
    if (e->type() == QEvent::Resize && ui.PainelDeFormulas)
        ui.PainelDeFormulas->setGeometry(rect());
    // activated_ makes the hook fire at most once, although the window is activated again every
    // time it regains focus.
    if (e->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        if (onFirstActivation)
            onFirstActivation();
    }
    return handled;
}

void TFormFormulas::closeEvent(QCloseEvent* e)
{
    // With no hook, or with a hook that returns false, the close is accepted.
    if (onCloseRequest && onCloseRequest()) {
        e->ignore();
        return;
    }
    e->accept();
}

} // namespace korvante::catalogue
