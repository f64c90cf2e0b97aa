#pragma once
// The input of a subcommand: a file by its path, or standard input for "-". Plain reads
// of it give what a serial port would: full chunks from a file, what has arrived from a
// pipe or terminal.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace vorpanel::cli {

class InputFile {
public:
    explicit InputFile(const std::string& path) {
        if (path != "-") {
            fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0) {
                throw std::runtime_error("cannot open '" + path + "': " + std::strerror(errno));
            }
        }
    }
    ~InputFile() {
        if (fd_ != STDIN_FILENO) {
            ::close(fd_);
        }
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int fd() const { return fd_; }

private:
    int fd_ = STDIN_FILENO;
};

} // namespace vorpanel::cli
