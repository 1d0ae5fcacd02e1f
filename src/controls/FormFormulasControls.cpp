/*
 * Builds every control of the formula window at fixed pixel positions and stores them in the
 * FormFormulasControls members. setupControls names, sizes and centres the window, then runs the
 * build steps. Small local factories set object name, geometry, font and palette, so each control
 * is created in one call. formulaFields, entryControls and homeButtons return fixed arrays of
 * those members, so they hold valid pointers only after setupControls has run.
 */
#include "controls/FormFormulasControls.h"

#include "controls/GridDelegates.h"
#include "controls/ListingView.h"
#include "platform/Colours.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace korvante::controls {

namespace {

using platform::colourFromEncoding;

QFont makeFont(const QString& family, int pixels, bool bold = false)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void setTextColour(QWidget* widget, std::uint32_t colour)
{
    // One colour goes to all three text roles, so labels, buttons and edits take it whichever role
    // their style draws text with.
    QPalette p = widget->palette();
    const QColor c = colourFromEncoding(colour);
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::Text, c);
    widget->setPalette(p);
}

void setBackground(QWidget* widget, std::uint32_t colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colourFromEncoding(colour));
    widget->setPalette(p);
    // Without auto-fill, the palette's Window colour would not be painted behind the widget.
    widget->setAutoFillBackground(true);
}

template <typename T> T* place(T* widget, const char* name, int left, int top, int width, int height)
{
    // Object names matter beyond debugging: ScreenStates looks up each button's home position by
    // objectName.
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QFrame* panel(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* p = place(new QFrame(parent), name, left, top, width, height);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    p->setAutoFillBackground(true);
    return p;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, int left, int top, int width = -1,
              int height = 16, std::uint32_t colour = platform::clNavy, int pixels = 13, bool bold = false)
{
    auto* l = new QLabel(caption, parent);
    l->setFont(makeFont(QStringLiteral("Arial"), pixels, bold));
    // A negative width sizes the label to its text plus 4 pixels; for example, a caption measuring
    // 60 pixels gets width 64.
    if (width < 0)
        width = l->sizeHint().width() + 4;
    place(l, name, left, top, width, height);
    setTextColour(l, colour);
    return l;
}

// A header bar: white bold caption on navy.
QLabel* header(QWidget* parent, const char* name, const QString& caption, int width)
{
    auto* h = place(new QLabel(caption, parent), name, 0, 0, width, 24);
    h->setAlignment(Qt::AlignCenter);
    h->setFont(makeFont(QStringLiteral("Arial"), 14, true));
    setBackground(h, platform::clNavy);
    setTextColour(h, platform::clWhite);
    return h;
}

// Enter on a focused button clicks it, as Space does: the suite's users confirm with Enter everywhere.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top, int width, int height,
                    const QFont& f)
{
    auto* b = place(new QPushButton(caption, parent), name, left, top, width, height);
    b->setFont(f);
    b->setAutoDefault(true);
    return b;
}

QFont entryFont()
{
    return makeFont(QStringLiteral("Arial"), 19);
}

QLineEdit* edit(QWidget* parent, const char* name, int left, int top, int width, int height = 30,
                const QFont& f = entryFont())
{
    auto* e = place(new QLineEdit(parent), name, left, top, width, height);
    e->setFont(f);
    return e;
}

