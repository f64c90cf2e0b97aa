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

// What the operator can do about a failed open, in the current language (Windows-1250).
// Until the language texts are read: the window's own Polish texts.
struct PortOpenHints {
    std::string permission{"U\xBFytkownik musi nale\xBF"
                           "e\xE6 do grupy dialout (sudo usermod -aG dialout $USER) "
                           "i zalogowa\xE6 si\xEA ponownie."};
    std::string busy{"Port jest zaj\xEAty przez inny program."};
    std::string missing{"Urz\xB9"
                        "dzenie nie jest pod\xB3\xB9"
                        "czone; wybierz port w Ustawienia / Port."};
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
