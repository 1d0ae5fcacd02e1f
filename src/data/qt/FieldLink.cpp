#include "data/qt/FieldLink.h"

#include "platform/Dialogs.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace korvante::data {

FieldLink::FieldLink(QWidget* control, Kind kind, DataSource& source, const QString& fieldName)
    : QObject(control), control_(control), kind_(kind), source_(&source), fieldName_(fieldName)
{
    subscription_ = source.Subscribe([this](DataEvent event, const Field* field) { onEvent(event, field); });
    control->installEventFilter(this);
}

FieldLink::FieldLink(QLineEdit* edit, DataSource& source, const QString& fieldName)
    : FieldLink(edit, Kind::LineEdit, source, fieldName)
{
    connect(edit, &QLineEdit::textEdited, this, [this] { userEdited(); });
    connect(edit, &QLineEdit::textChanged, this, [this] { textReplaced(); });
    refresh();
}

FieldLink::FieldLink(QComboBox* combo, DataSource& source, const QString& fieldName)
    : FieldLink(combo, Kind::ComboBox, source, fieldName)
{
    // Only what the user does counts: typing into the edit part, or picking an item.
    if (QLineEdit* edit = combo->lineEdit()) {
        connect(edit, &QLineEdit::textEdited, this, [this] { userEdited(); });
        edit->installEventFilter(this);
    }
    connect(combo, &QComboBox::activated, this, [this] { userEdited(); });
    // Refilling the item list must not lose the value shown.
    const auto itemsChanged = [this] {
        if (!modified_ && !updating_)
            refresh();
    };
    connect(combo->model(), &QAbstractItemModel::modelReset, this, itemsChanged);
    connect(combo->model(), &QAbstractItemModel::rowsRemoved, this, itemsChanged);
    connect(combo->model(), &QAbstractItemModel::rowsInserted, this, itemsChanged);
    refresh();
}

FieldLink::FieldLink(QPlainTextEdit* memo, DataSource& source, const QString& fieldName)
    : FieldLink(memo, Kind::PlainText, source, fieldName)
{
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { userEdited(); });
    refresh();
}

FieldLink::FieldLink(QTextEdit* memo, DataSource& source, const QString& fieldName)
    : FieldLink(memo, Kind::RichText, source, fieldName)
{
    memo->setAcceptRichText(false);
    connect(memo, &QTextEdit::textChanged, this, [this] { userEdited(); });
    refresh();
}

FieldLink::~FieldLink()
{
    if (source_)
        source_->Unsubscribe(subscription_);
}

Field* FieldLink::field() const
{
    ClientDataSet* ds = source_ ? source_->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return nullptr;
    return ds->FindField(fieldName_);
}

QString FieldLink::text() const
{
    if (!control_)
        return {};
    switch (kind_) {
    case Kind::LineEdit:
        return static_cast<QLineEdit*>(control_.data())->text();
    case Kind::ComboBox:
        return static_cast<QComboBox*>(control_.data())->currentText();
    case Kind::PlainText: {
        // Lines are kept with the suite's CR LF.
        QString text = static_cast<QPlainTextEdit*>(control_.data())->toPlainText();
        return text.replace(u'\n', QStringLiteral("\r\n"));
    }
    case Kind::RichText: {
        QString text = static_cast<QTextEdit*>(control_.data())->toPlainText();
        return text.replace(u'\n', QStringLiteral("\r\n"));
    }
    }
    return {};
}

void FieldLink::setText(const QString& text)
{
    if (!control_)
        return;
    updating_ = true;
    switch (kind_) {
    case Kind::LineEdit: {
        auto* edit = static_cast<QLineEdit*>(control_.data());
        // The same text is not set again: setting lays it out anew, for every field at every move of the list.
        if (edit->text() != text)
            edit->setText(text);
        edit->setCursorPosition(0);
        break;
    }
    case Kind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(control_.data());
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
        break;
    }
    case Kind::PlainText:
        static_cast<QPlainTextEdit*>(control_.data())->setPlainText(QString(text).remove(u'\r'));
        break;
    case Kind::RichText:
        static_cast<QTextEdit*>(control_.data())->setPlainText(QString(text).remove(u'\r'));
        break;
    }
    updating_ = false;
}

void FieldLink::refresh()
{
    const Field* current = field();
    if (kind_ == Kind::LineEdit && control_) {
        // Like the suite's edits, a text field's edit takes no more characters than the field keeps.
        const bool bounded =
            current && (current->DataType() == FieldType::String || current->DataType() == FieldType::FixedChar) &&
            current->Size() > 0;
        // Set only when it changes: setting it lays the edit's text out again.
        auto* edit = static_cast<QLineEdit*>(control_.data());
        if (const int limit = bounded ? current->Size() : 32767; edit->maxLength() != limit)
            edit->setMaxLength(limit);
    }
    modified_ = false;
    // An edit of a closed panel is filled when it shows: laying its text out at every move of a list
    // would be wasted. Only on a shown window, whose hidden controls nobody reads.
    stale_ = control_ && kind_ == Kind::LineEdit && !control_->isVisible() && control_->window()->isVisible();
    if (!stale_)
        showFieldValue();
}

