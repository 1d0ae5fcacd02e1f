#pragma once

#include "data/dataset/DataSet.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace korvante::data {

// A parsed filter text: comparisons (=, <>, <, >, <=, >=), IN lists, IS [NOT] NULL, AND, OR, NOT and
// parentheses, with numbers and quoted texts; field names ignore case.
class FilterExpression
{
public:
    ~FilterExpression();

    // Null, with the reason, when the text is not an expression this understands.
    static std::unique_ptr<FilterExpression> parse(const QString& text, QString* error);

    // The first field name the expression uses that the dataset lacks; empty when all exist.
    QString missingField(const DataSet& dataSet) const;

    // Whether a row (its values in field order) satisfies the expression.
    bool matches(const DataSet& dataSet, std::span<const driver::Value> values) const;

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

    FilterExpression() = default;

    void tokenize(const QString& text);
    bool atWord(const char* word) const;
    bool atSymbol(const QString& symbol) const;
    void expectSymbol(const QString& symbol);
    std::unique_ptr<Node> parseOr();
    std::unique_ptr<Node> parseAnd();
    std::unique_ptr<Node> negation(std::unique_ptr<Node> inner);
    std::unique_ptr<Node> parseUnary();
    Literal parseLiteral();

    // -1, 0 or 1; nullopt when the two cannot be compared.
    static std::optional<int> compare(const Field& field, const driver::Value& value, const Literal& literal);
    static bool evaluate(const Node& node, const DataSet& dataSet, std::span<const driver::Value> values);

    // Levels of NOT and parentheses an expression may nest.
    static constexpr int MaxNesting = 100;

    std::vector<Token> tokens_;
    size_t position_ = 0;
    int depth_ = 0;
    std::unique_ptr<Node> root_;
    QStringList names_;
};

} // namespace korvante::data
