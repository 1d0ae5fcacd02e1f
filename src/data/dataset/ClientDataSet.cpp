/*
 * Holds a query's result in memory as rows that are browsed, edited, filtered and searched, and
 * keeps the change log that ApplyUpdates later sends. load streams rows from the provider's
 * dataset into single-block Row allocations. visible_ lists the rows the filter lets through, and
 * current_ indexes into it. Edit and Append copy a row into buffer_, where setFieldValue writes;
 * Post stores the buffer back, saving the row's values as read and stamping a change sequence.
 * Every state change goes to subscribed listeners and to the Before/After handlers, which may
 * close, move or post the dataset, so Edit, Append, Post and Delete check state again after
 * calling them.
 */
#include "data/dataset/ClientDataSet.h"

#include "data/dataset/ClientDataSetRow.h"
#include "data/dataset/FilterExpression.h"

#include <QSet>
#include <algorithm>
#include <memory>
#include <new>

namespace korvante::data {

using DV = driver::Value;

namespace {

// A null value returned by reference for reads outside the rows or fields. Because it is static,
// the reference stays valid after the call.
const DV& nullValue()
{
    static const DV value;
    return value;
}

// The long texts a column repeats (directions, procedures, a group's name) are kept once and shared by the rows
// that hold them. A column whose texts mostly differ soon stops being looked at.
class SharedTexts
{
public:
    // Values not held apart pass through unchanged, and so does every value once the column is
    // closed. A value equal to one already seen is replaced by the stored one and counts as a
    // repeat.
    DV take(DV&& value)
    {
        if (closed_ || !value.heldApart())
            return std::move(value);
        if (const auto found = seen_.constFind(value); found != seen_.cend()) {
            ++repeats_;
            return *found;
        }
        // At most 4096 distinct values are remembered; later new values pass through unchanged,
        // though the check below still runs.
        if (seen_.size() < 4096)
            seen_.insert(value);
        // From 256 remembered values on, a column with fewer repeats than distinct values is
        // closed. At 256 distinct values and 100 repeats it closes; at 256 and 300 it stays open
        // and is tested again with each new value.
        if (seen_.size() >= 256 && repeats_ < seen_.size()) {
            closed_ = true;
            seen_.clear();
        }
        return std::move(value);
    }

private:
    QSet<DV> seen_;
    qsizetype repeats_ = 0;
    bool closed_ = false;
};

} // namespace

// The row and its values share one allocation. The count values sit right after the Row object and
// start value-constructed; the destructor finds them there.
std::unique_ptr<ClientDataSet::Row> ClientDataSet::Row::make(size_t count)
{
    void* memory = ::operator new(sizeof(Row) + count * sizeof(DV));
    std::unique_ptr<Row> row(::new (memory) Row(quint32(count)));
    std::uninitialized_value_construct_n(reinterpret_cast<DV*>(row.get() + 1), count);
    return row;
}

// Destroys only the trailing values; the Row's own members are destroyed afterwards by the
// language.
ClientDataSet::Row::~Row()
{
    std::destroy_n(reinterpret_cast<DV*>(this + 1), count);
}

// Integer values carry a scale of decimal places: unscaled 12345 with scale 2 gives 123.45. Every
// other kind goes through asDouble.
double numberOf(const DV& value)
{
    if (value.kind() == DV::Kind::Integer) {
        double result = double(value.unscaled());
        for (int i = 0; i < value.scale(); ++i)
            result /= 10;
        return result;
    }
    return value.asDouble();
}

ClientDataSet::ClientDataSet(QString name, DataSetProvider* provider) : DataSet(std::move(name)), provider_(provider) {}

// Destroyed reaches listeners even while controls are disabled, so they learn that the dataset is
// gone.
ClientDataSet::~ClientDataSet()
{
    notify(DataEvent::Destroyed);
}

// Ids count up from next_ and are not handed out again, so removing an old id cannot hit a later
// listener.
int DataEventListeners::add(DataEventListener listener)
{
    const int id = next_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void DataEventListeners::remove(int id)
{
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; }),
        listeners_.end());
}

