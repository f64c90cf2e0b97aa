/*
 * Reads the computer's local time and formats it as the FST's fixed-length set-clock command. Each
 * field is range-checked first, so the formatted text comes out exactly kSetClockCommandSize bytes
 * long.
 */
#include "tools/core/set_clock_command.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace vorpanel {

LocalDateTime systemLocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own tm rather than a shared one, and it returns null when the
    // time cannot be converted.
    if (localtime_r(&now, &local) == nullptr) {
        throw std::runtime_error("Cannot read the local date and time");
    }
    // tm counts years from 1900 and months from 0; for example, tm_year 126 and tm_mon 11 give
    // 2026 and 12.
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
}

namespace {

void requireRange(int value, int low, int high, const char* field) {
    if (value < low || value > high) {
        throw std::invalid_argument(std::string("Set-clock command: ") + field + " " +
                                    std::to_string(value) + " is out of range");
    }
}

} // namespace

std::string setClockCommand(const LocalDateTime& when) {
    requireRange(when.year, 1, 9999, "year");
    requireRange(when.month, 1, 12, "month");
    requireRange(when.day, 1, 31, "day");
    requireRange(when.hour, 0, 23, "hour");
    requireRange(when.minute, 0, 59, "minute");
    // The value 60 admits a leap second and still prints as two digits. Days are not checked
    // against their month.
    requireRange(when.second, 0, 60, "second");
    // The buffer has one extra byte for the terminator that snprintf writes.
    char text[kSetClockCommandSize + 1];
    const int written =
        std::snprintf(text, sizeof text, "T %02d/%02d/%04d %02d:%02d:%02d\n", when.month, when.day,
                      when.year, when.hour, when.minute, when.second);
    if (written != static_cast<int>(kSetClockCommandSize)) {
        throw std::logic_error("Set-clock command has the wrong length");
    }
    // The string is built with an explicit length, which leaves the terminator out.
    return std::string(text, kSetClockCommandSize);
}

} // namespace vorpanel
