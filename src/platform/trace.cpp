/*
 * Writes trace lines to a file, or to stderr, named by the VORPANEL_TRACE environment variable.
 * detail::start decides under the target's mutex whether tracing is on and opens the destination.
 * write formats a stamped line and sends it under the same mutex. restart closes a descriptor it
 * opened and sets the state back to unknown so the variable is read again. bytes renders a buffer
 * as hex and text for trace lines.
 */
#include "platform/trace.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace vorpanel::trace {

namespace {

constexpr const char* kVariable = "VORPANEL_TRACE";
// Bytes shown per buffer in hex and as text; longer buffers end in "...".
constexpr std::size_t kPreviewBytes = 16;

struct Target {
    std::mutex mutex;
    int fd = -1;
    bool ownsFd = false;
};

// Never destroyed: a reader thread may still trace while the program exits.
Target& target() {
    static auto* t = new Target;
    return *t;
}

std::string programName() {
    return program_invocation_short_name != nullptr ? program_invocation_short_name : "?";
}

// UTC time down to microseconds; the fraction is the part of the epoch count below one second,
// appended after strftime's seconds.
std::string timeStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
        1'000'000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%06lld", static_cast<long long>(micros));
    return text;
}

// Retries short writes and interrupted calls; any other failure drops the rest of the line
// silently.
void writeAll(int fd, const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return; // a trace that cannot be written must not disturb the link
        }
    }
}

} // namespace

namespace detail {

bool start() {
    Target& t = target();
    std::lock_guard lock(t.mutex);
    // Checked again under the lock, so two threads racing into start open the file only once.
    const int s = state.load(std::memory_order_relaxed);
    if (s != kUnknown) {
        return s == kOn;
    }
    const char* path = std::getenv(kVariable);
    if (path == nullptr || *path == '\0') {
        state.store(kOff, std::memory_order_relaxed);
        return false;
    }
    // A value of "-" sends traces to stderr, which restart leaves open because ownsFd stays false.
    if (std::strcmp(path, "-") == 0) {
        t.fd = STDERR_FILENO;
        t.ownsFd = false;
    } else {
        t.fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (t.fd < 0) {
            // Asked for but impossible: say so once, then run without.
            const std::string message = programName() + ": " + kVariable + ": cannot open " + path +
                                        ": " + std::strerror(errno) + "\n";
            writeAll(STDERR_FILENO, message);
            state.store(kOff, std::memory_order_relaxed);
            return false;
        }
        t.ownsFd = true;
    }
    // Release order makes fd visible to other threads before they see the state as on.
    state.store(kOn, std::memory_order_release);
    return true;
}

} // namespace detail

void write(std::string_view where, std::string_view what) {
    if (!on()) {
        return;
    }
    std::string line = timeStamp();
    line += ' ';
    line += programName();
    line += '[';
    line += std::to_string(::getpid());
    line += "] ";
    line += where;
    line += ": ";
    line += what;
    line += '\n';
    Target& t = target();
    std::lock_guard lock(t.mutex);
    if (t.fd >= 0) {
        writeAll(t.fd, line); // one write per line: O_APPEND keeps programs' lines whole
    }
}

// Three bytes 41 0a 42 give "3 bytes: 41 0a 42 |A.B|"; only the first 16 bytes are shown, and
// non-printable ones appear as dots in the text part.
std::string bytes(const void* data, std::size_t count) {
    std::string text = std::to_string(count) + (count == 1 ? " byte" : " bytes");
    if (count == 0 || data == nullptr) {
        return text;
    }
    const auto* p = static_cast<const unsigned char*>(data);
    const std::size_t shown = count < kPreviewBytes ? count : kPreviewBytes;
    static constexpr char kHex[] = "0123456789abcdef";
    text += ':';
    for (std::size_t i = 0; i < shown; ++i) {
        text += ' ';
        text += kHex[p[i] >> 4];
        text += kHex[p[i] & 15];
    }
    if (shown < count) {
        text += " ...";
    }
    text += " |";
    for (std::size_t i = 0; i < shown; ++i) {
        text += p[i] >= 32 && p[i] < 127 ? static_cast<char>(p[i]) : '.';
    }
    text += '|';
    return text;
}

// Closes the file only when start opened it, then clears the state so the next trace check runs
// start again.
void restart() {
    Target& t = target();
    std::lock_guard lock(t.mutex);
    if (t.ownsFd && t.fd >= 0) {
        ::close(t.fd);
    }
    t.fd = -1;
    t.ownsFd = false;
    detail::state.store(detail::kUnknown, std::memory_order_relaxed);
}

} // namespace vorpanel::trace
