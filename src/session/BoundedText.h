#pragma once

#include <QString>

namespace korvante {

// A text of at most N characters: a longer value is cut to its first N characters when assigned.
template <int N> class BoundedText
{
public:
    static constexpr int capacity = N;

    BoundedText() = default;
    BoundedText(const QString& text) : text_(text.left(N)) {}
    BoundedText(const char16_t* text) : BoundedText(QString::fromUtf16(text)) {}
    BoundedText& operator=(const QString& text)
    {
        text_ = text.left(N);
        return *this;
    }

    operator const QString&() const { return text_; }
    const QString& text() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }
    bool operator==(const QString& other) const { return text_ == other; }

private:
    QString text_;
};

// Joins texts the way the program's bounded paths are built: the result is cut to N characters.
template <int N> QString bounded(const QString& text)
{
    return text.left(N);
}

} // namespace korvante
