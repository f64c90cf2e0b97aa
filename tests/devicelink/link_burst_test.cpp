// A burst already waiting on the line: the reader reads ahead and hands several chunks
// over at once, each still its own OnData, exactly as read. Played by the IV simulator
// on a pseudo-terminal that holds the whole burst before the reader opens it.

#include "devicelink/parser_feed.h"
#include "link_test_support.h"
#include "sim/iv_printout.h"
#include "sim/iv_simulator.h"

#include <atomic>
#include <stdexcept>

#include <unistd.h>

namespace vorpanel {
namespace {

using testing::EventLog;
using testing::kBound;
using testing::LinkTest;
using testing::PtyPair;

// Counts the hand-offs that reach the UI thread.
class CountingDispatcher final : public Dispatcher {
public:
    explicit CountingDispatcher(Dispatcher& inner) : inner_(inner) {}
    void invokeBlocking(const std::function<void()>& fn) override {
        ++count;
        inner_.invokeBlocking(fn);
    }
    bool serveUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) override {
        return inner_.serveUntil(done, bound);
    }
    void wake() override { inner_.wake(); }

    std::atomic<unsigned> count{0};

private:
    Dispatcher& inner_;
};

// Printouts of every form with the cancel byte after each, up to 8 KB: more than fits
// into one hand-off's worth of chunks, well less than a pseudo-terminal takes while
// nobody reads (about 13 KB).
std::string printoutBurst() {
    std::string text;
    std::uint32_t seed = 5;
    for (;;) {
        for (const auto form : {sim::IvForm::MemoryList, sim::IvForm::SingleTest,
                                sim::IvForm::ResultsList, sim::IvForm::CalibrationFirst}) {
            const std::string printout =
                sim::formatIvPrintout(sim::generateIvPrintout(form, 4, seed++)) + '\x18';
            if (text.size() + printout.size() > 8000) {
                return text;
            }
            text += printout;
        }
    }
}

class BurstLink : public LinkTest {
protected:
    PtyPair line;
    EventLog log;
    CountingDispatcher counting{ui};
    std::optional<sim::IvSimulator> device;
    const std::string burst = printoutBurst();

    PortResolver toLine() {
        return [path = line.slavePath()](std::uint32_t) { return path; };
    }

    // The simulator sends the burst once; it is all on the line before the reader opens
    // it (the test holds the slave end open, so nothing is lost meanwhile).
    void sendBurst() {
        sim::IvSimulatorOptions options;
        options.printout = burst;
        options.interval = std::chrono::hours(1);
        device.emplace(::dup(line.master()), options);
        device->start();
        ASSERT_TRUE(device->waitUntil([&] { return device->printouts() == 1; }, kBound));
    }

    void TearDown() override {
        if (device) {
            device->stop();
            device->wait();
        }
        LinkTest::TearDown();
    }
};

TEST_F(BurstLink, AWaitingBurstComesInWholeChunksInFewHandOffs) {
    ASSERT_GT(burst.size(), 24 * 255u);
    sendBurst();
    TAlcosensorIV iv(counting, toLine());
    log.watch(iv);
    iv.ParserEnabled = false;
    iv.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.allData().size() >= burst.size(); }));
    iv.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());

    EXPECT_EQ(log.allData(), burst); // in order, nothing dropped, nothing added
    // Every byte was waiting, so every read but the last filled its 255 bytes.
    ASSERT_EQ(log.data.size(), (burst.size() + 254) / 255);
    for (std::size_t i = 0; i + 1 < log.data.size(); ++i) {
        EXPECT_EQ(log.data[i].size(), 255u) << "chunk " << i;
    }
    EXPECT_EQ(log.data.back().size(), burst.size() - 255 * (log.data.size() - 1));
    // Activation, the data, the termination notice: read ahead, the chunks share
    // hand-offs (one per chunk would be more than the chunks).
    EXPECT_LE(counting.count.load(), log.data.size() / 2);
    EXPECT_FALSE(log.has("error")) << log.error;
}

TEST_F(BurstLink, RecordsFollowTheChunkThatCompletedThem) {
    sendBurst();
    TAlcosensorIV iv(counting, toLine());
    log.watch(iv);
    iv.SetActive(true);
    std::size_t mouthpieces = 0;
    for (char c : burst) {
        mouthpieces += c == '\x18';
    }
    ASSERT_TRUE(serveUntil([&] { return log.count("mouthpiece") == mouthpieces; })) << log.error;
    iv.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_EQ(log.allData(), burst);
    EXPECT_LE(counting.count.load(), log.data.size() + log.count("item") + mouthpieces);

    // The same chunks fed one by one, as a reader that hands each over at once would:
    // the events must come in that order, each record after the chunk that ends it.
    Tparser_ParserData state;
    state.Grammar = kGrammarIv;
    ASSERT_TRUE(ParserInitialise(state));
    std::vector<std::string> expected{"activate"};
    for (const auto& chunk : log.data) {
        expected.push_back("data");
        ParserFeedChunk(state, chunk.data(), static_cast<std::uint16_t>(chunk.size()),
                        [&](ParserEvent e) {
                            expected.push_back(e == ParserEvent::Record       ? "item"
                                               : e == ParserEvent::Mouthpiece ? "mouthpiece"
                                                                              : "other");
                        });
    }
    ParserRelease(state);
    EXPECT_GT(log.count("item"), 0u);
    EXPECT_EQ(log.events, expected);
}

// A handler's exception in the middle of a batch ends the link there: the chunks read
// after it are not delivered, and the error comes with the handler's text.
TEST_F(BurstLink, AnExceptionFromOneChunkOfABatchEndsTheLinkThere) {
    sendBurst();
    TAlcosensorIV iv(counting, toLine());
    log.watch(iv);
    iv.ParserEnabled = false;
    iv.OnData = [&](TAlcosensor*, const char* buffer) {
        log.events.push_back("data");
        log.data.emplace_back(buffer);
        if (log.data.size() == 5) {
            throw std::runtime_error("handler failed");
        }
    };
    iv.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_EQ(log.data.size(), 5u);
    EXPECT_EQ(log.allData(), burst.substr(0, 5 * 255));
    EXPECT_EQ(log.error, "handler failed");
    EXPECT_EQ(log.errorCode, 0);
    EXPECT_EQ(log.errorCodeExt, 0);
    EXPECT_EQ(log.events.back(), "deactivate");
    EXPECT_EQ(log.events[log.events.size() - 2], "error");
}

// A host that stops the link in a handler gets no more data: the chunks read ahead after
// that one stay undelivered, as bytes still in the line would.
TEST_F(BurstLink, StoppingInAHandlerEndsTheBatchThere) {
    sendBurst();
    TAlcosensorIV iv(counting, toLine());
    log.watch(iv);
    iv.ParserEnabled = false;
    iv.OnData = [&](TAlcosensor* sender, const char* buffer) {
        log.events.push_back("data");
        log.data.emplace_back(buffer);
        if (log.data.size() == 3) {
            sender->SetActive(false);
        }
    };
    iv.SetActive(true);
    ASSERT_TRUE(serveUntilInactive(iv));
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_EQ(log.data.size(), 3u);
    EXPECT_EQ(log.allData(), burst.substr(0, 3 * 255));
    EXPECT_FALSE(log.has("error")) << log.error;
    EXPECT_FALSE(log.has("deactivate"));
}

} // namespace
} // namespace vorpanel
