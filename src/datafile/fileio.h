#pragma once
// Whole-file reading and replacing for the data files.

#include <filesystem>
#include <string>
#include <string_view>

namespace vorpanel {

// The whole content of a file. Throws std::system_error naming the file when it cannot be
// opened or read (a missing file or a folder among them).
std::string readFileBytes(const std::filesystem::path& path);

// Creates `path` or replaces its whole content with `bytes`. The bytes go to a temporary file
// beside the target first, which is flushed to disk and then renamed over the target, so a
// failed save leaves the previous file as it was. A replaced file keeps its permissions; a
// symbolic link is followed and the file it names is replaced. An existing device or pipe
// (/dev/stdout, a FIFO) is written to directly, never replaced. Throws std::system_error
// naming the file on any failure, after removing the temporary file.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace vorpanel
