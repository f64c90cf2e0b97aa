#pragma once
// The text page widget `Memo`: shows a TextPage, laying out only the visible lines, and
// catches up with the page on a short timer so a burst of chunks costs one repaint. It
// takes no keyboard input; the mouse wheel, the scroll bars and the popup menu work.

#include "console/logic/find_query.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <cstddef>
#include <optional>

namespace vorpanel {

class TextPage;

class TextPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextPageView(TextPage& page, QWidget* parent = nullptr);

    // Brings the last line into view at the next refresh.
    void scrollToEndSoon();
    // Catches up with the page now (the timer does it otherwise).
    void refresh();

    // While held (the find bar is open) text that arrives does not scroll the page.
    void setHoldView(bool hold) { holdView_ = hold; }
    bool holdsView() const { return holdView_; }
    // Marks the matches of `query` in the lines shown, the one at page offset `current` in
    // a colour of its own; no query: no marks.
    void setMarks(std::optional<FindQuery> query, std::size_t current);
    // Scrolls, when needed, so that the page's bytes [offset, offset + length) are in view.
    void showRange(std::size_t offset, std::size_t length);

    int firstVisibleLine() const;
    int visibleLineCount() const;
    // Lines shown after the last refresh.
    int shownLineCount() const { return shownLines_; }

signals:
    // The page changed from this byte offset on; sent by the refresh that shows the change.
    void pageChanged(std::size_t from);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateScrollBars();
    void paintMarks(QPainter& painter, std::string_view line, int x, int y);

    TextPage& page_;
    QTimer timer_;
    int shownLines_ = 1;
    bool scrollToEnd_ = false;
    bool holdView_ = false;
    std::optional<FindQuery> marks_;
    std::size_t currentMark_ = FindQuery::npos;
};

} // namespace vorpanel
