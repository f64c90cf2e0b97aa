#pragma once
// Runs a built program as a child process, standard input from a file, and keeps its exit
// status and both outputs (passed through files in a scratch folder, so a large output
// never blocks the child).

#include "support/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace vorpanel::test {

struct ProgramResult {
    bool started = false; // false: the program could not be started (see err)
    int status = -1;      // the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs `program` with `args` in this process's environment; `scratch` is a folder for the
// two output files ("stdout", "stderr"), which stay there for the test to look at.
inline ProgramResult runProgram(const std::filesystem::path& program,
                                const std::vector<std::string>& args,
                                const std::filesystem::path& input,
                                const std::filesystem::path& scratch) {
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const std::string out = (scratch / "stdout").string();
    const std::string err = (scratch / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProgramResult result;
    if (spawned != 0) {
        result.err = "cannot start " + program.string() + ": " + std::strerror(spawned);
        return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.started = true;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = fileBytes(out);
    result.err = fileBytes(err);
    return result;
}

// Runs a shell command line (`commandLine`, quoted for /bin/sh) the same way.
inline ProgramResult runShellCommand(const std::string& commandLine,
                                     const std::filesystem::path& input,
                                     const std::filesystem::path& scratch) {
    return runProgram("/bin/sh", {"-c", commandLine}, input, scratch);
}

} // namespace vorpanel::test