void FieldLink::showFieldValue()
{
    const Field* current = field();
    setText(current ? current->AsString() : QString());
}

void FieldLink::textReplaced()
{
    // What the program put into the control after the field's value went stale is the newer of the two.
    if (!updating_)
        stale_ = false;
}

void FieldLink::userEdited()
{
    if (updating_ || modified_)
        return;
    ClientDataSet* ds = source_ ? source_->DataSet() : nullptr;
    const Field* target = field();
    const bool editing = ds && (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert);
    bool allowed = ds && target && !target->ReadOnly() && (editing || (source_->AutoEdit() && !ds->ReadOnly()));
    if (allowed && !editing) {
        // The dataset's own events must not put the field's old value back over what is being typed.
        starting_ = true;
        try {
            ds->Edit();
        } catch (const DataSetError&) {
            allowed = false;
        }
        starting_ = false;
    }
    if (!allowed) {
        QApplication::beep();
        refresh();
        return;
    }
    modified_ = true;
}

bool FieldLink::updateRecord()
{
    if (!modified_)
        return true;
    Field* target = field();
    if (!target) {
        modified_ = false;
        return true;
    }
    const QString typed = text();
    if (kind_ == Kind::PlainText || kind_ == Kind::RichText) {
        // A memo's text is never cut behind the user's back: what the column (or, for a large text, one
        // statement) cannot hold is refused here.
        const bool bounded = target->DataType() == FieldType::String || target->DataType() == FieldType::FixedChar;
        const int limit = bounded && target->Size() > 0 ? target->Size() : MaxLiteralLength;
        if (typed.size() > limit) {
            refusal_ = QStringLiteral("O texto tem %1 caracteres; o campo %2 aceita no máximo %3.")
                           .arg(typed.size())
                           .arg(target->FieldName())
                           .arg(limit);
            return false;
        }
    }
    try {
        target->SetAsString(typed);
    } catch (const DataSetError& error) {
        refusal_ = error.message();
        return false;
    }
    modified_ = false;
    return true;
}

bool FieldLink::takingFocusBack = false;

void FieldLink::refuseLater()
{
    // After the focus change has finished: a message box in the middle of it would tangle the focus.
    if (refusalQueued_)
        return;
    refusalQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refusalQueued_ = false;
            // The rule of the control left may have replaced the refused text meanwhile (a list check empties
            // it): only what is still there is refused.
            if (updateRecord())
                return;
            platform::dialogs().message(refusal_);
            if (!control_)
                return;
            takingFocusBack = true;
            control_->setFocus(Qt::OtherFocusReason);
            takingFocusBack = false;
            if (kind_ == Kind::LineEdit)
                static_cast<QLineEdit*>(control_.data())->selectAll();
            else if (kind_ == Kind::ComboBox && static_cast<QComboBox*>(control_.data())->lineEdit())
                static_cast<QComboBox*>(control_.data())->lineEdit()->selectAll();
        },
        Qt::QueuedConnection);
}

bool FieldLink::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && stale_ && watched == control_) {
        stale_ = false;
        showFieldValue();
    }
    if (event->type() == QEvent::FocusOut && modified_ && control_) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* now = QApplication::focusWidget();
        const bool stillInside = now && (now == control_ || control_->isAncestorOf(now));
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !stillInside && !updateRecord())
            refuseLater();
    }
    return QObject::eventFilter(watched, event);
}

void FieldLink::onEvent(DataEvent event, const Field* changed)
{
    switch (event) {
    case DataEvent::ActiveChanged:
    case DataEvent::DataSetChanged:
    case DataEvent::Scrolled:
        if (!starting_)
            refresh();
        break;
    case DataEvent::RecordChanged:
        if (!starting_ && (!changed || changed == field()))
            refresh();
        break;
    case DataEvent::StateChanged:
        if (!starting_ && source_ && source_->DataSet() && source_->DataSet()->State() == DataSetState::Browse)
            refresh();
        break;
    case DataEvent::UpdateRecord:
        // The row is being posted: what was typed goes with it, or the post stops here.
        if (!updateRecord()) {
            if (control_)
                control_->setFocus(Qt::OtherFocusReason);
            throw DataSetError(refusal_);
        }
        break;
    case DataEvent::Destroyed:
        source_ = nullptr;
        refresh();
        break;
    }
}

} // namespace korvante::data
