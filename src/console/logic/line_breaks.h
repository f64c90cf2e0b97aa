#pragma once
// Line-break helpers for text that goes onto the text page.

#include <string>
#include <string_view>

namespace vorpanel {

// A received chunk ends at its first NUL: the reader hands over a zero-terminated buffer.
std::string_view cutAtNul(std::string_view chunk);

// Every LF becomes CR LF; an existing CR LF becomes CR CR LF, as the instrument's test
// printouts have always been shown.
std::string lfToCrLf(std::string_view chunk);

// Every CR LF, lone CR and lone LF becomes CR LF (the plain open command).
std::string normaliseToCrLf(std::string_view text);

} // namespace vorpanel
