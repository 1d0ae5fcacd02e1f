/*
 * Keeps appended lines as Windows-1252 bytes in one QByteArray with a vector of start offsets, and
 * paints only the lines from the vertical scroll value to the bottom of the viewport. Vertical
 * scrolling counts lines and horizontal scrolling counts pixels; updateScrollBars recomputes both
 * ranges whenever the line count, the size or the font changes. The selection is a range of whole
 * lines from anchor_ to cursor_, set by a mouse press and drag, and selectedText joins those lines
 * for copying.
 */
#include "controls/ListingView.h"

#include "platform/Cp1252.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace korvante::controls {

namespace {
// Pixel gap at the top and left, and counted again on the right when sizing the horizontal range.
constexpr int Margin = 4;
}

ListingView::ListingView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The offsets start as {0, 0}, so lineCount() is already 1, an empty line.
    updateScrollBars();
}

void ListingView::appendLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    QScrollBar* bar = verticalScrollBar();
    // Read before the append raises the maximum: a view at the bottom follows the new lines, and
    // any other view keeps its place.
    const bool atEnd = bar->value() >= bar->maximum();
    starts_.reserve(starts_.size() + size_t(lines.size()));
    for (const QString& line : lines) {
        const QByteArray bytes = platform::toCp1252(line);
        text_.append(bytes);
        starts_.push_back(text_.size());
        // One byte per character in Windows-1252, so this is the longest line's character count,
        // which sizes the horizontal range.
        longest_ = std::max(longest_, bytes.size());
    }
    updateScrollBars();
    if (atEnd)
        bar->setValue(bar->maximum());
    viewport()->update();
}

void ListingView::compact()
{
    // Frees the spare capacity; the next append grows the buffers again.
    text_.squeeze();
    starts_.shrink_to_fit();
}

QString ListingView::line(qsizetype index) const
{
    if (index < 0 || index >= lineCount())
        return QString();
    // fromRawData wraps the slice without copying it, and decoding makes the QString.
    return platform::fromCp1252(QByteArray::fromRawData(text_.constData() + starts_[size_t(index)],
                                                        starts_[size_t(index) + 1] - starts_[size_t(index)]));
}

QString ListingView::text(qsizetype first, qsizetype last) const
{
    QStringList lines;
    // A last beyond the final line stops at the final line.
    for (qsizetype i = first; i <= last && i < lineCount(); ++i)
        lines << line(i);
    return lines.join(u'\n');
}

QString ListingView::toPlainText() const
{
    return text(0, lineCount() - 1);
}

QString ListingView::selectedText() const
{
    // -1 means that nothing has been selected yet.
    if (anchor_ < 0 || cursor_ < 0)
        return QString();
    return text(std::min(anchor_, cursor_), std::max(anchor_, cursor_));
}

void ListingView::selectAll()
{
    anchor_ = 0;
    cursor_ = lineCount() - 1;
    viewport()->update();
}

int ListingView::lineHeight() const
{
    // Never zero, since visibleLines and lineAt divide by it.
    return std::max(1, fontMetrics().lineSpacing());
}

int ListingView::charWidth() const
{
    // The width of "M" is taken as every character's width, which holds for a fixed-pitch font.
    return std::max(1, fontMetrics().horizontalAdvance(u'M'));
}

int ListingView::visibleLines() const
{
    // A 404-pixel viewport with 16-pixel lines gives (404 - 4) / 16 = 25 lines, and never fewer
    // than 1.
    return std::max(1, (viewport()->height() - Margin) / lineHeight());
}

qsizetype ListingView::lineAt(int y) const
{
    const qsizetype index = verticalScrollBar()->value() + qsizetype(std::max(0, y - Margin) / lineHeight());
    return std::clamp<qsizetype>(index, 0, lineCount() - 1);
}

void ListingView::updateScrollBars()
{
    const int visible = visibleLines();
    QScrollBar* vertical = verticalScrollBar();
    // The maximum is the first line of the last full page: 1000 lines with 25 visible give 0 to
    // 975.
    vertical->setRange(0, int(std::max<qsizetype>(0, lineCount() - visible)));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);
    QScrollBar* horizontal = horizontalScrollBar();
    // The longest line's width plus both margins; anything wider than the viewport becomes scroll
    // range.
    const qsizetype width = longest_ * charWidth() + 2 * Margin;
    horizontal->setRange(0, int(std::max<qsizetype>(0, width - viewport()->width())));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(charWidth());
}

void ListingView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const int height = lineHeight();
    const int ascent = fontMetrics().ascent();
    const int x = Margin - horizontalScrollBar()->value();
    const qsizetype first = verticalScrollBar()->value();
    // One line past what fits is drawn, so a partly visible line at the bottom still appears.
    const qsizetype last = std::min(lineCount() - 1, first + visibleLines());
    const qsizetype selectedFirst = std::min(anchor_, cursor_);
    const qsizetype selectedLast = std::max(anchor_, cursor_);
    for (qsizetype i = first; i <= last; ++i) {
        const int top = Margin + int(i - first) * height;
        const bool selected = anchor_ >= 0 && i >= selectedFirst && i <= selectedLast;
        if (selected)
            painter.fillRect(QRect(0, top, viewport()->width(), height), palette().color(QPalette::Highlight));
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        // drawText takes a baseline, so the ascent is added to the line's top.
        painter.drawText(x, top + ascent, line(i));
    }
}

void ListingView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ListingView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes the line height and character width, and with them both ranges.
    if (event->type() == QEvent::FontChange)
        updateScrollBars();
}

void ListingView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        if (const QString selected = selectedText(); !selected.isEmpty())
            QApplication::clipboard()->setText(selected);
    } else if (event->matches(QKeySequence::MoveToStartOfDocument)) {
        verticalScrollBar()->setValue(0);
    } else if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    } else {
        // Keys not handled here go to the base class, which scrolls with the arrow and page keys.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ListingView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const qsizetype at = lineAt(int(event->position().y()));
    // Shift extends the selection from its anchor; without an anchor, or without Shift, a new
    // selection starts at the pressed line.
    if (!(event->modifiers() & Qt::ShiftModifier) || anchor_ < 0)
        anchor_ = at;
    cursor_ = at;
    viewport()->update();
}

void ListingView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || anchor_ < 0)
        return QAbstractScrollArea::mouseMoveEvent(event);
    const int y = int(event->position().y());
    // Dragging past the edges scrolls on.
    if (y < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (y > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // lineAt clamps, so past an edge the cursor lands on the first or last visible line after the
    // scroll.
    cursor_ = lineAt(y);
    viewport()->update();
}

} // namespace korvante::controls
