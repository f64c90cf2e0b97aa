#pragma once
// Windows-1250, the code page of everything the instruments send and the program stores.
// The five bytes the code page leaves undefined map to the C1 code points of the same
// value and back, so every byte survives a round trip through Unicode.

#include <optional>
#include <string>
#include <string_view>

namespace vorpanel {

// The Unicode code point of one Windows-1250 byte.
char32_t cp1250ToCodePoint(unsigned char byte);

// The Windows-1250 byte of a code point, or nothing when the code page has none.
std::optional<unsigned char> codePointToCp1250(char32_t codePoint);

// Windows-1250 bytes as UTF-8. Total: every byte string converts.
std::string cp1250ToUtf8(std::string_view bytes);

// UTF-8 as Windows-1250 bytes; nothing when the text holds invalid UTF-8 or a
// character the code page cannot represent.
std::optional<std::string> utf8ToCp1250(std::string_view utf8);

// UTF-8 as Windows-1250 bytes, each character the code page cannot represent and each
// byte that is no valid UTF-8 as '?'. Total, for texts that must be shown or written
// whatever they hold.
std::string utf8ToCp1250Lossy(std::string_view utf8);

} // namespace vorpanel
