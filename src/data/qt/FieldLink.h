#pragma once

#include "data/dataset/ClientDataSet.h"
#include "data/dataset/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace korvante::data {

// Binds an edit, a combo (typed or picked) or a memo to a field of the dataset behind a data source, as the
// suite's data-aware controls did:
// - the control shows the current row's value, and follows opening, closing, scrolling, posting and cancelling;
// - typing puts the dataset into editing (nothing is typed into a closed or read-only dataset);
// - what was typed reaches the field when the control loses the focus, or when the row is posted;
// - a text the field cannot take is refused where it was typed: a Portuguese message, the focus back in the
//   control, the field keeping its old value.
class FieldLink : public QObject
{
    Q_OBJECT

public:
    FieldLink(QLineEdit* edit, DataSource& source, const QString& fieldName);
    FieldLink(QComboBox* combo, DataSource& source, const QString& fieldName);
    FieldLink(QPlainTextEdit* memo, DataSource& source, const QString& fieldName);
    FieldLink(QTextEdit* memo, DataSource& source, const QString& fieldName);
    ~FieldLink() override;

    QWidget* control() const { return control_; }
    const QString& fieldName() const { return fieldName_; }
    DataSource* dataSource() const { return source_; }
    // The bound field; null while the dataset is closed or has no such field.
    Field* field() const;
    // Whether the control holds typing the field has not received yet.
    bool modified() const { return modified_; }

    // Hands what was typed to the field. False when the field refuses it: the text stays in the control and
    // refusal() says why.
    bool updateRecord();
    const QString& refusal() const { return refusal_; }
    // True while a refusal gives the focus back to its control: the control it leaves then applies no rule that
    // would keep the focus itself, or the two would take it from each other.
    static bool isTakingFocusBack() { return takingFocusBack; }
    // Shows the field's value again, dropping what was typed.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind { LineEdit, ComboBox, PlainText, RichText };

    FieldLink(QWidget* control, Kind kind, DataSource& source, const QString& fieldName);
    QString text() const;
    void setText(const QString& text);
    void showFieldValue();
    void userEdited();
    void textReplaced();
    void onEvent(DataEvent event, const Field* field);
    void refuseLater();

    QPointer<QWidget> control_;
    Kind kind_;
    DataSource* source_;
    QString fieldName_;
    int subscription_ = 0;
    bool modified_ = false;
    bool updating_ = false; // the control is being filled from the field
    bool starting_ = false; // typing is putting the dataset into editing
    bool refusalQueued_ = false;
    bool stale_ = false; // hidden, and not yet showing the field's value
    QString refusal_;
    static bool takingFocusBack;
};

} // namespace korvante::data
