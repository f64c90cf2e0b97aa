#pragma once
// The text page widget `Memo`: shows a TextPage, laying out only the visible lines, and
// catches up with the page on a short timer so a burst of chunks costs one repaint. It
// takes no keyboard input; the mouse wheel, the scroll bars and the popup menu work.

#include <QAbstractScrollArea>
#include <QTimer>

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

    int firstVisibleLine() const;
    int visibleLineCount() const;
    // Lines shown after the last refresh.
    int shownLineCount() const { return shownLines_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateScrollBars();

    TextPage& page_;
    QTimer timer_;
    int shownLines_ = 1;
    bool scrollToEnd_ = false;
};

} // namespace vorpanel
