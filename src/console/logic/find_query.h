#pragma once
// What the operator looks for: a search text in Windows-1250 bytes, matched with or without
// regard to case (the Polish, Czech and Slovak letters included). A match never holds a line
// break, so an empty text or one with CR or LF matches nothing. Searches read the bytes
// where they are; nothing is copied or folded ahead.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vorpanel {

class FindQuery {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    FindQuery() = default;
    FindQuery(std::string_view text, bool matchCase);

    const std::string& text() const { return text_; }
    bool matchCase() const { return matchCase_; }
    std::size_t size() const { return text_.size(); }
    bool matchesNothing() const { return matchesNothing_; }

    // The first match in `bytes` that starts in [from, to), or npos. The match itself may
    // run past `to`, not past the end of `bytes`.
    std::size_t findIn(std::string_view bytes, std::size_t from, std::size_t to = npos) const;
    // The last match in `bytes` that starts before `before`, or npos.
    std::size_t findLastIn(std::string_view bytes, std::size_t before) const;
    // Matches in `bytes` that start in [from, to); overlapping ones count each.
    std::size_t countIn(std::string_view bytes, std::size_t from, std::size_t to) const;
    bool matchesAt(std::string_view bytes, std::size_t offset) const;
    // True when any match lies in `bytes`.
    bool foundIn(std::string_view bytes) const { return findIn(bytes, 0) != npos; }

private:
    unsigned char fold(char c) const { return (*fold_)[static_cast<unsigned char>(c)]; }
    bool equalAt(const char* at) const;
    // Calls found(offset) for each match starting in [from, to) in order while it returns
    // true.
    template <class Found>
    void scan(std::string_view bytes, std::size_t from, std::size_t to, Found&& found) const;

    std::string text_;
    std::string folded_; // the text as compared: lower case unless the case matters
    bool matchCase_ = false;
    bool matchesNothing_ = true;
    const std::array<unsigned char, 256>* fold_ = &identity();
    // Skips of a Horspool search: forward by the window's last byte, backward by its first.
    std::array<std::size_t, 256> skip_{};
    std::array<std::size_t, 256> skipBack_{};
    // The two cases of the first byte, for short texts that Horspool would step through
    // byte by byte.
    unsigned char firstLower_ = 0;
    unsigned char firstOther_ = 0;

    static const std::array<unsigned char, 256>& identity();
};

} // namespace vorpanel
