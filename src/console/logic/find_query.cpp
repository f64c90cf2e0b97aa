/*
 * Builds a folded copy of the search text and its Horspool skip tables once in the constructor,
 * then searches byte buffers in place with them. fold_ points at one of two static 256-entry
 * tables, identity when case matters and Windows-1250 lower case otherwise, and every comparison
 * passes the buffer's bytes through it. findIn and countIn share scan, which uses memmem for exact
 * case, memchr over the first byte's two cases for texts under four bytes, and a forward Horspool
 * loop for the rest. The found callback decides whether scanning goes on; findLastIn walks
 * backward with skipBack_.
 */
#include "console/logic/find_query.h"

#include "console/logic/cp1250_case.h"

#include <algorithm>
#include <cstring>

namespace vorpanel {

namespace {

// Entry b holds b itself, or its Windows-1250 lower case when `lower` is set; the function-local
// statics below build each table once.
std::array<unsigned char, 256> makeTable(bool lower) {
    std::array<unsigned char, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        const auto byte = static_cast<unsigned char>(b);
        table[b] = lower ? cp1250ToLower(byte) : byte;
    }
    return table;
}

const std::array<unsigned char, 256>& lowerCase() {
    static const std::array<unsigned char, 256> table = makeTable(true);
    return table;
}

} // namespace

const std::array<unsigned char, 256>& FindQuery::identity() {
    static const std::array<unsigned char, 256> table = makeTable(false);
    return table;
}

FindQuery::FindQuery(std::string_view text, bool matchCase)
    : text_(text), matchCase_(matchCase),
      matchesNothing_(text.empty() || text.find_first_of("\r\n") != std::string_view::npos),
      fold_(matchCase ? &identity() : &lowerCase()) {
    // text_ keeps the raw bytes for memmem, while folded_ is what equalAt compares against.
    folded_.reserve(text_.size());
    for (const char c : text_) {
        folded_ += static_cast<char>(fold(c));
    }
    const std::size_t m = folded_.size();
    // A byte absent from the text, or found only at its end, shifts the window by its whole length
    // m.
    skip_.fill(m);
    skipBack_.fill(m);
    // Each byte at positions 0 to m-2 gets its distance to the end, and a later position
    // overwrites an earlier one; for "abca" that gives a=3, b=2, c=1 and 4 for every other byte.
    for (std::size_t i = 0; i + 1 < m; ++i) {
        skip_[static_cast<unsigned char>(folded_[i])] = m - 1 - i;
    }
    // Walking down from m-1 to 1, a smaller index overwrites a larger one, so each byte keeps its
    // smallest index of at least 1 and a step is never 0; for "abca" that gives b=1, c=2, a=3 and
    // 4 for the rest.
    for (std::size_t i = m; i-- > 1;) {
        skipBack_[static_cast<unsigned char>(folded_[i])] = i;
    }
    if (m > 0) {
        firstLower_ = static_cast<unsigned char>(folded_[0]);
        firstOther_ = firstLower_;
        // Looks for a byte other than the folded first byte that folds to it, which is its upper
        // case; with several, the highest wins, and with none firstOther_ stays equal to
        // firstLower_.
        for (std::size_t b = 0; b < 256; ++b) {
            if (b != firstLower_ && fold(static_cast<char>(b)) == firstLower_) {
                firstOther_ = static_cast<unsigned char>(b);
            }
        }
    }
}

// Reads folded_.size() bytes from `at`; every caller first makes sure that many bytes exist.
bool FindQuery::equalAt(const char* at) const {
    for (std::size_t i = 0; i < folded_.size(); ++i) {
        if (fold(at[i]) != static_cast<unsigned char>(folded_[i])) {
            return false;
        }
    }
    return true;
}

// The length test subtracts only after offset <= size has held, so it cannot wrap.
bool FindQuery::matchesAt(std::string_view bytes, std::size_t offset) const {
    return !matchesNothing_ && offset <= bytes.size() && bytes.size() - offset >= size() &&
           equalAt(bytes.data() + offset);
}

