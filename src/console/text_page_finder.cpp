/*
 * Drives the find bar over the text page: the bar's query changes and step requests arrive here,
 * searches run over the TextPage from an anchor offset, and the chosen match is marked and
 * scrolled to in the TextPageView. The match count in count_ advances one kCountSlice of bytes per
 * tick of a zero-interval single-shot timer until it is complete. Page changes reported by the
 * view restart counting from the changed offset and can drop the current match. current_ holds the
 * selected match's offset or npos; noneInPage_ lets the status say "not found" before the count is
 * finished.
 */
#include "console/text_page_finder.h"

#include "console/find_bar.h"
#include "console/logic/text_page.h"
#include "console/text_page_view.h"

namespace vorpanel {

namespace {
// Bytes counted per turn of the event loop: a few milliseconds, so typing never waits.
constexpr std::size_t kCountSlice = 8 * 1024 * 1024;
} // namespace

TextPageFinder::TextPageFinder(FindBar& bar, TextPageView& view, TextPage& page, QObject* parent)
    : QObject(parent), bar_(bar), view_(view), page_(page) {
    // Single-shot with interval 0: each slice runs on a later turn of the event loop, after
    // pending input, and countSome starts the timer again while the count is incomplete.
    countTimer_.setSingleShot(true);
    countTimer_.setInterval(0);
    connect(&countTimer_, &QTimer::timeout, this, &TextPageFinder::countSome);
    bar_.connectFinder(
        this, [this] { queryChanged(); }, [this](FindDirection direction) { step(direction); });
    connect(&bar_, &FindBar::opened, this, &TextPageFinder::opened);
    connect(&bar_, &FindBar::closed, this, &TextPageFinder::closed);
    connect(&view_, &TextPageView::pageChanged, this, &TextPageFinder::pageChanged);
}

bool TextPageFinder::searching() const {
    // A query that can match nothing counts as not searching, so stepping, counting and status
    // updates all stay idle for it.
    return query_ && !query_->matchesNothing();
}

bool TextPageFinder::countComplete() const {
    return searching() && count_.complete(page_, *query_);
}

void TextPageFinder::finishCount() {
    // The loop body is empty because advance does the work; the loop stops when a slice reports
    // the count done or the query is gone.
    while (searching() && !count_.advance(page_, *query_, kCountSlice)) {
    }
    showStatus();
}

// Where a search starts when there is no current match: the first line in view.
std::size_t TextPageFinder::anchor() const {
    // A current match is used only while its offset still lies within the page; otherwise the
    // search starts at the first byte of the top visible line.
    if (current_ != FindQuery::npos && current_ <= page_.size()) {
        return current_;
    }
    return page_.lineOffset(static_cast<std::size_t>(view_.firstVisibleLine()));
}

void TextPageFinder::queryChanged() {
    query_ = bar_.query();
    // Any count belongs to the previous query, so counting starts over.
    count_.reset();
    if (bar_.empty()) {
        query_.reset();
        current_ = FindQuery::npos;
        view_.setMarks(std::nullopt, current_);
        bar_.showNothing();
        return;
    }
    if (!searching()) {
        current_ = FindQuery::npos;
        view_.setMarks(std::nullopt, current_);
        bar_.showNotFound();
        return;
    }
    const std::size_t found = findNextInPage(page_, *query_, anchor());
    // The old match belonged to the previous query; clearing it means that, when nothing is found,
    // only the new query's marks show and none is current.
    current_ = FindQuery::npos;
    noneInPage_ = found == FindQuery::npos;
    if (noneInPage_) {
        view_.setMarks(query_, current_);
    } else {
        select(found);
    }
    // Counts one slice at once; the timer takes the rest.
    countSome();
}

void TextPageFinder::step(FindDirection direction) {
    if (!searching()) {
        return;
    }
    std::size_t found = FindQuery::npos;
    if (direction == FindDirection::Forward) {
        // Forward starts one byte past the current match so the same match is not found again;
        // with no current match it starts at the anchor.
        found =
            findNextInPage(page_, *query_, current_ != FindQuery::npos ? current_ + 1 : anchor());
    } else {
        found = findPreviousInPage(page_, *query_, anchor());
    }
    noneInPage_ = found == FindQuery::npos;
    // When nothing is found, the current match and its marks stay as they were.
    if (!noneInPage_) {
        select(found);
    }
    showStatus();
}

void TextPageFinder::select(std::size_t offset) {
    current_ = offset;
    view_.setMarks(query_, current_);
    view_.showRange(offset, query_->size());
    showStatus();
}

void TextPageFinder::opened() {
    view_.setHoldView(true);
    // Reopening the bar with text still in it runs the search again.
    if (!bar_.empty()) {
        queryChanged();
    }
}

void TextPageFinder::closed() {
    // The query and count are kept; pageChanged ignores changes while the bar is hidden.
    countTimer_.stop();
    view_.setHoldView(false);
    view_.setMarks(std::nullopt, FindQuery::npos);
}

void TextPageFinder::pageChanged(std::size_t from) {
    if (!searching() || bar_.isHidden()) {
        return;
    }
    count_.changedFrom(from, *query_);
    // New text may hold a match, so the earlier "nothing in the page" no longer holds.
    noneInPage_ = false;
    // The current match is dropped if the bytes at its offset no longer match the query.
    if (current_ != FindQuery::npos && !query_->matchesAt(page_.text(), current_)) {
        current_ = FindQuery::npos;
        view_.setMarks(query_, current_);
    }
    countSome();
}

void TextPageFinder::countSome() {
    if (!searching()) {
        return;
    }
    if (!count_.advance(page_, *query_, kCountSlice)) {
        countTimer_.start();
    }
    showStatus();
}

void TextPageFinder::showStatus() {
    if (!searching()) {
        return;
    }
    const bool complete = count_.complete(page_, *query_);
    // "Not found" needs no selected match, no match counted so far, and either a finished count or
    // a last search that covered the page and found nothing.
    if (current_ == FindQuery::npos && count_.total() == 0 && (complete || noneInPage_)) {
        bar_.showNotFound();
        return;
    }
    std::optional<std::size_t> index;
    if (current_ != FindQuery::npos) {
        // before gives how many matches lie ahead of current_ when the count reaches that far.
        // With two before, the bar shows index 3; otherwise the index stays empty.
        if (const auto before = count_.before(page_, *query_, current_)) {
            index = *before + 1;
        }
    }
    bar_.showCount(index, count_.total(), complete);
}

} // namespace vorpanel
