// The writer thread on real engines: batches written off the caller's thread, a database
// that fails and comes back (reported once each way, nothing lost, order kept), and the
// capture that turns a link's hand-offs into batches.

#include "archive/archive_capture.h"
#include "archive/archive_writer.h"
#include "devicelink/parser_json.h"
#include "platform/cp1250.h"
#include "sim/fst_download.h"
#include "sim/iv_printout.h"
#include "support/postgres_cluster.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vorpanel::archive {
namespace {

using namespace std::chrono_literals;
using test::TempDir;

constexpr auto kBound = 30s;

ArchiveTest fstTest(int32_t number) {
    ArchiveTest t;
    t.serial = 4711;
    t.testNumber = number;
    t.recordKind = 5;
    t.testTime = {0, 0, 10, 1, 3, 24};
    t.download = "d";
    t.position = number;
    return t;
}

ArchiveBatch batchOf(int32_t first, int32_t count) {
    ArchiveBatch batch;
    for (int32_t n = first; n < first + count; ++n) {
        batch.tests.push_back(fstTest(n));
    }
    return batch;
}

// Records every notification the writer sends.
struct Notices {
    std::mutex mutex;
    std::vector<bool> failing;
    ArchiveWriter::Notify notify() {
        return [this](const ArchiveWriterState& s) {
            std::lock_guard lock(mutex);
            failing.push_back(s.failing);
        };
    }
    std::vector<bool> seen() {
        std::lock_guard lock(mutex);
        return failing;
    }
};

TEST(ArchiveWriter, WritesEveryBatchOffTheCallersThread) {
    TempDir dir("vorpanel-writer");
    const std::string location = (dir.path() / "archive.sqlite").string();
    Notices notices;
    ArchiveWriter writer([&] { return openArchiveStore(location); }, notices.notify());
    uint64_t last = 0;
    for (int32_t i = 0; i < 200; ++i) {
        last = writer.submit(batchOf(1 + i * 5, 5));
    }
    ASSERT_TRUE(writer.waitStored(last, kBound));
    const ArchiveWriterState state = writer.state();
    EXPECT_TRUE(state.idle());
    EXPECT_FALSE(state.failing);
    EXPECT_EQ(state.added, 1000u);
    EXPECT_EQ(state.waitingTests, 0u);
    EXPECT_EQ(openArchiveStore(location)->count({}), 1000u);
    EXPECT_TRUE(notices.seen().empty()) << "nothing to report when all goes well";

    // The same tests again are counted as already archived.
    ASSERT_TRUE(writer.waitStored(writer.submit(batchOf(1, 10)), kBound));
    EXPECT_EQ(writer.state().already, 10u);
}

// Each written transaction is told with what it added, on the writer's thread, before a
// waiter sees it stored (the window shows new tests from it).
TEST(ArchiveWriter, TellsWhatEachWrittenTransactionAdded) {
    TempDir dir("vorpanel-writer");
    const std::string location = (dir.path() / "archive.sqlite").string();
    std::mutex mutex;
    std::size_t added = 0, already = 0, calls = 0;
    bool onCallersThread = false;
    const std::thread::id caller = std::this_thread::get_id();
    ArchiveWriter::Options options;
    options.stored = [&](const StoreCounts& counts) {
        std::lock_guard lock(mutex);
        added += counts.added;
        already += counts.already;
        ++calls;
        onCallersThread = onCallersThread || std::this_thread::get_id() == caller;
    };
    ArchiveWriter writer([&] { return openArchiveStore(location); }, {}, options);
    uint64_t last = 0;
    for (int32_t i = 0; i < 40; ++i) {
        last = writer.submit(batchOf(1 + i * 5, 5));
    }
    ASSERT_TRUE(writer.waitStored(last, kBound));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(added, 200u);
        EXPECT_EQ(already, 0u);
        EXPECT_GE(calls, 1u);
        EXPECT_LE(calls, 40u) << "batches queued together are one transaction";
        EXPECT_FALSE(onCallersThread);
    }
    ASSERT_TRUE(writer.waitStored(writer.submit(batchOf(1, 10)), kBound));
    std::lock_guard lock(mutex);
    EXPECT_EQ(added, 200u);
    EXPECT_EQ(already, 10u);
}

