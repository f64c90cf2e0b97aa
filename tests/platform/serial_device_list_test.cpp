/*
 * Tests listSerialDevices against a fake sysfs built in a temporary directory. FakeSysfs creates
 * class/tty entries: some are bare directories, others have a device symlink into a platform or
 * USB device, which in turn links to a driver directory. The main test mixes virtual entries, two
 * UARTs and a USB adapter. It expects only the device-backed entries whose UART type is not "0",
 * sorted by path under the given /dev prefix. The description is the driver name for a UART, or
 * the USB manufacturer and product for the adapter.
 */
#include "platform/serial_device_list.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vorpanel {
namespace {

namespace fs = std::filesystem;

// A small sysfs: tty class entries linking to their devices.
class FakeSysfs {
public:
    // Creates the driver directories up front so that the driver links made by addUart and addUsb
    // point at something real.
    FakeSysfs() {
        fs::create_directories(root_ / "class/tty");
        fs::create_directories(root_ / "drivers/serial8250");
        fs::create_directories(root_ / "drivers/ftdi_sio");
    }

    fs::path classTty() const { return root_ / "class/tty"; }

    void addVirtual(const std::string& name) { fs::create_directories(classTty() / name); }

    // Writes type into the class entry itself. ttyS1 gets "0" below and is expected to be left out
    // even though it has a device link.
    void addUart(const std::string& name, const std::string& type) {
        const fs::path device = root_ / "devices/platform/serial8250" / name;
        fs::create_directories(device);
        fs::create_symlink(root_ / "drivers/serial8250", device / "driver");
        fs::create_directories(classTty() / name);
        fs::create_directory_symlink(device, classTty() / name / "device");
        std::ofstream(classTty() / name / "type") << type << "\n";
    }

    // Every USB port shares the usb1/1-1 device, so a second call would overwrite its idVendor,
    // manufacturer and product files.
    void addUsb(const std::string& name, const std::string& maker, const std::string& product) {
        const fs::path usb = root_ / "devices/usb1/1-1";
        const fs::path device = usb / "1-1:1.0" / name;
        fs::create_directories(device);
        std::ofstream(usb / "idVendor") << "0403\n";
        std::ofstream(usb / "manufacturer") << maker << "\n";
        std::ofstream(usb / "product") << product << "\n";
        fs::create_symlink(root_ / "drivers/ftdi_sio", device / "driver");
        fs::create_directories(classTty() / name);
        fs::create_directory_symlink(device, classTty() / name / "device");
    }

private:
    // dir_ is declared before root_, so it is constructed first and root_ can be initialised from
    // its path.
    test::TempDir dir_{"vorpanel-sysfs"};
    fs::path root_ = dir_.path();
};

TEST(SerialDeviceList, ListsRealPortsWithDescriptionsSorted) {
    FakeSysfs sys;
    sys.addVirtual("tty0");
    sys.addVirtual("ptmx");
    sys.addUart("ttyS0", "4");
    sys.addUart("ttyS1", "0"); // registered, but no UART answers
    sys.addUsb("ttyUSB0", "FTDI", "FT232R USB UART");

    const auto devices = listSerialDevices(sys.classTty().string(), "/dev");
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].path, "/dev/ttyS0");
    EXPECT_EQ(devices[0].description, "serial8250");
    EXPECT_EQ(devices[1].path, "/dev/ttyUSB0");
    EXPECT_EQ(devices[1].description, "FTDI FT232R USB UART");
}

TEST(SerialDeviceList, NoSysfsGivesAnEmptyList) {
    // A class directory that does not exist gives an empty list, not a failure.
    EXPECT_TRUE(listSerialDevices("/nonexistent-vorpanel-sysfs", "/dev").empty());
}

} // namespace
} // namespace vorpanel
