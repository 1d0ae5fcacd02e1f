/*
 * Parses a filter text into a tree and evaluates it against one row's values. parse tokenizes the
 * whole text, then descends from OR through AND and unary forms down to single comparisons,
 * throwing a Portuguese reason as a QString that parse turns into a null result and the error
 * text. Each field name met is recorded, so missingField can check the names against a dataset
 * before matches evaluates the tree, reading each field's value from the span at that field's
 * Index.
 */
#include "data/dataset/FilterExpression.h"

#include "data/dataset/ClientDataSetRow.h"
#include "data/dataset/RegionalSettings.h"

#include <algorithm>

namespace korvante::data {

using DV = driver::Value;

FilterExpression::~FilterExpression() = default;

std::unique_ptr<FilterExpression> FilterExpression::parse(const QString& text, QString* error)
{
    auto expression = std::unique_ptr<FilterExpression>(new FilterExpression);
    expression->tokenize(text);
    expression->position_ = 0;
    // A parse error is thrown as a QString reason and written through error, which must point to a
    // string; the result is then null.
    try {
        expression->root_ = expression->parseOr();
        // Tokens left after a complete expression, as in "a = 1 b", fail the parse.
        if (expression->position_ != expression->tokens_.size())
            throw QStringLiteral("texto inesperado");
    } catch (const QString& reason) {
        *error = reason;
        return nullptr;
    }
    return expression;
}

QString FilterExpression::missingField(const DataSet& dataSet) const
{
    // Names are checked in the order they appear, duplicates included; the first one the dataset
    // lacks is returned, or an empty string when all are found.
    for (const QString& name : names_) {
        if (!dataSet.FindField(name))
            return name;
    }
    return {};
}

bool FilterExpression::matches(const DataSet& dataSet, std::span<const DV> values) const
{
    return evaluate(*root_, dataSet, values);
}

void FilterExpression::tokenize(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c.isLetter() || c == u'_' || c == u'$') {
            // A name starts with a letter, '_' or '$' and may go on with digits; keywords such as
            // AND or NOT are names too, told apart later by atWord.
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
                // Inside quotes a doubled quote stands for one, so 'O''Neil' yields O'Neil; an
                // unclosed text becomes a '?' symbol and fails the parse.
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
            // Two-character operators are tried before single characters, so '<=' is one token;
            // '!=' is stored as '<>' so the rest of the parser sees one spelling.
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

bool FilterExpression::atWord(const char* word) const
{
    // Keywords match without regard to case, so 'Or' and 'OR' both join alternatives.
    return position_ < tokens_.size() && tokens_[position_].kind == Token::Name &&
           tokens_[position_].text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool FilterExpression::atSymbol(const QString& symbol) const
{
    return position_ < tokens_.size() && tokens_[position_].kind == Token::Symbol && tokens_[position_].text == symbol;
}
void FilterExpression::expectSymbol(const QString& symbol)
{
    if (!atSymbol(symbol))
        throw QStringLiteral("esperava \"%1\"").arg(symbol);
    ++position_;
}

// A chain of ORs (or of ANDs) is one node holding every operand, so that a long chain does not nest the
// evaluation, nor the freeing of the tree, one level per operand.
std::unique_ptr<FilterExpression::Node> FilterExpression::parseOr()
{
    // OR binds more loosely than AND: 'a = 1 or b = 2 and c = 3' gives an Or node whose second
    // child is And(b = 2, c = 3).
    auto first = parseAnd();
    if (!atWord("or"))
        return first;
    auto node = std::make_unique<Node>();
    node->kind = Node::Or;
    node->children.push_back(std::move(first));
    while (atWord("or")) {
        ++position_;
        node->children.push_back(parseAnd());
    }
    return node;
}

std::unique_ptr<FilterExpression::Node> FilterExpression::parseAnd()
{
    auto first = parseUnary();
    if (!atWord("and"))
        return first;
    auto node = std::make_unique<Node>();
    node->kind = Node::And;
    node->children.push_back(std::move(first));
    while (atWord("and")) {
        ++position_;
        node->children.push_back(parseUnary());
    }
    return node;
}

std::unique_ptr<FilterExpression::Node> FilterExpression::negation(std::unique_ptr<Node> inner)
{
    auto node = std::make_unique<Node>();
    node->kind = Node::Not;
    node->children.push_back(std::move(inner));
    return node;
}

std::unique_ptr<FilterExpression::Node> FilterExpression::parseUnary()
{
    // Each NOT and parenthesis nests the parse and the evaluation one level deeper: a bound keeps a long run
    // of them from exhausting the stack.
    struct Level
    {
        int& depth;
        // The destructor decrements depth_ on every exit, a throw included, so the count always
        // matches the current nesting.
        ~Level() { --depth; }
    } level{++depth_};
    if (depth_ > MaxNesting)
        throw QStringLiteral("parênteses ou NOT aninhados demais");
    if (atWord("not")) {
        ++position_;
        // NOT before anything wraps its operand in a Not node; several NOTs nest, each counted
        // against MaxNesting.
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
    // Every field named in a condition is recorded in names_, even one that is later negated.
    const QString field = tokens_[position_++].text;
    names_.push_back(field);
    auto node = std::make_unique<Node>();
    node->field = field;
    bool negated = false;
    // After a field name, NOT may only introduce IN: 'x not = 1' is refused.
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
        // 'x not in (1, 2)' becomes Not(In), so a null x, which makes In false, makes the negation
        // true.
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
        // 'x is not null' is built as Not(IsNull).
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

FilterExpression::Literal FilterExpression::parseLiteral()
{
    // A leading minus is allowed only before a number, and its text keeps the sign: '-3' has
    // number -3 and text "-3". A minus before a quoted text is refused.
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

std::optional<int> FilterExpression::compare(const Field& field, const DV& value, const Literal& literal)
{
    const auto order = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    // The comparison is numeric when either the field is numeric or the literal is a number; a
    // side that does not parse as a regional number makes the result nullopt, which every operator
    // treats as false.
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
        // Here the literal is quoted text, parsed as a regional date and time; only Date and
        // Timestamp values compare, while a Time value or an unparsable literal gives nullopt.
        const auto right = RegionalSettings::current().parseDateTime(literal.text);
        if (!right)
            return std::nullopt;
        QDateTime left;
        if (value.kind() == DV::Kind::Date)
            left = wallClockOf(value);
        else if (value.kind() == DV::Kind::Timestamp)
            left = wallClockOf(value);
        else
            return std::nullopt;
        return order(left, *right);
    }
    // Other fields compare their regional text with the literal by QString ordering, which is
    // case-sensitive.
    return order(field.Text(value), literal.text);
}

bool FilterExpression::evaluate(const Node& node, const DataSet& dataSet, std::span<const DV> values)
{
    switch (node.kind) {
    case Node::And:
        // all_of and any_of stop at the first child that decides the result.
        return std::all_of(node.children.begin(), node.children.end(),
                           [&](const auto& child) { return evaluate(*child, dataSet, values); });
    case Node::Or:
        return std::any_of(node.children.begin(), node.children.end(),
                           [&](const auto& child) { return evaluate(*child, dataSet, values); });
    case Node::Not:
        return !evaluate(*node.children[0], dataSet, values);
    default:
        break;
    }
    const Field* field = dataSet.FindField(node.field);
    // A field the dataset does not have, or whose Index falls outside the row's values, makes the
    // condition false rather than throwing; an Index of -1 also lands here through the size_t
    // conversion.
    if (!field || size_t(field->Index()) >= values.size())
        return false;
    const DV& value = values[size_t(field->Index())];
    if (node.kind == Node::IsNull)
        return value.isNull();
    // A null value fails every comparison and IN, so 'x <> 1' leaves out rows where x is null,
    // while 'not x = 1' takes them in.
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
    // Only the six operators parseUnary accepts reach here, so the one left is '>='.
    return *result >= 0;
}

} // namespace korvante::data