TEST(ArchiveWriter, DestroyingItWritesWhatIsQueued) {
    TempDir dir("vorpanel-writer");
    const std::string location = (dir.path() / "archive.sqlite").string();
    {
        ArchiveWriter writer([&] { return openArchiveStore(location); }, {});
        for (int32_t i = 0; i < 50; ++i) {
            writer.submit(batchOf(1 + i * 2, 2));
        }
    }
    EXPECT_EQ(openArchiveStore(location)->count({}), 100u);
}

// A database that stops answering, then answers again.
struct Outage {
    const char* what;
    std::function<std::string()> location;
    std::function<void()> goAway, comeBack;
};

class ArchiveWriterOutage : public ::testing::TestWithParam<const char*> {};

TEST_P(ArchiveWriterOutage, KeepsBatchesReportsOnceAndWritesThemWhenItComesBack) {
    TempDir dir("vorpanel-writer");
    std::unique_ptr<test::PostgresCluster> cluster;
    sqlite3* blocker = nullptr;
    std::string location;
    std::function<void()> goAway, comeBack;
    const std::string kind = GetParam();
    if (kind == "missing folder") {
        // The archive's folder is taken by a file (an unmounted share, a wrong path).
        const auto folder = dir.path() / "share";
        location = (folder / "archive.sqlite").string();
        goAway = [folder] { std::ofstream(folder) << "not a folder"; };
        comeBack = [folder] { std::filesystem::remove(folder); };
    } else if (kind == "locked") {
        location = (dir.path() / "archive.sqlite").string();
        openArchiveStore(location);
        goAway = [&] {
            ASSERT_EQ(sqlite3_open(location.c_str(), &blocker), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                      SQLITE_OK);
        };
        comeBack = [&] {
            sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(blocker);
            blocker = nullptr;
        };
    } else {
        cluster = std::make_unique<test::PostgresCluster>();
        cluster->sql("CREATE DATABASE archive");
        location = cluster->url("archive");
        goAway = [&] { cluster->stop(); };
        comeBack = [&] { cluster->start(); };
    }

    Notices notices;
    OpenOptions options;
    options.busyTimeoutMs = 20;
    ArchiveWriter writer([&] { return openArchiveStore(location, options); }, notices.notify(),
                         {.retryEvery = std::chrono::hours(1), .stored = {}});
    if (kind != "missing folder") {
        ASSERT_TRUE(writer.waitStored(writer.submit(batchOf(1, 3)), kBound));
        ASSERT_FALSE(writer.state().failing);
    }
    goAway();

    // Capture goes on: every batch is taken at once and kept.
    writer.submit(batchOf(100, 4));
    ASSERT_TRUE(writer.waitUntil([](const auto& s) { return s.failing; }, kBound));
    for (int round = 0; round < 3; ++round) {
        writer.submit(batchOf(200 + round * 10, 2));
        const uint64_t failures = writer.state().failures;
        writer.retryNow();
        ASSERT_TRUE(writer.waitUntil([&](const auto& s) { return s.failures > failures; }, kBound));
    }
    ArchiveWriterState state = writer.state();
    EXPECT_TRUE(state.failing);
    EXPECT_EQ(state.waitingTests, 10u);
    EXPECT_FALSE(state.error.empty());
    EXPECT_EQ(state.error.find("password"), std::string::npos);
    EXPECT_EQ(notices.seen(), std::vector<bool>{true}) << "one report for the whole outage";

    comeBack();
    writer.retryNow();
    ASSERT_TRUE(writer.waitUntil([](const auto& s) { return s.idle(); }, kBound));
    state = writer.state();
    EXPECT_FALSE(state.failing);
    EXPECT_EQ(state.waitingTests, 0u);
    EXPECT_EQ((notices.seen()), (std::vector<bool>{true, false}));
    auto store = openArchiveStore(location);
    ArchiveQuery byNumber;
    byNumber.sort = ArchiveSort::TestNumber;
    const auto tests = store->list(byNumber, {});
    std::vector<int32_t> numbers;
    for (const ArchiveTest& t : tests) {
        numbers.push_back(t.testNumber);
    }
    std::vector<int32_t> expected;
    if (kind != "missing folder") {
        expected = {1, 2, 3};
    }
    for (int32_t n : {100, 101, 102, 103, 200, 201, 210, 211, 220, 221}) {
        expected.push_back(n);
    }
    EXPECT_EQ(numbers, expected) << "nothing received is lost";
}