// The ids are copied first, and each listener is looked up again before its call. A listener may
// therefore remove itself or others while being notified: removed ones are skipped, and added ones
// wait for the next event. The callback is copied so that removing it during its own call does not
// destroy the running function.
void DataEventListeners::notify(DataEvent event, const Field* field) const
{
    std::vector<int> ids;
    for (const auto& listener : listeners_)
        ids.push_back(listener.first);
    for (int id : ids) {
        const auto it =
            std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; });
        if (it == listeners_.end())
            continue;
        const DataEventListener callback = it->second;
        callback(event, field);
    }
}

int ClientDataSet::Subscribe(DataEventListener listener)
{
    return listeners_.add(std::move(listener));
}

void ClientDataSet::Unsubscribe(int id)
{
    listeners_.remove(id);
}

void ClientDataSet::notify(DataEvent event, const Field* field)
{
    // A post still takes what was typed into the controls.
    if (controlsDisabled_ > 0 && event != DataEvent::UpdateRecord && event != DataEvent::Destroyed)
        return;
    listeners_.notify(event, field);
}

// Disabling nests. Only the call that brings the count back to zero sends ActiveChanged, telling
// listeners to reread what they missed.
void ClientDataSet::EnableControls()
{
    if (controlsDisabled_ > 0 && --controlsDisabled_ == 0)
        notify(DataEvent::ActiveChanged);
}

void ClientDataSet::run(const std::function<void(ClientDataSet&)>& handler)
{
    if (handler) {
        const auto copy = handler; // the handler may replace itself
        copy(*this);
    }
}

// Null when current_ is -1 or lies beyond the visible rows.
ClientDataSet::Row* ClientDataSet::currentRow() const
{
    if (current_ < 0 || current_ >= int(visible_.size()))
        return nullptr;
    return visible_[size_t(current_)];
}

int ClientDataSet::CurrentIndex() const
{
    return currentRow() ? current_ : -1;
}

// Rows being appended are always shown, so a new row cannot vanish under the filter before it is
// posted. The current row becomes keep when it is still visible. Otherwise the old index is
// clamped to the new range, so index 7 with five rows left becomes 4, and nothing visible gives
// -1.
void ClientDataSet::rebuildVisible(const Row* keep)
{
    const int previous = current_;
    visible_.clear();
    for (const auto& row : rows_) {
        if (row->status == RowStatus::Appending || !filtered_ || !expression_ ||
            expression_->matches(*this, row->values()))
            visible_.push_back(row.get());
    }
    const auto found = std::find(visible_.begin(), visible_.end(), keep);
    if (keep && found != visible_.end())
        current_ = int(found - visible_.begin());
    else if (visible_.empty())
        current_ = -1;
    else
        current_ = std::clamp(previous, 0, int(visible_.size()) - 1);
}

// Marks each field as key when keyFields_ holds its name, in any case. With no key names, designed
// fields keep their own marks, while the marks of other fields are all cleared.
void ClientDataSet::applyKeyMarks()
{
    // Designed fields may carry their own key marks.
    if (keyFields_.isEmpty() && HasPersistentFields())
        return;
    for (const auto& field : fields_)
        field->SetInKey(keyFields_.contains(field->FieldName(), Qt::CaseInsensitive));
}

void ClientDataSet::SetKeyFields(const QStringList& names)
{
    keyFields_ = names;
    applyKeyMarks();
}

