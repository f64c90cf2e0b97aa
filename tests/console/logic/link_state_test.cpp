/*
 * LinkMonitor is driven with scripted event sequences against a fake clock. Each sequence is
 * checked for its final LinkState, the status text from linkStatusText, and an incomplete-download
 * notice that may be taken at most once. Each event in a sequence maps to one monitor call, and
 * time passes only through Wait events, which move the clock and call tick. Separate tests cover
 * the stall timeout setting, the reaction chosen for each failure, placeholder filling, port text
 * and where the texts come from.
 */
#include "console/logic/link_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorpanel {
namespace {

using namespace std::chrono_literals;

// One event of a sequence.
struct Ev {
    // Each kind maps to one LinkMonitor call in the test's switch. Wait is the only kind that
    // moves the clock.
    enum Kind { Start, Stop, Open, Data, Record, End, Fail, Ended, Reconnect, Wait } kind;
    std::string chunk{};
    // Used only by Record and End, as the record number and the download's total.
    unsigned n = 0, total = 0;
    LinkFailure failure = LinkFailure::Other;
    std::chrono::milliseconds wait{0};
};

Ev start() {
    return {Ev::Start};
}
Ev stop() {
    return {Ev::Stop};
}
Ev open() {
    return {Ev::Open};
}
Ev data(std::string chunk) {
    return {Ev::Data, std::move(chunk)};
}
Ev running() {
    // The handshake is "Running\n" arriving in one chunk; one of the cases shows that the same
    // text split over two reads does not count.
    return data("Running\n");
}
Ev record(unsigned n, unsigned total) {
    return {Ev::Record, {}, n, total};
}
Ev closing(unsigned n, unsigned total) {
    return {Ev::End, {}, n, total};
}
Ev fail(LinkFailure f) {
    return {Ev::Fail, {}, 0, 0, f};
}
Ev ended() {
    return {Ev::Ended};
}
Ev reconnect() {
    return {Ev::Reconnect};
}
// Aggregate initialisation follows the field order, so the fields between kind and wait must be
// given their defaults.
Ev wait(std::chrono::milliseconds d) {
    return {Ev::Wait, {}, 0, 0, LinkFailure::Other, d};
}

// Shared through a shared_ptr so that the LinkClock lambdas see every change the test makes.
// `time` is the 14:05:09 shown in the "complete at" texts.
struct FakeClock {
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    TimeOfDay time{14, 5, 9};
};

// `notice` is the incomplete-download notice the sequence must produce, or nothing if it must
// produce none.
struct Case {
    const char* name;
    Mode mode;
    std::vector<Ev> events;
    LinkState state;
    std::string text;
    std::optional<DownloadCount> notice;
};

// Lets the test framework print a parameter by its name.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

LinkTexts testTexts() {
    LinkTexts t;
    t.closed = "closed";
    t.waiting = "waiting";
    t.waitingFst = "waiting for Running";
    t.answered = "receiving";
    t.answeredFst = "handshake done";
    t.downloading = "%1 / %2";
    // Takes three values, the count, the total and the time of day, as in "2 / 2 complete at
    // 14:05:09".
    t.complete = "%1 / %2 complete at %3";
    // The third value is total minus received, so 3 of 50 gives 47 missing.
    t.incomplete = "incomplete: %1 of %2, %3 missing";
    t.incompleteBox = "box: %1 of %2, %3 missing";
    t.stalled = "no byte for %1 s";
    t.disconnected = "disconnected";
    t.reconnecting = "reconnecting";
    t.reconnectCommand = "Reconnect";
    return t;
}

const LinkFailure kGone = LinkFailure::Disconnect;
const LinkFailure kParser = LinkFailure::ParserError;

std::vector<Case> cases() {
    const Mode fst = Mode::FstMemory;
    const Mode iv = Mode::Asiv;
    // When a download is unfinished, the status joins the link text and the download text with " |
    // ". A closing line below the total, a parser error or a lost device after some records gives
    // Incomplete and one notice. Receiving 5 of 5 and then losing the device gives no notice. FST
    // stalls after 10 s without a byte, but only between the handshake and the closing line. ASIV
    // answers on its first byte, ignores records and never stalls.
    return {
        {"started, not open", fst, {start()}, LinkState::Closed, "closed", {}},
        {"open, no Running", fst, {start(), open()}, LinkState::Waiting, "waiting for Running", {}},
        {"Running split over reads is not the handshake",
         fst,
         {start(), open(), data("Runn"), data("ing\n")},
         LinkState::Waiting,
         "waiting for Running",
         {}},
        {"handshake", fst, {start(), open(), running()}, LinkState::Answered, "handshake done", {}},
        {"records arriving",
         fst,
         {start(), open(), running(), record(1, 50), record(3, 50)},
         LinkState::Downloading,
         "3 / 50",
         {}},
        {"closing line with all records",
         fst,
         {start(), open(), running(), record(1, 2), record(2, 2), closing(2, 2)},
         LinkState::Complete,
         "2 / 2 complete at 14:05:09",
         {}},
        {"closing line after 3 of 50",
         fst,
         {start(), open(), running(), record(3, 50), closing(3, 50)},
         LinkState::Incomplete,
         "incomplete: 3 of 50, 47 missing",
         DownloadCount{3, 50}},
        {"parser error after 3 of 50",
         fst,
         {start(), open(), running(), record(3, 50), fail(kParser), ended()},
         LinkState::Incomplete,
         "closed | incomplete: 3 of 50, 47 missing",
         DownloadCount{3, 50}},
        {"device gone after 3 of 50",
         fst,
         {start(), open(), running(), record(3, 50), fail(kGone)},
         LinkState::Disconnected,
         "disconnected | incomplete: 3 of 50, 47 missing",
         DownloadCount{3, 50}},
        {"device gone, then watched for",
         fst,
         {start(), open(), running(), record(3, 50), fail(kGone), ended(), reconnect()},
         LinkState::Reconnecting,
         "reconnecting | incomplete: 3 of 50, 47 missing",
         DownloadCount{3, 50}},
        {"reconnect attempt stays reconnecting until open",
         fst,
         {start(), open(), fail(kGone), ended(), reconnect(), start()},
         LinkState::Reconnecting,
         "reconnecting",
         {}},
        {"reconnected",
         fst,
         {start(), open(), fail(kGone), ended(), reconnect(), start(), open()},
         LinkState::Waiting,
         "waiting for Running",
         {}},
        {"reconnected after an incomplete download",
         fst,
         {start(), open(), running(), record(3, 50), fail(kGone), ended(), reconnect(), start(),
          open()},
         LinkState::Incomplete,
         "incomplete: 3 of 50, 47 missing",
         DownloadCount{3, 50}},
        {"device gone between downloads",
         fst,
         {start(), open(), running(), record(2, 2), closing(2, 2), fail(kGone)},
         LinkState::Disconnected,
         "disconnected",
         {}},
        {"device gone before the first record",
         fst,
         {start(), open(), running(), fail(kGone)},
         LinkState::Disconnected,
         "disconnected",
         {}},
        {"all records but no closing line",
         fst,
         {start(), open(), running(), record(5, 5), fail(kGone)},
         LinkState::Disconnected,
         "disconnected",
         {}},
        {"quiet just under the stall time",
         fst,
         {start(), open(), running(), record(3, 50), wait(9999ms)},
         LinkState::Downloading,
         "3 / 50",
         {}},
        {"stalled",
         fst,
         {start(), open(), running(), record(3, 50), wait(10s)},
         LinkState::Stalled,
         "3 / 50 | no byte for 10 s",
         {}},
        {"stalled right after the handshake",
         fst,
         {start(), open(), running(), wait(10s)},
         LinkState::Stalled,
         "handshake done | no byte for 10 s",
         {}},
        {"stall resumes with a byte",
         fst,
         {start(), open(), running(), record(3, 50), wait(30s), data("4,")},
         LinkState::Downloading,
         "3 / 50",
         {}},
        {"stall resumes and completes",
         fst,
         {start(), open(), running(), record(3, 4), wait(30s), data("x"), record(4, 4),
          closing(4, 4)},
         LinkState::Complete,
         "4 / 4 complete at 14:05:09",
         {}},
        {"no stall between downloads",
         fst,
         {start(), open(), running(), record(1, 1), closing(1, 1), wait(60s)},
         LinkState::Complete,
         "1 / 1 complete at 14:05:09",
         {}},
        {"no stall before the handshake",
         fst,
         {start(), open(), wait(60s)},
         LinkState::Waiting,
         "waiting for Running",
         {}},
        {"next download starts",
         fst,
         {start(), open(), running(), record(3, 50), closing(3, 50), running()},
         LinkState::Answered,
         "handshake done",
         DownloadCount{3, 50}},
        {"operator stops a download",
         fst,
         {start(), open(), running(), record(3, 50), stop()},
         LinkState::Closed,
         "closed",
         {}},
        {"port cannot be opened",
         fst,
         {start(), fail(LinkFailure::OpenFailed), ended()},
         LinkState::Closed,
         "closed",
         {}},
        {"ASIV open", iv, {start(), open()}, LinkState::Waiting, "waiting", {}},
        {"ASIV first byte", iv, {start(), open(), data("A")}, LinkState::Answered, "receiving", {}},
        {"ASIV never stalls",
         iv,
         {start(), open(), data("A"), wait(60s)},
         LinkState::Answered,
         "receiving",
         {}},
        {"ASIV ignores records",
         iv,
         {start(), open(), record(1, 5)},
         LinkState::Waiting,
         "waiting",
         {}},
        {"FST - Test printout",
         Mode::FstTest,
         {start(), open(), data("Nr seryjny")},
         LinkState::Answered,
         "receiving",
         {}},
        {"ASIV device gone",
         iv,
         {start(), open(), data("A"), fail(kGone), ended(), reconnect()},
         LinkState::Reconnecting,
         "reconnecting",
         {}},
        {"a new mode forgets the last download",
         fst,
         {start(), open(), running(), record(3, 50), closing(3, 50), stop(), start(), open()},
         LinkState::Waiting,
         "waiting for Running",
         DownloadCount{3, 50}},
    };
}

class LinkStateTable : public testing::TestWithParam<Case> {};

TEST_P(LinkStateTable, EventsGiveStateAndText) {
    const Case& c = GetParam();
    // Kept alive by the lambdas below, so the monitor's clock outlives this scope's use of it.
    auto clock = std::make_shared<FakeClock>();
    LinkClock lc;
    lc.now = [clock] { return clock->now; };
    lc.timeOfDay = [clock] { return clock->time; };
    LinkMonitor m(lc);
    std::optional<DownloadCount> notice;
    // Polled after every event. A second notice in one sequence is a failure, since an incomplete
    // download is reported only once.
    auto take = [&] {
        if (auto n = m.takeIncompleteNotice()) {
            EXPECT_FALSE(notice) << "an incomplete download is told once";
            notice = n;
        }
    };
    for (const Ev& e : c.events) {
        switch (e.kind) {
        case Ev::Start:
            m.starting(c.mode);
            break;
        case Ev::Stop:
            m.stopped();
            break;
        case Ev::Open:
            m.opened();
            break;
        case Ev::Data:
            m.data(e.chunk);
            break;
        case Ev::Record:
            m.record(e.n, e.total);
            break;
        case Ev::End:
            m.transferEnded(e.n, e.total);
            break;
        case Ev::Fail:
            m.failed(e.failure);
            break;
        case Ev::Ended:
            m.ended();
            break;
        case Ev::Reconnect:
            m.reconnecting();
            break;
        case Ev::Wait:
            // The clock is moved before tick, so the monitor measures the silence from the last
            // byte against the new time.
            clock->now += e.wait;
            m.tick();
            break;
        }
        take();
    }
    EXPECT_EQ(m.state(), c.state);
    EXPECT_EQ(linkStatusText(m, testTexts()), c.text);
    EXPECT_EQ(notice, c.notice);
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_',
// and "started, not open" becomes "started__not_open".
INSTANTIATE_TEST_SUITE_P(Sequences, LinkStateTable, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 const char ch = *p;
                                 const bool alnum = (ch >= 'a' && ch <= 'z') ||
                                                    (ch >= 'A' && ch <= 'Z') ||
                                                    (ch >= '0' && ch <= '9');
                                 name += alnum ? ch : '_';
                             }
                             return name;
                         });

