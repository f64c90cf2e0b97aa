/*
 * Converts between Windows-1250 bytes and QString, one character per byte, using the code page
 * mapping of cp1250.h. Both conversions back to bytes share one loop that hands each
 * unrepresentable character to a callback: toCp1250 stops at the first one and returns nothing,
 * while toCp1250Lossy appends the replacement and goes on.
 */
#include "platform/qt/qstring_cp1250.h"

#include "platform/cp1250.h"

namespace vorpanel {

QString fromCp1250(std::string_view bytes) {
    QString text;
    text.resize(static_cast<qsizetype>(bytes.size()));
    QChar* out = text.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Every code point of the code page lies in the Basic Multilingual Plane.
        out[i] =
            QChar(static_cast<char16_t>(cp1250ToCodePoint(static_cast<unsigned char>(bytes[i]))));
    }
    return text;
}

namespace {

template <typename OnMissing>
bool convert(const QString& text, std::string& out, OnMissing onMissing) {
    out.clear();
    out.reserve(static_cast<std::size_t>(text.size()));
    // toUcs4 joins surrogate pairs, so a character outside the Basic Multilingual Plane arrives as
    // one code point and is rejected or replaced once.
    const QList<uint> ucs4 = text.toUcs4();
    for (const uint cp : ucs4) {
        if (const auto byte = codePointToCp1250(cp)) {
            out.push_back(static_cast<char>(*byte));
        } else if (!onMissing(out)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::string> toCp1250(const QString& text) {
    std::string out;
    if (!convert(text, out, [](std::string&) { return false; })) {
        return std::nullopt;
    }
    return out;
}

std::string toCp1250Lossy(const QString& text, char replacement) {
    std::string out;
    convert(text, out, [replacement](std::string& s) {
        s.push_back(replacement);
        return true;
    });
    return out;
}

} // namespace vorpanel
