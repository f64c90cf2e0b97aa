#pragma once
// Conversions of collected values into record fields.

#include "devicelink/parser.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace vorpanel {

// Leading blanks go when at least two characters follow them; trailing blanks go, but
// the first character stays even when it is a blank.
std::string_view trimValue(std::string_view value);

// The value without any blank, written into out (which must hold the value).
std::string_view removeBlanks(std::string_view value,
                              std::array<char, Tparser_ParserData::kBufferSize>& out);

// Decimal integer: leading white space, an optional sign, then digits up to the first
// other character; no digits gives 0. Values beyond 32 bits saturate.
int32_t parseInteger(std::string_view value);

// Decimal real with "." as decimal point and an optional exponent; leading white space
// and a sign allowed; conversion ends at the first character that does not fit; no number
// gives 0. Too large a magnitude gives an infinity, too small a zero.
float parseReal(std::string_view value);

// "dd/mm/yy" (day, month, year) or "mm/dd/yyyy" (month, day, two-digit year); any other
// text leaves the record unchanged.
void parseDate(std::string_view value, p_dt& when);

// "hh:mm" (seconds unchanged) or "hh:mm:ss"; any other text leaves the record unchanged.
void parseTime(std::string_view value, p_dt& when);

} // namespace vorpanel