// Rows are read into a local list and take the place of rows_ only after Fetch returns, so a
// failed fetch leaves the loaded rows as they were. Pending deletions are dropped.
void ClientDataSet::load()
{
    if (!provider_)
        fail(QStringLiteral("nenhum provedor foi definido."));
    SQLDataSet* source = provider_->DataSet();
    if (!source)
        fail(QStringLiteral("o provedor '%1' não tem conjunto de dados.").arg(provider_->Name()));
    // Each row is kept as it is read, so the whole result is never held twice.
    std::vector<int> positions;
    std::vector<SharedTexts> shared;
    std::vector<std::unique_ptr<Row>> rows;
    source->Fetch(
        [&](const std::vector<driver::Column>& columns) {
            // positions maps each field to its column in the result. One SharedTexts per field is
            // started afresh because binding may have changed the fields.
            positions = bindFields(columns);
            shared.assign(fields_.size(), SharedTexts());
        },
        [&](std::vector<DV>& values) {
            std::unique_ptr<Row> row = Row::make(fields_.size());
            const std::span<DV> held = row->values();
            for (size_t i = 0; i < fields_.size(); ++i)
                held[i] = shared[i].take(fields_[i]->Adopt(std::move(values[size_t(positions[i])])));
            rows.push_back(std::move(row));
        });
    // Releases the list's spare capacity before it is kept.
    rows.shrink_to_fit();
    rows_ = std::move(rows);
    deleted_.clear();
    // Key marks are applied again because binding may have created the fields.
    applyKeyMarks();
}

void ClientDataSet::Open()
{
    // Opening an open dataset does nothing. current_ is set to 0 below so that rebuildVisible
    // makes the first row current, or -1 when there are none.
    if (active_)
        return;
    load();
    active_ = true;
    state_ = DataSetState::Browse;
    buffer_.clear();
    modified_ = false;
    current_ = 0;
    rebuildVisible(nullptr);
    eof_ = visible_.empty();
    bof_ = true;
    notify(DataEvent::ActiveChanged);
    run(AfterOpen);
    // AfterOpen may close the dataset, so AfterScroll runs only if it is still open and has a row.
    if (active_ && !visible_.empty())
        run(AfterScroll);
}

// Drops every row and any pending change without sending it.
void ClientDataSet::Close()
{
    if (!active_)
        return;
    active_ = false;
    state_ = DataSetState::Inactive;
    rows_.clear();
    deleted_.clear();
    visible_.clear();
    buffer_.clear();
    modified_ = false;
    current_ = -1;
    eof_ = true;
    bof_ = true;
    notify(DataEvent::ActiveChanged);
    run(AfterClose);
}

void ClientDataSet::Refresh()
{
    checkActive();
    checkBrowseMode();
    // A reload would discard pending changes, so Refresh refuses while any exist.
    if (ChangeCount() > 0)
        fail(QStringLiteral("é preciso enviar as alterações pendentes ao banco de dados antes de atualizar os dados."));
    // The current row is found again by its key when there is one, otherwise by its position.
    std::vector<std::pair<int, DV>> key;
    if (const Row* row = currentRow()) {
        for (const auto& field : fields_) {
            if (field->InKey())
                key.emplace_back(field->Index(), row->values()[size_t(field->Index())]);
        }
    }
    load();
    const Row* keep = nullptr;
    if (!key.empty()) {
        for (const auto& row : rows_) {
            // The first reloaded row whose key values all match is kept, and the size test guards
            // a result with fewer columns. With no key fields, or no matching row, the old
            // position is clamped instead.
            if (std::all_of(key.begin(), key.end(), [&](const auto& part) {
                    return size_t(part.first) < row->values().size() &&
                           sameValue(row->values()[size_t(part.first)], part.second);
                })) {
                keep = row.get();
                break;
            }
        }
    }
    rebuildVisible(keep);
    eof_ = visible_.empty();
    notify(DataEvent::DataSetChanged);
    notify(DataEvent::Scrolled);
}

// UpdateRecord lets the controls write what was typed into the buffer. A listener may post or
// cancel meanwhile, hence the second test. An unmodified edit is cancelled, which also removes a
// new row that received no values.
void ClientDataSet::checkBrowseMode()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    notify(DataEvent::UpdateRecord);
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    if (modified_)
        Post();
    else
        Cancel();
}

void ClientDataSet::checkCanModify() const
{
    if (readOnly_)
        fail(QStringLiteral("não é possível alterar um conjunto de dados somente leitura."));
}

