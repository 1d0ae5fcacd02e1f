#include "orders/FormulaListing.h"

#include "catalogue/ScreenStates.h"
#include "controls/FormFormulasControls.h"
#include "controls/ListingView.h"
#include "data/Connections.h"
#include "data/DataModules.h"
#include "data/GroupedWrite.h"
#include "data/dataset/RegionalSettings.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace korvante::orders {

namespace {

const QString ListingTable = QStringLiteral("REL_FORMULAS");
// The view repaints and takes "Voltar" at least this often while a build runs.
constexpr qint64 RepaintMilliseconds = 50;

QString field(const char* name)
{
    return QString::fromLatin1(name);
}

// The line as the insert carries it: a quote in a form, a unit or an item's name must not end the text.
QString quoted(QString text)
{
    return text.replace(u'\'', QStringLiteral("''"));
}

} // namespace

QString FormulaLineFailedMessage(const QString& formulaCode)
{
    return QStringLiteral("ERRO TENTANDO SALVAR A FÓRMULA DE CÓDIGO ") + formulaCode;
}

QString PriceLineFailedMessage(const QString& formulaCode)
{
    return QStringLiteral("ERRO TENTANDO SALVAR O PREÇO DA FÓRMULA DE CÓDIGO ") + formulaCode;
}

QString FormulaLine(const QString& name, const QString& form, const std::optional<QString>& capsules,
                    const std::optional<QString>& volume, const QString& unit)
{
    QString line = platform::upperAscii(QString(name).replace(u'\'', u' ') + QStringLiteral(" - ") + form);
    if (capsules)
        line += QStringLiteral(" - Qde.caps: ") + *capsules;
    if (volume)
        line += QStringLiteral(" - ") + *volume;
    if (!unit.isEmpty())
        line += u' ' + unit;
    return line;
}

QString PriceLine(double price)
{
    return QStringLiteral("Preço: R$ ") + data::RegionalSettings::current().formatGrouped(price, 2);
}

QString ItemLine(const QString& component, const QString& quantity, const QString& unit)
{
    return QStringLiteral("   ") + component.leftJustified(40, u'.') + quantity.rightJustified(10, u' ') + u' ' + unit;
}

QString InsertListingLineStatement(int number, const QString& text)
{
    return QStringLiteral("Insert into REL_FORMULAS (CODIGO, LINHARELAT) values (") + QString::number(number) +
           QStringLiteral(", '") + quoted(text) + QStringLiteral("')");
}

QString ListingItemsStatement(const QString& formulaCode)
{
    return QStringLiteral("Select CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, COMPONENTE from "
                          "COMPFORM where CODIGOFORM = ") +
           formulaCode + QStringLiteral(" order by ORDEM");
}

// While a build runs, the main window takes no input but "Voltar": a click elsewhere would act on datasets the
// build is moving through. Dialogs (a line's failure message) still take theirs.
class FormulaListing::InputHold : public QObject
{
public:
    InputHold(QWidget* window, QWidget* stop) : window_(window), stop_(stop) { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            break;
        default:
            return false;
        }
        // The window system hands input to the top-level window, which passes it on to the widget: only the
        // widget's copy is held.
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget == stop_ || widget->window() != window_)
            return false;
        return true;
    }

private:
    QWidget* window_;
    QWidget* stop_;
};

