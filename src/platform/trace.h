#pragma once
// An opt-in trace of what goes over the serial line and through the reader, for finding
// out at a desk what went wrong. With the environment variable VORPANEL_TRACE set to a
// file path, every program of the project appends one line per event to that file ("-"
// writes to standard error instead):
//
//   2026-12-13 08:30:12.345678 vorpanel[4242] serial: read 8 bytes: 52 75 6e 6e ... |Running.|
//
// The time is UTC with microseconds, then the program and its process id, then where the
// event happened and what it was. Without the variable nothing is written and a trace
// point costs one relaxed load and a branch. Guard every trace point with on(), so that
// its text is not even built when tracing is off:
//
//   if (trace::on()) {
//       trace::write("serial", "read " + trace::bytes(buffer, count));
//   }

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace vorpanel::trace {

namespace detail {
enum State : int { kUnknown = 0, kOff = 1, kOn = 2 };
inline std::atomic<int> state{kUnknown};
// Reads VORPANEL_TRACE and opens its target; true when tracing is on.
bool start();
} // namespace detail

// Whether tracing is on. The variable is read at the first call.
inline bool on() noexcept {
    const int s = detail::state.load(std::memory_order_relaxed);
    return s == detail::kOn || (s == detail::kUnknown && detail::start());
}

// Appends one line: time stamp, program, where and what. Does nothing when tracing is off.
void write(std::string_view where, std::string_view what);

// "N bytes" and, for a non-empty block, a preview of its first 16 bytes in hex and as
// text (bytes outside printable ASCII as dots): "3 bytes: 55 0a 41 |U.A|".
std::string bytes(const void* data, std::size_t count);

// Reads VORPANEL_TRACE again at the next on(), closing the file written so far: for
// tests, which set the variable while the program runs. No trace point may run meanwhile.
void restart();

} // namespace vorpanel::trace
