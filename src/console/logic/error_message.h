#pragma once
// The text of the console's error box for an error of the instrument link.

#include "platform/serial_port.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorpanel {

// What the system said when a port could not be opened.
struct PortOpenFailure {
    using Kind = OpenFailureKind; // the serial layer's classes, which the hints follow
    std::string devicePath;       // e.g. "/dev/ttyUSB0"
    std::string reason;           // the system's reason, Windows-1250
    Kind kind = Kind::Other;
};

inline constexpr int kPortOpenErrorCode = 100;

// What the operator can do about a failed open, in the current language (Windows-1250), as
// portOpenHints takes them from the language's texts; an empty hint adds no line.
struct PortOpenHints {
    std::string permission;
    std::string busy;
    std::string missing;
};

// Code 100: the language's text, " COM" and the port number; then, when known, a line
// with the device path and the system's reason, and a line with what the operator can do.
// Any other code: the error text as received.
std::string errorBoxText(std::string_view error, int code, int codeExt,
                         std::string_view portOpenErrorText,
                         const std::optional<PortOpenFailure>& failure,
                         const PortOpenHints& hints = {});

// The lines below the first for a failed open: the device path and the system's reason, and,
// when the kind has one, a line with what the operator can do.
std::string portOpenFailureDetails(const PortOpenFailure& failure, const PortOpenHints& hints = {});

} // namespace vorpanel
