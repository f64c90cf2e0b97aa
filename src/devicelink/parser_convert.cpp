/*
 * Turns collected value texts into record fields. parseInteger and parseReal share skipWhiteSpace
 * and skipSign to read an optional white-space-and-sign prefix. parseDate and parseTime use
 * readPairs, which checks fixed separator positions before writing any two-digit part into the
 * p_dt. No state is kept between calls: results go to the return value, the caller's buffer or the
 * caller's p_dt.
 */
#include "devicelink/parser_convert.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <limits>

namespace vorpanel {

namespace {

bool isWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Two characters as a number, without checking that they are digits; 8-bit arithmetic.
uint8_t pair(std::string_view text, std::size_t at) {
    const auto first = static_cast<unsigned char>(text[at]);
    const auto second = static_cast<unsigned char>(text[at + 1]);
    // Each character's code minus '0', e.g. '0','9' gives 0*10 + 9 = 9.
    return static_cast<uint8_t>((first - 48u) * 10u + (second - 48u));
}

// A two-digit part of a date or time: where it starts and the field it goes into.
struct Part {
    std::size_t at;
    uint8_t p_dt::*field;
};

// Reads the parts of a text of exactly this length in which each part but the last is
// followed by the separator; false, leaving the record unchanged, for any other text.
bool readPairs(std::string_view value, std::size_t length, char separator,
               std::initializer_list<Part> parts, p_dt& when) {
    if (value.size() != length) {
        return false;
    }
    // Every separator sits two characters after its part's start and is checked before any field
    // is written, so a rejected text never leaves a partly filled record.
    for (auto part = parts.begin(); part + 1 < parts.end(); ++part) {
        if (value[part->at + 2] != separator) {
            return false;
        }
    }
    for (const Part& part : parts) {
        when.*part.field = pair(value, part.at);
    }
    return true;
}

std::size_t skipWhiteSpace(std::string_view value) {
    std::size_t i = 0;
    while (i < value.size() && isWhiteSpace(value[i])) {
        ++i;
    }
    return i;
}

// Passes a sign at i, if there is one; true for a minus.
bool skipSign(std::string_view value, std::size_t& i) {
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        return value[i++] == '-';
    }
    return false;
}

} // namespace

std::string_view trimValue(std::string_view value) {
    std::size_t leading = 0;
    while (leading < value.size() && value[leading] == ' ') {
        ++leading;
    }
    // " 5" keeps its blank because only one character would remain; "  12" becomes "12".
    if (leading > 0 && value.size() - leading >= 2) {
        value.remove_prefix(leading);
    }
    std::size_t end = value.size();
    // Stopping at 1 keeps the first character: "   " is not stripped at the front and returns " ".
    while (end > 1 && value[end - 1] == ' ') {
        --end;
    }
    return value.substr(0, end);
}

std::string_view removeBlanks(std::string_view value,
                              std::array<char, Tparser_ParserData::kBufferSize>& out) {
    std::size_t length = 0;
    for (const char c : value) {
        // Characters beyond the buffer's 256 are dropped without notice.
        if (c != ' ' && length < out.size()) {
            out[length++] = c;
        }
    }
    return {out.data(), length};
}

int32_t parseInteger(std::string_view value) {
    std::size_t i = skipWhiteSpace(value);
    const bool negative = skipSign(value, i);
    // Capping at 2^31 keeps magnitude from overflowing on long digit runs and still lets
    // "-2147483648" reach INT32_MIN exactly, while "2147483648" clamps to INT32_MAX.
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; i < value.size() && isDigit(value[i]); ++i) {
        magnitude = std::min(magnitude * 10 + (value[i] - '0'), limit);
    }
    const int64_t result = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(result, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

float parseReal(std::string_view value) {
    std::size_t i = skipWhiteSpace(value);
    const bool negative = skipSign(value, i);
    const std::size_t start = i;
    std::size_t digits = 0;
    for (; i < value.size() && isDigit(value[i]); ++i) {
        ++digits;
    }
    if (i < value.size() && value[i] == '.') {
        ++i;
        for (; i < value.size() && isDigit(value[i]); ++i) {
            ++digits;
        }
    }
    // Digits are counted on both sides of the point, so "." or "-" alone gives 0.
    if (digits == 0) {
        return 0.0f;
    }
    bool tinyExponent = false;
    // An exponent is taken only when a digit follows the optional sign: for "1e+" the range handed
    // on stays "1".
    if (i < value.size() && (value[i] == 'e' || value[i] == 'E')) {
        std::size_t j = i + 1;
        const bool negativeExponent = skipSign(value, j);
        if (j < value.size() && isDigit(value[j])) {
            while (j < value.size() && isDigit(value[j])) {
                ++j;
            }
            i = j;
            tinyExponent = negativeExponent;
        }
    }
    float result = 0.0f;
    // The range starts after the sign, which is applied below.
    const auto [end, error] =
        std::from_chars(value.data() + start, value.data() + i, result, std::chars_format::general);
    (void)end;
    // Only out-of-range needs the exponent's sign: "1e50" becomes infinity, "1e-50" zero.
    if (error == std::errc::result_out_of_range) {
        result = tinyExponent ? 0.0f : std::numeric_limits<float>::infinity();
    } else if (error != std::errc{}) {
        result = 0.0f;
    }
    return negative ? -result : result;
}

void parseDate(std::string_view value, p_dt& when) {
    if (!readPairs(value, 8, '/', {{0, &p_dt::Day}, {3, &p_dt::Month}, {6, &p_dt::Year}}, when)) {
        // The year is the last two digits: "03/25/2024" gives Month 3, Day 25, Year 24.
        readPairs(value, 10, '/', {{0, &p_dt::Month}, {3, &p_dt::Day}, {8, &p_dt::Year}}, when);
    }
}

void parseTime(std::string_view value, p_dt& when) {
    // For "hh:mm" the seconds stay as they were, e.g. "12:34".
    if (!readPairs(value, 5, ':', {{0, &p_dt::Hour}, {3, &p_dt::Minute}}, when)) {
        readPairs(value, 8, ':', {{0, &p_dt::Hour}, {3, &p_dt::Minute}, {6, &p_dt::Second}}, when);
    }
}

} // namespace vorpanel