QComboBox* combo(QWidget* parent, const char* name, int left, int top, int width, int height = 30,
                 const QFont& f = entryFont())
{
    auto* c = place(new QComboBox(parent), name, left, top, width, height);
    c->setFont(f);
    // Editable with NoInsert: the user may type a value that is not in the list, and pressing
    // Enter never adds it to the list.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// A memo keeping at most maxLength characters, however the text arrives.
QPlainTextEdit* memo(QWidget* parent, const char* name, int left, int top, int width, int height = 30,
                     int maxLength = -1)
{
    auto* m = place(new QPlainTextEdit(parent), name, left, top, width, height);
    m->setFont(entryFont());
    // Tab leaves the memo instead of inserting a tab character, so memos take part in the entry
    // tab order.
    m->setTabChangesFocus(true);
    m->document()->setDocumentMargin(2); // one line fits the 30-pixel height
    QPalette p = m->palette();
    p.setColor(QPalette::Base, colourFromEncoding(platform::clWhite));
    m->setPalette(p);
    if (maxLength >= 0) {
        // Runs after every change, typed or pasted. Setting the trimmed text fires textChanged
        // once more, which then returns at once because the length now fits.
        QObject::connect(m, &QPlainTextEdit::textChanged, m, [m, maxLength] {
            const QString text = m->toPlainText();
            if (text.size() <= maxLength)
                return;
            QTextCursor cursor = m->textCursor();
            const int excess = int(text.size()) - maxLength;
            // The excess is removed just before the cursor, where new text went in. Example:
            // maxLength 240, 243 characters, cursor at 100: excess 3, position 97, characters 97
            // to 99 are dropped, and the cursor ends at 97. A cursor nearer the start than the
            // excess is clamped to 0, so the excess is then taken from the text's start.
            const int position = std::max(0, cursor.position() - excess);
            m->setPlainText(text.left(position) + text.mid(position + excess));
            cursor = m->textCursor();
            cursor.setPosition(position);
            m->setTextCursor(cursor);
        });
    }
    return m;
}

// The grids' row indicator is a fixed narrow column: Qt's own header would measure up to two hundred rows' numbers
// to size itself at every new list, a cost each search paid.
class RowIndicator : public QHeaderView
{
public:
    // Clicking a row's indicator moves to that row, and the current row's is marked, as in the view's own header.
    explicit RowIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
    {
        // Clickable sections let a click on the indicator select the row; highlighting marks the
        // current row's section.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    // Every section has the header's fixed width and the default row height; row numbers are never
    // measured.
    QSize sectionSizeFromContents(int) const override { return {width(), defaultSectionSize()}; }
};

// The grids' titles are one line each: their row's height follows from the font and the style alone, measured once
// rather than from every title at every new list (each move of the formula list reloads the item grid).
class GridTitles : public QHeaderView
{
public:
    explicit GridTitles(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) { setSectionsClickable(true); }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        // The height is measured once, from whichever section is asked for first, then reused for
        // every title until a font or style change resets it.
        if (titleHeight_ < 0)
            titleHeight_ = QHeaderView::sectionSizeFromContents(logicalIndex).height();
        return {sectionSize(logicalIndex), titleHeight_};
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            titleHeight_ = -1;
        QHeaderView::changeEvent(event);
    }

private:
    // mutable because the cache is filled inside a const override.
    mutable int titleHeight_ = -1;
};

QTableView* grid(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* g = place(new QTableView(parent), name, left, top, width, height);
    g->setHorizontalHeader(new GridTitles(g));
    g->setVerticalHeader(new RowIndicator(g));
    g->setItemDelegate(new GridTextDelegate(g));
    // Grids are read-only and select one whole row at a time.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    g->horizontalHeader()->setHighlightSections(false);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->setFixedWidth(14); // the row indicator
    g->setShowGrid(true);
    return g;
}

QLabel* requiredMarker(QWidget* parent, const char* name, int left, int top)
{
    // Created hidden; every marker shares this caption, red colour, 19-pixel bold font and 16 x 22
    // box, and differs only in position.
    auto* l = label(parent, name, QStringLiteral("1"), left, top, 16, 22, platform::clRed, 19, true);
    l->hide();
    return l;
}

// The password edit shows every typed character as "#".
class HashPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // For every password-mode edit using this style, the echo character becomes '#' instead of
        // the base style's glyph.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void FormFormulasControls::setupControls(QWidget* window)
{
    FormFormulas = window;
    window->setObjectName(QStringLiteral("FormFormulas"));
    window->setWindowTitle(QStringLiteral("  Cadastro de Fórmulas"));
    window->resize(800, 600);
    // Centred on the primary screen's available area when one exists; otherwise the window keeps
    // its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());

    // This order is the stacking order on PainelDeFormulas, because later children are drawn over
    // earlier ones. The report, choice, item-search and item panels lie over the formula controls,
    // and the search panel, built last, lies over them all. Login and the non-visual parts follow.
    buildFormulaPanel();
    buildReportAndChoicePanels();
    buildItemSearchPanel();
    buildItemPanel();
    buildSearchPanel();
    buildLoginPanel();
    buildNonVisual();

    // The formula fields stay locked until a run mode's start has completed.
    for (QWidget* field : formulaFields())
        field->setEnabled(false);
    // The item grid is not in formulaFields, so it is locked on its own here.
    GradeCompform->setEnabled(false);

    EscapeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    EscapeShortcut->setObjectName(QStringLiteral("EscapeShortcut"));
    // WindowShortcut makes Escape fire from whichever control of this window has the focus.
    EscapeShortcut->setContext(Qt::WindowShortcut);
}

std::array<FormFormulasControls::NamedButton, 13> FormFormulasControls::homeButtons() const
{
    // Thirteen buttons keyed by names equal to the object names their build steps gave them.
    return {{{"btnSalvar", btnSalvar},
             {"btnCancelar", btnCancelar},
             {"btnPesquisar", btnPesquisar},
             {"btnNovo", btnNovo},
             {"btnAlterar", btnAlterar},
             {"btnExcluir", btnExcluir},
             {"btnProxItens", btnProxItens},
             {"btnItensAnteriores", btnItensAnteriores},
             {"btnCancelaPesq", btnCancelaPesq},
             {"BotUsarForm", BotUsarForm},
             {"btnNovoItem", btnNovoItem},
             {"btnExcluirItem", btnExcluirItem},
             {"btnAlterarItem", btnAlterarItem}}};
}

std::array<QWidget*, 15> FormFormulasControls::formulaFields() const
{
    // Unlike entryControls, this list includes the hidden navigator, so locking and unlocking
    // reach it; entryControls drives only the tab order.
    return {DBNavigator4, EditFormula, DBUso,     DBFormaFar, DBEdit100, DBEdit101,        DBGrupo, DBEdit105,
            DBEdit102,    DBEdit103,   DBEdit104, DBEditOBS,  DBEdit107, EditProced_Manip, DBMemo1};
}

std::array<QWidget*, 14> FormFormulasControls::entryControls() const
{
    return {EditFormula, DBUso,     DBFormaFar, DBEdit100, DBEdit101, DBGrupo,          DBEdit105,
            DBEdit102,   DBEdit103, DBEdit104,  DBEditOBS, DBEdit107, EditProced_Manip, DBMemo1};
}

void FormFormulasControls::buildFormulaPanel()
{
    // Laid out for a client area of 962 x 591; the window is smaller and the panel is not rearranged.
    PainelDeFormulas = place(new QFrame(FormFormulas), "PainelDeFormulas", 0, 0, 800, 600);
    PainelDeFormulas->setAutoFillBackground(true);
    // The formula panel starts hidden; nothing in this file shows it.
    PainelDeFormulas->hide();
    QWidget* p = PainelDeFormulas;

    const QFont command = makeFont(QStringLiteral("Arial Narrow"), 16, true);
    btnPesquisar = button(p, "btnPesquisar", QStringLiteral("Pesquisar"), 9, 8, 116, 45, command);
    setTextColour(btnPesquisar, platform::clRed);
    btnNovo = button(p, "btnNovo", QStringLiteral("Nova"), 126, 8, 107, 45, command);
    btnNovo->setToolTip(QStringLiteral("Incluir uma nova fórmula"));
    // Relatório and Salvar share one place at left 234. Salvar is created later, so it is drawn
    // over Relatório when both are visible.
    BitBtn1 = button(p, "BitBtn1", QStringLiteral("Relatório"), 234, 8, 107, 45, command);
    btnSalvar = button(p, "btnSalvar", QStringLiteral("Salvar"), 234, 8, 107, 45, command);
    btnExcluir = button(p, "btnExcluir", QStringLiteral("Excluir"), 342, 8, 107, 45, command);
    btnAlterar = button(p, "btnAlterar", QStringLiteral("Alterar"), 450, 8, 107, 45, command);
    btnCancelar = button(p, "btnCancelar", QStringLiteral("Cancelar"), 558, 8, 107, 45, command);
    btnSair = button(p, "btnSair", QStringLiteral("Sair"), 666, 8, 107, 45, command);
    for (QPushButton* hidden : {btnSalvar, btnExcluir, btnAlterar, btnCancelar})
        hidden->hide();

    // Header fields: three rows of caption and control.
    Label213 = label(p, "Label213", QStringLiteral("&Descrição"), 9, 58);
    EditFormula = edit(p, "EditFormula", 9, 75, 400);
    // The buddy makes the Alt+D accelerator from the caption's "&" move the focus to EditFormula.
    Label213->setBuddy(EditFormula);
    Label215 = label(p, "Label215", QStringLiteral("Uso"), 415, 58);
    DBUso = combo(p, "DBUso", 415, 75, 170);
    Label214 = label(p, "Label214", QStringLiteral("Forma Farmacêutica"), 591, 58);
    DBFormaFar = combo(p, "DBFormaFar", 591, 75, 181);

    Label390 = label(p, "Label390", QStringLiteral("Preço"), 9, 108);
    DBEdit100 = edit(p, "DBEdit100", 9, 125, 100);
    Label391 = label(p, "Label391", QStringLiteral("Qde Cáps/Doses"), 115, 108);
    DBEdit101 = edit(p, "DBEdit101", 115, 125, 110);
    Label3 = label(p, "Label3", QStringLiteral("Grupo"), 231, 108);
    DBGrupo = combo(p, "DBGrupo", 231, 125, 80);
    DBGrupo->addItems({QStringLiteral("EXC"), QStringLiteral("MP"), QStringLiteral("VEI"), QStringLiteral("REV")});
    // addItems made the first item current; -1 leaves the combo showing no item until the record's
    // value is set.
    DBGrupo->setCurrentIndex(-1);
    Label395 = label(p, "Label395", QStringLiteral("Validade"), 317, 108);
    DBEdit105 = edit(p, "DBEdit105", 317, 125, 130);
    Label392 = label(p, "Label392", QStringLiteral("Volume Total"), 453, 108);
    DBEdit102 = edit(p, "DBEdit102", 453, 125, 100);
    Label393 = label(p, "Label393", QStringLiteral("Unid."), 559, 108);
    DBEdit103 = edit(p, "DBEdit103", 559, 125, 60);
    Label394 = label(p, "Label394", QStringLiteral("Posologia"), 625, 108);
    DBEdit104 = edit(p, "DBEdit104", 625, 125, 147);

    Label1 = label(p, "Label1", QStringLiteral("Observação"), 9, 158);
    DBEditOBS = memo(p, "DBEditOBS", 9, 175, 763);
    Label397 = label(p, "Label397", QStringLiteral("Rótulo"), 9, 208);
    DBEdit107 = memo(p, "DBEdit107", 9, 225, 253);
    Label2 = label(p, "Label2", QStringLiteral("Procedimento para Manipulação"), 268, 208);
    // Only the two procedure memos have a length limit, 240 characters each; the other memos take
    // any length.
    EditProced_Manip = memo(p, "EditProced_Manip", 268, 225, 244, 30, 240);
    Label6 = label(p, "Label6", QStringLiteral("Continuação"), 523, 208);
    DBMemo1 = memo(p, "DBMemo1", 523, 225, 249, 30, 240);

    lblObrig1 = requiredMarker(p, "lblObrig1", 394, 53);
    lblObrig2 = requiredMarker(p, "lblObrig2", 569, 53);
    lblObrig3 = requiredMarker(p, "lblObrig3", 756, 53);
    lblObrig4 = requiredMarker(p, "lblObrig4", 295, 103);
    lblObrig5 = requiredMarker(p, "lblObrig5", 756, 286);

    // Wholly below the search panel (at most 8 + 280), so the formula under the list's cursor and its items stay
    // readable while searching.
    Label219 = label(p, "Label219", QStringLiteral("Componentes da Fórmula"), 9, 290, 740, 20, platform::clMaroon, 16);
    GradeCompform = grid(p, "GradeCompform", 9, 310, 763, 185);
    GradeCompform->setFont(makeFont(QStringLiteral("Arial"), 16));
    setTextColour(GradeCompform, platform::clNavy);

    const QFont itemButton = makeFont(QStringLiteral("Times New Roman"), 14, true);
    btnNovoItem = button(p, "btnNovoItem", QStringLiteral("Novo Item"), 9, 500, 102, 35, itemButton);
    btnAlterarItem = button(p, "btnAlterarItem", QStringLiteral("Alterar Item"), 114, 500, 102, 35, itemButton);
    btnExcluirItem = button(p, "btnExcluirItem", QStringLiteral("Excluir Item"), 219, 500, 102, 35, itemButton);
    for (QPushButton* hidden : {btnNovoItem, btnAlterarItem, btnExcluirItem})
        hidden->hide();

    Label4 = label(p, "Label4", QStringLiteral("Cód. Fórmula:"), 330, 503, -1, 16, platform::clGray);
    // Read-only line edits used as text displays: the loop below removes frame and focus and makes
    // their base transparent.
    DBText1 = place(new QLineEdit(p), "DBText1", 420, 501, 85, 20);
    Label5 = label(p, "Label5", QStringLiteral("Última alteração:"), 330, 521, -1, 16, platform::clGray);
    DBText2 = place(new QLineEdit(p), "DBText2", 330, 537, 175, 20);
    for (QLineEdit* text : {DBText1, DBText2}) {
        text->setReadOnly(true);
        text->setFrame(false);
        text->setFocusPolicy(Qt::NoFocus);
        text->setFont(makeFont(QStringLiteral("Arial"), 13));
        setTextColour(text, platform::clGray);
        QPalette palette = text->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        text->setPalette(palette);
    }
    // The element type is spelled out because the list mixes QLabel and QLineEdit pointers, which
    // a plain braced list cannot deduce to one type.
    for (QWidget* hidden : std::initializer_list<QWidget*>{Label4, DBText1, Label5, DBText2})
        hidden->hide();

    const QFont bottom = makeFont(QStringLiteral("Arial"), 14, true);
    BotUsarForm = button(p, "BotUsarForm", QStringLiteral("&Usar Fórmula"), 512, 501, 130, 33, bottom);
    btnCancelaPesq = button(p, "btnCancelaPesq", QStringLiteral("Cancelar"), 644, 501, 130, 33, bottom);
    BotUsarForm->hide();
    btnCancelaPesq->hide();

    // A record navigator over the formulas; never shown, locked and unlocked with the fields.
    DBNavigator4 = place(new QFrame(p), "DBNavigator4", 9, 560, 250, 25);
    struct NavigatorButton
    {
        QToolButton** button;
        const char* name;
        const char* glyph;
    };
    // Ten tool buttons, 25 pixels each, placed left to right: the last starts at 225 and ends at
    // 250, the frame's width.
    const NavigatorButton navigatorButtons[] = {
        {&nbFirst, "nbFirst", "|<"},    {&nbPrior, "nbPrior", "<"},   {&nbNext, "nbNext", ">"},
        {&nbLast, "nbLast", ">|"},      {&nbInsert, "nbInsert", "+"}, {&nbDelete, "nbDelete", "-"},
        {&nbEdit, "nbEdit", "^"},       {&nbPost, "nbPost", "v"},     {&nbCancel, "nbCancel", "x"},
        {&nbRefresh, "nbRefresh", "@"},
    };
    int left = 0;
    for (const auto& nb : navigatorButtons) {
        *nb.button = place(new QToolButton(DBNavigator4), nb.name, left, 0, 25, 25);
        (*nb.button)->setText(QString::fromLatin1(nb.glyph));
        left += 25;
    }
    DBNavigator4->hide();

    BotSairFormulas = button(p, "BotSairFormulas", QStringLiteral("&Sair"), 666, 560, 107, 27, command);
    BotSairFormulas->hide();
}

void FormFormulasControls::buildReportAndChoicePanels()
{
    QWidget* p = PainelDeFormulas;
    // Range 0 to 100, so progress is set as a percentage.
    Gauge1 = place(new QProgressBar(p), "Gauge1", 9, 540, 763, 18);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->hide();

    // The listing covers almost the whole panel below the command row: top 64, height 471, ending
    // at 535, just above Gauge1 at 540.
    RichEdit1 = place(new ListingView(p), "RichEdit1", 8, 64, 766, 471);
    // The monospace hint lets Qt pick another fixed-pitch font when Consolas is not installed.
    QFont fixed(QStringLiteral("Consolas"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPixelSize(13);
    RichEdit1->setFont(fixed);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->hide();

    PainelOpCompFor = panel(p, "PainelOpCompFor", 150, 150, 480, 250);
    GradeOpCompFormulas = grid(PainelOpCompFor, "GradeOpCompFormulas", 8, 8, 464, 190);
    const QFont f = makeFont(QStringLiteral("Arial"), 14, true);
    BotEnterFor = button(PainelOpCompFor, "BotEnterFor", QStringLiteral("Confirmar"), 250, 206, 107, 33, f);
    BotEscFor = button(PainelOpCompFor, "BotEscFor", QStringLiteral("Cancelar"), 365, 206, 107, 33, f);
    PainelOpCompFor->hide();
}

void FormFormulasControls::buildItemSearchPanel()
{
    Painel_Pesquisa_Item = panel(PainelDeFormulas, "Painel_Pesquisa_Item", 121, 112, 552, 321);
    QWidget* p = Painel_Pesquisa_Item;
    const QFont f = makeFont(QStringLiteral("Arial"), 14, true);
    lbl3 = label(p, "lbl3", QStringLiteral("Pesquisar por"), 10, 10);
    EditPesqItem = edit(p, "EditPesqItem", 10, 28, 300, 30);
    // The item search text is limited to 50 characters, like the formula search.
    EditPesqItem->setMaxLength(50);
    btnPesquisaItem = button(p, "btnPesquisaItem", QStringLiteral("Pesquisar"), 318, 25, 107, 35, f);
    btn2 = button(p, "btn2", QStringLiteral("Listar Tudo"), 432, 25, 107, 35, f);
    DBGridPesqItem = grid(p, "DBGridPesqItem", 10, 68, 529, 200);
    btnConfirmaItem = button(p, "btnConfirmaItem", QStringLiteral("Confirmar"), 305, 276, 115, 35, f);
    btnConfirmaItem->hide();
    btn3 = button(p, "btn3", QStringLiteral("Cancelar"), 424, 276, 115, 35, f);
    Painel_Pesquisa_Item->hide();
}

void FormFormulasControls::buildItemPanel()
{
    PainelItem = panel(PainelDeFormulas, "PainelItem", 206, 148, 386, 209);
    QWidget* p = PainelItem;
    PainelCabecalhoItem = header(p, "PainelCabecalhoItem", QStringLiteral("Novo Item"), 386);
    const QFont f = makeFont(QStringLiteral("Arial"), 16);
    lbl5 = label(p, "lbl5", QStringLiteral("Nome do componente"), 10, 32);
    DBEditComponente = edit(p, "DBEditComponente", 10, 48, 366, 27, f);
    // Disabled from the start, so it is not a tab stop and the item tab order below begins at
    // DBEditQde.
    DBEditComponente->setEnabled(false);
    lbl6 = label(p, "lbl6", QStringLiteral("Quantidade"), 10, 82);
    DBEditQde = edit(p, "DBEditQde", 10, 98, 112, 27, f);
    lblObrig6 = requiredMarker(p, "lblObrig6", 124, 100);
    lbl8 = label(p, "lbl8", QStringLiteral("Unidade"), 145, 82);
    dbcbbUNID = combo(p, "dbcbbUNID", 145, 98, 100, 27, f);
    lblObrig7 = requiredMarker(p, "lblObrig7", 247, 100);
    lbl9 = label(p, "lbl9", QStringLiteral("Preço"), 268, 82);
    DBEditPreco = edit(p, "DBEditPreco", 268, 98, 108, 27, f);
    const QFont b = makeFont(QStringLiteral("Arial"), 14, true);
    btn4 = button(p, "btn4", QStringLiteral("Cancelar"), 160, 160, 105, 35, b);
    btnSalvarItem = button(p, "btnSalvarItem", QStringLiteral("Confirma"), 271, 160, 105, 35, b);
    // Tab runs quantity, unit, price, Confirma, then Cancelar, although Cancelar is created before
    // Confirma.
    QWidget::setTabOrder(DBEditQde, dbcbbUNID);
    QWidget::setTabOrder(dbcbbUNID, DBEditPreco);
    QWidget::setTabOrder(DBEditPreco, btnSalvarItem);
    QWidget::setTabOrder(btnSalvarItem, btn4);
    PainelItem->hide();
}

void FormFormulasControls::buildSearchPanel()
{
    // Created last on the main panel, so it lies on top of every other control there.
    pnlProcura = panel(PainelDeFormulas, "pnlProcura", 9, 8, 766, 271);
    setBackground(pnlProcura, 0xFF000002); // the caption-bar colour
    QWidget* p = pnlProcura;
    const QFont f = makeFont(QStringLiteral("Arial"), 14, true);
    lbl1 = label(p, "lbl1", QStringLiteral("Nome da Fórmula"), 11, 6, -1, 16, platform::clWhite, 13, true);
    PesqFormula = edit(p, "PesqFormula", 11, 24, 430, 30);
    PesqFormula->setMaxLength(50);
    PesqFormula->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    btnLocalizarForm = button(p, "btnLocalizarForm", QStringLiteral("Pesquisar"), 447, 21, 107, 35, f);
    setTextColour(btnLocalizarForm, platform::clRed);
    btnListarTodas = button(p, "btnListarTodas", QStringLiteral("Listar Tudo"), 560, 21, 107, 35, f);
    btnMostrarDetalhes = button(p, "btnMostrarDetalhes", QStringLiteral("Exibir Registro"), 11, 60, 135, 30, f);
    btnItensAnteriores = button(p, "btnItensAnteriores", QStringLiteral("Lista Anterior"), 153, 60, 135, 30, f);
    btnProxItens = button(p, "btnProxItens", QStringLiteral("Próxima Lista"), 295, 60, 135, 30, f);
    for (QPushButton* hidden : {btnMostrarDetalhes, btnItensAnteriores, btnProxItens})
        hidden->hide();
    // Centred in the whole gap between the paging buttons and the page size, where long page numbers fit.
    lbl_Lista = label(p, "lbl_Lista", QStringLiteral("Lista 0 de 0..."), 433, 67, 130, 16, platform::clWhite, 13, true);
    // The width is fixed at 130, so the label spans 433 to 563, just short of the page-size
    // caption at 565, with its text centred.
    lbl_Lista->setAlignment(Qt::AlignCenter);
    lbl2 = label(p, "lbl2", QStringLiteral("Itens por lista"), 565, 67, -1, 16, platform::clWhite, 13, true);
    cbb1 = combo(p, "cbb1", 670, 62, 85, 26, makeFont(QStringLiteral("Arial"), 14));
    cbb1->setCompleter(nullptr); // no automatic completion
    // Page sizes from 5 to 50 in steps of 5, plus Todas; the combo is editable, so other text can
    // also be typed.
    cbb1->addItems({QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"),
                    QStringLiteral("25"), QStringLiteral("30"), QStringLiteral("35"), QStringLiteral("40"),
                    QStringLiteral("45"), QStringLiteral("50"), QStringLiteral("Todas")});
    // GradeFormulas fills the rest of the search panel: top 96 plus height 167 ends at 263, inside
    // the panel's 271.
    GradeFormulas = grid(p, "GradeFormulas", 11, 96, 744, 167);
    GradeFormulas->setFont(makeFont(QStringLiteral("Arial"), 14));
    pnlProcura->hide();
}

void FormFormulasControls::buildLoginPanel()
{
    // Parented to the window rather than PainelDeFormulas, so it can be shown while the formula
    // panel is still hidden.
    PainelLogin = panel(FormFormulas, "PainelLogin", 232, 141, 331, 130);
    QWidget* p = PainelLogin;
    Panel48 = header(p, "Panel48", QStringLiteral("Identificação do Usuário"), 331);
    const QFont f = makeFont(QStringLiteral("Arial"), 14);
    Label216 = label(p, "Label216", QStringLiteral("Nome"), 16, 38);
    EditNome = edit(p, "EditNome", 70, 34, 245, 24, f);
    Label217 = label(p, "Label217", QStringLiteral("Senha"), 16, 68);
    EditSenhaU = edit(p, "EditSenhaU", 70, 64, 245, 24, f);
    EditSenhaU->setEchoMode(QLineEdit::Password);
    auto* hashes = new HashPasswordStyle;
    // The edit owns the style and deletes it; a QProxyStyle created without a base follows the
    // application style.
    hashes->setParent(EditSenhaU);
    EditSenhaU->setStyle(hashes);
    const QFont b = makeFont(QStringLiteral("Arial"), 14, true);
    BotOkSenha = button(p, "BotOkSenha", QStringLiteral("OK"), 130, 96, 90, 27, b);
    BotCancSenha = button(p, "BotCancSenha", QStringLiteral("Cancela"), 225, 96, 90, 27, b);
    // Tab runs name, password, OK, Cancela.
    QWidget::setTabOrder(EditNome, EditSenhaU);
    QWidget::setTabOrder(EditSenhaU, BotOkSenha);
    QWidget::setTabOrder(BotOkSenha, BotCancSenha);
    PainelLogin->hide();
}

void FormFormulasControls::buildNonVisual()
{
    Timer1 = new QTimer(FormFormulas);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // 30000 ms, so each timeout comes 30 seconds after the last once started; the timer is not
    // started here.
    Timer1->setInterval(30000);

    // The main menu's items are both hidden, so the bar takes no room.
    mm1 = new QMenuBar(FormFormulas);
    mm1->setObjectName(QStringLiteral("mm1"));
    Pesquisa1 = mm1->addAction(QStringLiteral("Pesquisa"));
    Pesquisa1->setObjectName(QStringLiteral("Pesquisa1"));
    Pesquisa1->setVisible(false);
    Sair1 = mm1->addAction(QStringLiteral("Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setVisible(false);
    mm1->hide();

    PopupMenu1 = new QMenu(FormFormulas);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption) {
        QAction* action = PopupMenu1->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    UsaravalidadedaMatriaPrima1 = item("UsaravalidadedaMatriaPrima1", QStringLiteral("1 mes"));
    N3meses1 = item("N3meses1", QStringLiteral("2 meses"));
    N6meses1 = item("N6meses1", QStringLiteral("3 meses"));
    N3meses2 = item("N3meses2", QStringLiteral("6 meses"));
    N6meses2 = item("N6meses2", QStringLiteral("1 ano"));
    N1ano1 = item("N1ano1", QStringLiteral("Usar a validade da Matéria Prima"));
    // A custom context menu replaces the edit's standard one; the request gives widget
    // coordinates, hence mapToGlobal before popup.
    DBEdit105->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(DBEdit105, &QWidget::customContextMenuRequested, PopupMenu1,
                     [this](const QPoint& at) { PopupMenu1->popup(DBEdit105->mapToGlobal(at)); });

    // Tab order of the entry controls.
    const auto order = entryControls();
    // Chains each control to the next: 13 links for the 14 entry controls, from EditFormula to
    // DBMemo1.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace korvante::controls
