#pragma once
// The find bar on the text page: finds from where the operator is, marks the matches in
// the lines shown and scrolls the current one into view. While the bar is open, text that
// arrives does not move the page; the count follows it, a slice at a time.

#include "console/logic/find_query.h"
#include "console/logic/page_search.h"
#include "console/logic/table_search.h"

#include <QObject>
#include <QTimer>

#include <cstddef>
#include <optional>

namespace vorpanel {

class FindBar;
class TextPage;
class TextPageView;

class TextPageFinder : public QObject {
    Q_OBJECT
public:
    TextPageFinder(FindBar& bar, TextPageView& view, TextPage& page, QObject* parent = nullptr);

    // Page offset of the current match, or npos.
    std::size_t current() const { return current_; }
    const MatchCount& count() const { return count_; }
    bool countComplete() const;
    // Counts the rest of the page now (the event loop does it otherwise).
    void finishCount();

private:
    void queryChanged();
    void step(FindDirection direction);
    void opened();
    void closed();
    void pageChanged(std::size_t from);
    void countSome();
    void select(std::size_t offset);
    void showStatus();
    std::size_t anchor() const;
    bool searching() const;

    FindBar& bar_;
    TextPageView& view_;
    TextPage& page_;
    std::optional<FindQuery> query_;
    std::size_t current_ = FindQuery::npos;
    // The last search went round the whole page and found nothing.
    bool noneInPage_ = false;
    MatchCount count_;
    QTimer countTimer_;
};

} // namespace vorpanel
