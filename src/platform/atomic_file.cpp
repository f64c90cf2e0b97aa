/*
 * Reads whole files and writes them so that a regular target is replaced by a rename from a
 * flushed temporary file beside it, while devices and pipes are written in place. Every failure
 * goes through fail, which throws FileError with errno, the action and the caller's path.
 * FileDescriptor closes any descriptor still open when an exception leaves a scope.
 * writeFileAtomically stats the target before choosing a path, then creates the temporary, copies
 * the old mode, writes, fsyncs, closes and renames, in that order, and removes the temporary if
 * any of these steps throws.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vorpanel {

namespace {

[[noreturn]] void fail(int error, const std::string& action, const std::filesystem::path& path,
                       FileAccess access = FileAccess::Write) {
    throw FileError(error, action, path, access);
}

// Owns one descriptor and closes it on destruction unless close() already ran; a negative value
// from a failed open is held but not closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closes now, so that a failing close is seen; returns errno or 0.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Opens a new file with a name of its own beside `target`; the umask sets its mode as for
// any new file.
std::pair<int, std::filesystem::path> createTemporaryBeside(const std::filesystem::path& target,
                                                            const std::filesystem::path& shown) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path folder = target.parent_path();
    // The temporary stays in the target's folder, so it is on the same filesystem, which rename
    // needs; a target data.vor gives names like .data.vor.123456789.tmp.
    const std::string stem = "." + target.filename().string() + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto name = folder / (stem + std::to_string(random() % 1000000000u) + ".tmp");
        // O_EXCL makes a name that is already taken fail with EEXIST instead of opening the
        // existing file; only that error leads to another name, for up to 100 tries.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return {fd, name};
        }
        if (errno != EEXIST) {
            fail(errno, "cannot create a temporary file beside", shown);
        }
    }
    fail(EEXIST, "cannot create a temporary file beside", shown);
}

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    // write may take fewer bytes than asked, so the loop advances by what was written and repeats
    // a call interrupted by a signal.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno, "cannot write", path);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace

FileError::FileError(int error, const std::string& action, std::filesystem::path path,
                     FileAccess access)
    : std::system_error(error, std::generic_category(), action + " '" + path.string() + "'"),
      path_(std::move(path)), access_(access) {}

std::string readFileBytes(const std::filesystem::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        fail(errno, "cannot open", path, FileAccess::Read);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        fail(errno, "cannot read", path, FileAccess::Read);
    }
    if (S_ISDIR(info.st_mode)) {
        fail(EISDIR, "cannot read", path, FileAccess::Read);
    }
    std::string bytes;
    // The size only reserves space; reading goes on until read returns 0, so files that report no
    // size are still read whole.
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno, "cannot read", path, FileAccess::Read);
        }
        if (got == 0) {
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

void writeFileAtomically(const std::filesystem::path& requested, std::string_view bytes) {
    struct stat existing {};
    // A failed stat counts as a missing file, which is then created with the umask's mode and no
    // fchmod.
    const bool exists = ::stat(requested.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        fail(EISDIR, "cannot write", requested);
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe is written to, never replaced by a regular file.
        FileDescriptor file(::open(requested.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (file.get() < 0) {
            fail(errno, "cannot open", requested);
        }
        writeAll(file.get(), bytes, requested);
        if (const int error = file.close(); error != 0) {
            fail(error, "cannot write", requested);
        }
        return;
    }
    // The temporary file goes beside the file a link names, so that the rename replaces that
    // file and leaves the link as it is (also a link to a file not yet there).
    std::error_code ignored;
    std::filesystem::path target = requested;
    if (std::filesystem::is_symlink(requested, ignored)) {
        // weakly_canonical resolves the chain of links even when its last file does not exist yet;
        // if it fails, the link path itself becomes the target and the rename replaces the link.
        target = std::filesystem::weakly_canonical(requested, ignored);
        if (ignored) {
            target = requested;
        }
    }
    auto [fd, temporary] = createTemporaryBeside(target, requested);
    FileDescriptor file(fd);
    try {
        // Only the permission bits are copied, taken from stat, which follows links to the named
        // file.
        if (exists && ::fchmod(file.get(), existing.st_mode & 07777) != 0) {
            fail(errno, "cannot set the permissions for", requested);
        }
        writeAll(file.get(), bytes, requested);
        // fsync comes before the rename so the content is on disk before the name points at it;
        // close is checked because a write error can show up only there.
        if (::fsync(file.get()) != 0) {
            fail(errno, "cannot write", requested);
        }
        if (const int error = file.close(); error != 0) {
            fail(error, "cannot write", requested);
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            fail(errno, "cannot replace", requested);
        }
    } catch (...) {
        // Runs after any failed step, including the rename; errors from the removal are ignored so
        // the original exception is the one rethrown.
        std::filesystem::remove(temporary, ignored);
        throw;
    }
}

} // namespace vorpanel
