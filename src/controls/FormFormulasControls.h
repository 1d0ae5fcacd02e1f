#pragma once

#include <QString>
#include <array>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
namespace korvante::controls {
class ListingView;
}
class QProgressBar;
class QPushButton;
class QShortcut;
class QTableView;
class QTimer;
class QToolButton;
class QWidget;

namespace korvante::controls {

// Every control of the main window "FormFormulas", built under its fixed object name with its kind, caption,
// position, size, font, colour and initial state. Behaviour reaches the controls only through these members,
// so a mistyped name does not compile.
struct FormFormulasControls
{
    // Builds every control as a child of the window (which gets its object name, caption and size).
    void setupControls(QWidget* window);

    QWidget* FormFormulas = nullptr;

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
    QFrame* DBNavigator4 = nullptr; // holds the tool buttons nb... below
    QPushButton* BotSairFormulas = nullptr;

    // ---- Report ----
    QProgressBar* Gauge1 = nullptr;
    ListingView* RichEdit1 = nullptr;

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

    // The button the Esc key clicks while it can take the focus (none when null): the login's "Cancela" while
    // the login is shown. The search's "Cancelar" answers Esc whenever no other button is named.
    QPushButton* EscapeButton = nullptr;
    QShortcut* EscapeShortcut = nullptr;

    // The navigator's buttons, in their order.
    QToolButton* nbFirst = nullptr;
    QToolButton* nbPrior = nullptr;
    QToolButton* nbNext = nullptr;
    QToolButton* nbLast = nullptr;
    QToolButton* nbInsert = nullptr;
    QToolButton* nbDelete = nullptr;
    QToolButton* nbEdit = nullptr;
    QToolButton* nbPost = nullptr;
    QToolButton* nbCancel = nullptr;
    QToolButton* nbRefresh = nullptr;

    struct NamedButton
    {
        const char* name;
        QPushButton* button;
    };
    // The 13 buttons whose horizontal positions activation records, by the names the session keys them with.
    std::array<NamedButton, 13> homeButtons() const;
    // The controls the formula lock switches, in their order (the item grid comes after them).
    std::array<QWidget*, 15> formulaFields() const;
    // The entry controls of a formula in tab order, which the Enter key of the entry rules follows as well.
    std::array<QWidget*, 14> entryControls() const;

private:
    void buildFormulaPanel();
    void buildReportAndChoicePanels();
    void buildItemSearchPanel();
    void buildItemPanel();
    void buildSearchPanel();
    void buildLoginPanel();
    void buildNonVisual();
};

} // namespace korvante::controls
