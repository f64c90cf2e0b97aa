/*
 * Turns stored setting texts into the console's mode and port number and back, all built on
 * strictInteger so that only a whole, exact integer counts.
 */
#include "console/logic/connection_plan.h"

#include <charconv>

namespace vorpanel {

std::optional<int> strictInteger(std::string_view text) {
    // from_chars takes no '+', so one is removed first; "+-5" is then refused rather than read as
    // -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

Mode modeOfSetting(std::string_view value) {
    const auto number = strictInteger(value);
    // A value that is no integer compares unequal to both 1 and 2, so it means ASIV.
    if (number == 1) {
        return Mode::FstMemory;
    }
    if (number == 2) {
        return Mode::FstTest;
    }
    return Mode::Asiv;
}

std::string settingOfMode(Mode mode) {
    return std::to_string(static_cast<int>(mode));
}

std::string_view modeLayoutName(Mode mode) {
    switch (mode) {
    case Mode::FstMemory:
        return "FST - Pami\xC4\x99\xC4\x87";
    case Mode::FstTest:
        return "FST - Test";
    case Mode::Asiv:
        break;
    }
    return "ASIV";
}

std::optional<int> portNumberOfSetting(std::string_view commPort) {
    const auto index = strictInteger(commPort);
    // The largest int is refused because adding one would overflow; "0" gives port 1.
    if (!index || *index == 2147483647) {
        return std::nullopt;
    }
    return *index + 1;
}

} // namespace vorpanel