// Editing an empty dataset appends a row instead; editing during an edit or insert does nothing.
void ClientDataSet::Edit()
{
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    if (visible_.empty()) {
        Append();
        return;
    }
    checkCanModify();
    run(BeforeEdit);
    const Row* row = currentRow();
    // BeforeEdit may close, move or change state, so the edit begins only if the dataset is still
    // browsing a row.
    if (!active_ || state_ != DataSetState::Browse || !row)
        return;
    // The edit works on a copy; the row itself changes only when Post stores it.
    buffer_.assign(row->values().begin(), row->values().end());
    state_ = DataSetState::Edit;
    modified_ = false;
    notify(DataEvent::StateChanged);
    run(AfterEdit);
}

void ClientDataSet::Append()
{
    checkActive();
    checkBrowseMode();
    checkCanModify();
    run(BeforeInsert);
    // BeforeInsert may have closed the dataset.
    checkActive();
    // The new row goes to the end of rows_, marked Appending, which keeps it visible under any
    // filter and out of RecordCount, FindKey and ChangeCount until it is posted.
    std::unique_ptr<Row> row = Row::make(fields_.size());
    row->status = RowStatus::Appending;
    Row* appended = row.get();
    rows_.push_back(std::move(row));
    buffer_.assign(appended->values().begin(), appended->values().end());
    state_ = DataSetState::Insert;
    modified_ = false;
    rebuildVisible(appended);
    eof_ = false;
    bof_ = false;
    notify(DataEvent::DataSetChanged);
    notify(DataEvent::StateChanged);
    notify(DataEvent::Scrolled);
    run(AfterInsert);
    run(AfterScroll);
}

void ClientDataSet::Post()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    // Each state test is repeated because UpdateRecord listeners and BeforePost may post or cancel
    // the record themselves.
    notify(DataEvent::UpdateRecord);
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    run(BeforePost);
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    try {
        for (const auto& field : fields_) {
            // A required field left null throws after OnPostError has seen the error. The dataset
            // stays in edit or insert so the value can be supplied.
            if (field->Required() && buffer_[size_t(field->Index())].isNull())
                throw DataSetError(QStringLiteral("O campo '%1' precisa de um valor.").arg(field->FieldName()));
        }
    } catch (const DataSetError& error) {
        if (OnPostError) {
            const auto handler = OnPostError;
            handler(*this, error);
        }
        throw;
    }
    Row* row = currentRow();
    if (state_ == DataSetState::Insert) {
        row->setValues(buffer_);
        row->status = RowStatus::Inserted;
        row->sequence = ++changeSequence_;
    } else {
        // An edit that changes nothing leaves the row's status alone, so nothing is sent for it.
        bool changed = false;
        for (size_t i = 0; i < buffer_.size() && !changed; ++i)
            changed = !sameValue(buffer_[i], row->values()[i]);
        if (changed) {
            // Only the first change to an unmodified row saves its values as read and takes a
            // sequence. Later edits, and edits of inserted rows, keep both, so ApplyUpdates still
            // locates the row by what the database holds.
            if (row->status == RowStatus::Unmodified) {
                row->original = std::make_unique<std::vector<DV>>(row->values().begin(), row->values().end());
                row->status = RowStatus::Modified;
                row->sequence = ++changeSequence_;
            }
            row->setValues(buffer_);
        }
    }
    state_ = DataSetState::Browse;
    buffer_.clear();
    modified_ = false;
    const size_t before = visible_.size();
    rebuildVisible(row);
    // A changed row that the filter now rejects shrinks visible_. The whole view is then reported
    // as changed and scrolled; otherwise only the record is.
    const bool hidden = visible_.size() != before;
    if (hidden)
        eof_ = visible_.empty();
    notify(DataEvent::StateChanged);
    notify(hidden ? DataEvent::DataSetChanged : DataEvent::RecordChanged);
    if (hidden)
        notify(DataEvent::Scrolled);
    run(AfterPost);
}

