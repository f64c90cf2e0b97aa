// File mode: an existing InputDataFile is read instead of the port.

#include "devicelink/alcosensor_texts.h"
#include "link_test_support.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <filesystem>

namespace vorpanel {
namespace {

using testing::EventLog;
using testing::kFstDownload;
using testing::LinkTest;
using testing::PortScript;
using testing::scriptedOpener;

namespace fs = std::filesystem;

// Writes test files into its own temporary folder and records the component's events in log.
class FileLink : public LinkTest {
protected:
    // The folder goes with the fixture, after TearDown has stopped the readers.
    std::string file(const std::string& name, const std::string& content) {
        const fs::path path = dir_.path(name);
        test::putFile(path, content);
        return path.string();
    }

    static std::string contentOf(const std::string& path) { return test::fileBytes(path); }

    EventLog log;

private:
    test::TempDir dir_{"vorpanel-link"};
};

// With the parser on, a file holding a handshake line and a download gives the two records. The
// link then ends by itself with deactivate and no error, and the file is left unchanged.
TEST_F(FileLink, ACapturedDownloadIsParsedToItsEndThenTheLinkEnds) {
    // A capture as it came off the line, handshake included; the file is only read.
    const std::string capture = "Running\n" + kFstDownload;
    const std::string path = file("download.txt", capture);
    TAlcosensorFST fst(ui);
    log.watch(fst);
    fst.InputDataFile = path;
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    EXPECT_EQ(log.testNumbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(log.allData(), capture);
    EXPECT_FALSE(log.has("error"));
    EXPECT_EQ(log.withoutData(),
              (std::vector<std::string>{"activate", "item", "item", "deactivate"}));
    EXPECT_EQ(contentOf(path), capture); // nothing written into it
    EXPECT_FALSE(fst.GetActive());
}

// In raw mode the link does not end when the file runs out: it stays active until
// SetActive(false), then still reports deactivate.
TEST_F(FileLink, RawFileModeDeliversTheFileThenWaitsUntilStopped) {
    const std::string text(600, 'p');
    const std::string path = file("printout.txt", text);
    TAlcosensorIV iv(ui);
    log.watch(iv);
    iv.InputDataFile = path;
    iv.ParserEnabled = false;
    iv.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.allData().size() == text.size(); }));
    EXPECT_EQ(log.data.size(), 3u); // 255 + 255 + 90
    EXPECT_TRUE(iv.GetActive());    // the reader keeps running until stopped
    iv.SetActive(false);
    // A file link stopped on request still reports its end.
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    EXPECT_EQ(log.withoutData(), (std::vector<std::string>{"activate", "deactivate"}));
}

// Through the scripted opener the "file" gives "abc" and then nothing more. The test waits for at
// least five reads and checks the gaps between the second and fifth are each at least 100 ms, so a
// finished file is polled with a pause. The file must be opened for reading only, at its own path,
// and never written.
TEST_F(FileLink, AFinishedFileDoesNotMakeTheReaderSpin) {
    const std::string path = file("spin.txt", "x");
    auto script = std::make_shared<PortScript>();
    script->add("abc");
    TAlcosensorIV iv(ui);
    log.watch(iv);
    iv.SetSerialOpener(scriptedOpener(script));
    iv.InputDataFile = path;
    iv.ParserEnabled = false;
    iv.SetActive(true);
    const auto deadline = std::chrono::steady_clock::now() + testing::kBound;
    // Serves the UI thread in 10 ms slices until five reads are seen or the time bound passes.
    while (script->readCount() < 5 && std::chrono::steady_clock::now() < deadline) {
        ui.serveUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    iv.SetActive(false);
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    // The script's records are read under its mutex, since the reader thread fills them.
    std::lock_guard lock(script->mutex);
    ASSERT_GE(script->readTimes.size(), 5u);
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_GE(script->readTimes[i] - script->readTimes[i - 1], std::chrono::milliseconds(100));
    }
    EXPECT_EQ(script->access, SerialAccess::Read);
    EXPECT_EQ(script->openedPath, path);
    EXPECT_TRUE(script->writes.empty());
}

TEST_F(FileLink, AFileThatCannotBeOpenedNamesItsPath) {
    const std::string path = file("locked.txt", "x");
    auto script = std::make_shared<PortScript>();
    // The open fails as a permission error, so the events are only error and deactivate. The text
    // names the file, the first code is 100 and the second is the port number, 2.
    script->failOpen.errnoValue = EACCES;
    script->failOpen.kind = OpenFailureKind::Permission;
    TAlcosensorFST fst(ui);
    log.watch(fst);
    fst.SetSerialOpener(scriptedOpener(script));
    fst.InputDataFile = path;
    fst.PortSzeregowy = 2;
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    EXPECT_EQ(log.events, (std::vector<std::string>{"error", "deactivate"}));
    EXPECT_EQ(log.error, fileOpenFailedText(path));
    EXPECT_EQ(log.errorCode, 100);
    EXPECT_EQ(log.errorCodeExt, 2);
}

// A missing file, a folder and a device node all leave the link on its port. With the default port
// 1 that opens /dev/ttyS0, and stopping on request reports no deactivate.
TEST_F(FileLink, OnlyAnExistingPlainFileReplacesThePort) {
    for (const std::string& input :
         {(fs::temp_directory_path() / "vorpanel-no-such-capture.txt").string(),
          fs::temp_directory_path().string(), std::string("/dev/null")}) {
        SCOPED_TRACE(input);
        auto script = std::make_shared<PortScript>();
        // The log is reset so each input is checked on its own events.
        log = EventLog{};
        TAlcosensorIV iv(ui);
        log.watch(iv);
        iv.SetSerialOpener(scriptedOpener(script));
        iv.InputDataFile = input;
        iv.ParserEnabled = false;
        iv.SetActive(true);
        ASSERT_TRUE(serveUntil([&] { return log.has("activate"); }));
        iv.SetActive(false);
        ASSERT_TRUE(serveUntilReadersEnded());
        EXPECT_EQ(script->openedPath, "/dev/ttyS0");
        EXPECT_FALSE(log.has("deactivate"));
    }
}

} // namespace
} // namespace vorpanel
