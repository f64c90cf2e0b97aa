// vorpanel-sim: plays the AlcoSensor FST or IV on a pseudo-terminal (whose device path is
// the first line on stdout) or on a given device, until SIGINT or SIGTERM.

#include "platform/pseudo_terminal.h"
#include "sim/fst_simulator.h"
#include "sim/iv_simulator.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <termios.h>
#include <unistd.h>

using namespace vorpanel;
using namespace vorpanel::sim;

namespace {

// Printed alone on stdout for a lone --help or -h (exit 0), and on stderr after a parse error
// message (exit 2).
const char* const kUsage =
    "usage: vorpanel-sim --fst|--iv [options]\n"
    "  --device PATH        play on this device instead of a new pseudo-terminal\n"
    "  --records N          tests in the FST memory, entries of IV lists (default 10 / 5)\n"
    "  --download FILE      send this file's bytes as each download / printout\n"
    "  --baud-pace          send at the line's speed (57600 or 9600 baud), not at once\n"
    "  --hangup-after BYTES close the line after this many bytes of downloads/printouts\n"
    "  --stall-after BYTES SECONDS\n"
    "                       fall silent once for SECONDS after this many bytes of\n"
    "                       downloads/printouts, then go on\n"
    "  --garbage            mix in bytes that fit no grammar\n"
    "  --interval MS        FST: between \"Running\" announcements (1000); IV: between\n"
    "                       printouts (5000)\n"
    "  --clock-log FILE     append set-clock commands to FILE instead of stdout\n"
    "  --test-mode          FST: test printouts at 9600 baud instead of the download\n"
    "  --form N             IV: only printout form N (1 to 4); may repeat\n"
    "  --seed N             seed of the generated tests (1)\n"
    "Without --device the slave path of the new pseudo-terminal is the first stdout line.\n";

// Raw parse results: an empty string or empty optional means the option was not given, and main
// fills in the per-instrument defaults (10 or 5 records, 1000 or 5000 ms) only then.
struct Args {
    bool fst = false, iv = false;
    std::string device, download, clockLog;
    std::optional<std::size_t> records, hangupAfter;
    std::optional<long> interval;
    std::optional<std::size_t> stallAfter;
    long stallSeconds = 0;
    bool pace = false, garbage = false, testMode = false;
    std::vector<IvForm> forms;
    std::uint32_t seed = 1;
};

// Succeeds only when from_chars consumes the whole text, so "12x", "" and values outside T's range
// are refused; "5000" into long gives 5000, while "-1" into std::size_t fails at the sign.
template <typename T> bool number(const char* text, T& out) {
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && p == end;
}

// Empty on success, else the message.
std::string parseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        // Takes the following argument by advancing i, so the loop skips it; --stall-after calls
        // this twice. Returns null when argv has run out.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (opt == "--fst") {
            a.fst = true;
        } else if (opt == "--iv") {
            a.iv = true;
        } else if (opt == "--baud-pace") {
            a.pace = true;
        } else if (opt == "--garbage") {
            a.garbage = true;
        } else if (opt == "--test-mode") {
            a.testMode = true;
        } else if (opt == "--device" || opt == "--download" || opt == "--clock-log") {
            // An empty value is refused like a missing one, because main tests these strings for
            // emptiness to decide whether the option was given.
            const char* v = value();
            if (!v || !*v)
                return opt + " needs a path";
            (opt == "--device" ? a.device : opt == "--download" ? a.download : a.clockLog) = v;
        } else if (opt == "--records" || opt == "--hangup-after") {
            const char* v = value();
            std::size_t n = 0;
            if (!v || !number(v, n))
                return opt + " needs a number";
            (opt == "--records" ? a.records : a.hangupAfter) = n;
        } else if (opt == "--stall-after") {
            const char* bytes = value();
            const char* seconds = value();
            std::size_t n = 0;
            long s = 0;
            // Both values are taken before any check, so the pair must be bytes then whole
            // seconds: "--stall-after 2048 3" falls silent once for 3 s after 2048 payload bytes.
            if (!bytes || !number(bytes, n) || !seconds || !number(seconds, s) || s < 0)
                return "--stall-after needs a number of bytes and of seconds";
            a.stallAfter = n;
            a.stallSeconds = s;
        } else if (opt == "--interval") {
            const char* v = value();
            long n = 0;
            if (!v || !number(v, n) || n <= 0)
                return "--interval needs a positive number of milliseconds";
            a.interval = n;
        } else if (opt == "--form") {
            const char* v = value();
            int n = 0;
            if (!v || !number(v, n) || n < 1 || n > 4)
                return "--form needs 1, 2, 3 or 4";
            // Repeated --form options accumulate in the given order, duplicates included.
            a.forms.push_back(static_cast<IvForm>(n));
        } else if (opt == "--seed") {
            const char* v = value();
            // Parsed straight into the std::uint32_t seed, so a value above 4294967295 is refused.
            if (!v || !number(v, a.seed))
                return "--seed needs a number";
        } else {
            return "unknown option " + opt;
        }
    }
    // Exactly one instrument must be chosen; neither and both are errors.
    if (a.fst == a.iv)
        return "choose one of --fst and --iv";
    if (a.iv && a.testMode)
        return "--test-mode is for --fst";
    if (a.fst && !a.forms.empty())
        return "--form is for --iv";
    return {};
}

