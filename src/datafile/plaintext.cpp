/*
 * Reads and writes the text page as plain bytes. Saving writes the text unchanged through the
 * atomic writer. Opening reads the whole file and gives every line break as CR LF, and keeps only
 * what comes before the first NUL.
 */
#include "datafile/datafile.h"

#include "platform/atomic_file.h"

namespace vorpanel {

std::string normalizePlainText(std::string_view bytes) {
    const std::size_t end = std::min(bytes.find('\0'), bytes.size());
    std::string text;
    text.reserve(end + end / 32);
    // Example: "a\nb\r" becomes "a\r\nb\r\n". Unlike the line rule, no break is added after an
    // unterminated last line.
    for (std::size_t i = 0; i < end; ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            if (i + 1 < end && bytes[i + 1] == '\n') {
                ++i;
            }
            text.append("\r\n");
        } else if (c == '\n') {
            text.append("\r\n");
        } else {
            text.push_back(c);
        }
    }
    return text;
}

void savePlainText(const std::filesystem::path& path, std::string_view text) {
    writeFileAtomically(path, text);
}

std::string openPlainText(const std::filesystem::path& path) {
    return normalizePlainText(readFileBytes(path));
}

} // namespace vorpanel
