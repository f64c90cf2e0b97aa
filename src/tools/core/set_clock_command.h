#pragma once
// The FST's set-clock command: "T mm/dd/yyyy hh:nn:ss\n".
// The instrument reads "/" between the date fields and ":" between the time fields, so the
// text never follows the desktop's own date format.

#include <cstddef>
#include <functional>
#include <string>

namespace vorpanel {

// A local calendar date and time of day, as the instrument's clock holds it.
struct LocalDateTime {
    int year = 0;   // four digits, 1..9999
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0; // 0..59
    int second = 0; // 0..59 (60 for a leap second)
};

// Where the local date and time come from; tests give a fixed one.
using LocalClock = std::function<LocalDateTime()>;

// The computer's local date and time now.
LocalDateTime systemLocalNow();

inline constexpr std::size_t kSetClockCommandSize = 22;

// The 22-byte command for the given moment. Throws std::invalid_argument for a value that
// does not fit its field, since a shorter or longer command would be misread by the FST.
std::string setClockCommand(const LocalDateTime& when);

} // namespace vorpanel