TEST(LinkState, StallTimeIsASetting) {
    auto clock = std::make_shared<FakeClock>();
    LinkClock lc;
    lc.now = [clock] { return clock->now; };
    lc.timeOfDay = [clock] { return clock->time; };
    LinkMonitor m(lc);
    // With a 3 s timeout, 2999 ms of silence is not a stall and 3000 ms is. tick returns true only
    // on the call that changes the state.
    m.setStallTimeout(3s);
    m.starting(Mode::FstMemory);
    m.opened();
    m.data("Running\n");
    m.record(1, 9);
    clock->now += 2999ms;
    EXPECT_FALSE(m.tick());
    clock->now += 1ms;
    EXPECT_TRUE(m.tick());
    EXPECT_FALSE(m.tick()) << "the change is reported once";
    EXPECT_EQ(m.state(), LinkState::Stalled);
    EXPECT_EQ(linkStatusText(m, testTexts()), "1 / 9 | no byte for 3 s");
}

// A lost device or a missing port gives a box later and watching when nothing is watched yet, and
// silent watching when it already is. Permission, busy and other open failures, parser errors and
// other failures give a box at once, whatever the watching flag.
TEST(LinkState, ReactionToFailures) {
    struct Row {
        LinkFailure failure;
        OpenFailureKind open;
        bool watching;
        FailureReaction reaction;
    };
    const FailureReaction boxNow{true, false, false};
    const FailureReaction boxLaterAndWatch{true, true, true};
    const FailureReaction watchSilently{false, false, true};
    const Row rows[] = {
        {LinkFailure::Disconnect, OpenFailureKind::None, false, boxLaterAndWatch},
        {LinkFailure::Disconnect, OpenFailureKind::None, true, watchSilently},
        {LinkFailure::OpenFailed, OpenFailureKind::Missing, false, boxLaterAndWatch},
        {LinkFailure::OpenFailed, OpenFailureKind::Missing, true, watchSilently},
        {LinkFailure::OpenFailed, OpenFailureKind::Permission, false, boxNow},
        {LinkFailure::OpenFailed, OpenFailureKind::Permission, true, boxNow},
        {LinkFailure::OpenFailed, OpenFailureKind::Busy, true, boxNow},
        {LinkFailure::OpenFailed, OpenFailureKind::Other, false, boxNow},
        {LinkFailure::ParserError, OpenFailureKind::None, false, boxNow},
        {LinkFailure::Other, OpenFailureKind::None, true, boxNow},
    };
    for (const Row& r : rows) {
        // Packs the row into one traced number: the failure in the hundreds, the open-failure kind
        // in the tens, and watching in the units.
        SCOPED_TRACE(static_cast<int>(r.failure) * 100 + static_cast<int>(r.open) * 10 +
                     (r.watching ? 1 : 0));
        EXPECT_EQ(reactionTo(r.failure, r.open, r.watching), r.reaction);
    }
}

