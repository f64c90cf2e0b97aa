#pragma once
// The serial devices the operator can bind a COM name to.

#include <QString>

#include <functional>
#include <vector>

namespace vorpanel {

struct DetectedSerialDevice {
    QString description; // maker and product of an adapter, as the system names it
    QString systemPath;  // /dev/ttyUSB0
    QString stablePath;  // /dev/serial/by-id/usb-..., empty when the system gives none

    // What is stored for a binding: the stable name when there is one.
    QString bindingPath() const { return stablePath.isEmpty() ? systemPath : stablePath; }
};

using SerialDeviceLister = std::function<std::vector<DetectedSerialDevice>()>;

// The devices present now (QSerialPortInfo), each with its stable name where udev made one.
std::vector<DetectedSerialDevice> detectSerialDevices();

} // namespace vorpanel
