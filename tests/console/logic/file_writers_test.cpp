// Every file the program writes (data files, plain text, CSV and XLSX exports, the print
// settings file) goes through one writer; each of them must treat links, pipes, permissions
// and unwritable folders the same way.

#include "console/logic/csv_export.h"
#include "console/logic/table_print_settings.h"
#include "console/logic/xlsx_export.h"
#include "datafile/datafile.h"
#include "platform/atomic_file.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorpanel {
namespace {

namespace fs = std::filesystem;

// Each writer in kWriters is run against each Case by one parameterised test, and the parameter is
// a pair of an index into kWriters and a Case. The test prepares a target of that kind in its own
// temporary folder and calls the writer. It then checks the bytes through the writer's `expected`
// function, or through the ZIP signature for the workbook. It also checks the mode, and that the
// folder holds no entry beyond the ones it made. Some cases change process-wide state (umask, file
// size limit, SIGXFSZ handler, folder mode) and restore it before their checks.
const TableRows kRows{{"Numer seryjny", "Wynik"}, {"12345", "0.045"}};
// Ends in CRLF, and the writers whose bytes are fixed are compared byte for byte, so these line
// ends must come through unchanged.
const std::string kText = "Wynik: 0.00 mg/L\r\n";
// Content placed in the target before a write over an existing file. Only the PrintSettings
// expectation reads it, through replacePrintSettingsSection; the other writers ignore it.
const std::string kOld = "[Other]\r\nkey=old\r\n";

// Differs from the defaults by `centered` alone. Both the write and its expectation call this, so
// the two always describe the same settings.
TablePrintSettings changedSettings() {
    TablePrintSettings settings;
    settings.centered = true;
    return settings;
}

// One row per writer. `name` becomes the first half of the test name, and `write` is the only call
// the test makes against the writer.
struct Writer {
    const char* name;
    std::function<void(const fs::path&)> write;
    // The bytes expected after writing over a file that held `old` (empty: none); nothing
    // when the bytes are not fixed (a workbook carries its time of creation).
    std::function<std::optional<std::string>(const std::string& old)> expected;
};

// Each entry here becomes eight tests, because the instantiation below takes its index range from
// std::size of this array.
const Writer kWriters[] = {
    {"DataFile", [](const fs::path& p) { saveDataFile(p, kText, kDefaultDataFileKey); },
     [](const std::string&) -> std::optional<std::string> {
         // The old content plays no part, so the data file is expected to hold only the encoded
         // text, whatever the target held before.
         return encodeDataFile(kText, kDefaultDataFileKey);
     }},
    {"PlainText", [](const fs::path& p) { savePlainText(p, kText); },
     [](const std::string&) -> std::optional<std::string> { return kText; }},
    {"Csv", [](const fs::path& p) { writeCsvFile(p, kRows); },
     [](const std::string&) -> std::optional<std::string> { return tableToCsv(kRows); }},
    {"Xlsx", [](const fs::path& p) { writeXlsxFile(p, kRows); },
     [](const std::string&) -> std::optional<std::string> { return std::nullopt; }},
    {"PrintSettings", [](const fs::path& p) { saveTablePrintSettings(p, changedSettings()); },
     [](const std::string& old) -> std::optional<std::string> {
         // The expected file is the old content with the settings section replaced. For a new file
         // or a pipe, `old` is the empty string.
         return replacePrintSettingsSection(old, changedSettings());
     }},
};

// Each value selects one branch of the switch in the test. A new value must also be added to the
// Values list in the instantiation, or it never runs.
enum class Case {
    NewFile,
    Mode600,
    Symlink,
    Fifo,
    Folder,
    MissingFolder,
    ReadOnlyFolder,
    WriteFailsPartWay
};

// Supplies the second half of each test name. The "?" fallback is reached only for a value outside
// the enumerators.
const char* caseName(Case c) {
    switch (c) {
    case Case::NewFile:
        return "NewFile";
    case Case::Mode600:
        return "Mode600";
    case Case::Symlink:
        return "Symlink";
    case Case::Fifo:
        return "Fifo";
    case Case::Folder:
        return "Folder";
    case Case::MissingFolder:
        return "MissingFolder";
    case Case::ReadOnlyFolder:
        return "ReadOnlyFolder";
    case Case::WriteFailsPartWay:
        return "WriteFailsPartWay";
    }
    return "?";
}

using Param = std::tuple<std::size_t, Case>;

// Parameterised on (writer index, case). Every test instance gets a fresh temporary folder from
// `dir_`.
class FileWriters : public ::testing::TestWithParam<Param> {
protected:
    const Writer& writer() const { return kWriters[std::get<0>(GetParam())]; }
    fs::path path(const std::string& name) const { return dir_.path(name); }
    // Sorted so the comparisons do not depend on directory order. Comparing against exactly
    // {"target"} fails on any temporary or backup file left beside it.
    std::vector<std::string> entries(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The content written, or that the file is a workbook when its bytes are not fixed.
    void expectWritten(const std::string& bytes, const std::string& old) const {
        // A writer with no fixed bytes returns nullopt, and then only the leading four-byte ZIP
        // local file header signature is checked, which an XLSX package starts with.
        if (const auto expected = writer().expected(old)) {
            EXPECT_EQ(bytes, *expected);
        } else {
            EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
        }
    }
    // Writes and expects a FileError naming the file.
    void expectRefused(const fs::path& target) const {
        // Passes only when the writer throws FileError and its message contains the target's file
        // name. A return without an exception, or any other exception type, is a failure.
        try {
            writer().write(target);
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(target.filename().string()), std::string::npos)
                << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a file error: " << e.what();
        }
    }
    // Writes in a child process that runs as a user without root's power over permissions;
    // returns 0 when the writer threw a FileError, 1 when it wrote, 2 on anything else.
    int writeUnprivileged(const fs::path& target) const {
        // When running as root, the child drops to uid and gid 65534 with no supplementary groups,
        // since root would ignore the folder's mode. Every path in the child ends in _exit, so the
        // copied fixture's destructors and atexit handlers never run in it.
        const pid_t child = ::fork();
        if (child == 0) {
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                ::_exit(3);
            }
            try {
                writer().write(target);
                ::_exit(1);
            } catch (const FileError&) {
                ::_exit(0);
            } catch (...) {
                ::_exit(2);
            }
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child ended by a signal, rather than by _exit, gives -1, which matches none of the
        // codes 0 to 3.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Each test instance gets its own folder, so the entry checks see only what that instance
    // created.
    test::TempDir dir_{"vorpanel-writers"};
};

TEST_P(FileWriters, TreatTheTargetAsTheOneWriterDoes) {
    const fs::path target = path("target");
    switch (std::get<1>(GetParam())) {
    case Case::NewFile: {
        // With a fixed umask of 022, a file created with mode 0666 comes out as 0666 & ~022 =
        // 0644, which is the rw-r--r-- checked below, whatever umask the test runner had.
        const mode_t mask = ::umask(022);
        writer().write(target);
        ::umask(mask);
        expectWritten(test::fileBytes(target), "");
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read);
        EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"target"});
        break;
    }
    // The target already has mode 0600. The check after the write expects exactly owner read and
    // write, so the writer must keep the existing mode rather than apply the 0644 that a new file
    // gets.
    case Case::Mode600:
        test::putFile(target, kOld);
        ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
        writer().write(target);
        expectWritten(test::fileBytes(target), kOld);
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"target"});
        break;
    // The link is relative ("real/file", resolved from the test folder). The writer must keep the
    // link in place with the same target, put the new bytes in the file it points to, and leave
    // nothing extra in "real".
    case Case::Symlink: {
        fs::create_directory(path("real"));
        test::putFile(path("real") / "file", kOld);
        fs::create_symlink(fs::path("real") / "file", target);
        writer().write(target);
        EXPECT_TRUE(fs::is_symlink(target));
        EXPECT_EQ(fs::read_symlink(target), fs::path("real") / "file");
        expectWritten(test::fileBytes(path("real") / "file"), kOld);
        EXPECT_EQ(entries(path("real")), std::vector<std::string>{"file"});
        break;
    }
    case Case::Fifo: {
        ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        // A reader that is already there lets the writer open the pipe without waiting;
        // what is written is far smaller than the pipe's buffer.
        const int reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        writer().write(target);
        std::string received;
        char chunk[4096];
        ssize_t got = 0;
        // The loop stops when read returns 0 or, on the non-blocking reader, -1 once the pipe is
        // empty. The writer has returned by then, so all of its bytes are already in the pipe.
        while ((got = ::read(reader, chunk, sizeof chunk)) > 0) {
            received.append(chunk, static_cast<std::size_t>(got));
        }
        ::close(reader);
        // Compared with an empty `old`, because a pipe has no previous content to merge with.
        expectWritten(received, "");
        EXPECT_TRUE(fs::is_fifo(target));
        EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"target"});
        break;
    }
    // The directory must make the writer fail with FileError and must still be there afterwards,
    // not replaced by a file.
    case Case::Folder:
        fs::create_directory(target);
        expectRefused(target);
        EXPECT_TRUE(fs::is_directory(target));
        EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"target"});
        break;
    // The parent folder does not exist. The writer must refuse, must not create the folder, and
    // must leave the test folder empty.
    case Case::MissingFolder:
        expectRefused(path("missing") / "target");
        EXPECT_FALSE(fs::exists(path("missing")));
        EXPECT_TRUE(entries(dir_.path()).empty());
        break;
    case Case::ReadOnlyFolder: {
        test::putFile(target, kOld);
        if (::geteuid() == 0) {
            // As root, the folder is handed to 65534 so that the child is its owner. The refusal
            // then comes from the 0555 mode alone.
            ASSERT_EQ(::chown(dir_.path().c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
        const int outcome = writeUnprivileged(target);
        ::chmod(dir_.path().c_str(), 0700);
        // The message decodes the child's exit codes, including 3 for a failure to switch user.
        EXPECT_EQ(outcome, 0) << "0: refused, 1: written, 2: another error, 3: no user";
        EXPECT_EQ(test::fileBytes(target), kOld);
        EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"target"});
        break;
    }
    case Case::WriteFailsPartWay: {
        test::putFile(target, kOld);
        // A file size limit makes the write fail part way, as a full disk would.
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // With the limit set, writes past 16 bytes fail instead of the process getting the default
        // SIGXFSZ action, which ends it. Any std::exception counts here, not only FileError.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 16;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        bool threw = false;
        try {
            writer().write(target);
        } catch (const std::exception&) {
            threw = true;
        }
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_TRUE(threw);
        // The old bytes must survive a failed write, and the entry check shows that no partial or
        // temporary file is left beside the target.
        EXPECT_EQ(test::fileBytes(target), kOld);
        EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"target"});
        break;
    }
    }
}

// 5 writers times 8 cases give 40 tests, each named "<writer>_<case>", for example "Csv_Symlink".
INSTANTIATE_TEST_SUITE_P(
    EveryWriter, FileWriters,
    ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kWriters)),
                       ::testing::Values(Case::NewFile, Case::Mode600, Case::Symlink, Case::Fifo,
                                         Case::Folder, Case::MissingFolder, Case::ReadOnlyFolder,
                                         Case::WriteFailsPartWay)),
    [](const ::testing::TestParamInfo<Param>& info) {
        return std::string(kWriters[std::get<0>(info.param)].name) + "_" +
               caseName(std::get<1>(info.param));
    });

} // namespace
} // namespace vorpanel