TEST(LinkState, Placeholders) {
    // %n takes the nth value, counted from 1, in any order. A number with no value gives an empty
    // string, and a '%' not followed by a digit stays as it is.
    EXPECT_EQ(fillPlaceholders("%1 / %2", {"3", "50"}), "3 / 50");
    EXPECT_EQ(fillPlaceholders("%2 before %1", {"a", "b"}), "b before a");
    EXPECT_EQ(fillPlaceholders("100% of %3", {"a"}), "100% of ");
    EXPECT_EQ(fillPlaceholders("trailing %", {}), "trailing %");
    // Uses the incompleteBox text, not incomplete, with the same three values: 3, 50 and 50 - 3 =
    // 47.
    EXPECT_EQ(incompleteDownloadText({3, 50}, testTexts()), "box: 3 of 50, 47 missing");
}

TEST(LinkState, PortText) {
    // The device path is added in parentheses only when it is not empty.
    EXPECT_EQ(linkPortText(3, "/dev/ttyUSB0"), "COM3 (/dev/ttyUSB0)");
    EXPECT_EQ(linkPortText(1, ""), "COM1");
}

TEST(LinkState, TextsComeFromTheirNumbers) {
    LanguageTexts texts;
    // Fills keys 150 to 162, one for each of the 13 LinkTexts fields that testTexts sets. The
    // checks pin four fields to their keys.
    for (int n = 150; n <= 162; ++n) {
        texts.add(std::to_string(n), "t" + std::to_string(n));
    }
    const LinkTexts t = linkTexts(texts);
    EXPECT_EQ(t.closed, "t150");
    EXPECT_EQ(t.downloading, "t155");
    EXPECT_EQ(t.incompleteBox, "t158");
    EXPECT_EQ(t.reconnectCommand, "t162");
}

} // namespace
} // namespace vorpanel
