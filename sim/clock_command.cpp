/*
 * Checks a received line against the fixed set-clock form and reads its six numbers.
 * parseClockCommand first checks the length, the "T " start and the separator positions, then
 * reads each digit field, then checks the ranges with real month lengths, leap years included. It
 * always keeps the raw line; on any failure valid stays false and the fields keep whatever had
 * been read.
 */
#include "sim/clock_command.h"

namespace vorpanel::sim {

namespace {

// The caller keeps at + count within s. On a non-digit the function stops early, leaving value
// partly read.
bool digits(std::string_view s, std::size_t at, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

int daysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // For example, 2000 gives 29 days in February and 1900 gives 28; month must be 1 to 12 before
    // the table is indexed.
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

bool isClockCommand(std::string_view line) {
    return line.starts_with("T ");
}

ClockCommand parseClockCommand(std::string_view line) {
    ClockCommand c;
    c.line = std::string(line);
    // "T 07/04/2009 09:05:06": 21 characters.
    if (line.size() != 21 || !isClockCommand(line) || line[4] != '/' || line[7] != '/' ||
        line[12] != ' ' || line[15] != ':' || line[18] != ':')
        return c;
    if (!digits(line, 2, 2, c.month) || !digits(line, 5, 2, c.day) || !digits(line, 8, 4, c.year) ||
        !digits(line, 13, 2, c.hour) || !digits(line, 16, 2, c.minute) ||
        !digits(line, 19, 2, c.second))
        return c;
    // The month range is tested before daysIn is called, so && never lets a month outside 1–12
    // reach the table.
    c.valid = c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= daysIn(c.year, c.month) &&
              c.hour <= 23 && c.minute <= 59 && c.second <= 59;
    return c;
}

} // namespace vorpanel::sim
