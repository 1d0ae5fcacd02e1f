#pragma once

#include "DataModules.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;

namespace korvante::data {
class DataSetModel;
class FieldLink;
} // namespace korvante::data

namespace korvante::catalogue {

// The main window (object name "FormFormulas"). It builds and owns every control under its fixed object name,
// with its kind, caption, position, size, font, colour and initial state, binds the data-aware ones to the data
// modules and keeps the keyboard habits of the suite. Behaviour lives in the classes of each subsystem, which
// find the controls by name; the window only wires their handlers.
class TFormFormulas : public QWidget, public data::MainWindowHooks
{
    Q_OBJECT

public:
    TFormFormulas(data::TDM& dm, data::TDM2& dm2, QWidget* parent = nullptr);
    ~TFormFormulas() override;

    data::TDM& DM;
    data::TDM2& DM2;

    // Lifecycle handlers, set by the program entry: the first activation of the window, and a close request
    // (true vetoes it).
    std::function<void()> onFirstActivation;
    std::function<bool()> onCloseRequest;

    // MainWindowHooks
    void setLabel219Caption(const QString& caption) override;
    bool gradeFormulasHasFocus() const override;

    // The data bindings of the window, by control.
    data::FieldLink* fieldLink(const QWidget* control) const;
    data::DataSetModel* gradeCompformModel() const { return gradeCompformModel_; }
    data::DataSetModel* gradeFormulasModel() const { return gradeFormulasModel_; }
    data::DataSetModel* gridPesqItemModel() const { return gridPesqItemModel_; }

    // ---- Main panel: the formula screen ----
    QFrame* PainelDeFormulas = nullptr;

    // Command buttons, top row.
    QPushButton* btnPesquisar = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnExcluir = nullptr;
    QPushButton* btnAlterar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnSair = nullptr;

    // Caption labels and the entry controls they name.
    QLabel* Label213 = nullptr;
    QLineEdit* EditFormula = nullptr;
    QLabel* Label215 = nullptr;
    QComboBox* DBUso = nullptr;
    QLabel* Label214 = nullptr;
    QComboBox* DBFormaFar = nullptr;
    QLabel* Label390 = nullptr;
    QLineEdit* DBEdit100 = nullptr;
    QLabel* Label391 = nullptr;
    QLineEdit* DBEdit101 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* DBGrupo = nullptr;
    QLabel* Label395 = nullptr;
    QLineEdit* DBEdit105 = nullptr;
    QLabel* Label392 = nullptr;
    QLineEdit* DBEdit102 = nullptr;
    QLabel* Label393 = nullptr;
    QLineEdit* DBEdit103 = nullptr;
    QLabel* Label394 = nullptr;
    QLineEdit* DBEdit104 = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* DBEditOBS = nullptr;
    QLabel* Label397 = nullptr;
    QPlainTextEdit* DBEdit107 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* EditProced_Manip = nullptr;
    QLabel* Label6 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;

    // Required-field markers (6 and 7 live on the item panel).
    QLabel* lblObrig1 = nullptr;
    QLabel* lblObrig2 = nullptr;
    QLabel* lblObrig3 = nullptr;
    QLabel* lblObrig4 = nullptr;
    QLabel* lblObrig5 = nullptr;

    // The items of the formula on screen.
    QLabel* Label219 = nullptr;
    QTableView* GradeCompform = nullptr;
    QPushButton* btnNovoItem = nullptr;
    QPushButton* btnAlterarItem = nullptr;
    QPushButton* btnExcluirItem = nullptr;

    // Code and last-change lines (grey, hidden); the texts are read-only edits bound to their fields.
    QLabel* Label4 = nullptr;
    QLineEdit* DBText1 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* DBText2 = nullptr;

    // Bottom right.
    QPushButton* BotUsarForm = nullptr;
    QPushButton* btnCancelaPesq = nullptr;

    // Never shown.
    QFrame* DBNavigator4 = nullptr; // tool buttons nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit,
                                    // nbPost, nbCancel, nbRefresh
    QPushButton* BotSairFormulas = nullptr;

