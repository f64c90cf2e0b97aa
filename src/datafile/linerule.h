#pragma once
// The line rule of the data file: how a byte string is cut into lines and joined again.

#include <string>
#include <string_view>
#include <vector>

namespace vorpanel {

// Cuts `bytes` into lines. A line ends at CR LF, at a lone CR or at a lone LF, and the break
// is dropped; LF followed by CR is two breaks with an empty line between them. A NUL ends the
// whole string. A break at the very end adds no empty line; an empty string has no lines.
// The lines view into `bytes`.
std::vector<std::string_view> splitLines(std::string_view bytes);

// Every line followed by CR LF.
std::string joinLines(const std::vector<std::string_view>& lines);

// joinLines(splitLines(bytes)) without building the list.
std::string rejoinLines(std::string_view bytes);

// Whether the bytes are already in joined form, that is rejoinLines(bytes) == bytes: no NUL,
// every CR followed by LF, every LF preceded by CR, and empty or ending in CR LF.
bool isJoinedForm(std::string_view bytes);

} // namespace vorpanel
