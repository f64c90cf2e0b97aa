#pragma once
// The stable name of a serial device: udev links every USB serial adapter under
// /dev/serial/by-id with a name built from its maker, product and serial number, which
// stays the same when the adapter is plugged into another socket (unlike /dev/ttyUSB0).

#include <string>

namespace vorpanel {

inline constexpr const char* kSerialByIdFolder = "/dev/serial/by-id";

// The link in `byIdFolder` that leads to `device`, or "" when there is none (an on-board
// port, or a folder that does not exist). When several links lead there, the first by
// name is taken, so the answer does not depend on the folder's order.
std::string stableDevicePath(const std::string& device,
                             const std::string& byIdFolder = kSerialByIdFolder);

} // namespace vorpanel
