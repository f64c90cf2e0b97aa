/*
 * Tests the lookup of a device's stable link in a by-id style folder, on a scratch tree of plain
 * files under the build folder. Each test gets its own folder named after the test, wiped before
 * and after, with dev/ttyUSB0, ttyUSB1 and ttyS0 as files and a by-id folder that holds the
 * symlinks made by link(). The lookup must follow relative and absolute links alike, give an empty
 * string for a device with no link, for a dangling link and for a missing folder, and pick the
 * first link by name when several match.
 */
#include "tools/core/stable_device_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vorpanel {
namespace {

namespace fs = std::filesystem;

class StableDevicePath : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(VORPANEL_BINARY_DIR) / "tests" / "tools" /
                ("by-id-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removed first, so links left by an earlier run of the same test are never found.
        fs::remove_all(root_);
        fs::create_directories(root_ / "dev");
        fs::create_directories(root_ / "by-id");
        for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyS0"}) {
            std::ofstream(root_ / "dev" / name).put('x');
        }
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string dev(const char* name) const { return (root_ / "dev" / name).string(); }
    std::string byId() const { return (root_ / "by-id").string(); }
    void link(const char* name, const fs::path& target) {
        fs::create_symlink(target, root_ / "by-id" / name);
    }

    fs::path root_;
};

TEST_F(StableDevicePath, FindsTheLinkOfTheDevice) {
    link("usb-FTDI_FT232R_A1-if00-port0", "../dev/ttyUSB0");
    link("usb-Prolific_PL2303-if00-port0", root_ / "dev" / "ttyUSB1");
    EXPECT_EQ(stableDevicePath(dev("ttyUSB0"), byId()),
              (root_ / "by-id" / "usb-FTDI_FT232R_A1-if00-port0").string());
    EXPECT_EQ(stableDevicePath(dev("ttyUSB1"), byId()),
              (root_ / "by-id" / "usb-Prolific_PL2303-if00-port0").string());
}

TEST_F(StableDevicePath, NothingForADeviceWithoutLinkOrAMissingFolder) {
    link("usb-FTDI_FT232R_A1-if00-port0", "../dev/ttyUSB0");
    link("dangling", "../dev/ttyUSB9");
    EXPECT_EQ(stableDevicePath(dev("ttyS0"), byId()), "");
    EXPECT_EQ(stableDevicePath(dev("ttyUSB9"), byId()), "");
    EXPECT_EQ(stableDevicePath(dev("ttyUSB0"), (root_ / "none").string()), "");
}

TEST_F(StableDevicePath, SeveralLinksGiveTheFirstByName) {
    link("usb-b", "../dev/ttyUSB0");
    // "usb-b" is made first, so the result follows name order, not creation order.
    link("usb-a", "../dev/ttyUSB0");
    EXPECT_EQ(stableDevicePath(dev("ttyUSB0"), byId()), (root_ / "by-id" / "usb-a").string());
}

} // namespace
} // namespace vorpanel
