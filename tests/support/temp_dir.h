#pragma once
// A fresh folder of its own under the system's temporary folder for one test, removed with
// everything in it when the test is done.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vorpanel::test {

class TempDir {
public:
    // `prefix` names the folder ("vorpanel-zdf" gives e.g. /tmp/vorpanel-zdf-a1B2c3).
    explicit TempDir(std::string_view prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path path(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace vorpanel::test