// Only rows the database holds go to deleted_, and modified ones get their values as read restored
// so the delete can locate them. Inserted and appending rows are simply dropped, since nothing of
// them was sent.
void ClientDataSet::removeRow(const Row* row)
{
    const auto it = std::find_if(rows_.begin(), rows_.end(), [row](const auto& r) { return r.get() == row; });
    if (it == rows_.end())
        return;
    if (row->status == RowStatus::Unmodified || row->status == RowStatus::Modified) {
        std::unique_ptr<Row> gone = std::move(*it);
        if (gone->status == RowStatus::Modified)
            gone->setValues(*gone->original);
        gone->status = RowStatus::Deleted;
        gone->sequence = ++changeSequence_;
        deleted_.push_back(std::move(gone));
    }
    rows_.erase(it);
}

void ClientDataSet::Cancel()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    const bool appended = state_ == DataSetState::Insert;
    state_ = DataSetState::Browse;
    buffer_.clear();
    modified_ = false;
    if (appended) {
        if (const Row* row = currentRow())
            removeRow(row);
        // The appended row was the last one; the row before it becomes current.
        current_ = int(visible_.size());
        // With three rows before the append, visible_ still lists four entries here, so current_
        // is 4, which rebuildVisible clamps to 2.
        rebuildVisible(nullptr);
        eof_ = visible_.empty();
        notify(DataEvent::DataSetChanged);
        notify(DataEvent::StateChanged);
        notify(DataEvent::Scrolled);
    } else {
        // Cancelling an edit only drops the buffer; the row was never changed.
        notify(DataEvent::StateChanged);
        notify(DataEvent::RecordChanged);
    }
    run(AfterCancel);
    if (appended)
        run(AfterScroll);
}

// During an insert, Delete cancels the new row; on an empty dataset it fails.
void ClientDataSet::Delete()
{
    checkActive();
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (visible_.empty())
        fail(QStringLiteral("operação não permitida em um conjunto de dados vazio."));
    checkCanModify();
    run(BeforeDelete);
    const Row* row = currentRow();
    // BeforeDelete may close or move the dataset, so the row is taken only after it runs.
    if (!active_ || !row)
        return;
    // An edit in progress is discarded, not posted, before its row is removed.
    state_ = DataSetState::Browse;
    buffer_.clear();
    modified_ = false;
    removeRow(row);
    // The old index is clamped, so the next row takes the deleted one's place, or the previous row
    // when the last was deleted.
    rebuildVisible(nullptr);
    eof_ = visible_.empty();
    notify(DataEvent::DataSetChanged);
    notify(DataEvent::StateChanged);
    notify(DataEvent::Scrolled);
    run(AfterDelete);
    run(AfterScroll);
}

// The index is taken unchecked; every caller passes one inside visible_.
void ClientDataSet::scrollTo(int index)
{
    current_ = index;
    notify(DataEvent::Scrolled);
    run(AfterScroll);
}

void ClientDataSet::First()
{
    checkActive();
    checkBrowseMode();
    bof_ = true;
    eof_ = visible_.empty();
    if (visible_.empty()) {
        current_ = -1;
        return;
    }
    scrollTo(0);
}

void ClientDataSet::Next()
{
    checkActive();
    checkBrowseMode();
    // At the last row Next sets eof without moving or notifying, so a loop of "while not Eof,
    // Next" visits each row once.
    if (eof_ || visible_.empty()) {
        eof_ = true;
        return;
    }
    if (current_ + 1 < int(visible_.size())) {
        bof_ = false;
        scrollTo(current_ + 1);
    } else {
        eof_ = true;
    }
}

void ClientDataSet::Prior()
{
    checkActive();
    checkBrowseMode();
    if (visible_.empty()) {
        bof_ = true;
        return;
    }
    // At the first row Prior only sets bof.
    if (current_ > 0) {
        eof_ = false;
        scrollTo(current_ - 1);
    } else {
        bof_ = true;
    }
}

