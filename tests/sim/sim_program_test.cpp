// vorpanel-sim as a script uses it: the first stdout line is the device path; SIGTERM
// ends it cleanly.
#include "host_side.h"
#include "sim/fst_download.h"
#include "sim/fst_printout.h"
#include "sim/garbage.h"
#include "sim/iv_printout.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace vorpanel::sim {
namespace {

using testing::kPatience;

// The built program, or a copy named by VORPANEL_SIM_PROGRAM (the run as an unprivileged
// user uses one where that user may run it).
const char* const kProgram = [] {
    const char* copy = std::getenv("VORPANEL_SIM_PROGRAM");
    return copy != nullptr && *copy != '\0' ? copy : VORPANEL_BINARY_DIR "/sim/vorpanel-sim";
}();

// A running vorpanel-sim with its stdout on a pipe.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv{const_cast<char*>(kProgram)};
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, kProgram, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = fdopen(out[0], "r");
    }
    ~SimProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_)
            fclose(out_);
    }
    bool started() const { return pid_ > 0 && out_; }

    // One line of stdout without its line feed; empty at the end.
    std::string line() {
        char buf[512];
        if (!out_ || !fgets(buf, sizeof buf, out_))
            return {};
        std::string s = buf;
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        return s;
    }

    // Exit status after the signal (or by itself when sig is 0); -1 if it did not exit.
    int finish(int sig) {
        if (sig)
            kill(pid_, sig);
        int status = 0;
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_)
                break;
            if (std::chrono::steady_clock::now() > giveUp)
                return -1;
            pollfd none{};
            poll(&none, 0, 10); // bounded wait for the child to exit
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

class SlaveEnd {
public:
    explicit SlaveEnd(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~SlaveEnd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }
    bool readUntil(const std::function<bool(const std::string&)>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (!done(received)) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buf[4096];
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0)
                return done(received);
            received.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }
    std::string received;

private:
    int fd_;
};

TEST(SimProgram, FstPlaysOnANewPseudoTerminalUntilSigterm) {
    SimProcess sim({"--fst", "--interval", "20", "--records", "3", "--seed", "4"});
    ASSERT_TRUE(sim.started());
    const std::string path = sim.line();
    ASSERT_TRUE(path.starts_with("/dev/")) << path;
    SlaveEnd host(path);
    ASSERT_GE(host.fd(), 0);
    ASSERT_TRUE(host.readUntil([](const std::string& s) { return s.ends_with("Running\n"); }));
    host.received.clear();
    ASSERT_EQ(::write(host.fd(), "U\n", 2), 2);
    ASSERT_TRUE(host.readUntil([](const std::string& s) { return s.ends_with("LOGOFF"); }));
    EXPECT_EQ(testing::withoutAnnouncements(host.received), fstDownloadText(3, 4));
    ASSERT_EQ(::write(host.fd(), "T 07/04/2009 09:05:06\n", 22), 22);
    EXPECT_EQ(sim.line(), "T 07/04/2009 09:05:06"); // recorded on stdout
    EXPECT_EQ(sim.finish(SIGTERM), 0);
}

TEST(SimProgram, ClockLogFileAndSigint) {
    const vorpanel::test::TempDir folder("vorpanel-sim-clock-log");
    const std::filesystem::path log = folder.path("clock-log.txt");
    SimProcess sim({"--fst", "--interval", "20", "--clock-log", log.string()});
    ASSERT_TRUE(sim.started());
    SlaveEnd host(sim.line());
    ASSERT_GE(host.fd(), 0);
    ASSERT_EQ(::write(host.fd(), "T 12/31/2026 23:59:58\n", 22), 22);
    // The command is on the line; give the simulator a moment by waiting for the next
    // announcement, then make sure the log holds it before stopping.
    std::string content;
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (content.empty() && std::chrono::steady_clock::now() < giveUp) {
        host.readUntil([](const std::string& s) { return s.ends_with("Running\n"); });
        host.received.clear();
        std::ifstream in(log);
        std::getline(in, content);
    }
    EXPECT_EQ(content, "T 12/31/2026 23:59:58");
    EXPECT_EQ(sim.finish(SIGINT), 0);
    EXPECT_EQ(sim.line(), ""); // nothing else on stdout after the path
}