// Opens a device given by path with the instrument's line settings.
int openDevice(const std::string& path, unsigned baud) {
    // O_NOCTTY keeps the device from becoming this process's controlling terminal, and O_CLOEXEC
    // keeps it out of any child process.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    // Only a terminal gets line settings; any other file is used as opened.
    if (isatty(fd)) {
        makeRawTerminal(fd);
        termios tio{};
        tcgetattr(fd, &tio);
        // Every baud other than 57600 becomes 9600; main passes only these two.
        speed_t speed = baud == 57600 ? B57600 : B9600;
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
        // One stop bit, no parity and no RTS/CTS flow control.
        tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
        if (tcsetattr(fd, TCSANOW, &tio) != 0) {
            // errno is saved first because close may overwrite it.
            int e = errno;
            ::close(fd);
            throw std::runtime_error("cannot set up " + path + ": " + std::strerror(e));
        }
    }
    return fd;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // The whole file as raw bytes; an empty file gives an empty string, which main still treats as
    // a given download.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* endText(RunEnd e) {
    switch (e) {
    case RunEnd::Stopped:
        return "stopped";
    case RunEnd::HungUp:
        return "hung up";
    case RunEnd::LineFailed:
        return "line failed";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

} // namespace

int main(int argc, char** argv) {
    Args args;
    // Help is recognised only as the sole argument; among other options it is an unknown option.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage;
        return 0;
    }
    if (std::string err = parseArgs(argc, argv, args); !err.empty()) {
        std::cerr << "vorpanel-sim: " << err << "\n" << kUsage;
        return 2;
    }

    // SIGINT and SIGTERM are taken by sigtimedwait below, on this thread only.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before any thread is created, so the runner thread inherits the mask and both
    // signals stay pending for sigtimedwait on this thread instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a pipe whose reader has gone (stdout, for instance) then fails with EPIPE instead
    // of killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        // 57600 only for an FST download; FST test mode and the IV use 9600. This sets up a given
        // device only.
        const unsigned baud = args.fst && !args.testMode ? 57600 : 9600;
        std::optional<std::string> download;
        // Read before the line is opened, so an unreadable file fails before anything is created.
        if (!args.download.empty())
            download = readFile(args.download);

        // The pseudo-terminal object only keeps the path; the simulator owns the master.
        std::optional<PseudoTerminal> pty;
        int fd = -1;
        if (args.device.empty()) {
            pty.emplace();
            // The master descriptor passes to the simulator, which owns it from here; pty is kept
            // only for slavePath().
            fd = pty->releaseMaster();
        } else {
            fd = openDevice(args.device, baud);
        }

        // Serialises output from this thread and from the runner thread's callbacks, so notes,
        // clock commands and the path line never interleave.
        std::mutex outMutex;
        std::unique_ptr<std::ofstream> clockLog;
        if (!args.clockLog.empty()) {
            clockLog = std::make_unique<std::ofstream>(args.clockLog, std::ios::app);
            if (!*clockLog)
                throw std::runtime_error("cannot open " + args.clockLog);
        }
        // Captures by reference; the runner is joined before these locals go out of scope.
        auto noteFn = [&](std::string_view text) {
            std::lock_guard lock(outMutex);
            std::cerr << "vorpanel-sim: " << text << std::endl;
        };

        std::unique_ptr<FstSimulator> fst;
        std::unique_ptr<IvSimulator> iv;
        std::atomic<bool> ended{false};
        // Written by the runner before it sets ended; main reads it only after join(), so the two
        // threads never touch it at once.
        RunEnd end = RunEnd::Stopped;
        std::thread runner;
        if (args.fst) {
            FstSimulatorOptions o;
            o.records = args.records.value_or(10);
            o.seed = args.seed;
            o.download = download;
            o.interval = std::chrono::milliseconds(args.interval.value_or(1000));
            o.pace = args.pace;
            o.hangupAfter = args.hangupAfter;
            o.stallAfter = args.stallAfter;
            o.stallFor = std::chrono::seconds(args.stallSeconds);
            o.garbage = args.garbage;
            o.testMode = args.testMode;
            o.onNote = noteFn;
            // One command per line, flushed at once, appended to the log file if given, else on
            // stdout.
            o.onClockCommand = [&](const ClockCommand& c) {
                std::lock_guard lock(outMutex);
                if (clockLog)
                    *clockLog << c.line << std::endl;
                else
                    std::cout << c.line << std::endl;
            };
            fst = std::make_unique<FstSimulator>(fd, std::move(o));
            // The thread captures this scope's locals by reference; the join below keeps them
            // alive for its whole run.
            runner = std::thread([&] {
                end = fst->run();
                ended = true;
            });
        } else {
            IvSimulatorOptions o;
            if (!args.forms.empty())
                o.forms = args.forms;
            o.tests = args.records.value_or(5);
            o.seed = args.seed;
            o.printout = download;
            o.interval = std::chrono::milliseconds(args.interval.value_or(5000));
            o.pace = args.pace;
            o.hangupAfter = args.hangupAfter;
            o.stallAfter = args.stallAfter;
            o.stallFor = std::chrono::seconds(args.stallSeconds);
            o.garbage = args.garbage;
            o.onNote = noteFn;
            iv = std::make_unique<IvSimulator>(fd, std::move(o));
            runner = std::thread([&] {
                end = iv->run();
                ended = true;
            });
        }

        // The path is told only once the simulator watches its line: a listener that opened
        // it earlier would go unseen, and everything sent would be dropped as unheard.
        if (pty) {
            std::lock_guard lock(outMutex);
            std::cout << pty->slavePath() << std::endl;
        }

        // Wait for a stop signal, looking now and then whether the run ended by itself.
        const timespec look{0, 100'000'000};
        // Wakes every 100 ms (look is 0 s plus 100,000,000 ns) to re-check ended; on timeout
        // sigtimedwait returns -1 and the loop goes round.
        while (!ended.load()) {
            int sig = sigtimedwait(&stopSignals, nullptr, &look);
            if (sig == SIGINT || sig == SIGTERM) {
                // stop() makes run() return promptly, so the join below does not hang.
                if (fst)
                    fst->stop();
                if (iv)
                    iv->stop();
                break;
            }
        }
        // Reached after a signal or after the run ended by itself; end is read only from here on.
        runner.join();
        // "stopped" after a signal, "hung up" after the --hangup-after limit, "line failed" on a
        // descriptor failure.
        noteFn(endText(end));
        if (end == RunEnd::LineFailed) {
            // Only a line failure exits with 1 here; a stop or hang-up exits with 0.
            noteFn(fst ? fst->lineError() : iv->lineError());
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        // Failures opening the download, device, clock log or pseudo-terminal land here and exit
        // with 1.
        std::cerr << "vorpanel-sim: " << e.what() << "\n";
        return 1;
    }
}