// Below this length a case-blind search looks for the first byte's two cases with the C
// library's byte search, which outruns Horspool's short skips.
constexpr std::size_t kShortText = 4;

template <class Found>
void FindQuery::scan(std::string_view bytes, std::size_t from, std::size_t to,
                     Found&& found) const {
    const std::size_t m = size();
    if (matchesNothing_ || bytes.size() < m) {
        return;
    }
    // Starts past this one leave no room for the text.
    const std::size_t end = std::min(to, bytes.size() - m + 1);
    const char* data = bytes.data();
    if (matchCase_) {
        // The C library's search is the fastest there is for exact bytes.
        for (std::size_t pos = from; pos < end;) {
            // The length covers every start below end plus the m-1 bytes after the last one, so no
            // match found here can start at or after end; for 10 bytes, m 3 and pos 0 the length
            // is 10.
            const void* hit = memmem(data + pos, end - 1 + m - pos, text_.data(), m);
            if (hit == nullptr) {
                return;
            }
            const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
            if (!found(at)) {
                return;
            }
            // Resuming one byte after the hit lets overlapping matches count.
            pos = at + 1;
        }
        return;
    }
    if (m < kShortText) {
        // The next place of each case, looked for again only once it has been passed.
        const auto next = [&](unsigned char byte, std::size_t pos) {
            const void* hit = pos < end ? std::memchr(data + pos, byte, end - pos) : nullptr;
            return hit == nullptr ? end
                                  : static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        };
        std::size_t lower = next(firstLower_, from);
        // With no second case, other sits at end and is never chosen.
        std::size_t other = firstOther_ == firstLower_ ? end : next(firstOther_, from);
        while (true) {
            const std::size_t at = std::min(lower, other);
            if (at >= end) {
                return;
            }
            // memchr has matched only the first byte; equalAt checks the whole window, which fits
            // because at < end.
            if (equalAt(data + at) && !found(at)) {
                return;
            }
            // Only the cursor just used is searched again; the other keeps its place.
            if (at == lower) {
                lower = next(firstLower_, at + 1);
            } else {
                other = next(firstOther_, at + 1);
            }
        }
    }
    const unsigned char last = static_cast<unsigned char>(folded_[m - 1]);
    std::size_t pos = from;
    while (pos < end) {
        const unsigned char key = fold(data[pos + m - 1]);
        if (key == last && equalAt(data + pos) && !found(pos)) {
            return;
        }
        // The skip is keyed on the folded last byte of the window, so after a hit pos still
        // advances by at least 1.
        pos += skip_[key];
    }
}

std::size_t FindQuery::findIn(std::string_view bytes, std::size_t from, std::size_t to) const {
    std::size_t first = npos;
    // Stops at the first start and records it.
    scan(bytes, from, to, [&](std::size_t at) {
        first = at;
        return false;
    });
    return first;
}

std::size_t FindQuery::findLastIn(std::string_view bytes, std::size_t before) const {
    const std::size_t m = size();
    if (matchesNothing_ || bytes.size() < m || before == 0) {
        return npos;
    }
    const char* data = bytes.data();
    const unsigned char first = static_cast<unsigned char>(folded_[0]);
    // Starts at the last start below `before` that leaves room for the text; with 10 bytes, m 3
    // and before 9 that is min(8, 7) = 7.
    std::size_t pos = std::min(before - 1, bytes.size() - m);
    while (true) {
        const unsigned char key = fold(data[pos]);
        if (key == first && equalAt(data + pos)) {
            return pos;
        }
        // Moves back so that the nearest copy of this byte at index 1 or more lines up with pos;
        // an unlisted byte moves back m.
        const std::size_t step = skipBack_[key];
        // Ends instead of wrapping below offset 0.
        if (pos < step) {
            return npos;
        }
        pos -= step;
    }
}

std::size_t FindQuery::countIn(std::string_view bytes, std::size_t from, std::size_t to) const {
    std::size_t count = 0;
    // Returns true every time, so every match up to `to` is counted.
    scan(bytes, from, to, [&](std::size_t) {
        ++count;
        return true;
    });
    return count;
}

} // namespace vorpanel