INSTANTIATE_TEST_SUITE_P(Databases, ArchiveWriterOutage,
                         ::testing::Values("missing folder", "locked", "server stopped"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 c = c == ' ' ? '_' : c;
                             }
                             return name;
                         });

// Feeds text to a capture in chunks of `size`, as a reader would, writing every batch.
StoreCounts feed(ArchiveCapture& capture, ArchiveStore& store, const std::string& text,
                 std::size_t size) {
    StoreCounts total;
    for (std::size_t at = 0; at < text.size(); at += size) {
        const StoreCounts c = store.store(capture.chunk(text.substr(at, size)));
        total.added += c.added;
        total.already += c.already;
    }
    return total;
}

TEST(ArchiveCapture, FstDownloadTwiceIsArchivedOnceAndTheDownloadsSayWhatTheySaw) {
    TempDir dir("vorpanel-capture");
    auto store = openArchiveStore((dir.path() / "archive.sqlite").string());
    const sim::FstDownload download = sim::generateFstDownload(300, 5);
    const std::string text = sim::formatFstDownload(download);
    ArchiveCapture capture("session-1");
    store->store(capture.begin({"import", "fst.txt", ""}, CaptureParse::Fst));
    const std::string captureId = capture.captureId();
    EXPECT_EQ(feed(capture, *store, text, 255).added, 300u);
    EXPECT_EQ(feed(capture, *store, text, 64).already, 300u);
    EXPECT_EQ(capture.completeDownloads(), 2);
    EXPECT_EQ(capture.parseError(), "");
    store->store(capture.end());

    EXPECT_EQ(store->count({}), 300u);
    const auto downloads = store->downloads();
    ASSERT_EQ(downloads.size(), 2u);
    for (const ArchiveDownload& d : downloads) {
        EXPECT_TRUE(d.complete);
        EXPECT_EQ(d.recordsReceived, 300);
        EXPECT_EQ(d.testsTotal, 300);
        EXPECT_EQ(d.serial, download.serialNumber);
        EXPECT_EQ(d.capture, captureId);
        EXPECT_EQ(d.session, "session-1");
    }
    const auto tests = store->list({}, {.offset = 0, .limit = 1});
    ASSERT_EQ(tests.size(), 1u);
    // The chunks of the capture give back the download byte for byte.
    std::string bytes;
    for (const ArchiveChunk& c : store->sessionChunks("session-1")) {
        bytes += c.bytes;
    }
    EXPECT_EQ(bytes, text + text);
}

