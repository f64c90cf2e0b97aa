#pragma once
// The find bar under a page: a text box, previous and next, the case button, the count of
// matches and the message when there is none. It only takes the operator's wishes; a
// finder of the page (text page or FST table) does the finding and tells it what to show.
//
// Keys while the bar is open: F3 / Shift+F3 and, in the text box, Enter / Shift+Enter go to
// the next / previous match; Escape closes the bar.

#include "console/logic/find_query.h"
#include "console/logic/find_texts.h"
#include "console/logic/table_search.h"

#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace vorpanel {

class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent = nullptr);

    // Shows the bar and puts the cursor into the text box, its text selected.
    void open();
    // Hides the bar; the finder lets go of the page.
    void close();

    // What to look for; nothing when the text holds a character the code page lacks.
    std::optional<FindQuery> query() const;
    bool empty() const;

    void applyTexts(const FindBarTexts& texts);

    // Hands the operator's wishes to a finder: the query changed, step to the next or the
    // previous match. The calls stop when `finder` goes.
    void connectFinder(QObject* finder, std::function<void()> onQuery,
                       std::function<void(FindDirection)> step);

    // The count: "current / total" ("total" alone without a current match), with "…"
    // while the count is still going.
    void showCount(std::optional<std::size_t> current, std::size_t total, bool complete);
    void showNotFound();
    void showNothing();

    QLineEdit* edit = nullptr;
    QToolButton* previousButton = nullptr;
    QToolButton* nextButton = nullptr;
    QToolButton* caseButton = nullptr;
    QToolButton* closeButton = nullptr;
    QLabel* count = nullptr;
    QLabel* message = nullptr;

signals:
    // The bar was hidden and is shown now.
    void opened();
    // The text or the case button changed.
    void queryChanged();
    void nextRequested();
    void previousRequested();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setNotFoundLook(bool notFound);

    QString notFoundText_;
};

} // namespace vorpanel
