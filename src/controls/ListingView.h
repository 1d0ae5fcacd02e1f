#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace korvante::controls {

// A read-only view of many lines of text in a fixed-pitch font, such as the formula listing. The lines are kept as
// Windows-1252 bytes end to end with their offsets and only the lines in sight are drawn: a listing of 800,000
// lines takes a few tens of megabytes, where a text document takes hundreds. It starts with one empty line.
// Dragging the mouse selects whole lines, Ctrl+A selects all, Ctrl+C copies the selection.
class ListingView : public QAbstractScrollArea
{
public:
    explicit ListingView(QWidget* parent = nullptr);

    // Adds the lines below the last one; a view showing its end goes on showing it.
    void appendLines(const QStringList& lines);
    qsizetype lineCount() const { return qsizetype(starts_.size()) - 1; }
    QString line(qsizetype index) const;
    // Every line, joined by line feeds.
    QString toPlainText() const;
    // The selected lines, joined by line feeds (empty when none is).
    QString selectedText() const;
    void selectAll();
    // Gives back the room kept for more lines, once no more are coming for a while.
    void compact();
    // The memory the lines take.
    qsizetype heldBytes() const { return text_.capacity() + qsizetype(starts_.capacity() * sizeof(qsizetype)); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int lineHeight() const;
    int charWidth() const;
    int visibleLines() const;
    qsizetype lineAt(int y) const;
    void updateScrollBars();
    QString text(qsizetype first, qsizetype last) const;

    QByteArray text_;
    std::vector<qsizetype> starts_{0, 0}; // line i runs from starts_[i] to starts_[i + 1]
    qsizetype longest_ = 0;
    qsizetype anchor_ = -1; // the selection runs from anchor_ to cursor_, both included
    qsizetype cursor_ = -1;
};

} // namespace korvante::controls
