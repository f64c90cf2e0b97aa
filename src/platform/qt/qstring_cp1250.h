#pragma once
// Windows-1250 bytes at the widget boundary. Lossless: every byte becomes one character
// and back (the five undefined bytes travel as C1 control characters).

#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace vorpanel {

QString fromCp1250(std::string_view bytes);

// Nothing when the text holds a character the code page cannot represent.
std::optional<std::string> toCp1250(const QString& text);

// Every character the code page cannot represent becomes replacement.
std::string toCp1250Lossy(const QString& text, char replacement = '?');

} // namespace vorpanel