TEST(ArchiveCapture, FstRecordsHandedOverAreStoredWithTheirDownload) {
    TempDir dir("vorpanel-capture");
    auto store = openArchiveStore((dir.path() / "archive.sqlite").string());
    ArchiveCapture capture("s");
    store->store(capture.begin({"FST - Pamięć", "COM1", "/dev/ttyUSB0"}, CaptureParse::None));
    const std::string captureId = capture.captureId();
    TASFSTData record;
    record.SerialNumber = 77;
    record.Protocol.assign("PROTO");
    record.TestType.assign("Pasywny");
    record.TestStatus.assign("Operator Abort");
    record.ResultText.assign("Pozitivn\xED");
    record.TestNumber = 12;
    record.Column3 = 3;
    record.TestTime = {5, 4, 3, 2, 1, 24};
    record.Result = 0.125f;
    record.TestsTotal = 2;
    record.TestsCount = 2;
    record.RecordsReceived = 1;
    record.RecordKind = 5;
    store->store(capture.chunk("raw bytes"));
    store->store(capture.fstRecord(record));
    // The link fails before the second record: the download ends incomplete.
    store->store(capture.end());
    const auto tests = store->list({}, {});
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests[0].resultText, "Pozitivní");
    EXPECT_EQ(tests[0].testType, "Pasywny");
    EXPECT_EQ(tests[0].result, 0.125);
    EXPECT_EQ(tests[0].testTime, (ArchiveTime{5, 4, 3, 2, 1, 24}));
    const auto downloads = store->downloads();
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_FALSE(downloads[0].complete);
    EXPECT_FALSE(downloads[0].endedAt.empty());
    EXPECT_EQ(downloads[0].recordsReceived, 1);
    EXPECT_EQ(downloads[0].device, "/dev/ttyUSB0");
    EXPECT_EQ(downloads[0].capture, captureId);
    EXPECT_EQ(store->chunks(captureId).size(), 1u);
}

// recordOf gives back every field archiveTestOf took, for both instruments' records.
TEST(ArchiveCapture, AnArchivedTestGivesBackTheRecordItCameFrom) {
    TData fst;
    fst.Fst.SerialNumber = 77;
    fst.Fst.Protocol.assign("PROTO");
    fst.Fst.TestType.assign("Pasywny");
    fst.Fst.TestStatus.assign("Operator Abort");
    fst.Fst.ResultText.assign("Pozitivn\xED");
    fst.Fst.TestNumber = 12;
    fst.Fst.Column3 = 3;
    fst.Fst.TestTime = {5, 4, 3, 2, 1, 24};
    fst.Fst.Result = 0.125f;
    fst.Fst.TestsTotal = 2;
    fst.Fst.TestsCount = 2;
    fst.Fst.RecordsReceived = 1;
    fst.Fst.RecordKind = 5;
    EXPECT_EQ(RecordJson(recordOf(archiveTestOf(fst.Fst, "d", 1)), kGrammarFst),
              RecordJson(fst, kGrammarFst));

    TData iv;
    iv.Iv.Version.assign("V 1.2");
    iv.Iv.TestType.assign("Test");
    iv.Iv.SubjectId.assign("Kowalski");
    iv.Iv.OperatorId.assign("Nowak");
    iv.Iv.TestPlace.assign("\xA3\xF3\x64\x9F"); // Łódź
    iv.Iv.Witness.assign("W");
    iv.Iv.Other.assign("O");
    iv.Iv.ErrorText.assign("E");
    iv.Iv.SerialNumber = 4321;
    iv.Iv.TestNumber = 8;
    iv.Iv.Temperature = 34;
    iv.Iv.ErrorTemperature = 1;
    iv.Iv.CalibrationValue = 0.08f;
    iv.Iv.BlankValue = 0.001f;
    iv.Iv.Result = 0.5f;
    iv.Iv.BreathVolume = 1.5f;
    iv.Iv.BreathTime = 4.25f;
    iv.Iv.HeaderValue = 2.0f;
    iv.Iv.CalibrationTime = {1, 2, 3, 4, 5, 6};
    iv.Iv.BlankTime = {7, 8, 9, 10, 11, 12};
    iv.Iv.TestTime = {13, 14, 15, 16, 12, 24};
    iv.Iv.RecordKind = 2;
    EXPECT_EQ(RecordJson(recordOf(archiveTestOf(iv.Iv, "d", 1)), kGrammarIv),
              RecordJson(iv, kGrammarIv));

    // A text the code page cannot hold (put into the archive by other means) comes back
    // with '?' for what it lacks.
    ArchiveTest foreign = archiveTestOf(iv.Iv, "d", 1);
    foreign.subjectId = "Łódź 日本";
    EXPECT_EQ(recordOf(foreign).Iv.SubjectId.view(), "\xA3\xF3\x64\x9F ??");
}

