#include "console/logic/page_search.h"

#include "console/logic/text_page.h"

#include <algorithm>

namespace vorpanel {

namespace {

// A change goes back at most this far to a known count.
constexpr std::size_t kMarkStride = 256 * 1024;

// One past the last offset where a match of the query fits in the page.
std::size_t startsEnd(const TextPage& page, const FindQuery& query) {
    return page.size() >= query.size() ? page.size() - query.size() + 1 : 0;
}

} // namespace

std::size_t findNextInPage(const TextPage& page, const FindQuery& query, std::size_t from) {
    const std::size_t hit = query.findIn(page.text(), from);
    if (hit != FindQuery::npos || from == 0) {
        return hit;
    }
    return query.findIn(page.text(), 0, from);
}

std::size_t findPreviousInPage(const TextPage& page, const FindQuery& query, std::size_t before) {
    const std::size_t hit = query.findLastIn(page.text(), before);
    if (hit != FindQuery::npos) {
        return hit;
    }
    return query.findLastIn(page.text(), page.size());
}

void MatchCount::reset() {
    scanned_ = 0;
    count_ = 0;
    marks_.assign(1, {0, 0});
}

void MatchCount::changedFrom(std::size_t offset, const FindQuery& query) {
    // A match starting at s covers bytes up to s + size - 1.
    const std::size_t keep = offset >= query.size() ? offset - query.size() + 1 : 0;
    if (keep >= scanned_) {
        return;
    }
    while (marks_.size() > 1 && marks_.back().first > keep) {
        marks_.pop_back();
    }
    scanned_ = marks_.back().first;
    count_ = marks_.back().second;
}

bool MatchCount::advance(const TextPage& page, const FindQuery& query, std::size_t budget) {
    const std::size_t end = startsEnd(page, query);
    if (scanned_ > end) {
        // The page is shorter than counted and nobody said so: count it all again.
        reset();
    }
    const std::size_t room = end > scanned_ ? end - scanned_ : 0;
    const std::size_t stop = scanned_ + std::min(room, std::max<std::size_t>(budget, 1));
    while (scanned_ < stop) {
        const std::size_t nextMark = (scanned_ / kMarkStride + 1) * kMarkStride;
        const std::size_t to = std::min(stop, nextMark);
        count_ += query.countIn(page.text(), scanned_, to);
        scanned_ = to;
        if (to == nextMark) {
            marks_.emplace_back(scanned_, count_);
        }
    }
    return scanned_ == end;
}

bool MatchCount::complete(const TextPage& page, const FindQuery& query) const {
    return scanned_ == startsEnd(page, query);
}

std::optional<std::size_t> MatchCount::before(const TextPage& page, const FindQuery& query,
                                              std::size_t offset) const {
    if (offset > scanned_) {
        return std::nullopt;
    }
    const auto mark =
        std::upper_bound(marks_.begin(), marks_.end(), offset,
                         [](std::size_t value, const auto& m) { return value < m.first; }) -
        1;
    return mark->second + query.countIn(page.text(), mark->first, offset);
}

} // namespace vorpanel
