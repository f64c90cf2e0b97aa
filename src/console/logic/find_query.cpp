#include "console/logic/find_query.h"

#include "console/logic/cp1250_case.h"

#include <algorithm>
#include <cstring>

namespace vorpanel {

namespace {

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
    folded_.reserve(text_.size());
    for (const char c : text_) {
        folded_ += static_cast<char>(fold(c));
    }
    const std::size_t m = folded_.size();
    skip_.fill(m);
    skipBack_.fill(m);
    for (std::size_t i = 0; i + 1 < m; ++i) {
        skip_[static_cast<unsigned char>(folded_[i])] = m - 1 - i;
    }
    for (std::size_t i = m; i-- > 1;) {
        skipBack_[static_cast<unsigned char>(folded_[i])] = i;
    }
}

bool FindQuery::equalAt(const char* at) const {
    for (std::size_t i = 0; i < folded_.size(); ++i) {
        if (fold(at[i]) != static_cast<unsigned char>(folded_[i])) {
            return false;
        }
    }
    return true;
}

bool FindQuery::matchesAt(std::string_view bytes, std::size_t offset) const {
    return !matchesNothing_ && offset <= bytes.size() && bytes.size() - offset >= size() &&
           equalAt(bytes.data() + offset);
}

std::size_t FindQuery::findIn(std::string_view bytes, std::size_t from, std::size_t to) const {
    const std::size_t m = size();
    if (matchesNothing_ || bytes.size() < m) {
        return npos;
    }
    // Starts past this one leave no room for the text.
    const std::size_t end = std::min(to, bytes.size() - m + 1);
    if (from >= end) {
        return npos;
    }
    const char* data = bytes.data();
    if (matchCase_) {
        // The C library's search is the fastest there is for exact bytes.
        const void* hit = memmem(data + from, end - 1 + m - from, text_.data(), m);
        return hit == nullptr ? npos
                              : static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    }
    const unsigned char last = static_cast<unsigned char>(folded_[m - 1]);
    std::size_t pos = from;
    while (pos < end) {
        const unsigned char key = fold(data[pos + m - 1]);
        if (key == last && equalAt(data + pos)) {
            return pos;
        }
        pos += skip_[key];
    }
    return npos;
}

std::size_t FindQuery::findLastIn(std::string_view bytes, std::size_t before) const {
    const std::size_t m = size();
    if (matchesNothing_ || bytes.size() < m || before == 0) {
        return npos;
    }
    const char* data = bytes.data();
    const unsigned char first = static_cast<unsigned char>(folded_[0]);
    std::size_t pos = std::min(before - 1, bytes.size() - m);
    while (true) {
        const unsigned char key = fold(data[pos]);
        if (key == first && equalAt(data + pos)) {
            return pos;
        }
        const std::size_t step = skipBack_[key];
        if (pos < step) {
            return npos;
        }
        pos -= step;
    }
}

std::size_t FindQuery::countIn(std::string_view bytes, std::size_t from, std::size_t to) const {
    std::size_t count = 0;
    for (std::size_t pos = findIn(bytes, from, to); pos != npos; pos = findIn(bytes, pos + 1, to)) {
        ++count;
    }
    return count;
}

} // namespace vorpanel
