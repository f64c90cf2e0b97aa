#pragma once
// The one mapping from a port the serial layer could not open to what the operator is told,
// for the window's links and for the FST clock dialog alike.

#include "console/logic/error_message.h"
#include "platform/serial_port.h"

#include <optional>
#include <string>

namespace vorpanel {

// The device, the system's reason in the code page and the serial layer's kind, which
// decides the line on what to do (portOpenFailureDetails); nothing when `error` holds no
// failure.
std::optional<PortOpenFailure> portOpenFailureOf(const SerialOpenError& error);

// The lines the error box shows below its first line for this failure (Windows-1250):
// the device with the system's reason, then what the operator can do, from `hints` (the
// current language's, see portOpenHints).
std::string portOpenFailureText(const SerialOpenError& error, const PortOpenHints& hints = {});

} // namespace vorpanel
