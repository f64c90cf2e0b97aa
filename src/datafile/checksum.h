#pragma once
// CRC-32 of a byte string: the checksum of the data file and of the cipher's key string.

#include <cstdint>
#include <string>
#include <string_view>

namespace vorpanel {

// Standard CRC-32 (ISO-HDLC / IEEE 802.3: reflected polynomial 0xEDB88320, preset and final
// XOR 0xFFFFFFFF) over every byte of the text, NULs included. "" gives 0, "abc" 891568578.
std::uint32_t StringCheckSum(std::string_view text);

// A checksum as the data file and the key string write it: unsigned decimal, no sign, no
// leading zeros.
std::string checkSumText(std::uint32_t sum);

} // namespace vorpanel
