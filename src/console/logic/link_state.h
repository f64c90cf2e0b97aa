#pragma once
// What the operator is told about the instrument link: one state, fed by the component
// events of the active mode and by a clock, and its status-bar text. Knows nothing of
// widgets, threads or timers: the window calls tick() from its own timer.

#include "console/logic/connection_plan.h"
#include "lang/langfile.h"
#include "platform/serial_port.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorpanel {

enum class LinkState {
    Closed,       // no link: not started, stopped, or ended by itself
    Waiting,      // port open, nothing from the instrument yet (FST memory: no "Running")
    Answered,     // the instrument answered (FST memory: handshake done, download expected)
    Downloading,  // FST memory: records arriving, n of N
    Stalled,      // FST memory: no byte for the stall time in the middle of a download
    Complete,     // the closing line came with n == N; waiting for the next download
    Incomplete,   // the download ended with n != N (or with no closing line)
    Disconnected, // the device went away
    Reconnecting, // waiting for the device to come back
};

// How a link failed (its error event).
enum class LinkFailure {
    Disconnect,  // the device went away
    ParserError, // the input fit no grammar, or a record could not be taken
    OpenFailed,  // the port could not be opened
    Other,
};

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The monitor's clock: monotonic time for the stall, local time for "complete at".
struct LinkClock {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<TimeOfDay()> timeOfDay;

    // The system's clocks.
    static LinkClock system();
};

// The count of the current or last download: records received of the header's total
// (0 while no record has told it).
struct DownloadCount {
    unsigned received = 0;
    unsigned total = 0;

    unsigned missing() const { return total > received ? total - received : 0; }
    bool operator==(const DownloadCount&) const = default;
};

inline constexpr std::chrono::seconds kDefaultStallTimeout{10};

class LinkMonitor {
public:
    explicit LinkMonitor(LinkClock clock = LinkClock::system());

    void setStallTimeout(std::chrono::milliseconds timeout) { stallTimeout_ = timeout; }
    std::chrono::milliseconds stallTimeout() const { return stallTimeout_; }

    // The host starts the component of `mode` (a new port, mode or reconnect attempt).
    void starting(Mode mode);
    // The host stopped the link itself (mode switch, port change, clock dialog).
    void stopped();
    // The component's events.
    void opened();                                         // OnActivate
    void data(std::string_view chunk);                     // OnData
    void record(unsigned received, unsigned total);        // OnItem (FST memory)
    void transferEnded(unsigned received, unsigned total); // the FST's closing line
    void failed(LinkFailure failure);                      // OnError
    void ended();                                          // OnDeactivate
    // The host watches for the vanished device to come back.
    void reconnecting();
    // Checks the stall time; true when the state changed.
    bool tick();

    LinkState state() const;
    Mode mode() const { return mode_; }
    // The current download's count, or the last one's once it ended.
    DownloadCount download() const { return download_; }
    // Whether a download is under way (handshake done, no end yet).
    bool inTransfer() const { return inTransfer_; }
    // When the last download completed (valid in state Complete).
    TimeOfDay completedAt() const { return completedAt_; }
    // An incomplete download not yet told to the operator; each is given once.
    std::optional<DownloadCount> takeIncompleteNotice();
    // Whether the last ended download was incomplete (also while the link is closed or
    // reconnecting).
    bool lastDownloadIncomplete() const { return outcome_ == Outcome::Incomplete; }
    // Whether the port is open (waiting, answered, downloading or stalled).
    bool linkOpen() const {
        return link_ != Link::Closed && link_ != Link::Disconnected && link_ != Link::Reconnecting;
    }

private:
    enum class Link { Closed, Waiting, Answered, Downloading, Stalled, Disconnected, Reconnecting };
    enum class Outcome { None, Complete, Incomplete };

    void endTransfer(bool closingLine);

    LinkClock clock_;
    std::chrono::milliseconds stallTimeout_ = kDefaultStallTimeout;
    Mode mode_ = Mode::Asiv;
    Link link_ = Link::Closed;
    Outcome outcome_ = Outcome::None;
    bool inTransfer_ = false;
    bool noticePending_ = false;
    DownloadCount download_;
    TimeOfDay completedAt_;
    std::chrono::steady_clock::time_point lastByte_{};
};

// What the window does after an error of the mode's link.
struct FailureReaction {
    bool showBox = true;   // tell the operator
    bool boxLater = false; // after the reader's hand-off, so that a reconnect need not wait
                           // for the operator to close the box
    bool watch = false;    // watch for the device to come back and reconnect

    bool operator==(const FailureReaction&) const = default;
};

// A vanished or missing device is watched for and told once (not again for each attempt
// that finds it still missing); a refused open (permission, busy) is told and not retried
// until the operator asks; any other error is told as before.
FailureReaction reactionTo(LinkFailure failure, OpenFailureKind openKind, bool watching);

// The texts of the link state, numbers 150 to 162 of the language file. In the texts %1,
// %2 and %3 stand for numbers or a time.
struct LinkTexts {
    std::string closed;           // 150
    std::string waiting;          // 151
    std::string waitingFst;       // 152 (FST memory: no "Running" yet)
    std::string answered;         // 153 (ASIV, FST - Test: bytes arrive)
    std::string answeredFst;      // 154 (FST memory: handshake done)
    std::string downloading;      // 155 "%1 / %2"
    std::string complete;         // 156 "%1 / %2", %3 the time
    std::string incomplete;       // 157 %1 received, %2 total, %3 missing
    std::string incompleteBox;    // 158 the same, for the box
    std::string stalled;          // 159 %1 seconds
    std::string disconnected;     // 160
    std::string reconnecting;     // 161
    std::string reconnectCommand; // 162 the menu command

    bool operator==(const LinkTexts&) const = default;
};

LinkTexts linkTexts(const LanguageTexts& texts);

// "%1", "%2", "%3" replaced by the arguments (missing ones by nothing).
std::string fillPlaceholders(std::string_view pattern, std::initializer_list<std::string> args);

// The state's text; with a closed, disconnected or reconnecting link an incomplete last
// download is said too.
std::string linkStatusText(const LinkMonitor& monitor, const LinkTexts& texts);
// The text of the box about an incomplete download.
std::string incompleteDownloadText(const DownloadCount& count, const LinkTexts& texts);
// "COM3 (/dev/ttyUSB0)": the port's name and, when known, its device.
std::string linkPortText(unsigned portNumber, std::string_view device);

} // namespace vorpanel
