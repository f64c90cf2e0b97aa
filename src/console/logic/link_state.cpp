/*
 * Turns the host's and the component's link events into one state for the operator and its
 * status-bar text. LinkMonitor keeps a private link phase and the outcome of the last download.
 * starting, opened, data, record, transferEnded, failed, ended and reconnecting move the phase,
 * and endTransfer settles the outcome once per download. state() folds phase and outcome into a
 * LinkState. The host polls tick() to turn a silent download into Stalled, timed from the last
 * byte seen, and linkStatusText picks the language text for the state and fills its %1 to %3 with
 * counts or the completion time.
 */
#include "console/logic/link_state.h"

#include <ctime>

namespace vorpanel {

namespace {

// The FST's announcement, as the reader recognises it: one read of exactly these bytes.
constexpr std::string_view kRunning = "Running\n";

// Pads the completion time's fields: 7 gives "07" and 12 stays "12".
std::string twoDigits(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

} // namespace

LinkClock LinkClock::system() {
    LinkClock c;
    // The steady clock times stalls, so a change of the wall clock neither causes nor hides one.
    c.now = [] { return std::chrono::steady_clock::now(); };
    // Local wall-clock time, so the "complete at" time follows the machine's time zone.
    c.timeOfDay = [] {
        const std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec};
    };
    return c;
}

LinkMonitor::LinkMonitor(LinkClock clock) : clock_(std::move(clock)) {}

void LinkMonitor::starting(Mode mode) {
    mode_ = mode;
    inTransfer_ = false;
    // A reconnect attempt keeps the outcome, the pending notice and the count of the download that
    // was cut off, so the status text can still say it was incomplete.
    if (link_ == Link::Reconnecting) {
        return; // an attempt of the reconnect: the state stays until the port opens
    }
    link_ = Link::Closed;
    outcome_ = Outcome::None;
    noticePending_ = false;
    download_ = {};
}

void LinkMonitor::stopped() {
    link_ = Link::Closed;
    inTransfer_ = false;
}

void LinkMonitor::opened() {
    link_ = Link::Waiting;
    inTransfer_ = false;
    lastByte_ = clock_.now();
}

void LinkMonitor::data(std::string_view chunk) {
    // Bytes that arrive while the port is not open are ignored. Any accepted byte restarts the
    // stall timer.
    if (chunk.empty() || link_ == Link::Closed || link_ == Link::Disconnected ||
        link_ == Link::Reconnecting) {
        return;
    }
    lastByte_ = clock_.now();
    if (mode_ != Mode::FstMemory) {
        link_ = Link::Answered;
        return;
    }
    // Only a chunk of exactly these bytes counts. The same bytes split over two reads, or followed
    // by more, fall through as ordinary data.
    if (chunk == kRunning) {
        // The reader answers it and the download follows.
        link_ = Link::Answered;
        inTransfer_ = true;
        outcome_ = Outcome::None;
        download_ = {};
        return;
    }
    // Any other byte ends a stall: Downloading if records had arrived, else back to Answered.
    // Outside a stall, FST bytes leave the phase alone, because record() moves it.
    if (link_ == Link::Stalled) {
        link_ = download_.received > 0 ? Link::Downloading : Link::Answered;
    }
}

void LinkMonitor::record(unsigned received, unsigned total) {
    if (mode_ != Mode::FstMemory) {
        return;
    }
    download_ = {received, total};
    inTransfer_ = true;
    outcome_ = Outcome::None;
    link_ = Link::Downloading;
}

void LinkMonitor::transferEnded(unsigned received, unsigned total) {
    if (mode_ != Mode::FstMemory) {
        return;
    }
    download_ = {received, total};
    inTransfer_ = true; // a closing line ends what it closes, even unseen from its start
    endTransfer(true);
    if (link_ != Link::Disconnected && link_ != Link::Reconnecting) {
        link_ = Link::Waiting; // the FST announces itself again before the next download
    }
}

// Runs at most once per download, because it clears inTransfer_ first. Example: a closing line at
// 40 of 40 gives Complete with the time, and at 38 of 40 gives Incomplete with one notice. A break
// with no closing line gives nothing at 0 of 0 or at 40 of 40, but Incomplete at 12 of 40.
void LinkMonitor::endTransfer(bool closingLine) {
    if (!inTransfer_) {
        return;
    }
    inTransfer_ = false;
    if (closingLine && download_.received == download_.total) {
        outcome_ = Outcome::Complete;
        completedAt_ = clock_.timeOfDay();
        return;
    }
    // Without a record the total is not known: the error box alone tells that.
    if (download_.received != download_.total && (closingLine || download_.total > 0)) {
        outcome_ = Outcome::Incomplete;
        noticePending_ = true;
    }
}

void LinkMonitor::failed(LinkFailure failure) {
    endTransfer(false);
    // A disconnect always wins. Other failures close the link unless a reconnect is under way, so
    // a failed attempt keeps the Reconnecting state.
    if (failure == LinkFailure::Disconnect) {
        link_ = Link::Disconnected;
    } else if (link_ != Link::Reconnecting) {
        link_ = Link::Closed;
    }
}

void LinkMonitor::ended() {
    endTransfer(false);
    // Like failed(): a disconnect or reconnect already recorded is not overwritten by Closed.
    if (link_ != Link::Disconnected && link_ != Link::Reconnecting) {
        link_ = Link::Closed;
    }
}

void LinkMonitor::reconnecting() {
    endTransfer(false);
    link_ = Link::Reconnecting;
}

// Only an FST memory download that is Answered or Downloading can stall. An already stalled one
// returns false, so each stall is reported once. With the 10 s default, a byte at t and a tick at
// t + 10 s mark the stall.
bool LinkMonitor::tick() {
    if (mode_ != Mode::FstMemory || !inTransfer_ ||
        (link_ != Link::Answered && link_ != Link::Downloading)) {
        return false;
    }
    if (clock_.now() - lastByte_ < stallTimeout_) {
        return false;
    }
    link_ = Link::Stalled;
    return true;
}

LinkState LinkMonitor::state() const {
    // The outcome shows only through Closed and Waiting. After a closing line the phase is
    // Waiting, so Complete or Incomplete stays until the next announcement. A closed link can show
    // Incomplete but never Complete.
    switch (link_) {
    case Link::Closed:
        return outcome_ == Outcome::Incomplete ? LinkState::Incomplete : LinkState::Closed;
    case Link::Waiting:
        return outcome_ == Outcome::Complete     ? LinkState::Complete
               : outcome_ == Outcome::Incomplete ? LinkState::Incomplete
                                                 : LinkState::Waiting;
    case Link::Answered:
        return LinkState::Answered;
    case Link::Downloading:
        return LinkState::Downloading;
    case Link::Stalled:
        return LinkState::Stalled;
    case Link::Disconnected:
        return LinkState::Disconnected;
    case Link::Reconnecting:
        break;
    }
    return LinkState::Reconnecting;
}

std::optional<DownloadCount> LinkMonitor::takeIncompleteNotice() {
    if (!noticePending_) {
        return std::nullopt;
    }
    noticePending_ = false;
    return download_;
}

FailureReaction reactionTo(LinkFailure failure, OpenFailureKind openKind, bool watching) {
    // A device counts as gone on a disconnect or on an open that failed as Missing. Other failures
    // get a box at once and no watch.
    const bool gone = failure == LinkFailure::Disconnect ||
                      (failure == LinkFailure::OpenFailed && openKind == OpenFailureKind::Missing);
    if (!gone) {
        return {true, false, false};
    }
    // A device already watched is not told again. The first time, the box waits and watching
    // begins.
    if (watching) {
        return {false, false, true};
    }
    return {true, true, true};
}

LinkTexts linkTexts(const LanguageTexts& texts) {
    LinkTexts t;
    t.closed = texts.text(150);
    t.waiting = texts.text(151);
    t.waitingFst = texts.text(152);
    t.answered = texts.text(153);
    t.answeredFst = texts.text(154);
    t.downloading = texts.text(155);
    t.complete = texts.text(156);
    t.incomplete = texts.text(157);
    t.incompleteBox = texts.text(158);
    t.stalled = texts.text(159);
    t.disconnected = texts.text(160);
    t.reconnecting = texts.text(161);
    t.reconnectCommand = texts.text(162);
    return t;
}

// Only %1 to %9 are placeholders. A % followed by anything else, or at the end, is copied.
// Example: "%1 / %2" with {"12", "40"} gives "12 / 40", and a %3 with two arguments becomes
// nothing.
std::string fillPlaceholders(std::string_view pattern, std::initializer_list<std::string> args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < args.size()) {
                out += *(args.begin() + n);
            }
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

std::string incompleteDownloadText(const DownloadCount& count, const LinkTexts& texts) {
    return fillPlaceholders(texts.incompleteBox,
                            {std::to_string(count.received), std::to_string(count.total),
                             std::to_string(count.missing())});
}

std::string linkStatusText(const LinkMonitor& monitor, const LinkTexts& texts) {
    const bool fst = monitor.mode() == Mode::FstMemory;
    const DownloadCount d = monitor.download();
    const std::string n = std::to_string(d.received);
    const std::string total = std::to_string(d.total);
    const std::string missing = std::to_string(d.missing());
    const std::string incomplete = fillPlaceholders(texts.incomplete, {n, total, missing});
    auto withIncomplete = [&](const std::string& text) {
        return monitor.lastDownloadIncomplete() ? text + " | " + incomplete : text;
    };
    switch (monitor.state()) {
    case LinkState::Closed:
        return texts.closed;
    case LinkState::Waiting:
        return fst ? texts.waitingFst : texts.waiting;
    case LinkState::Answered:
        return fst ? texts.answeredFst : texts.answered;
    case LinkState::Downloading:
        return fillPlaceholders(texts.downloading, {n, total});
    case LinkState::Stalled:
        // Shows the count once a record or total is known, else the handshake text. The timeout is
        // cut to whole seconds, so 1500 ms shows as 1.
        return (d.received > 0 || d.total > 0 ? fillPlaceholders(texts.downloading, {n, total})
                                              : texts.answeredFst) +
               " | " +
               fillPlaceholders(texts.stalled,
                                {std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                                    monitor.stallTimeout())
                                                    .count())});
    case LinkState::Complete: {
        const TimeOfDay at = monitor.completedAt();
        return fillPlaceholders(texts.complete, {n, total,
                                                 twoDigits(at.hour) + ":" + twoDigits(at.minute) +
                                                     ":" + twoDigits(at.second)});
    }
    case LinkState::Incomplete:
        // Incomplete with the port open is Waiting after a short download. Only a closed link also
        // says closed.
        return monitor.linkOpen() ? incomplete : texts.closed + " | " + incomplete;
    case LinkState::Disconnected:
        return withIncomplete(texts.disconnected);
    case LinkState::Reconnecting:
        return withIncomplete(texts.reconnecting);
    }
    return {};
}

std::string linkPortText(unsigned portNumber, std::string_view device) {
    std::string text = "COM" + std::to_string(portNumber);
    if (!device.empty()) {
        text += " (";
        text += device;
        text += ")";
    }
    return text;
}

} // namespace vorpanel
