#pragma once
// The fixed list of port names offered to the operator and the stored port index.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vorpanel {

inline constexpr int kPortChoiceCount = 10;

// "COM1" .. "COM10", in list order.
const std::array<std::string, kPortChoiceCount>& portChoiceNames();

// The list position that a stored `CommPort` value selects: a whole decimal number
// (optional sign, nothing else) within 0..9. Empty, malformed or out-of-range text
// selects nothing.
std::optional<int> portChoiceFromSetting(std::string_view stored);

// The text stored for a list position ("0" for COM1 .. "9" for COM10).
std::string portChoiceToSetting(int position);

// The settings key that binds COM<number> to a device path ("Ports/COM3").
std::string portBindingKey(int portNumber);

} // namespace vorpanel
