#include "datafile/checksum.h"

#include <zlib.h>

#include <array>
#include <charconv>

namespace vorpanel {

std::uint32_t StringCheckSum(std::string_view text) {
    // crc32_z takes a size_t length, so texts above 4 GiB need no chunking.
    const auto* bytes = reinterpret_cast<const Bytef*>(text.data());
    return static_cast<std::uint32_t>(crc32_z(crc32_z(0L, Z_NULL, 0), bytes, text.size()));
}

std::string checkSumText(std::uint32_t sum) {
    std::array<char, 16> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), sum);
    return std::string(digits.data(), result.ptr);
}

} // namespace vorpanel
