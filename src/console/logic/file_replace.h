#pragma once
// Writing a file under a chosen name without ever leaving a half-written file there:
// the content goes to a temporary file in the same folder, which then replaces the
// target in one rename.

#include <filesystem>
#include <functional>
#include <string_view>

namespace vorpanel {

// A fresh, not yet existing name beside `target` for the temporary file.
std::filesystem::path temporarySibling(const std::filesystem::path& target);

// Calls `write` with a temporary path beside `target`, then renames it onto `target`.
// When `write` throws or the rename fails, the temporary file is removed and the
// target stays as it was. Throws std::runtime_error naming the file and the reason.
void replaceFileWith(const std::filesystem::path& target,
                     const std::function<void(const std::filesystem::path&)>& write);

// Writes `bytes` to `target` through replaceFileWith.
void replaceFileContent(const std::filesystem::path& target, std::string_view bytes);

} // namespace vorpanel
