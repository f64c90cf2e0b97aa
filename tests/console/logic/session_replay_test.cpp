// Which run is offered for restoring, and a run's chunks played back as the links handed
// them over: IV chunks as read, FST memory chunks through the FST's parser.

#include "console/logic/session_replay.h"
#include "sim/fst_download.h"
#include "sim/garbage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorpanel {
namespace {

using archive::ArchiveChunk;
using archive::ArchiveSession;

ArchiveSession session(const std::string& id, bool ended) {
    ArchiveSession s;
    s.id = id;
    s.startedAt = "2026-01-01T10:00:00Z";
    s.endedAt = ended ? "2026-01-01T11:00:00Z" : "";
    return s;
}

TEST(SessionToRestore, OnlyTheRunBeforeThisOneWithoutAnEndAndNotOfferedYet) {
    struct Case {
        const char* what;
        std::vector<ArchiveSession> newestFirst;
        std::string offered;
        std::string want; // empty: nothing offered
    };
    const std::string now = "now";
    const Case cases[] = {
        {"first run", {}, "", ""},
        {"only this run", {session(now, false)}, "", ""},
        {"killed before", {session(now, false), session("a", false)}, "", "a"},
        {"this run not stored yet", {session("a", false)}, "", "a"},
        {"ended normally", {session(now, false), session("a", true)}, "", ""},
        {"offered before", {session(now, false), session("a", false)}, "a", ""},
        {"another was offered", {session(now, false), session("b", false)}, "a", "b"},
        {"a crash behind a normal end",
         {session(now, false), session("b", true), session("a", false)},
         "",
         ""},
    };
    for (const Case& c : cases) {
        const auto got = sessionToRestore(c.newestFirst, now, c.offered);
        EXPECT_EQ(got ? got->id : std::string(), c.want) << c.what;
    }
}

TEST(ModeOfChunk, TheModesByTheirStoredNames) {
    EXPECT_EQ(modeOfChunk("ASIV"), Mode::Asiv);
    EXPECT_EQ(modeOfChunk("FST - Pami\xC4\x99\xC4\x87"), Mode::FstMemory);
    EXPECT_EQ(modeOfChunk("FST - Test"), Mode::FstTest);
    EXPECT_EQ(modeOfChunk("import"), std::nullopt);
}

struct Played {
    std::vector<std::pair<std::string, Mode>> texts;
    std::vector<int32_t> records; // test numbers
    std::vector<int> received;    // RecordsReceived of each
};

Played play(const std::vector<ArchiveChunk>& chunks) {
    Played p;
    ReplayHandlers h;
    h.text = [&](std::string_view bytes, Mode mode) { p.texts.emplace_back(bytes, mode); };
    h.fstRecord = [&](const TASFSTData& r) {
        p.records.push_back(r.TestNumber);
        p.received.push_back(r.RecordsReceived);
    };
    replaySession(chunks, h);
    return p;
}

const std::string kFstMode = "FST - Pami\xC4\x99\xC4\x87";

// `text` in reads of `size` bytes, of one capture.
void addReads(std::vector<ArchiveChunk>& chunks, const std::string& capture,
              const std::string& mode, const std::string& text, std::size_t size = 255) {
    for (std::size_t at = 0; at < text.size(); at += size) {
        ArchiveChunk c;
        c.capture = capture;
        c.sequence = static_cast<int64_t>(chunks.size() + 1);
        c.mode = mode;
        c.bytes = text.substr(at, size);
        chunks.push_back(c);
    }
}

TEST(ReplaySession, FstMemoryReadsGoThroughTheParserFromTheAnnouncementOn) {
    const sim::FstDownload d = sim::generateFstDownload(5, 2);
    const std::string text = sim::formatFstDownload(d);
    std::vector<ArchiveChunk> chunks;
    // Before the announcement nothing is parsed (the console had not answered yet).
    addReads(chunks, "c1", kFstMode, text.substr(text.size() / 2));
    addReads(chunks, "c1", kFstMode, "Running\n");
    addReads(chunks, "c1", kFstMode, text, 100);
    // The download ends: the rest of that read and what follows until the next
    // announcement is nobody's.
    chunks.back().bytes += "noise after the end";
    addReads(chunks, "c1", kFstMode, text.substr(0, 120));
    addReads(chunks, "c1", kFstMode, "Running\n");
    addReads(chunks, "c1", kFstMode, text, 37);
    const Played p = play(chunks);
    ASSERT_EQ(p.records.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(p.records[i], d.tests[i % 5].number) << i;
        EXPECT_EQ(p.received[i], static_cast<int>(i % 5 + 1)) << i;
    }
    EXPECT_TRUE(p.texts.empty());
}

TEST(ReplaySession, EachCaptureHasItsOwnReaderAndARefusedReadEndsItsCapture) {
    const sim::FstDownload d = sim::generateFstDownload(4, 3);
    const std::string text = sim::formatFstDownload(d);
    const std::size_t half = text.find('\n', text.size() / 2) + 1;
    std::vector<ArchiveChunk> halfOnly;
    addReads(halfOnly, "c1", kFstMode, "Running\n");
    addReads(halfOnly, "c1", kFstMode, text.substr(0, half));
    const std::size_t inHalf = play(halfOnly).records.size();
    ASSERT_GT(inHalf, 0u);
    ASSERT_LT(inHalf, 4u);

    // Half a download, then the link went: the next capture starts afresh.
    std::vector<ArchiveChunk> chunks = halfOnly;
    addReads(chunks, "c2", "ASIV", "IV text\r\n");
    // Bytes the grammar refuses between two lines: the link ended there, and what the
    // capture still holds is not parsed.
    addReads(chunks, "c3", kFstMode, "Running\n");
    addReads(chunks, "c3", kFstMode, text.substr(0, half) + sim::garbageBytes(5));
    addReads(chunks, "c3", kFstMode, text.substr(half));
    addReads(chunks, "c4", kFstMode, "Running\n");
    addReads(chunks, "c4", kFstMode, text);
    addReads(chunks, "c5", "import", "ignored");
    addReads(chunks, "c6", "FST - Test", "printout");
    const Played p = play(chunks);
    ASSERT_EQ(p.records.size(), inHalf + inHalf + 4);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p.records[2 * inHalf + i], d.tests[i].number);
        EXPECT_EQ(p.received[2 * inHalf + i], static_cast<int>(i + 1));
    }
    for (std::size_t i = 0; i < inHalf; ++i) {
        EXPECT_EQ(p.received[inHalf + i], static_cast<int>(i + 1)) << "a new parser for c3";
    }
    ASSERT_EQ(p.texts.size(), 2u);
    EXPECT_EQ(p.texts[0], std::make_pair(std::string("IV text\r\n"), Mode::Asiv));
    EXPECT_EQ(p.texts[1], std::make_pair(std::string("printout"), Mode::FstTest));
}

} // namespace
} // namespace vorpanel
