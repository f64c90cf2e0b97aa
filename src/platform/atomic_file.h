#pragma once
// Reading a whole file, and the one writer of every file the program writes (data files,
// exports, the print settings file): a target is either replaced whole or left as it was.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vorpanel {

// Whether a failed file was being read or written: the operator is told which.
enum class FileAccess { Read, Write };

// A file that could not be read or written. what() names the file and the system's reason;
// path() is the file as the caller named it, code() the system's error.
class FileError : public std::system_error {
public:
    FileError(int error, const std::string& action, std::filesystem::path path,
              FileAccess access = FileAccess::Write);
    const std::filesystem::path& path() const { return path_; }
    FileAccess access() const { return access_; }

private:
    std::filesystem::path path_;
    FileAccess access_;
};

// The whole content of a file. Throws FileError when it cannot be opened or read (a missing
// file or a folder among them).
std::string readFileBytes(const std::filesystem::path& path);

// Creates `path` or replaces its whole content with `bytes`.
// - A regular file (or a new one): the bytes go to a temporary file beside the target first,
//   which is flushed to disk and then renamed over the target, so a failed write leaves the
//   previous file as it was. A replaced file keeps its permissions.
// - A symbolic link is followed: the file it names is replaced, the link stays.
// - An existing device or pipe (/dev/stdout, a FIFO) is written to in place, never replaced.
// Throws FileError naming the file on any failure, after removing the temporary file.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace vorpanel
