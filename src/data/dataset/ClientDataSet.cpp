#include "data/dataset/ClientDataSet.h"

#include "data/dataset/RegionalSettings.h"

#include <algorithm>
#include <optional>

namespace korvante::data {

using DV = driver::Value;

namespace {

enum class RowStatus { Unmodified, Modified, Inserted, Appending, Deleted };
enum ChangeKind { InsertChange, UpdateChange, DeleteChange };

const DV& nullValue()
{
    static const DV value;
    return value;
}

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

} // namespace

struct ClientDataSet::Row
{
    std::vector<DV> values;
    std::vector<DV> original; // as read or last applied, kept once the row is modified
    RowStatus status = RowStatus::Unmodified;
    quint64 sequence = 0;
};

// ---- filter expressions ----------------------------------------------------------------------------------

class ClientDataSet::FilterExpression
{
public:
    // Null, with the reason, when the text is not an expression this understands.
    static std::unique_ptr<FilterExpression> parse(const QString& text, QString* error)
    {
        auto expression = std::unique_ptr<FilterExpression>(new FilterExpression);
        expression->tokenize(text);
        expression->position_ = 0;
        try {
            expression->root_ = expression->parseOr();
            if (expression->position_ != expression->tokens_.size())
                throw QStringLiteral("texto inesperado");
        } catch (const QString& reason) {
            *error = reason;
            return nullptr;
        }
        return expression;
    }

    // The first field name the expression uses that the dataset lacks; empty when all exist.
    QString missingField(const ClientDataSet& dataSet) const
    {
        for (const QString& name : names_) {
            if (!dataSet.FindField(name))
                return name;
        }
        return {};
    }

    bool matches(const ClientDataSet& dataSet, const std::vector<DV>& values) const
    {
        return evaluate(*root_, dataSet, values);
    }

private:
    struct Token
    {
        enum Kind { Name, Number, Text, Symbol } kind;
        QString text;
        double number = 0;
    };
    struct Literal
    {
        bool isNumber = false;
        double number = 0;
        QString text;
    };
    struct Node
    {
        enum Kind { And, Or, Not, Compare, In, IsNull } kind;
        std::vector<std::unique_ptr<Node>> children;
        QString field;
        QString op;
        std::vector<Literal> literals;
    };

    void tokenize(const QString& text)
    {
        int i = 0;
        const int n = int(text.size());
        while (i < n) {
            const QChar c = text.at(i);
            if (c.isSpace()) {
                ++i;
            } else if (c.isLetter() || c == u'_' || c == u'$') {
                int j = i;
                while (j < n && (text.at(j).isLetterOrNumber() || text.at(j) == u'_' || text.at(j) == u'$'))
                    ++j;
                tokens_.push_back({Token::Name, text.mid(i, j - i)});
                i = j;
            } else if (c.isDigit() || (c == u'.' && i + 1 < n && text.at(i + 1).isDigit())) {
                int j = i;
                while (j < n && (text.at(j).isDigit() || text.at(j) == u'.'))
                    ++j;
                Token token{Token::Number, text.mid(i, j - i)};
                bool ok = false;
                token.number = token.text.toDouble(&ok);
                tokens_.push_back(ok ? token : Token{Token::Symbol, QStringLiteral("?")});
                i = j;
            } else if (c == u'\'') {
                QString value;
                int j = i + 1;
                bool closed = false;
                while (j < n) {
                    if (text.at(j) == u'\'') {
                        if (j + 1 < n && text.at(j + 1) == u'\'') {
                            value += u'\'';
                            j += 2;
                            continue;
                        }
                        closed = true;
                        ++j;
                        break;
                    }
                    value += text.at(j++);
                }
                tokens_.push_back(closed ? Token{Token::Text, value} : Token{Token::Symbol, QStringLiteral("?")});
                i = j;
            } else {
                static const QStringList pairs = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                                  QStringLiteral("!=")};
                const QString two = text.mid(i, 2);
                if (pairs.contains(two)) {
                    tokens_.push_back({Token::Symbol, two == u"!=" ? QStringLiteral("<>") : two});
                    i += 2;
                } else {
                    tokens_.push_back({Token::Symbol, QString(c)});
                    ++i;
                }
            }
        }
    }

