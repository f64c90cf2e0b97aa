#pragma once
// The console's end of a simulator test: the slave of a pseudo-terminal, read with
// bounded waits.

#include "platform/pseudo_terminal.h"

#include <cerrno>
#include <chrono>
#include <functional>
#include <poll.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace vorpanel::sim::testing {

// Generous bound for anything a test waits for; a correct simulator answers in far less.
inline constexpr std::chrono::seconds kPatience{20};

class HostSide {
public:
    explicit HostSide(const PseudoTerminal& pty) : fd_(pty.openSlave()) {}
    ~HostSide() { close(); }
    HostSide(const HostSide&) = delete;
    HostSide& operator=(const HostSide&) = delete;

    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int fd() const { return fd_; }
    bool hungUp() const { return hungUp_; }

    void write(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n <= 0)
                return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    // Reads into received until done(received) holds, the line hangs up or patience runs
    // out; returns done(received).
    bool readUntil(const std::function<bool(const std::string&)>& done,
                   std::chrono::milliseconds patience = kPatience) {
        const auto giveUp = std::chrono::steady_clock::now() + patience;
        while (!done(received)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                giveUp - std::chrono::steady_clock::now());
            if (left.count() <= 0 || hungUp_)
                return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buf[4096];
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0)
                received.append(buf, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                hungUp_ = true;
        }
        return true;
    }

    // Reads until the line hangs up.
    bool readToHangUp() {
        return readUntil([this](const std::string&) { return hungUp_; });
    }

    std::string received;

private:
    int fd_;
    bool hungUp_ = false;
};

// Drops the "Running\n" announcements at the front of text.
inline std::string withoutAnnouncements(std::string text) {
    while (text.starts_with("Running\n"))
        text.erase(0, 8);
    return text;
}

} // namespace vorpanel::sim::testing
