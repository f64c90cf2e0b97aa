#pragma once
// Finding in the text page: the find bar's steps over the page's bytes, and a count of the
// matches that is kept up to date a slice at a time, so that neither typing nor text
// arriving in a page of tens of megabytes waits for a pass over the whole page.

#include "console/logic/find_query.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace vorpanel {

class TextPage;

// The first match starting at or after `from`, else the first one from the top; npos when
// the page holds none.
std::size_t findNextInPage(const TextPage& page, const FindQuery& query, std::size_t from);
// The last match starting before `before`, else the last one of the page; npos when none.
std::size_t findPreviousInPage(const TextPage& page, const FindQuery& query, std::size_t before);

// The number of matches in a page that grows and changes while it is counted.
class MatchCount {
public:
    // Forgets the count: a new query, or a new page.
    void reset();
    // The page's bytes from `offset` on changed (or were cut off): matches that touch them
    // are counted again.
    void changedFrom(std::size_t offset, const FindQuery& query);
    // Counts on over at most `budget` more bytes. True when the count covers the page.
    bool advance(const TextPage& page, const FindQuery& query, std::size_t budget);
    bool complete(const TextPage& page, const FindQuery& query) const;
    // Matches counted so far.
    std::size_t total() const { return count_; }
    // Matches that start before `offset`, once the count has got that far.
    std::optional<std::size_t> before(const TextPage& page, const FindQuery& query,
                                      std::size_t offset) const;

private:
    // Matches starting before scanned_ are in count_.
    std::size_t scanned_ = 0;
    std::size_t count_ = 0;
    // (offset, matches starting before it), at every stride, to go back to after a change.
    std::vector<std::pair<std::size_t, std::size_t>> marks_{{0, 0}};
};

} // namespace vorpanel
