#pragma once
// A calendar date and time of day, as the FST table and the printout show them.

namespace vorpanel {

struct CivilDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool midnight() const { return hour == 0 && minute == 0 && second == 0; }
};

} // namespace vorpanel
