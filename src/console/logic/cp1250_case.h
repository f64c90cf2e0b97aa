#pragma once
// Lower case of Windows-1250 text, letter by letter (Polish, Czech and Slovak letters
// included), for comparing the instrument's words without regard to case.

#include <string>
#include <string_view>

namespace vorpanel {

unsigned char cp1250ToLower(unsigned char byte);
std::string cp1250Lower(std::string_view text);

} // namespace vorpanel
