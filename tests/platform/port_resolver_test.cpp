/*
 * Tests how a serial port number becomes a device. comPortPath and comPortNumber convert between n
 * and the "//./COMn" form. resolvePortDevice first asks a given resolver and falls back to
 * /dev/ttyS(n-1) when the resolver returns an empty string or none is given.
 */
#include "platform/port_resolver.h"

#include <gtest/gtest.h>

namespace vorpanel {
namespace {

TEST(PortResolver, ComPathNamesThePortInDecimal) {
    EXPECT_EQ(comPortPath(3), "//./COM3");
    EXPECT_EQ(comPortPath(12), "//./COM12");
}

// Only an exact "//./COM" prefix followed by digits alone yields a number; a bare "COM3" or a
// trailing letter yields none.
TEST(PortResolver, ComPortNumberReadsOnlyComPaths) {
    const struct {
        const char* path;
        std::optional<std::uint32_t> number;
    } cases[] = {
        {"//./COM1", 1u},           {"//./COM12", 12u},          {"//./COM", std::nullopt},
        {"//./COMx", std::nullopt}, {"//./COM3a", std::nullopt}, {"/dev/ttyS0", std::nullopt},
        {"COM3", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(comPortNumber(c.path), c.number) << c.path;
    }
}

TEST(PortResolver, WithoutAnEntryPortNIsTtySNMinusOne) {
    EXPECT_EQ(defaultPortDevice(1), "/dev/ttyS0");
    EXPECT_EQ(defaultPortDevice(12), "/dev/ttyS11");
    // Port 0 has no n-1 device, so the fallback is an empty string.
    EXPECT_EQ(defaultPortDevice(0), "");
    EXPECT_EQ(resolvePortDevice(3, {}), "/dev/ttyS2");
}

TEST(PortResolver, TheHostsEntryWins) {
    std::uint32_t asked = 0;
    const PortResolver resolver = [&](std::uint32_t n) -> std::string {
        asked = n;
        return n == 4 ? "/dev/ttyUSB0" : "";
    };
    EXPECT_EQ(resolvePortDevice(4, resolver), "/dev/ttyUSB0");
    EXPECT_EQ(asked, 4u);
    // The resolver returns empty for port 5, so the fallback gives /dev/ttyS4.
    EXPECT_EQ(resolvePortDevice(5, resolver), "/dev/ttyS4");
}

} // namespace
} // namespace vorpanel
