/*
 * Turns one FST record into the labelled lines of the text page and a seven-cell table row, plus a
 * date key and the result as a number. The date bytes pass through fstYear and a range check, then
 * render through the regional callback or the fixed pattern; impossible dates show their raw
 * numbers. The result is the trimmed instrument text or the float rounded to three decimals, and
 * the same rounded text is parsed back for the spreadsheet. Type and status words are matched in
 * Windows-1250 lower case against known phrases and replaced by language texts; other type text
 * passes through with byte mends.
 */
#include "console/logic/fst_block.h"

#include "console/logic/cp1250_case.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vorpanel {

namespace {

bool leapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12; fstDateTime checks that before calling.
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(int y, int m, int d) {
    // Counting years from March puts the leap day at the end of the year; era counts 400-year
    // cycles, yoe runs 0 to 399, doy is the day from March 1 and doe the day within the era.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Subtracting 719468 moves the origin to 1970-01-01: for that date y = 1969, era = 4, yoe =
    // 369, doy = 306 and doe = 135080, and 4 * 146097 + 135080 = 719468, which gives 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::string_view trimBlanksAndControls(std::string_view text) {
    // Every byte up to and including the space counts as blank, so NUL and the other control bytes
    // are trimmed too.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string labelled(std::string_view label, std::string_view value) {
    std::string line;
    line.reserve(label.size() + 2 + value.size());
    line.append(label);
    line += ": ";
    line.append(value);
    return line;
}

// The number to three decimals, an exact half rounded away from zero, as the pattern "0.000"
// does. The rounding works on the shortest decimal text of the float (what the instrument
// sent), so 0.0635 is a half even though its binary value lies a little below it. A result
// that rounds to zero has no sign.
std::string threeDecimals(float value) {
    char shortest[64];
    // Fixed format without a precision writes the shortest decimal text that reads back to the
    // same float.
    const auto written =
        std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::fixed);
    const bool negative = shortest[0] == '-';
    const std::string_view text(shortest + (negative ? 1 : 0),
                                written.ptr - shortest - (negative ? 1 : 0));
    const std::size_t dot = text.find('.');
    std::string digits(text.substr(0, dot)); // integer digits, then exactly three decimals
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    for (std::size_t i = 0; i < 3; ++i) {
        // Keeps three decimals and pads with zeros; 0.0635 gives digits "0063".
        digits += i < fraction.size() ? fraction[i] : '0';
    }
    // Only the fourth decimal decides; at 5 or above the last kept digit goes up, so "0063"
    // becomes "0064", shown as 0.064.
    if (fraction.size() > 3 && fraction[3] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') {
            digits[--i] = '0';
        }
        // Nines all the way through carry into a new leading 1: 9.9995 gives "9999", then "0000",
        // then "10000", which prints as 10.000.
        if (i == 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[i - 1];
        }
    }
    std::string r;
    // A value that rounds to all zeros, such as -0.0004, loses its minus and prints 0.000.
    if (negative && digits.find_first_not_of('0') != std::string::npos) {
        r += '-';
    }
    r.append(digits, 0, digits.size() - 3);
    r += '.';
    r.append(digits, digits.size() - 3, 3);
    return r;
}

} // namespace

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty `from` would be found at every position, so the text is returned as it is.
    if (from.empty()) {
        return text;
    }
    std::size_t pos = text.find(from);
    while (pos != std::string::npos) {
        text.replace(pos, from.size(), to);
        // The search resumes after the inserted text, so a `to` that contains `from` is not
        // replaced again.
        pos = text.find(from, pos + to.size());
    }
    return text;
}

std::string formatDateTimeFixed(const CivilDateTime& v) {
    char buffer[48];
    if (v.midnight()) {
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", v.day, v.month, v.year);
    } else {
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d:%02d:%02d", v.day, v.month,
                      v.year, v.hour, v.minute, v.second);
    }
    return buffer;
}

int fstYear(std::uint8_t year) {
    // For example 24 gives 2024, 95 gives 1995 and 100 gives 2000.
    if (year <= 90) {
        return 2000 + year;
    }
    if (year <= 100) {
        return 1900 + year;
    }
    return year;
}

std::int64_t secondsFrom1899(const CivilDateTime& v) {
    // Adding 25569 days moves the origin from 1970-01-01 back to 1899-12-30, so 1970-01-01
    // 00:00:00 gives 25569 * 86400 = 2209161600.
    return (daysFromCivil(v.year, v.month, v.day) + 25569) * 86400 + v.hour * 3600 + v.minute * 60 +
           v.second;
}

std::optional<CivilDateTime> fstDateTime(const FstTime& t) {
    CivilDateTime v{fstYear(t.year), t.month, t.day, t.hour, t.minute, t.second};
    // The month test comes first, so daysInMonth only sees months 1 to 12 and its table index
    // stays in range.
    if (v.month < 1 || v.month > 12 || v.day < 1 || v.day > daysInMonth(v.year, v.month) ||
        v.hour > 23 || v.minute > 59 || v.second > 59) {
        return std::nullopt;
    }
    return v;
}

