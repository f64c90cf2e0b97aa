#pragma once
// Text written in this source (UTF-8) as a widget shows it.

#include <QString>

namespace vorpanel {

inline QString u8(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace vorpanel
