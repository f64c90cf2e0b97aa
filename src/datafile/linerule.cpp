/*
 * Cuts byte strings into lines at CR LF, a lone CR or a lone LF, stops at the first NUL, and joins
 * lines back with CR LF after each one. splitLines and rejoinLines share one walk, forEachLine, so
 * they always agree on where lines end. isJoinedForm lets rejoinLines skip that walk when the
 * input would come out unchanged.
 */
#include "datafile/linerule.h"

#include <algorithm>
#include <cstring>

namespace vorpanel {

namespace {

// Calls `line` for every line of `bytes`, in order.
template <typename LineFn> void forEachLine(std::string_view bytes, LineFn&& line) {
    // find gives npos when there is no NUL, so the min makes the end the size; bytes after a NUL
    // are never seen. Example: "a\r\nb\n\rc" yields "a", "b", "" and "c".
    const std::size_t end = std::min(bytes.find('\0'), bytes.size());
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < end) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        line(bytes.substr(start, i - start));
        // CR LF is taken as one break only when the LF lies before the end, so a CR just before a
        // NUL counts as a break on its own.
        i += (c == '\r' && i + 1 < end && bytes[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    // Only an unterminated last line remains here, which is why a break at the very end adds no
    // empty line.
    if (start < end) {
        line(bytes.substr(start, end - start));
    }
}

} // namespace

std::vector<std::string_view> splitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    forEachLine(bytes, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::string joinLines(const std::vector<std::string_view>& lines) {
    std::size_t size = 0;
    for (const auto line : lines) {
        size += line.size() + 2;
    }
    std::string joined;
    joined.reserve(size);
    for (const auto line : lines) {
        joined.append(line);
        joined.append("\r\n");
    }
    return joined;
}

std::string rejoinLines(std::string_view bytes) {
    if (isJoinedForm(bytes)) {
        return std::string(bytes);
    }
    std::string joined;
    // This covers only the CR LF added after an unterminated last line; each lone CR or LF grows
    // the string further.
    joined.reserve(bytes.size() + 2);
    forEachLine(bytes, [&](std::string_view line) {
        joined.append(line);
        joined.append("\r\n");
    });
    return joined;
}

bool isJoinedForm(std::string_view bytes) {
    if (bytes.empty()) {
        return true;
    }
    // A joined form always ends in CR LF, so a last line without a break is refused at once.
    if (bytes.size() < 2 || bytes[bytes.size() - 2] != '\r' || bytes.back() != '\n') {
        return false;
    }
    const char* data = bytes.data();
    const std::size_t size = bytes.size();
    // A NUL would cut rejoinLines short, so any NUL means the bytes would change.
    if (std::memchr(data, '\0', size) != nullptr) {
        return false;
    }
    // Only the breaks need a look; memchr skips the text between them quickly.
    for (const char* p = data;
         (p = static_cast<const char*>(std::memchr(p, '\r', data + size - p))); p += 2) {
        // The step of 2 passes over the LF that was just checked.
        if (p + 1 == data + size || p[1] != '\n') {
            return false;
        }
    }
    for (const char* p = data;
         (p = static_cast<const char*>(std::memchr(p, '\n', data + size - p))); ++p) {
        // An LF as the first byte has no CR before it.
        if (p == data || p[-1] != '\r') {
            return false;
        }
    }
    return true;
}

} // namespace vorpanel
