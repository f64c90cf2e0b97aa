#include "tools/core/set_date_thread.h"

#include "platform/cp1250.h"

#include <cstring>
#include <exception>
#include <utility>

namespace vorpanel {

namespace {

constexpr char kRunning[] = "Running\n";
constexpr std::size_t kRunningSize = sizeof kRunning - 1;
constexpr std::size_t kReadSize = 255;

// A failure of the exchange; its text is what the dialog shows.
class ExchangeFailure : public std::exception {
public:
    explicit ExchangeFailure(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

std::string fromUtf8(const char* text) {
    return utf8ToCp1250(text).value_or(text);
}

} // namespace

TSetDateThread::TSetDateThread(int portNumber, ClockLineOpener opener, LocalClock clock,
                               SetDateTexts texts, SetDateCallbacks callbacks, HandOff handOff,
                               SetDateTimings timings)
    : portNumber_(portNumber), opener_(std::move(opener)), clock_(std::move(clock)),
      texts_(std::move(texts)), callbacks_(std::move(callbacks)), handOff_(std::move(handOff)),
      timings_(timings) {}

TSetDateThread::~TSetDateThread() {
    terminate();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void TSetDateThread::start() {
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { execute(); });
    }
}

void TSetDateThread::terminate() {
    {
        std::lock_guard lock(pauseMutex_);
        stop_.store(true);
    }
    pauseWake_.notify_all();
}

std::string TSetDateThread::deviceGoneText() {
    return fromUtf8("Urządzenie zostało odłączone od portu.");
}

std::string TSetDateThread::writeFailedText() {
    return fromUtf8("Nie można wysłać do urządzenia polecenia ustawienia daty i czasu.");
}

void TSetDateThread::pause(std::chrono::milliseconds length, bool stoppable) {
    std::unique_lock lock(pauseMutex_);
    if (stoppable) {
        pauseWake_.wait_for(lock, length, [this] { return stop_.load(); });
    } else {
        // The exchange with the instrument keeps its pace even when the dialog closes,
        // so a command once sent is followed by the instrument's answer being taken off.
        lock.unlock();
        std::this_thread::sleep_for(length);
    }
}

void TSetDateThread::execute() {
    bool done = false;
    pause(timings_.beforeOpen, true);
    std::string errorText;
    bool failed = false;
    try {
        exchange(done);
    } catch (const std::exception& failure) {
        failed = true;
        errorText = failure.what();
    } catch (...) {
        failed = true;
        errorText = fromUtf8("Nieznany błąd podczas ustawiania daty i czasu.");
    }
    if (failed) {
        const std::string& text = errorText;
        try {
            handOff_([&] {
                if (callbacks_.reportError) {
                    callbacks_.reportError(text);
                }
            });
        } catch (...) {
            // Nothing more can be told to the dialog; its final call below still runs.
        }
    }
    pause(timings_.beforeFinish, true);
    try {
        handOff_([&] {
            if (callbacks_.finished) {
                callbacks_.finished(done);
            }
        });
    } catch (...) {
        // The dialog's own failure in its last call has no one left to report to.
    }
}

void TSetDateThread::exchange(bool& done) {
    if (stop_.load()) {
        // Closed before the port was ever needed: nothing is opened, nothing is shown.
        return;
    }
    handOff_([&] {
        if (callbacks_.showPrompt) {
            callbacks_.showPrompt();
        }
    });

    std::unique_ptr<ClockLine> line;
    try {
        line = opener_(portNumber_);
    } catch (const ClockLineOpenError& error) {
        std::string text = texts_.portOpenFailed;
        if (*error.what() != '\0') {
            text += text.empty() ? "" : "\n";
            text += error.what();
        }
        throw ExchangeFailure(text);
    }
    if (!line) {
        throw ExchangeFailure(texts_.portOpenFailed);
    }
    if (!line->applyTimeouts()) {
        throw ExchangeFailure(texts_.timeoutsFailed);
    }
    if (!line->applyFstLineState()) {
        throw ExchangeFailure(texts_.portSetupFailed);
    }

    char buffer[kReadSize + 1];
    while (!stop_.load() && !done) {
        const ClockLineRead got = line->read(buffer, kReadSize);
        if (got.gone) {
            throw ExchangeFailure(deviceGoneText());
        }
        if (got.count == 0 || buffer[0] == '\0') {
            continue;
        }
        buffer[got.count] = '\0';
        // Only the whole announcement in one read counts, as the FST sends it.
        if (got.count != kRunningSize || std::memcmp(buffer, kRunning, kRunningSize) != 0) {
            continue;
        }
        pause(timings_.beforeCommand, false);
        const std::string command = setClockCommand(clock_());
        if (!line->write(command.data(), command.size())) {
            throw ExchangeFailure(writeFailedText());
        }
        pause(timings_.beforeDiscard, false);
        if (line->read(buffer, kReadSize).gone) {
            // The command may not have left the computer: never claim success then.
            throw ExchangeFailure(deviceGoneText());
        }
        pause(timings_.afterDiscard, false);
        done = true;
    }
}

} // namespace vorpanel