    bool atWord(const char* word) const
    {
        return position_ < tokens_.size() && tokens_[position_].kind == Token::Name &&
               tokens_[position_].text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool atSymbol(const QString& symbol) const
    {
        return position_ < tokens_.size() && tokens_[position_].kind == Token::Symbol &&
               tokens_[position_].text == symbol;
    }
    void expectSymbol(const QString& symbol)
    {
        if (!atSymbol(symbol))
            throw QStringLiteral("esperava \"%1\"").arg(symbol);
        ++position_;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (atWord("or")) {
            ++position_;
            auto node = std::make_unique<Node>();
            node->kind = Node::Or;
            node->children.push_back(std::move(left));
            node->children.push_back(parseAnd());
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseUnary();
        while (atWord("and")) {
            ++position_;
            auto node = std::make_unique<Node>();
            node->kind = Node::And;
            node->children.push_back(std::move(left));
            node->children.push_back(parseUnary());
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> negation(std::unique_ptr<Node> inner)
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Not;
        node->children.push_back(std::move(inner));
        return node;
    }

    std::unique_ptr<Node> parseUnary()
    {
        if (atWord("not")) {
            ++position_;
            return negation(parseUnary());
        }
        if (atSymbol(QStringLiteral("("))) {
            ++position_;
            auto inner = parseOr();
            expectSymbol(QStringLiteral(")"));
            return inner;
        }
        if (position_ >= tokens_.size() || tokens_[position_].kind != Token::Name)
            throw QStringLiteral("esperava o nome de um campo");
        const QString field = tokens_[position_++].text;
        names_.push_back(field);
        auto node = std::make_unique<Node>();
        node->field = field;
        bool negated = false;
        if (atWord("not")) {
            ++position_;
            negated = true;
            if (!atWord("in"))
                throw QStringLiteral("esperava IN");
        }
        if (atWord("in")) {
            ++position_;
            node->kind = Node::In;
            expectSymbol(QStringLiteral("("));
            node->literals.push_back(parseLiteral());
            while (atSymbol(QStringLiteral(","))) {
                ++position_;
                node->literals.push_back(parseLiteral());
            }
            expectSymbol(QStringLiteral(")"));
            return negated ? negation(std::move(node)) : std::move(node);
        }
        if (atWord("is")) {
            ++position_;
            node->kind = Node::IsNull;
            if (atWord("not")) {
                ++position_;
                negated = true;
            }
            if (!atWord("null"))
                throw QStringLiteral("esperava NULL");
            ++position_;
            return negated ? negation(std::move(node)) : std::move(node);
        }
        static const QStringList operators = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                              QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
        if (position_ >= tokens_.size() || tokens_[position_].kind != Token::Symbol ||
            !operators.contains(tokens_[position_].text))
            throw QStringLiteral("esperava um operador de comparação");
        node->kind = Node::Compare;
        node->op = tokens_[position_++].text;
        node->literals.push_back(parseLiteral());
        return node;
    }

    Literal parseLiteral()
    {
        bool negative = false;
        if (atSymbol(QStringLiteral("-"))) {
            negative = true;
            ++position_;
        }
        if (position_ >= tokens_.size())
            throw QStringLiteral("esperava um valor");
        const Token& token = tokens_[position_++];
        if (token.kind == Token::Number)
            return {true, negative ? -token.number : token.number,
                    (negative ? QStringLiteral("-") : QString()) + token.text};
        if (token.kind == Token::Text && !negative)
            return {false, 0, token.text};
        throw QStringLiteral("esperava um valor");
    }

    // -1, 0 or 1; nullopt when the two cannot be compared.
    static std::optional<int> compare(const Field& field, const DV& value, const Literal& literal)
    {
        const auto order = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
        if (field.IsNumeric() || literal.isNumber) {
            double left = 0;
            if (field.IsNumeric()) {
                left = numberOf(value);
            } else {
                const auto parsed = RegionalSettings::current().parseFloat(field.Text(value));
                if (!parsed)
                    return std::nullopt;
                left = *parsed;
            }
            double right = literal.number;
            if (!literal.isNumber) {
                const auto parsed = RegionalSettings::current().parseFloat(literal.text);
                if (!parsed)
                    return std::nullopt;
                right = *parsed;
            }
            return order(left, right);
        }
        if (field.IsDateTime()) {
            const auto right = RegionalSettings::current().parseDateTime(literal.text);
            if (!right)
                return std::nullopt;
            QDateTime left;
            if (value.kind() == DV::Kind::Date)
                left = QDateTime(value.asDate(), QTime(0, 0));
            else if (value.kind() == DV::Kind::Timestamp)
                left = value.asTimestamp();
            else
                return std::nullopt;
            return order(left, *right);
        }
        return order(field.Text(value), literal.text);
    }

    static bool evaluate(const Node& node, const ClientDataSet& dataSet, const std::vector<DV>& values)
    {
        switch (node.kind) {
        case Node::And:
            return evaluate(*node.children[0], dataSet, values) && evaluate(*node.children[1], dataSet, values);
        case Node::Or:
            return evaluate(*node.children[0], dataSet, values) || evaluate(*node.children[1], dataSet, values);
        case Node::Not:
            return !evaluate(*node.children[0], dataSet, values);
        default:
            break;
        }
        const Field* field = dataSet.FindField(node.field);
        if (!field || size_t(field->Index()) >= values.size())
            return false;
        const DV& value = values[size_t(field->Index())];
        if (node.kind == Node::IsNull)
            return value.isNull();
        if (value.isNull())
            return false;
        if (node.kind == Node::In) {
            return std::any_of(node.literals.begin(), node.literals.end(), [&](const Literal& literal) {
                const auto result = compare(*field, value, literal);
                return result && *result == 0;
            });
        }
        const auto result = compare(*field, value, node.literals.front());
        if (!result)
            return false;
        const QString& op = node.op;
        if (op == u"=")
            return *result == 0;
        if (op == u"<>")
            return *result != 0;
        if (op == u"<")
            return *result < 0;
        if (op == u">")
            return *result > 0;
        if (op == u"<=")
            return *result <= 0;
        return *result >= 0;
    }

    std::vector<Token> tokens_;
    size_t position_ = 0;
    std::unique_ptr<Node> root_;
    QStringList names_;
};

// ---- client dataset --------------------------------------------------------------------------------------

ClientDataSet::ClientDataSet(QString name, DataSetProvider* provider) : DataSet(std::move(name)), provider_(provider) {}

ClientDataSet::~ClientDataSet()
{
    notify(DataEvent::Destroyed);
}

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
    listeners_.notify(event, field);
}

void ClientDataSet::run(const std::function<void(ClientDataSet&)>& handler)
{
    if (handler) {
        const auto copy = handler; // the handler may replace itself
        copy(*this);
    }
}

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

void ClientDataSet::rebuildVisible(const Row* keep)
{
    const int previous = current_;
    visible_.clear();
    for (const auto& row : rows_) {
        if (row->status == RowStatus::Appending || !filtered_ || !expression_ ||
            expression_->matches(*this, row->values))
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

void ClientDataSet::load()
{
    if (!provider_)
        fail(QStringLiteral("nenhum provedor foi definido."));
    SQLDataSet* source = provider_->DataSet();
    if (!source)
        fail(QStringLiteral("o provedor '%1' não tem conjunto de dados.").arg(provider_->Name()));
    driver::QueryResult result = source->Fetch();
    const std::vector<int> positions = bindFields(result.columns);
    std::vector<std::unique_ptr<Row>> rows;
    rows.reserve(result.rows.size());
    for (auto& values : result.rows) {
        auto row = std::make_unique<Row>();
        row->values.reserve(fields_.size());
        for (size_t i = 0; i < fields_.size(); ++i)
            row->values.push_back(fields_[i]->Adopt(values[size_t(positions[i])]));
        rows.push_back(std::move(row));
    }
    rows_ = std::move(rows);
    deleted_.clear();
    applyKeyMarks();
}

void ClientDataSet::Open()
{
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
    if (active_ && !visible_.empty())
        run(AfterScroll);
}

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
    if (ChangeCount() > 0)
        fail(QStringLiteral("é preciso enviar as alterações pendentes ao banco de dados antes de atualizar os dados."));
    // The current row is found again by its key when there is one, otherwise by its position.
    std::vector<std::pair<int, DV>> key;
    if (const Row* row = currentRow()) {
        for (const auto& field : fields_) {
            if (field->InKey())
                key.emplace_back(field->Index(), row->values[size_t(field->Index())]);
        }
    }
    load();
    const Row* keep = nullptr;
    if (!key.empty()) {
        for (const auto& row : rows_) {
            if (std::all_of(key.begin(), key.end(), [&](const auto& part) {
                    return size_t(part.first) < row->values.size() &&
                           sameValue(row->values[size_t(part.first)], part.second);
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
    if (!active_ || state_ != DataSetState::Browse || !row)
        return;
    buffer_ = row->values;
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
    checkActive();
    auto row = std::make_unique<Row>();
    row->status = RowStatus::Appending;
    row->values.assign(fields_.size(), DV());
    Row* appended = row.get();
    rows_.push_back(std::move(row));
    buffer_ = appended->values;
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
    notify(DataEvent::UpdateRecord);
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    run(BeforePost);
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    try {
        for (const auto& field : fields_) {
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
        row->values = buffer_;
        row->status = RowStatus::Inserted;
        row->sequence = ++changeSequence_;
    } else {
        bool changed = false;
        for (size_t i = 0; i < buffer_.size() && !changed; ++i)
            changed = !sameValue(buffer_[i], row->values[i]);
        if (changed) {
            if (row->status == RowStatus::Unmodified) {
                row->original = row->values;
                row->status = RowStatus::Modified;
                row->sequence = ++changeSequence_;
            }
            row->values = buffer_;
        }
    }
    state_ = DataSetState::Browse;
    buffer_.clear();
    modified_ = false;
    const size_t before = visible_.size();
    rebuildVisible(row);
    const bool hidden = visible_.size() != before;
    if (hidden)
        eof_ = visible_.empty();
    notify(DataEvent::StateChanged);
    notify(hidden ? DataEvent::DataSetChanged : DataEvent::RecordChanged);
    if (hidden)
        notify(DataEvent::Scrolled);
    run(AfterPost);
}

void ClientDataSet::removeRow(const Row* row)
{
    const auto it = std::find_if(rows_.begin(), rows_.end(), [row](const auto& r) { return r.get() == row; });
    if (it == rows_.end())
        return;
    if (row->status == RowStatus::Unmodified || row->status == RowStatus::Modified) {
        std::unique_ptr<Row> gone = std::move(*it);
        if (gone->status == RowStatus::Modified)
            gone->values = gone->original;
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
        rebuildVisible(nullptr);
        eof_ = visible_.empty();
        notify(DataEvent::DataSetChanged);
        notify(DataEvent::StateChanged);
        notify(DataEvent::Scrolled);
    } else {
        notify(DataEvent::StateChanged);
        notify(DataEvent::RecordChanged);
    }
    run(AfterCancel);
    if (appended)
        run(AfterScroll);
}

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
    if (!active_ || !row)
        return;
    state_ = DataSetState::Browse;
    buffer_.clear();
    modified_ = false;
    removeRow(row);
    rebuildVisible(nullptr);
    eof_ = visible_.empty();
    notify(DataEvent::DataSetChanged);
    notify(DataEvent::StateChanged);
    notify(DataEvent::Scrolled);
    run(AfterDelete);
    run(AfterScroll);
}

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

int ClientDataSet::RecordCount()
{
    checkActive();
    return int(std::count_if(visible_.begin(), visible_.end(),
                             [](const Row* row) { return row->status != RowStatus::Appending; }));
}

int ClientDataSet::RecNo() const
{
    return active_ && currentRow() ? current_ + 1 : 0;
}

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
std::unique_ptr<ClientDataSet::FilterExpression> ClientDataSet::parseFilter(const QString& filter) const
{
    if (filter.trimmed().isEmpty())
        return nullptr;
    QString reason;
    std::unique_ptr<FilterExpression> expression = FilterExpression::parse(filter, &reason);
    if (!expression)
        fail(QStringLiteral("expressão de filtro não reconhecida (%1): %2").arg(reason, filter));
    if (active_) {
        const QString missing = expression->missingField(*this);
        if (!missing.isEmpty())
            fail(QStringLiteral("campo '%1' não encontrado.").arg(missing));
    }
    return expression;
}

void ClientDataSet::SetFilter(const QString& filter)
{
    if (!filtered_) {
        filter_ = filter;
        return;
    }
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

bool ClientDataSet::FindKey(const QStringList& values)
{
    checkActive();
    const std::vector<Field*> keys = keyFieldList();
    if (keys.empty())
        fail(QStringLiteral("não há campos-chave definidos."));
    if (size_t(values.size()) > keys.size())
        fail(QStringLiteral("foram dados mais valores do que campos-chave."));
    std::vector<DV> converted;
    for (qsizetype i = 0; i < values.size(); ++i)
        converted.push_back(keys[size_t(i)]->Parse(values[i]));
    return FindKey(converted);
}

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
    for (size_t i = 0; i < values.size(); ++i)
        wanted.push_back(keys[i]->Convert(values[i]));
    for (size_t r = 0; r < visible_.size(); ++r) {
        const Row* row = visible_[r];
        if (row->status == RowStatus::Appending)
            continue;
        bool equal = true;
        for (size_t i = 0; i < wanted.size() && equal; ++i)
            equal = sameValue(row->values[size_t(keys[i]->Index())], wanted[i]);
        if (equal) {
            eof_ = false;
            bof_ = false;
            scrollTo(int(r));
            return true;
        }
    }
    return false;
}

QString ClientDataSet::TableName() const
{
    if (!tableName_.isEmpty())
        return tableName_;
    for (const auto& field : fields_) {
        if (!field->OriginTable().isEmpty())
            return field->OriginTable();
    }
    return {};
}

int ClientDataSet::ChangeCount() const
{
    const auto pending = std::count_if(rows_.begin(), rows_.end(), [](const auto& row) {
        return row->status == RowStatus::Modified || row->status == RowStatus::Inserted;
    });
    return int(pending + qsizetype(deleted_.size()));
}

void ClientDataSet::MergeChangeLog()
{
    for (const auto& row : rows_) {
        if (row->status == RowStatus::Modified || row->status == RowStatus::Inserted) {
            row->status = RowStatus::Unmodified;
            row->original.clear();
        }
    }
    deleted_.clear();
}

void ClientDataSet::applyChange(driver::SQLConnection& connection, const QString& table, const Row& row, int kind)
{
    driver::Transaction* transaction = connection.InTransaction() ? connection.currentTransaction() : nullptr;
    // The columns written are those read from the table itself; computed columns are left out.
    std::vector<const Field*> columns;
    for (const auto& field : fields_) {
        if (field->OriginTable().compare(table, Qt::CaseInsensitive) == 0)
            columns.push_back(field.get());
    }
    if (columns.empty()) {
        for (const auto& field : fields_) {
            if (!field->OriginTable().isEmpty() || tableName_.compare(table, Qt::CaseInsensitive) == 0)
                columns.push_back(field.get());
        }
    }

    if (kind == InsertChange) {
        QStringList names;
        QStringList marks;
        std::vector<DV> parameters;
        for (const Field* field : columns) {
            const DV& value = row.values[size_t(field->Index())];
            if (value.isNull())
                continue; // the column's default applies
            names << field->OriginColumn();
            marks << QStringLiteral("?");
            parameters.push_back(value);
        }
        const QString sql = names.isEmpty()
                                ? QStringLiteral("insert into %1 default values").arg(table)
                                : QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        connection.prepare(sql)->execute(parameters, transaction);
        return;
    }

    // Updates and deletes find the row by its key columns alone, with the values it had when read.
    const std::vector<DV>& located = row.status == RowStatus::Modified ? row.original : row.values;
    QStringList conditions;
    std::vector<DV> keyParameters;
    for (const Field* field : keyFieldList()) {
        const DV& value = located[size_t(field->Index())];
        if (value.isNull()) {
            conditions << QStringLiteral("%1 is null").arg(field->OriginColumn());
        } else {
            conditions << QStringLiteral("%1 = ?").arg(field->OriginColumn());
            keyParameters.push_back(value);
        }
    }
    if (conditions.isEmpty())
        throw DataSetError(
            QStringLiteral("%1: não há campos-chave para localizar a linha na tabela %2.").arg(Name(), table));
    const QString where = conditions.join(QStringLiteral(" and "));

    std::vector<DV> parameters;
    QStringList assignments;
    if (kind == UpdateChange) {
        for (const Field* field : columns) {
            const DV& value = row.values[size_t(field->Index())];
            if (sameValue(value, row.original[size_t(field->Index())]))
                continue;
            assignments << QStringLiteral("%1 = ?").arg(field->OriginColumn());
            parameters.push_back(value);
        }
        if (assignments.isEmpty())
            return;
    }

    // The engine does not say how many rows a statement touched, so the row is looked for first: a change
    // whose row is gone must stay pending rather than be dropped as sent.
    const driver::QueryResult found =
        connection.prepare(QStringLiteral("select count(*) from %1 where %2").arg(table, where))
            ->query(keyParameters, transaction);
    const double count = found.rows.empty() || found.rows.front().empty() ? 0 : numberOf(found.rows.front().front());
    if (count < 1)
        throw DataSetError(QStringLiteral("O registro não foi encontrado ou foi alterado por outro usuário."));
    if (count > 1)
        throw DataSetError(
            QStringLiteral("A chave não identifica um único registro da tabela %1; nada foi alterado.").arg(table));

    if (kind == UpdateChange) {
        parameters.insert(parameters.end(), keyParameters.begin(), keyParameters.end());
        connection
            .prepare(
                QStringLiteral("update %1 set %2 where %3").arg(table, assignments.join(QStringLiteral(", ")), where))
            ->execute(parameters, transaction);
    } else {
        connection.prepare(QStringLiteral("delete from %1 where %2").arg(table, where))
            ->execute(keyParameters, transaction);
    }
}

int ClientDataSet::ApplyUpdates(int maxErrors)
{
    checkActive();
    checkBrowseMode();
    applyErrors_.clear();

    struct Change
    {
        Row* row;
        int kind;
    };
    std::vector<Change> changes;
    for (const auto& row : rows_) {
        if (row->status == RowStatus::Inserted)
            changes.push_back({row.get(), InsertChange});
        else if (row->status == RowStatus::Modified)
            changes.push_back({row.get(), UpdateChange});
    }
    for (const auto& row : deleted_)
        changes.push_back({row.get(), DeleteChange});
    if (changes.empty())
        return 0;
    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return a.row->sequence < b.row->sequence; });

    SQLDataSet* source = provider_ ? provider_->DataSet() : nullptr;
    if (!source || !source->SQLConnection())
        fail(QStringLiteral("nenhuma conexão para enviar as alterações."));
    driver::SQLConnection& connection = *source->SQLConnection();
    const QString table = TableName();
    if (table.isEmpty())
        fail(QStringLiteral("não foi possível saber em que tabela gravar as alterações."));

    // Inside the caller's transaction when the connection holds one; otherwise in one of our own, so that a
    // run stopped by too many refusals leaves nothing behind.
    const bool ownTransaction = !connection.InTransaction();
    if (ownTransaction)
        connection.StartTransaction();
    int errors = 0;
    std::vector<Change> sent;
    try {
        for (const Change& change : changes) {
            try {
                applyChange(connection, table, *change.row, change.kind);
                sent.push_back(change);
            } catch (const driver::DatabaseError& error) {
                ++errors;
                applyErrors_ << error.message();
            } catch (const DataSetError& error) {
                ++errors;
                applyErrors_ << error.message();
            }
            if (maxErrors >= 0 && errors > maxErrors)
                break;
        }
        if (ownTransaction) {
            if (maxErrors >= 0 && errors > maxErrors) {
                connection.Rollback();
                return errors;
            }
            connection.Commit();
        }
    } catch (...) {
        if (ownTransaction && connection.InTransaction()) {
            try {
                connection.Rollback();
            } catch (...) {
            }
        }
        throw;
    }

    for (const Change& change : sent) {
        if (change.kind == DeleteChange) {
            deleted_.erase(std::remove_if(deleted_.begin(), deleted_.end(),
                                          [&](const auto& row) { return row.get() == change.row; }),
                           deleted_.end());
        } else {
            change.row->status = RowStatus::Unmodified;
            change.row->original.clear();
        }
    }
    return errors;
}

const DV& ClientDataSet::ValueAt(int row, int fieldIndex) const
{
    if (!active_ || row < 0 || row >= int(visible_.size()) || fieldIndex < 0 || fieldIndex >= FieldCount())
        return nullValue();
    if (row == current_ && (state_ == DataSetState::Edit || state_ == DataSetState::Insert))
        return buffer_[size_t(fieldIndex)];
    return visible_[size_t(row)]->values[size_t(fieldIndex)];
}

const DV& ClientDataSet::fieldValue(const Field& field) const
{
    const int index = field.Index();
    if (!active_ || index < 0)
        return nullValue();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return size_t(index) < buffer_.size() ? buffer_[size_t(index)] : nullValue();
    const Row* row = currentRow();
    if (!row || size_t(index) >= row->values.size())
        return nullValue();
    return row->values[size_t(index)];
}

void ClientDataSet::setFieldValue(Field& field, DV value)
{
    checkActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        fail(QStringLiteral("o conjunto de dados não está em edição nem em inclusão."));
    buffer_[size_t(field.Index())] = std::move(value);
    modified_ = true;
    notify(DataEvent::RecordChanged, &field);
}

// ---- data source -----------------------------------------------------------------------------------------

DataSource::DataSource(QString name, ClientDataSet* dataSet) : name_(std::move(name))
{
    SetDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (dataSet_)
        dataSet_->Unsubscribe(subscription_);
    forward(DataEvent::Destroyed, nullptr);
}

void DataSource::SetDataSet(ClientDataSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->Unsubscribe(subscription_);
    dataSet_ = dataSet;
    subscription_ = 0;
    if (dataSet_) {
        subscription_ = dataSet_->Subscribe([this](DataEvent event, const Field* field) {
            if (event == DataEvent::Destroyed) {
                dataSet_ = nullptr;
                subscription_ = 0;
                forward(DataEvent::ActiveChanged, nullptr);
                return;
            }
            forward(event, field);
        });
    }
    forward(DataEvent::ActiveChanged, nullptr);
}

int DataSource::Subscribe(DataEventListener listener)
{
    return listeners_.add(std::move(listener));
}

void DataSource::Unsubscribe(int id)
{
    listeners_.remove(id);
}

void DataSource::forward(DataEvent event, const Field* field)
{
    listeners_.notify(event, field);
}

} // namespace korvante::data