TEST(ArchiveCapture, IvPrintoutsOfAllFourFormsAreStoredWithTheirFields) {
    TempDir dir("vorpanel-capture");
    auto store = openArchiveStore((dir.path() / "archive.sqlite").string());
    ArchiveCapture capture("s");
    store->store(capture.begin({"ASIV", "COM1", ""}, CaptureParse::Iv));
    std::size_t expected = 0;
    for (const sim::IvForm form : {sim::IvForm::SingleTest, sim::IvForm::MemoryList,
                                   sim::IvForm::ResultsList, sim::IvForm::CalibrationFirst}) {
        const sim::IvPrintout printout = sim::generateIvPrintout(form, 3, 11);
        expected += sim::ivRecordCount(printout);
        feed(capture, *store, sim::formatIvPrintout(printout), 13);
        ArchiveQuery query;
        query.grammar = Grammar::Iv;
        EXPECT_EQ(store->count(query), expected) << "form " << static_cast<int>(form);
    }
    EXPECT_EQ(capture.parseError(), "");
    store->store(capture.end());

    const sim::IvPrintout single = sim::generateIvPrintout(sim::IvForm::SingleTest, 3, 11);
    ArchiveQuery query;
    query.grammar = Grammar::Iv;
    bool found = false;
    for (const ArchiveTest& t : store->list(query, {})) {
        if (t.recordKind == 1) {
            found = true;
            EXPECT_EQ(t.serial, single.serialNumber);
            EXPECT_EQ(t.testNumber, single.tests[0].number);
            // Texts as received, in UTF-8; an empty block is no text.
            EXPECT_EQ(t.subjectId.value_or(""), cp1250ToUtf8(single.subject));
            EXPECT_EQ(t.operatorId.value_or(""), cp1250ToUtf8(single.operatorId));
            EXPECT_EQ(t.testPlace.value_or(""), cp1250ToUtf8(single.place));
            EXPECT_EQ(t.witness.value_or(""), cp1250ToUtf8(single.witness));
            EXPECT_EQ(t.other.value_or(""), cp1250ToUtf8(single.other));
            EXPECT_EQ(t.version, single.version);
        }
    }
    EXPECT_TRUE(found);
    const auto downloads = store->downloads();
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].grammar, Grammar::Iv);
    EXPECT_EQ(downloads[0].recordsReceived, static_cast<int>(expected));
    EXPECT_TRUE(downloads[0].complete);
}

TEST(ArchiveCapture, TextThatFitsNoPrintoutIsKeptRawAndTheNextPrintoutStillParses) {
    TempDir dir("vorpanel-capture");
    auto store = openArchiveStore((dir.path() / "archive.sqlite").string());
    ArchiveCapture capture("s");
    store->store(capture.begin({"ASIV", "COM1", ""}, CaptureParse::Iv));
    const std::string printout = sim::ivPrintoutText(sim::IvForm::SingleTest, 1, 3);
    // A printout whose version label is misprinted, then a whole one.
    std::string broken = printout;
    const auto label = broken.find("Numer Wersji:");
    ASSERT_NE(label, std::string::npos);
    broken[label + 6] = 'X';
    feed(capture, *store, broken, 255);
    EXPECT_NE(capture.parseError(), "");
    feed(capture, *store, printout, 255);
    EXPECT_EQ(store->count({}), 1u);
    std::string bytes;
    for (const ArchiveChunk& c : store->chunks(capture.captureId())) {
        bytes += c.bytes;
    }
    EXPECT_EQ(bytes, broken + printout) << "every chunk is kept, parsed or not";
}

} // namespace
} // namespace vorpanel::archive
