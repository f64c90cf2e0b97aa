// Hand-written instrument captures, fed whole and in every chunk size from 1 to 17:
// every chunking gives the same records, equal to the ones written down beside them.

#include "parser_support.h"

#include <gtest/gtest.h>

namespace vorpanel {
namespace {

using test::capturePath;
using test::feed;
using test::readFile;
using test::readLines;

// One capture: the grammar selects the parser, and records is the number of record events its
// expected file must contain.
struct Capture {
    const char* name; // tests/data/captures/<name>.txt, expected events in <name>.jsonl
    uint8_t grammar;
    std::size_t records;
};

// clang-format off
const Capture kCaptures[] = {
    {"fst_download",                kGrammarFst, 3},
    {"iv_single_test",              kGrammarIv,  1},
    {"iv_single_blank_error",       kGrammarIv,  1},
    {"iv_single_test_refused",      kGrammarIv,  1},
    {"iv_memory_list",              kGrammarIv,  3},
    {"iv_results_list",             kGrammarIv,  3},
    {"iv_calibration_list",         kGrammarIv,  3},
    {"iv_calibration_list_short",   kGrammarIv,  3},
};
// clang-format on

class CaptureTest : public ::testing::TestWithParam<Capture> {};

// Every capture is fed in 19 chunkings. Each one must not fail, must end idle, and must produce
// exactly the expected lines, in order.
TEST_P(CaptureTest, EveryChunkingGivesTheWrittenRecords) {
    const Capture& capture = GetParam();
    const std::string bytes = readFile(capturePath(std::string(capture.name) + ".txt"));
    const std::vector<std::string> expected =
        readLines(capturePath(std::string(capture.name) + ".jsonl"));
    // Counts the expected file's record lines before any feeding, so a wrong or mistyped expected
    // file fails here instead of passing by matching a wrong parse.
    std::size_t records = 0;
    for (const std::string& line : expected) {
        records += line.find(R"("event":"record")") != std::string::npos;
    }
    ASSERT_EQ(records, capture.records) << "expected file of " << capture.name;

    // Chunk sizes: the whole capture, 255, and each size from 1 to 17, so lines and tokens get
    // split at every possible offset.
    std::vector<std::size_t> chunks = {bytes.size(), 255};
    for (std::size_t size = 1; size <= 17; ++size) {
        chunks.push_back(size);
    }
    for (const std::size_t chunk : chunks) {
        const test::FeedResult result = feed(capture.grammar, bytes, chunk);
        EXPECT_FALSE(result.failed) << "chunk " << chunk;
        EXPECT_TRUE(result.idle) << "every capture ends its transmission; chunk " << chunk;
        EXPECT_EQ(result.events, expected) << "chunk " << chunk;
    }
}

// Each instance is named after its capture, so a failure shows which capture broke.
INSTANTIATE_TEST_SUITE_P(Captures, CaptureTest, ::testing::ValuesIn(kCaptures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureTest, SecondDownloadStartsWithClearedHeader) {
    const std::string one = readFile(capturePath("fst_download.txt"));
    // The second download has no header values: they must not carry over.
    const std::string two = "Tests: Protocol: Alco-Sensor FST S/N:\nx\nI,S,I,S,D,T,F,D,T,F,S\n"
                            "7,T,0,S,,,,,,,\nEND\nSUCCESS\nLOGOFF";
    // The two downloads are joined by "\r\n" and fed 5 bytes at a time, so the second header is
    // read while the parser still holds the first one's values.
    const test::FeedResult result = feed(kGrammarFst, one + "\r\n" + two, 5);
    ASSERT_FALSE(result.failed);
    // Six events: the first download's three records and its end (index 3), then one record and
    // one end for the second download.
    ASSERT_EQ(result.events.size(), 6u);
    EXPECT_EQ(result.events[3], R"({"event":"end"})");
    // In the second record, TestsCount, SerialNumber and Protocol are zero or null, and
    // RecordsReceived restarts at 1: nothing is left over from the first header.
    EXPECT_EQ(result.events[4],
              R"({"event":"record","Protocol":null,"TestType":"T","TestStatus":"S",)"
              R"("ResultText":null,"TestsCount":0,"SerialNumber":0,"TestNumber":7,"Column3":0,)"
              R"("TestTime":{"Second":0,"Minute":0,"Hour":0,"Day":0,"Month":0,"Year":0},)"
              R"("Result":0,"TestsTotal":0,"RecordsReceived":1,"RecordKind":5})");
    EXPECT_EQ(result.events[5], R"({"event":"end"})");
}

TEST(CaptureTest, TwoPrintoutsInOneStream) {
    const std::string single = readFile(capturePath("iv_single_test.txt"));
    const std::string list = readFile(capturePath("iv_memory_list.txt"));
    // Two printouts joined by blank lines and fed 7 bytes at a time must give the two expected
    // files, one after the other, with nothing between them.
    const test::FeedResult result = feed(kGrammarIv, single + "\r\n\r\n" + list, 7);
    ASSERT_FALSE(result.failed);
    std::vector<std::string> expected = readLines(capturePath("iv_single_test.jsonl"));
    const std::vector<std::string> more = readLines(capturePath("iv_memory_list.jsonl"));
    expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(result.events, expected);
}

} // namespace
} // namespace vorpanel
