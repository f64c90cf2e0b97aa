#pragma once
// The clock exchange's line over the program's serial layer.

#include "platform/serial_port.h"
#include "tools/core/clock_line.h"

#include <functional>
#include <string>

namespace vorpanel {

// The device path of port number n (COM<n>), as the console binds it.
using PortPathResolver = std::function<std::string(int portNumber)>;

// The operator's text for a failed open (Windows-1250); by default "<path>: <reason>".
using OpenFailureDescriber = std::function<std::string(const SerialOpenError&)>;

// An opener that resolves the port's device, opens it for reading and writing through
// `open`, and on close puts the time-outs it found back.
ClockLineOpener serialClockLineOpener(PortPathResolver resolve, SerialOpener open,
                                      OpenFailureDescriber describe = {});

} // namespace vorpanel
