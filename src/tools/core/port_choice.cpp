/*
 * Maps between the fixed COM1..COM10 list, the list position stored as the CommPort setting, and
 * the settings key that binds a COM number to a device. Stored text is parsed strictly, so only a
 * whole number from 0 to 9 selects an entry.
 */
#include "tools/core/port_choice.h"

#include <charconv>
#include <stdexcept>

namespace vorpanel {

const std::array<std::string, kPortChoiceCount>& portChoiceNames() {
    static const std::array<std::string, kPortChoiceCount> names = {
        "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9", "COM10"};
    return names;
}

std::optional<int> portChoiceFromSetting(std::string_view stored) {
    // from_chars takes no leading '+', so one is stripped here; a second sign is refused, since
    // from_chars would otherwise read "+-0" as 0.
    if (!stored.empty() && stored.front() == '+') {
        stored.remove_prefix(1);
        if (!stored.empty() && (stored.front() == '-' || stored.front() == '+')) {
            return std::nullopt;
        }
    }
    if (stored.empty()) {
        return std::nullopt;
    }
    long long value = 0;
    const char* end = stored.data() + stored.size();
    const auto [ptr, ec] = std::from_chars(stored.data(), end, value);
    // Trailing text fails: "3x" stops at 'x', so ptr is not end. A number too large for long long
    // sets an error code.
    if (ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    // "-1" parses, but it is refused here, and so is "10".
    if (value < 0 || value >= kPortChoiceCount) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::string portChoiceToSetting(int position) {
    if (position < 0 || position >= kPortChoiceCount) {
        throw std::out_of_range("Port list position " + std::to_string(position) +
                                " is outside COM1..COM10");
    }
    return std::to_string(position);
}

std::string portBindingKey(int portNumber) {
    return "Ports/COM" + std::to_string(portNumber);
}

} // namespace vorpanel
