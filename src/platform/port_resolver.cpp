/*
 * Converts between port numbers and "//./COM<n>" paths, and picks the device for a port,
 * preferring the host's resolver over the /dev/ttyS fallback.
 */
#include "platform/port_resolver.h"

#include <charconv>

namespace vorpanel {

namespace {
constexpr std::string_view kComPrefix = "//./COM";
}

std::string comPortPath(std::uint32_t port) {
    return std::string(kComPrefix) + std::to_string(port);
}

std::optional<std::uint32_t> comPortNumber(std::string_view path) {
    if (!path.starts_with(kComPrefix)) {
        return std::nullopt;
    }
    const std::string_view digits = path.substr(kComPrefix.size());
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Rejects an empty number, one too large for 32 bits, and trailing text: "//./COM3x" gives
    // nothing, "//./COM12" gives 12.
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return n;
}

std::string defaultPortDevice(std::uint32_t port) {
    if (port == 0) {
        return {};
    }
    // Ports count from 1 and ttyS devices from 0, so port 1 gives /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(port - 1);
}

std::string resolvePortDevice(std::uint32_t port, const PortResolver& resolver) {
    if (resolver) {
        std::string device = resolver(port);
        if (!device.empty()) {
            return device;
        }
    }
    return defaultPortDevice(port);
}

} // namespace vorpanel
