/*
 * Lists the serial ports that Qt reports, and pairs each one with its by-id stable path.
 */
#include "tools/detected_serial_device.h"

#include "tools/core/stable_device_path.h"

#include <QSerialPortInfo>

namespace vorpanel {

std::vector<DetectedSerialDevice> detectSerialDevices() {
    std::vector<DetectedSerialDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        DetectedSerialDevice device;
        device.description = info.description();
        // The maker is prefixed only when the description lacks it: "FTDI" with "USB Serial" gives
        // "FTDI USB Serial".
        if (!info.manufacturer().isEmpty() && !device.description.contains(info.manufacturer())) {
            device.description = info.manufacturer() + u' ' + device.description;
        }
        device.systemPath = info.systemLocation();
        // This is empty when no link leads to the device, so bindingPath falls back to the system
        // path.
        device.stablePath =
            QString::fromStdString(stableDevicePath(device.systemPath.toStdString()));
        devices.push_back(device);
    }
    return devices;
}

} // namespace vorpanel
