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
    scrollToEnd_ = true;
}

void TextPageView::refresh() {
    const std::size_t changed = page_.takeChangedFrom();
    if (changed == std::string::npos && !scrollToEnd_) {
        return;
    }
    shownLines_ = static_cast<int>(std::min<std::size_t>(page_.lineCount(), INT_MAX));
    updateScrollBars();
    if (scrollToEnd_) {
        scrollToEnd_ = false;
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
    viewport()->update();
}

int TextPageView::firstVisibleLine() const {
    return verticalScrollBar()->value();
}

int TextPageView::visibleLineCount() const {
    const int spacing = std::max(1, fontMetrics().lineSpacing());
    return std::max(1, (viewport()->height() - 2 * kMargin) / spacing);
}

void TextPageView::updateScrollBars() {
    const int visible = visibleLineCount();
    verticalScrollBar()->setRange(0, std::max(0, shownLines_ - visible));
    verticalScrollBar()->setPageStep(visible);
    const int charWidth = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('W')));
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
    const int count = visibleLineCount() + 1;
    const int x = kMargin - horizontalScrollBar()->value();
    int y = kMargin + metrics.ascent();
    for (int i = first; i < std::min(shownLines_, first + count); ++i, y += spacing) {
        painter.drawText(x, y, fromCp1250(page_.line(static_cast<std::size_t>(i))));
    }
}

void TextPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TextPageView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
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
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace vorpanel
