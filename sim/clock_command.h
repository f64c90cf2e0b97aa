#pragma once
// The FST's set-clock command as the console sends it: "T mm/dd/yyyy hh:nn:ss" and a line
// feed (the line feed is not part of the text handled here).

#include <string>
#include <string_view>

namespace vorpanel::sim {

struct ClockCommand {
    std::string line; // as received, without the line feed
    bool valid = false;
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
};

// Whether a received line is meant as a set-clock command (it starts with "T ").
bool isClockCommand(std::string_view line);

// Reads the command; valid only for the exact form with a real date and time of day.
ClockCommand parseClockCommand(std::string_view line);

} // namespace vorpanel::sim
