/*
 * Draws the lines of a TextPage in a scroll area whose vertical bar counts lines and whose
 * horizontal bar counts pixels. A 50 ms timer calls refresh. refresh takes the page's changed-from
 * offset, updates shownLines_ and the scroll ranges, and emits pageChanged. Painting reads only
 * the lines from firstVisibleLine down to the bottom edge, converting their bytes from
 * Windows-1250. marks_ is the query highlighted in the painted lines, and currentMark_ is the page
 * offset painted in its own colour. Key events are consumed without effect.
 */
#include "console/text_page_view.h"

#include "console/logic/text_page.h"
#include "platform/qt/qstring_cp1250.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace vorpanel {

namespace {
constexpr int kRefreshMs = 50;
// Pixels of inset on each side, used alike in layout, scrolling and painting.
constexpr int kMargin = 2;
} // namespace

TextPageView::TextPageView(TextPage& page, QWidget* parent)
    : QAbstractScrollArea(parent), page_(page) {
    setObjectName(QStringLiteral("Memo"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    timer_.setInterval(kRefreshMs);
    connect(&timer_, &QTimer::timeout, this, &TextPageView::refresh);
    timer_.start();
}

void TextPageView::scrollToEndSoon() {
    // While held, the request is dropped, not deferred, so releasing the hold later does not jump
    // to the end.
    if (!holdView_) {
        scrollToEnd_ = true;
    }
}

void TextPageView::setMarks(std::optional<FindQuery> query, std::size_t current) {
    marks_ = std::move(query);
    currentMark_ = current;
    viewport()->update();
}

void TextPageView::showRange(std::size_t offset, std::size_t length) {
    const std::size_t line = page_.lineOfOffset(offset);
    // A line beyond those shown so far needs a refresh first, so that the scroll range covers it.
    if (line >= static_cast<std::size_t>(shownLines_)) {
        refresh();
    }
    const int visible = visibleLineCount();
    const int target = static_cast<int>(std::min<std::size_t>(line, INT_MAX));
    QScrollBar* vertical = verticalScrollBar();
    // Scrolls only when the line is outside the view, then centres it. With 20 visible lines,
    // target 100 gives value 90; the scroll bar clamps values outside its range.
    if (target < vertical->value() || target >= vertical->value() + visible) {
        vertical->setValue(target - visible / 2);
    }
    const std::string_view text = page_.line(line);
    // The column is clamped to the line's length in case the offset lies past its end.
    const std::size_t column = std::min(offset - page_.lineOffset(line), text.size());
    const QFontMetrics metrics = fontMetrics();
    // Pixel positions are measured on the converted text, so proportional fonts place the range
    // correctly.
    const int left = metrics.horizontalAdvance(fromCp1250(text.substr(0, column)));
    const int right = left + metrics.horizontalAdvance(fromCp1250(text.substr(column, length)));
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width() - 2 * kMargin;
    if (left < horizontal->value() || right > horizontal->value() + width) {
        // If the range's right edge fits within the first screen width, scroll fully left;
        // otherwise put its left edge a third into the view. With width 600, left 900 and right
        // 960, the value becomes 700.
        horizontal->setValue(right <= width ? 0 : left - width / 3);
    }
    viewport()->update();
}

void TextPageView::refresh() {
    const std::size_t changed = page_.takeChangedFrom();
    // npos from the page means nothing changed; with no end scroll pending there is nothing to do.
    if (changed == std::string::npos && !scrollToEnd_) {
        return;
    }
    shownLines_ = static_cast<int>(std::min<std::size_t>(page_.lineCount(), INT_MAX));
    updateScrollBars();
    if (scrollToEnd_) {
        scrollToEnd_ = false;
        // Set after updateScrollBars, so the maximum already includes the new lines.
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
    viewport()->update();
    if (changed != std::string::npos) {
        // Emitted after shownLines_ and the ranges are updated, so handlers that scroll see the
        // new lines.
        emit pageChanged(changed);
    }
}

int TextPageView::firstVisibleLine() const {
    // The vertical value is a line index because the range is set in lines.
    return verticalScrollBar()->value();
}

int TextPageView::visibleLineCount() const {
    const int spacing = std::max(1, fontMetrics().lineSpacing());
    // A viewport 404 pixels high with 20-pixel spacing gives (404 - 4) / 20 = 20 lines; never
    // fewer than 1.
    return std::max(1, (viewport()->height() - 2 * kMargin) / spacing);
}

void TextPageView::updateScrollBars() {
    const int visible = visibleLineCount();
    // The maximum puts the last line at the bottom of the view.
    verticalScrollBar()->setRange(0, std::max(0, shownLines_ - visible));
    verticalScrollBar()->setPageStep(visible);
    const int charWidth = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('W')));
    // Width is estimated from the longest line times the width of 'W', not measured, with the
    // length capped at 1 << 20 characters.
    const int longest = static_cast<int>(std::min<std::size_t>(page_.longestLine(), 1 << 20));
    const int width = longest * charWidth + 2 * kMargin;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(charWidth);
}

void TextPageView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetrics metrics = fontMetrics();
    const int spacing = std::max(1, metrics.lineSpacing());
    const int first = firstVisibleLine();
    // One extra line paints the partly visible line at the bottom.
    const int count = visibleLineCount() + 1;
    const int x = kMargin - horizontalScrollBar()->value();
    int y = kMargin + metrics.ascent();
    for (int i = first; i < std::min(shownLines_, first + count); ++i, y += spacing) {
        const std::string_view line = page_.line(static_cast<std::size_t>(i));
        // Marks are filled before the text, so the text is drawn over its highlight.
        if (marks_) {
            paintMarks(painter, line, x, y);
        }
        painter.drawText(x, y, fromCp1250(line));
    }
}

// Matches are looked for in the line alone, so none runs over a line break.
void TextPageView::paintMarks(QPainter& painter, std::string_view line, int x, int y) {
    const QFontMetrics metrics = fontMetrics();
    // The line's page offset comes from pointer difference, so page_.line must return views into
    // page_.text().
    const std::size_t lineOffset = static_cast<std::size_t>(line.data() - page_.text().data());
    const int top = y - metrics.ascent();
    // Searching again from pos + 1 highlights overlapping matches too.
    for (std::size_t pos = marks_->findIn(line, 0); pos != FindQuery::npos;
         pos = marks_->findIn(line, pos + 1)) {
        const int left = x + metrics.horizontalAdvance(fromCp1250(line.substr(0, pos)));
        const int width = metrics.horizontalAdvance(fromCp1250(line.substr(pos, marks_->size())));
        const bool current = lineOffset + pos == currentMark_;
        painter.fillRect(left, top, width, metrics.height(),
                         current ? QColor(255, 150, 50) : QColor(255, 235, 120));
    }
}

void TextPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A resize changes the visible line count and the viewport width, so both ranges are redone.
    updateScrollBars();
}

void TextPageView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font changes line spacing and character widths, which both the ranges and the
        // painting depend on.
        updateScrollBars();
        viewport()->update();
    }
}

// The page is read-only and takes no keys at all: no typing, caret keys or shortcuts.
void TextPageView::keyPressEvent(QKeyEvent* event) {
    event->accept();
}
void TextPageView::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

bool TextPageView::viewportEvent(QEvent* event) {
    // Key events sent to the viewport are consumed here too, so they never reach the scroll area's
    // own key handling.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace vorpanel
