#pragma once
// The instrument's end of a pseudo-terminal in end-to-end tests: bytes written as a line
// delivers them, the host's answer awaited, and the FST's download after its handshake.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace vorpanel::test {

// Writes all bytes to `fd`, at most `piece` bytes a write, as a slow line would deliver them.
inline bool writeAll(int fd, std::string_view bytes, std::size_t piece = 4096) {
    while (!bytes.empty()) {
        const auto n = ::write(fd, bytes.data(), std::min(piece, bytes.size()));
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads from `fd` until `expected` has come; false when nothing comes for `timeoutMs`.
inline bool readExpected(int fd, std::string_view expected, int timeoutMs = 20000) {
    std::string got;
    while (got.find(expected) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return false;
        }
        char buffer[64];
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// The FST's handshake on the master end: "Running\n", then the host's "U\n".
inline bool fstHandshake(int master) {
    return writeAll(master, "Running\n") && readExpected(master, "U\n");
}

} // namespace vorpanel::test