std::string fstDateText(const FstTime& t, const RegionalFormat& format) {
    const bool none =
        t.second == 0 && t.minute == 0 && t.hour == 0 && t.day == 0 && t.month == 0 && t.year == 0;
    if (none) {
        return {};
    }
    if (const auto value = fstDateTime(t)) {
        // An empty formatDateTime function falls back to the fixed rendering.
        return format.formatDateTime ? format.formatDateTime(*value) : formatDateTimeFixed(*value);
    }
    char buffer[40];
    // The raw bytes are printed, with the year as received rather than through fstYear; day 31,
    // month 2, year 24 gives "31/02/24 ...".
    std::snprintf(buffer, sizeof buffer, "%02u/%02u/%02u %02u:%02u:%02u", t.day, t.month, t.year,
                  t.hour, t.minute, t.second);
    return buffer;
}

std::string fstResultText(const FstRecord& record, char decimalSeparator) {
    const std::string_view trimmed = trimBlanksAndControls(record.resultText);
    if (!trimmed.empty()) {
        std::string r(trimmed);
        r = replaceAll(std::move(r), "Pozitivn\xC3", "Pozitivn\xED");
        r = replaceAll(std::move(r), "Negativn\xC3", "Negativn\xED");
        return r;
    }
    // A blank result text means the column shows the number.
    const double value = static_cast<double>(record.result);
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    }
    std::string r = threeDecimals(record.result);
    if (const auto dot = r.find('.'); dot != std::string::npos) {
        // Only the decimal point changes; threeDecimals writes no other separators.
        r[dot] = decimalSeparator;
    }
    return r;
}

std::optional<double> fstResultNumber(const FstRecord& record) {
    const double value = static_cast<double>(record.result);
    // Returns nothing in exactly the cases where fstResultText shows no number.
    if (!trimBlanksAndControls(record.resultText).empty() || !std::isfinite(value)) {
        return std::nullopt;
    }
    // The number of the text shown, so a spreadsheet computes with what the table shows.
    const std::string text = threeDecimals(record.result);
    double shown = 0.0;
    // Parses the text before any separator swap, because from_chars always reads a '.' point.
    std::from_chars(text.data(), text.data() + text.size(), shown);
    // Gives +0.0 for any zero result.
    return shown == 0.0 ? 0.0 : shown;
}

std::string fstTestTypeText(std::string_view type, const FstTexts& texts) {
    // The checks run in order and the first match wins; two of them look for a fragment anywhere
    // in the text, not the whole text.
    const std::string l = cp1250Lower(type);
    if (l == "passive" || l == "pasywny") {
        return texts.passive;
    }
    if (l == "subject" || l.find("ciowy") != std::string::npos) {
        return texts.subject;
    }
    if (l == "road block" || l == "tryb rbl") {
        return texts.roadBlock;
    }
    if (l == "calibration" || l == "adiustacja") {
        return texts.calibration;
    }
    if (l == "accuracy check" || l.find("test dok") != std::string::npos) {
        return texts.accuracyCheck;
    }
    // UTF-8 letters that reached the instrument as Windows-1250 bytes, put right.
    std::string t(type);
    t = replaceAll(std::move(t), "aktivn\xE3", "aktivn\xED");
    t = replaceAll(std::move(t), "pasivn\xE3", "pasivn\xED");
    t = replaceAll(std::move(t),
                   "p\xE5\x99"
                   "esnosti",
                   "p\xF8"
                   "esnosti");
    t = replaceAll(std::move(t), "silni\xE4\x9Dn\xE3", "silni\xE8n\xED");
    return t;
}

std::string fstTestStatusText(std::string_view status, const FstTexts& texts) {
    // Only these two exact phrases, in any case, are translated; any other status comes back
    // exactly as received.
    const std::string l = cp1250Lower(status);
    if (l == "sample criteria met") {
        return texts.criteriaMet;
    }
    if (l == "operator abort") {
        return texts.operatorAbort;
    }
    return std::string(status);
}

FstBlock buildFstBlock(const FstRecord& record, const FstTexts& texts,
                       const RegionalFormat& format) {
    FstBlock block;
    const std::string result = fstResultText(record, format.decimalSeparator);
    block.resultNumber = fstResultNumber(record);
    const std::string serial = std::to_string(record.serialNumber);
    const std::string testNumber = std::to_string(record.testNumber);
    // The separator, serial and protocol lines and two blank lines appear only when
    // recordsReceived is 0 or 1.
    if (record.recordsReceived <= 1) {
        block.lines.emplace_back(18, '-');
        block.lines.push_back(labelled(texts.headers[0], serial));
        block.lines.push_back(labelled(texts.headers[1], record.protocol));
        block.lines.emplace_back();
        block.lines.emplace_back();
    }
    block.lines.push_back(labelled(texts.headers[2], testNumber));
    block.lines.push_back(labelled(texts.headers[3], result));

    // The text and the key are worked out separately: an impossible date shows its raw numbers but
    // leaves dateKey empty.
    const std::string date = fstDateText(record.time, format);
    if (const auto value = fstDateTime(record.time)) {
        block.dateKey = secondsFrom1899(*value);
    }
    block.lines.push_back(labelled(texts.headers[4], date));

    const std::string type = fstTestTypeText(record.testType, texts);
    block.lines.push_back(labelled(texts.headers[5], type));
    block.lines.push_back(labelled(texts.headers[6], fstTestStatusText(record.testStatus, texts)));
    block.lines.emplace_back();

    // The status cell holds the status as received, while the text line above uses
    // fstTestStatusText.
    block.row = {serial, std::string(record.protocol),  testNumber, result, date,
                 type,   std::string(record.testStatus)};
    return block;
}

} // namespace vorpanel