    // ---- Report ----
    QProgressBar* Gauge1 = nullptr;
    QPlainTextEdit* RichEdit1 = nullptr;

    // ---- Incompatibility choice (never shown) ----
    QFrame* PainelOpCompFor = nullptr;
    QTableView* GradeOpCompFormulas = nullptr;
    QPushButton* BotEnterFor = nullptr;
    QPushButton* BotEscFor = nullptr;

    // ---- Item search ----
    QFrame* Painel_Pesquisa_Item = nullptr;
    QLabel* lbl3 = nullptr;
    QLineEdit* EditPesqItem = nullptr;
    QPushButton* btnPesquisaItem = nullptr;
    QPushButton* btn2 = nullptr;
    QTableView* DBGridPesqItem = nullptr;
    QPushButton* btnConfirmaItem = nullptr;
    QPushButton* btn3 = nullptr;

    // ---- Item entry ----
    QFrame* PainelItem = nullptr;
    QLabel* PainelCabecalhoItem = nullptr;
    QLabel* lbl5 = nullptr;
    QLineEdit* DBEditComponente = nullptr;
    QLabel* lbl6 = nullptr;
    QLineEdit* DBEditQde = nullptr;
    QLabel* lblObrig6 = nullptr;
    QLabel* lbl8 = nullptr;
    QComboBox* dbcbbUNID = nullptr;
    QLabel* lblObrig7 = nullptr;
    QLabel* lbl9 = nullptr;
    QLineEdit* DBEditPreco = nullptr;
    QPushButton* btn4 = nullptr;
    QPushButton* btnSalvarItem = nullptr;

    // ---- Formula search (lies on top of every other control of the main panel) ----
    QFrame* pnlProcura = nullptr;
    QLabel* lbl1 = nullptr;
    QLineEdit* PesqFormula = nullptr;
    QPushButton* btnLocalizarForm = nullptr;
    QPushButton* btnListarTodas = nullptr;
    QPushButton* btnMostrarDetalhes = nullptr;
    QPushButton* btnItensAnteriores = nullptr;
    QPushButton* btnProxItens = nullptr;
    QTableView* GradeFormulas = nullptr;
    QLabel* lbl_Lista = nullptr;
    QLabel* lbl2 = nullptr;
    QComboBox* cbb1 = nullptr;

    // ---- Login (a child of the window, over the hidden main panel) ----
    QFrame* PainelLogin = nullptr;
    QLabel* Panel48 = nullptr;
    QLabel* Label216 = nullptr;
    QLineEdit* EditNome = nullptr;
    QLabel* Label217 = nullptr;
    QLineEdit* EditSenhaU = nullptr;
    QPushButton* BotOkSenha = nullptr;
    QPushButton* BotCancSenha = nullptr;

    // ---- Non-visual ----
    QTimer* Timer1 = nullptr;
    QMenuBar* mm1 = nullptr;
    QAction* Pesquisa1 = nullptr;
    QAction* Sair1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* UsaravalidadedaMatriaPrima1 = nullptr;
    QAction* N3meses1 = nullptr;
    QAction* N6meses1 = nullptr;
    QAction* N3meses2 = nullptr;
    QAction* N6meses2 = nullptr;
    QAction* N1ano1 = nullptr;

    // The buttons whose horizontal positions are recorded at activation, by name.
    static const std::vector<const char*>& homeButtonNames();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildFormulaPanel();
    void buildReportAndChoicePanels();
    void buildItemSearchPanel();
    void buildItemPanel();
    void buildSearchPanel();
    void buildLoginPanel();
    void buildNonVisual();
    void bindData();
    void clickEscapeButton();

    std::vector<std::unique_ptr<data::FieldLink>> links_;
    data::DataSetModel* gradeCompformModel_ = nullptr;
    data::DataSetModel* gradeFormulasModel_ = nullptr;
    data::DataSetModel* gridPesqItemModel_ = nullptr;
    bool activated_ = false;
};

} // namespace korvante::catalogue