namespace {

class ControlsOff
{
public:
    explicit ControlsOff(data::ClientDataSet& dataSet) : dataSet_(dataSet) { dataSet_.DisableControls(); }
    ~ControlsOff() { dataSet_.EnableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    data::ClientDataSet& dataSet_;
};

} // namespace

void FormulaListing::BitBtn1Click()
{
    if (building_) {
        stopRequested_ = true;
        return;
    }
    if (!ui.RichEdit1->isHidden()) {
        hide();
        return;
    }
    // A build closes DM.Formulas and would throw the formula being entered away.
    if (!ui.BitBtn1->isEnabled() || !ui.PainelItem->isHidden() || !ui.Painel_Pesquisa_Item->isHidden())
        return;
    build();
}

bool FormulaListing::holdCloseRequest()
{
    if (!building_)
        return false;
    stopRequested_ = true;
    closeRequested_ = true;
    return true;
}

void FormulaListing::hide()
{
    ui.btnPesquisar->setEnabled(true);
    ui.btnNovo->setEnabled(true);
    ui.RichEdit1->hide();
    ui.BitBtn1->setText(QStringLiteral("Relatório"));
}

void FormulaListing::build()
{
    // The table is held from the start: another workstation's listing would otherwise make this one wait for
    // the whole of it, and two listings would mix their lines.
    switch (data::PrepareTransactionConnection(DM.SQLConnection_Transacao, DM.SQLConnection1, ListingTable)) {
    case data::Preparation::Ready:
        break;
    case data::Preparation::TableHeld:
        platform::dialogs().message(ListingBusyMessage);
        return;
    case data::Preparation::Failed:
        platform::dialogs().message(data::CentralConnectionMessage);
        return;
    }

    building_ = true;
    stopRequested_ = false;
    pending_.clear();
    sinceRepaint_.start();
    bool committed = false;
    {
        InputHold hold(ui.FormFormulas, ui.BitBtn1);
        data::TDM::ItemReloadSuspension suspension(DM);
        // The formula fields on screen would be redrawn at every formula; they show the closed list at the end.
        ControlsOff controlsOff(DM.Formulas);
        try {
            ui.btnPesquisar->setEnabled(false);
            ui.btnNovo->setEnabled(false);
            ui.RichEdit1->move(8, 64);
            ui.RichEdit1->show();
            ui.BitBtn1->setText(QStringLiteral("Voltar"));
            // Seen at once: emptying a long listing takes a while.
            QApplication::processEvents();

            int line = 0;
            DM.SQLConnection_Transacao.ExecuteDirect(DeleteListingStatement);
            listFormulas(line);
            DM.SQLConnection_Transacao.Commit();
            committed = true;
        } catch (const Stopped&) {
        } catch (...) {
            data::RollbackTransactionConnection(DM);
            endBuild();
            throw;
        }
        if (!committed)
            data::RollbackTransactionConnection(DM);
        endBuild();
    }
}

void FormulaListing::listFormulas(int& line)
{
    // The item queries read in one transaction of their own: outside one, each would start and commit its own.
    data::ReadTransaction reads(DM.SQLConnection1);
    data::ClientDataSet& formulas = DM.Formulas;
    formulas.Open();
    ui.Gauge1->setMaximum(formulas.RecordCount());
    ui.Gauge1->show();
    show(ListingHeading1);
    show(ListingHeading2);
    insert(line, QString());

    int counter = 0;
    data::SQLQuery& items = DM.SQLQuery1;
    while (!formulas.Eof()) {
        ui.Gauge1->setValue(++counter);
        const QString code = formulas.FieldByName(field("CODIGOFORM")).AsString().trimmed();
        items.Close();
        items.SetSQL(ListingItemsStatement(code));
        items.Open();

        show(QStringLiteral(" "));
        insert(++line, QStringLiteral(" "));

        const data::Field& capsules = formulas.FieldByName(field("QDECAPSULAS"));
        const data::Field& volume = formulas.FieldByName(field("VOLUMETOTAL"));
        const QString formulaLine = FormulaLine(
            formulas.FieldByName(field("FORMULA")).AsString(), formulas.FieldByName(field("FORMAFARMA")).AsString(),
            capsules.AsFloat() > 0 ? std::optional(capsules.AsString()) : std::nullopt,
            volume.AsFloat() > 0 ? std::optional(volume.AsString()) : std::nullopt,
            formulas.FieldByName(field("UNIDADE")).AsString());
        show(formulaLine);
        try {
            insert(++line, formulaLine);
        } catch (const std::exception&) {
            // A refused statement leaves the transaction open, so the listing goes on.
            flush();
            platform::dialogs().message(FormulaLineFailedMessage(code));
        }

        repaint();

        const QString priceLine = PriceLine(formulas.FieldByName(field("PRECO")).AsFloat());
        show(priceLine);
        try {
            insert(++line, priceLine);
        } catch (const std::exception&) {
            flush();
            platform::dialogs().message(PriceLineFailedMessage(code));
        }

        while (!items.Eof() && items.FieldByName(field("CODIGOFORM")).AsString().trimmed() == code) {
            const QString itemLine =
                ItemLine(items.FieldByName(field("COMPONENTE")).AsString(), items.FieldByName(field("QDE")).AsString(),
                         items.FieldByName(field("UNID")).AsString());
            show(itemLine);
            insert(++line, itemLine);
            items.Next();
        }
        formulas.Next();
    }
    flush();
    items.Close();
    ui.Gauge1->hide();
}

void FormulaListing::insert(int number, const QString& text)
{
    DM.SQLConnection_Transacao.ExecuteDirect(InsertListingLineStatement(number, text));
}

void FormulaListing::show(const QString& line)
{
    pending_.append(line);
}

void FormulaListing::flush()
{
    if (pending_.isEmpty())
        return;
    ui.RichEdit1->appendLines(pending_);
    pending_.clear();
}

void FormulaListing::repaint()
{
    if (sinceRepaint_.elapsed() < RepaintMilliseconds)
        return;
    flush();
    QApplication::processEvents();
    sinceRepaint_.restart();
    if (stopRequested_)
        throw Stopped{};
}

void FormulaListing::endBuild()
{
    flush();
    ui.RichEdit1->compact();
    try {
        DM.SQLQuery1.Close();
    } catch (...) {
    }
    try {
        DM.Formulas.Close();
    } catch (...) {
    }
    try {
        DM.CompForm.Close();
    } catch (...) {
    }
    ui.Label219->setText(QStringLiteral("Componentes da Fórmula"));
    ui.Gauge1->hide();
    screenStates_.UpdateItemButtons();
    building_ = false;
    stopRequested_ = false;
    // The close request held for the build, however it ended.
    if (closeRequested_) {
        closeRequested_ = false;
        QTimer::singleShot(0, ui.FormFormulas, [window = QPointer<QWidget>(ui.FormFormulas)] {
            if (window)
                window->close();
        });
    }
}

} // namespace korvante::orders
