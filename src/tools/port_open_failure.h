#pragma once
// The one mapping from a port the serial layer could not open to what the operator is told,
// for the window's links and for the FST clock dialog alike.

#include "console/logic/error_message.h"
#include "platform/serial_port.h"

#include <optional>
#include <string>

namespace vorpanel {

// The device, the system's reason in the code page and the kind the operator can act on;
// nothing when `error` holds no failure. Every kind of the serial layer is named, none
// falls through a default, so a new kind is a compiler warning until it is given its words.
std::optional<PortOpenFailure> portOpenFailureOf(const SerialOpenError& error);

// The lines the error box shows below its first line for this failure (Windows-1250):
// the device with the system's reason, then what the operator can do.
std::string portOpenFailureText(const SerialOpenError& error);

} // namespace vorpanel
