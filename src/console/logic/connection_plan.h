#pragma once
// The decisions of the connection routine and the mode switch, apart from the window.

#include <optional>
#include <string>
#include <string_view>

namespace vorpanel {

enum class Mode { Asiv = 0, FstMemory = 1, FstTest = 2 };

// A whole-string decimal integer (optional sign); nothing for anything else.
std::optional<int> strictInteger(std::string_view text);

// The stored "FST" value as a mode: 1 and 2 pick the FST modes, anything else "ASIV".
Mode modeOfSetting(std::string_view value);

// The "FST" value a mode stores.
std::string settingOfMode(Mode mode);

// The mode's name as the layout writes it on its button, in UTF-8 ("FST - Pamięć"): what
// the archive records as a capture's mode, whatever the language shown.
std::string_view modeLayoutName(Mode mode);

// Whether the FST clock tool applies to a mode.
inline bool clockToolEnabled(Mode mode) {
    return mode != Mode::Asiv;
}

// The stored port index ("CommPort") as the port number, index + 1; nothing when the
// value is not an integer.
std::optional<int> portNumberOfSetting(std::string_view commPort);

} // namespace vorpanel