void ClientDataSet::Last()
{
    checkActive();
    checkBrowseMode();
    eof_ = true;
    bof_ = visible_.empty();
    if (visible_.empty()) {
        current_ = -1;
        return;
    }
    scrollTo(int(visible_.size()) - 1);
}

// Returns the distance actually moved. With 10 rows and the cursor at index 7, MoveBy(5) moves 2
// and sets eof, and MoveBy(-9) moves -7 and sets bof. A move of zero sends no events.
int ClientDataSet::MoveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    if (visible_.empty()) {
        eof_ = bof_ = true;
        return 0;
    }
    const int target = std::clamp(current_ + distance, 0, int(visible_.size()) - 1);
    const int moved = target - current_;
    eof_ = distance > 0 && moved < distance;
    bof_ = distance < 0 && moved > distance;
    if (moved != 0)
        scrollTo(target);
    return moved;
}

// A closed or empty dataset is at both ends.
bool ClientDataSet::Eof() const
{
    return !active_ || eof_ || visible_.empty();
}

bool ClientDataSet::Bof() const
{
    return !active_ || bof_ || visible_.empty();
}

bool ClientDataSet::IsEmpty() const
{
    if (!active_)
        return true;
    return visible_.empty();
}

// The row being appended is not counted.
int ClientDataSet::RecordCount()
{
    checkActive();
    return int(std::count_if(visible_.begin(), visible_.end(),
                             [](const Row* row) { return row->status != RowStatus::Appending; }));
}

// One-based; 0 when the dataset is closed or has no current row.
int ClientDataSet::RecNo() const
{
    return active_ && currentRow() ? current_ + 1 : 0;
}

// Clamped to the visible rows, so 0 or less goes to the first row and anything past the end goes
// to the last. Choosing the current position sends nothing.
void ClientDataSet::SetRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    if (visible_.empty())
        return;
    const int target = std::clamp(recNo - 1, 0, int(visible_.size()) - 1);
    if (target == current_)
        return;
    eof_ = false;
    bof_ = false;
    scrollTo(target);
}

// The expression of a filter text, checked against the fields when the dataset is open; none for an empty text.
std::unique_ptr<FilterExpression> ClientDataSet::parseFilter(const QString& filter) const
{
    if (filter.trimmed().isEmpty())
        return nullptr;
    QString reason;
    std::unique_ptr<FilterExpression> expression = FilterExpression::parse(filter, &reason);
    if (!expression)
        fail(QStringLiteral("expressão de filtro não reconhecida (%1): %2").arg(reason, filter));
    // A closed dataset's field names are not checked here.
    if (active_) {
        const QString missing = expression->missingField(*this);
        if (!missing.isEmpty())
            fail(QStringLiteral("campo '%1' não encontrado.").arg(missing));
    }
    return expression;
}

// While unfiltered the text is only stored; it is parsed when SetFiltered(true) turns it on, and a
// bad text fails there.
void ClientDataSet::SetFilter(const QString& filter)
{
    if (!filtered_) {
        filter_ = filter;
        return;
    }
    // Parsed before anything changes, so an unreadable text leaves the old filter in place.
    std::unique_ptr<FilterExpression> expression = parseFilter(filter);
    if (active_)
        checkBrowseMode();
    filter_ = filter;
    expression_ = std::move(expression);
    if (active_) {
        rebuildVisible(nullptr);
        notify(DataEvent::DataSetChanged);
        First();
    }
}

void ClientDataSet::SetFiltered(bool filtered)
{
    if (filtered == filtered_)
        return;
    // Turning the filter off drops the expression; turning it on parses the stored text first, so
    // a bad text leaves the dataset unfiltered.
    std::unique_ptr<FilterExpression> expression = filtered ? parseFilter(filter_) : nullptr;
    if (active_)
        checkBrowseMode();
    filtered_ = filtered;
    expression_ = std::move(expression);
    if (active_) {
        rebuildVisible(nullptr);
        notify(DataEvent::DataSetChanged);
        First();
    }
}

