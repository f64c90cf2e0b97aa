#pragma once
// Port numbers to devices. The instruments' ports are numbered (COM1 is 1); the device
// link names port n "//./COM<n>" and asks a resolver that its host supplies for the
// device; the console's resolver reads its settings. Without a resolver, or when it has
// no entry for n, the device is /dev/ttyS<n-1>, the convention Wine uses.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorpanel {

// The device of port n, or an empty string when the host has no entry for it.
using PortResolver = std::function<std::string(std::uint32_t port)>;

// "//./COM" followed by n in decimal.
std::string comPortPath(std::uint32_t port);

// The port number of a path "//./COM<n>", or nothing for any other path.
std::optional<std::uint32_t> comPortNumber(std::string_view path);

// /dev/ttyS<n-1>; an empty string for port 0, which names no device.
std::string defaultPortDevice(std::uint32_t port);

// The resolver's device for n, or defaultPortDevice(n) when it gives none.
std::string resolvePortDevice(std::uint32_t port, const PortResolver& resolver);

} // namespace vorpanel
