#include "console/logic/cp1250_case.h"

namespace vorpanel {

unsigned char cp1250ToLower(unsigned char byte) {
    if (byte >= 'A' && byte <= 'Z') {
        return static_cast<unsigned char>(byte + 0x20);
    }
    // Upper-case letters of the code page above 0x7F and their lower-case partners.
    switch (byte) {
    case 0x8A: // Š
    case 0x8C: // Ś
    case 0x8D: // Ť
    case 0x8E: // Ž
    case 0x8F: // Ź
        return static_cast<unsigned char>(byte + 0x10);
    case 0xA3: // Ł
        return 0xB3;
    case 0xA5: // Ą
        return 0xB9;
    case 0xAA: // Ş
        return 0xBA;
    case 0xAF: // Ż
        return 0xBF;
    case 0xBC: // Ľ
        return 0xBE;
    default:
        break;
    }
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) {
        return static_cast<unsigned char>(byte + 0x20);
    }
    return byte;
}

std::string cp1250Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(cp1250ToLower(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace vorpanel