// The key named by SetKeyFields, in the order given; otherwise the fields marked as key, in field
// order.
std::vector<Field*> ClientDataSet::keyFieldList() const
{
    std::vector<Field*> keys;
    if (!keyFields_.isEmpty()) {
        for (const QString& name : keyFields_)
            keys.push_back(&FieldByName(name));
    } else {
        for (const auto& field : fields_) {
            if (field->InKey())
                keys.push_back(field.get());
        }
    }
    return keys;
}

// Fewer values than key fields search by the leading fields only. Each text is parsed as its key
// field would take it.
bool ClientDataSet::FindKey(const QStringList& values)
{
    checkActive();
    const std::vector<Field*> keys = keyFieldList();
    if (keys.empty())
        fail(QStringLiteral("não há campos-chave definidos."));
    if (size_t(values.size()) > keys.size())
        fail(QStringLiteral("foram dados mais valores do que campos-chave."));
    std::vector<DV> converted;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const Field& key = *keys[size_t(i)];
        // A text longer than the key holds equals no stored key, though the field would keep its beginning.
        if (key.IsText() && key.Size() > 0 && values[i].size() > key.Size())
            return false;
        try {
            converted.push_back(key.Parse(values[i]));
        } catch (const DataSetError&) {
            return false; // a value the key cannot hold is no key of any row
        }
    }
    return FindKey(converted);
}

// Visible rows are searched in order, and the first match becomes current. A row hidden by the
// filter is never found. When nothing matches, the position stays where it was.
bool ClientDataSet::FindKey(const std::vector<DV>& values)
{
    checkActive();
    checkBrowseMode();
    const std::vector<Field*> keys = keyFieldList();
    if (keys.empty())
        fail(QStringLiteral("não há campos-chave definidos."));
    if (values.size() > keys.size())
        fail(QStringLiteral("foram dados mais valores do que campos-chave."));
    std::vector<DV> wanted;
    try {
        for (size_t i = 0; i < values.size(); ++i)
            wanted.push_back(keys[i]->Convert(values[i]));
    } catch (const DataSetError&) {
        return false; // a value the key cannot hold is no key of any row
    }
    for (size_t r = 0; r < visible_.size(); ++r) {
        const Row* row = visible_[r];
        if (row->status == RowStatus::Appending)
            continue;
        bool equal = true;
        for (size_t i = 0; i < wanted.size() && equal; ++i)
            equal = sameValue(row->values()[size_t(keys[i]->Index())], wanted[i]);
        if (equal) {
            eof_ = false;
            bof_ = false;
            scrollTo(int(r));
            return true;
        }
    }
    return false;
}

// For the current row during an edit or insert, the buffer is read so that what is typed shows.
// Reads out of range give the shared null.
const DV& ClientDataSet::ValueAt(int row, int fieldIndex) const
{
    if (!active_ || row < 0 || row >= int(visible_.size()) || fieldIndex < 0 || fieldIndex >= FieldCount())
        return nullValue();
    if (row == current_ && (state_ == DataSetState::Edit || state_ == DataSetState::Insert))
        return buffer_[size_t(fieldIndex)];
    return visible_[size_t(row)]->values()[size_t(fieldIndex)];
}

const DV& ClientDataSet::fieldValue(const Field& field) const
{
    const int index = field.Index();
    if (!active_ || index < 0)
        return nullValue();
    // During an edit or insert every field reads from the buffer, whatever the row.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return size_t(index) < buffer_.size() ? buffer_[size_t(index)] : nullValue();
    const Row* row = currentRow();
    if (!row || size_t(index) >= row->values().size())
        return nullValue();
    return row->values()[size_t(index)];
}

// Writes only the buffer; the row changes at Post. Setting modified_ makes checkBrowseMode post
// rather than cancel.
void ClientDataSet::setFieldValue(Field& field, DV value)
{
    checkActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        fail(QStringLiteral("o conjunto de dados não está em edição nem em inclusão."));
    buffer_[size_t(field.Index())] = std::move(value);
    modified_ = true;
    notify(DataEvent::RecordChanged, &field);
}

} // namespace korvante::data
