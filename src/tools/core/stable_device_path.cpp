/*
 * Finds the link in a by-id folder that resolves to the same canonical file as the given device,
 * taking the smallest name when several match. Any error yields an empty string.
 */
#include "tools/core/stable_device_path.h"

#include <filesystem>
#include <system_error>

namespace vorpanel {

std::string stableDevicePath(const std::string& device, const std::string& byIdFolder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // canonical follows links, so aliases of one device compare equal.
    const fs::path target = fs::canonical(device, ec);
    if (ec) {
        return {};
    }
    std::string best;
    // A missing or unreadable folder sets ec and ends the loop, giving an empty result.
    for (fs::directory_iterator it(byIdFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkEc;
        if (!it->is_symlink(linkEc) || linkEc) {
            continue;
        }
        const fs::path resolved = fs::canonical(it->path(), linkEc);
        if (linkEc || resolved != target) {
            continue;
        }
        const std::string name = it->path().string();
        if (best.empty() || name < best) {
            best = name;
        }
    }
    return best;
}

} // namespace vorpanel
