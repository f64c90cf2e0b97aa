#pragma once
// Bytes that fit neither instrument grammar wherever the simulator puts them (at the start
// of a printout or between two lines of a download): printable first, no comma, no
// underscore for the first 40 bytes, then a line feed and more of the same, so neither a
// value nor the closing literal can take them. No zero byte and no cancel byte (24), which
// the console treats specially.

#include <cstdint>
#include <string>

namespace vorpanel::sim {

std::string garbageBytes(std::uint32_t seed);

} // namespace vorpanel::sim
