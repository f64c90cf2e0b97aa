#pragma once
// Small helpers for the language tests: Windows-1250 from UTF-8 literals, scratch folders.

#include "platform/cp1250.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace vorpanel::test {

// Windows-1250 bytes of a UTF-8 literal (the test sources are UTF-8).
inline std::string cp1250(std::string_view utf8) {
    const auto bytes = utf8ToCp1250(utf8);
    if (!bytes) {
        ADD_FAILURE() << "not representable in Windows-1250: " << utf8;
        return {};
    }
    return *bytes;
}

// A fresh folder under the build tree, named after the running test.
inline std::filesystem::path scratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    const auto folder =
        std::filesystem::path(VORPANEL_BINARY_DIR) / "tests" / "lang" / "scratch" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << file;
}

} // namespace vorpanel::test
