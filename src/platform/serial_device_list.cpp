/*
 * Walks the tty class folder of sysfs and turns each entry backed by a real device into a
 * SerialDeviceInfo holding the node path under devRoot and a description. usbDescription climbs
 * from the device link toward the root, looking for a USB device folder, and joins its
 * manufacturer and product texts. When none is found, the driver's name stands in. Entries without
 * a device link, and ports whose type file reads 0, are left out, and the result is sorted by
 * path.
 */
#include "platform/serial_device_list.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vorpanel {

namespace {

namespace fs = std::filesystem;

// Returns the first line of a sysfs attribute without trailing newlines, carriage returns or
// spaces; a file that cannot be opened reads as the empty string, so a missing attribute and an
// empty one look the same to callers.
std::string readLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    return line;
}

// The first ancestor of the tty's device that carries USB descriptors.
std::string usbDescription(const fs::path& device) {
    std::error_code ec;
    fs::path dir = fs::canonical(device, ec);
    if (ec) {
        return {};
    }
    // At most six levels are climbed, stopping at the filesystem root; a tty whose USB ancestor
    // lies higher gets no description from here.
    for (int depth = 0; depth < 6 && !dir.empty() && dir != dir.root_path(); ++depth) {
        if (fs::exists(dir / "idVendor", ec)) {
            std::string maker = readLine(dir / "manufacturer");
            std::string product = readLine(dir / "product");
            if (!maker.empty() && !product.empty()) {
                return maker + " " + product;
            }
            // With one of the two texts missing the other is used alone; with both missing the
            // result is empty and the caller falls back to the driver name.
            return !product.empty() ? product : maker;
        }
        dir = dir.parent_path();
    }
    return {};
}

} // namespace

std::vector<SerialDeviceInfo> listSerialDevices(const std::string& sysClassTty,
                                                const std::string& devRoot) {
    std::vector<SerialDeviceInfo> devices;
    std::error_code ec;
    // The error_code form means an unreadable or absent folder yields an empty list instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(sysClassTty, ec)) {
        const fs::path tty = entry.path();
        const fs::path device = tty / "device";
        if (!fs::exists(device, ec)) {
            continue; // virtual terminals, pseudo-terminals and the console have none
        }
        std::string driver;
        const fs::path driverLink = device / "driver";
        if (fs::is_symlink(driverLink, ec)) {
            driver = fs::read_symlink(driverLink, ec).filename().string();
        }
        // The 8250 driver registers ports whether or not a UART answers; "type" 0 says
        // none does.
        const fs::path type = tty / "type";
        if (fs::exists(type, ec) && readLine(type) == "0") {
            continue;
        }
        SerialDeviceInfo info;
        // The node name is the sysfs entry's own name, so entry ttyUSB0 with devRoot /dev gives
        // /dev/ttyUSB0.
        info.path = (fs::path(devRoot) / tty.filename()).string();
        info.description = usbDescription(device);
        if (info.description.empty()) {
            info.description = driver;
        }
        devices.push_back(std::move(info));
    }
    std::sort(devices.begin(), devices.end(),
              [](const SerialDeviceInfo& a, const SerialDeviceInfo& b) { return a.path < b.path; });
    return devices;
}

} // namespace vorpanel