// What the simulator playing on the pseudo-terminal's slave sends, up to limit bytes.
std::string readMaster(const PseudoTerminal& pty, std::size_t limit) {
    std::string got;
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (got.size() < limit && std::chrono::steady_clock::now() < giveUp) {
        pollfd p{pty.master(), POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[512];
        ssize_t n = ::read(pty.master(), buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

std::vector<std::string> ivHangUpArgs(const PseudoTerminal& pty, std::size_t limit) {
    return {"--iv",
            "--device",
            pty.slavePath(),
            "--form",
            "2",
            "--records",
            "2",
            "--interval",
            "20",
            "--hangup-after",
            std::to_string(limit)};
}

TEST(SimProgram, IvOnAGivenDeviceWithHangUp) {
    PseudoTerminal pty; // the simulator gets the slave as its device; we hold the master
    const std::size_t limit = 150;
    SimProcess sim(ivHangUpArgs(pty, limit));
    ASSERT_TRUE(sim.started());
    EXPECT_EQ(readMaster(pty, limit), ivPrintoutText(IvForm::MemoryList, 2, 1).substr(0, limit));
    EXPECT_EQ(sim.finish(0), 0); // ends by itself after the hang-up
}

// VORPANEL_TRACE: the simulator appends its writes and the hang-up to the named file.
TEST(SimProgram, TraceNamesWritesAndTheHangUp) {
    const test::TempDir dir("vorpanel-sim-trace"); // writable also when run unprivileged
    const std::filesystem::path trace = dir.path("trace.log");
    PseudoTerminal pty;
    ::setenv("VORPANEL_TRACE", trace.c_str(), 1); // for the child only: unset at once
    SimProcess sim(ivHangUpArgs(pty, 150));
    ::unsetenv("VORPANEL_TRACE");
    ASSERT_TRUE(sim.started());
    EXPECT_EQ(readMaster(pty, 150).size(), 150u);
    EXPECT_EQ(sim.finish(0), 0);
    std::ifstream in(trace);
    const std::string lines((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(lines.find(" vorpanel-sim["), std::string::npos) << lines;
    EXPECT_NE(lines.find("] sim: write "), std::string::npos) << lines;
    EXPECT_NE(lines.find("] sim: hang-up after 150 payload bytes\n"), std::string::npos) << lines;
}

TEST(SimProgram, FstDownloadFromAFile) {
    const std::filesystem::path file =
        std::filesystem::path(VORPANEL_BINARY_DIR) / "tests" / "sim" / "download-test.txt";
    const std::string text = fstDownloadText(2, 8) + "\r\n"; // any bytes, sent as they are
    std::ofstream(file, std::ios::binary) << text;
    SimProcess sim({"--fst", "--interval", "20", "--download", file.string(), "--baud-pace"});
    ASSERT_TRUE(sim.started());
    SlaveEnd host(sim.line());
    ASSERT_GE(host.fd(), 0);
    ASSERT_EQ(::write(host.fd(), "U\n", 2), 2);
    ASSERT_TRUE(host.readUntil([](const std::string& s) { return s.ends_with("LOGOFF\r\n"); }));
    EXPECT_EQ(testing::withoutAnnouncements(host.received), text);
    EXPECT_EQ(sim.finish(SIGTERM), 0);
}

TEST(SimProgram, FstTestModeWithGarbage) {
    SimProcess sim(
        {"--fst", "--test-mode", "--garbage", "--interval", "20", "--records", "2", "--seed", "3"});
    ASSERT_TRUE(sim.started());
    SlaveEnd host(sim.line());
    ASSERT_GE(host.fd(), 0);
    // Printouts sent before the slave was open are lost; look for a whole one later on.
    const FstDownload memory = generateFstDownload(2, 3);
    const std::string second = formatFstTestPrintout(memory.tests[1], memory.serialNumber);
    ASSERT_TRUE(
        host.readUntil([&](const std::string& s) { return s.find(second) != std::string::npos; }));
    // Printout k of the run carries test k % 2 and the garbage of seed 3 + k.
    const auto at = host.received.find(second);
    bool garbageFirst = false;
    for (std::uint32_t k = 1; k < 1000 && !garbageFirst; k += 2) {
        const std::string junk = garbageBytes(3 + k);
        garbageFirst =
            at >= junk.size() && host.received.compare(at - junk.size(), junk.size(), junk) == 0;
    }
    EXPECT_TRUE(garbageFirst);
    EXPECT_EQ(host.received.find("Running"), std::string::npos);
    EXPECT_EQ(sim.finish(SIGTERM), 0);
}

TEST(SimProgram, UsageErrors) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {},
             {"--fst", "--iv"},
             {"--fst", "--records", "many"},
             {"--iv", "--form", "5"},
             {"--fst", "--interval", "0"},
             {"--iv", "--test-mode"},
             {"--fst", "--bogus"},
         }) {
        SimProcess sim(args);
        ASSERT_TRUE(sim.started());
        EXPECT_EQ(sim.finish(0), 2);
    }
}

TEST(SimProgram, MissingDeviceOrFileFails) {
    SimProcess noDevice({"--fst", "--device", "/nonexistent/tty"});
    ASSERT_TRUE(noDevice.started());
    EXPECT_EQ(noDevice.finish(0), 1);
    SimProcess noFile({"--iv", "--download", "/nonexistent/file"});
    ASSERT_TRUE(noFile.started());
    EXPECT_EQ(noFile.finish(0), 1);
}

} // namespace
} // namespace vorpanel::sim
