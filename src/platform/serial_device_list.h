#pragma once
// The serial devices of this system, found through sysfs: USB adapters (ttyUSB, ttyACM),
// on-board ports whose UART is really there, and other serial-core devices.

#include <string>
#include <vector>

namespace vorpanel {

struct SerialDeviceInfo {
    std::string path;        // /dev/ttyUSB0
    std::string description; // maker and product of a USB adapter, else the driver name
};

// Sorted by path. sysClassTty is the folder of tty class devices; tests point it at a
// folder of their own, and devRoot is the folder the device nodes are named in.
std::vector<SerialDeviceInfo> listSerialDevices(const std::string& sysClassTty = "/sys/class/tty",
                                                const std::string& devRoot = "/dev");

} // namespace vorpanel
