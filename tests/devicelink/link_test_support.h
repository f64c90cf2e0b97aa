#pragma once
// Helpers of the device component tests: an event log filled by the handlers (on the
// test's thread, which plays the UI thread), a scripted serial port for exact sequences
// and failures, and instrument texts written from the grammars.

#include "../platform/pty_pair.h"
#include "devicelink/alcosensor.h"
#include "devicelink/alcosensor_fst.h"
#include "devicelink/alcosensor_iv.h"
#include "devicelink/alcosensor_thread.h"
#include "platform/queue_dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorpanel::testing {

using namespace std::chrono_literals;

// Generous: only a failing test waits this long.
constexpr std::chrono::milliseconds kBound = 20s;

// A memory download of two tests, as the FST sends it after the handshake.
inline const std::string kFstDownload = "Tests: 2\n"
                                        "Protocol: Standard Alco-Sensor FST S/N:4321\n"
                                        "Memory dump\n"
                                        "I,S,I,S,D,T,F,D,T,F,S\n"
                                        "1,Breath,0,Complete,a,b,c,12/31/2009,14:05,0.081,0.081\n"
                                        "2,Blank,0,Refused,a,b,c,01/02/2010,09:30,0.000,0.000\n"
                                        "End of records\n"
                                        "SUCCESS\nLOGOFF";

// Handlers write here; they run on the test's thread, one at a time.
struct EventLog {
    std::vector<std::string> events;
    std::vector<std::string> data;
    std::vector<int> testNumbers;
    // Each closing line: "<records handed over before it>:<received>/<total>".
    std::vector<std::string> transferEnds;
    std::string error;
    int errorCode = -1;
    int errorCodeExt = -1;
    SerialOpenError openError;

    void watch(TAlcosensor& c) {
        c.OnActivate = [this](TAlcosensor*) { events.push_back("activate"); };
        c.OnDeactivate = [this](TAlcosensor*) { events.push_back("deactivate"); };
        c.OnMouthpiece = [this](TAlcosensor*) { events.push_back("mouthpiece"); };
        c.OnData = [this](TAlcosensor*, const char* buffer) {
            events.push_back("data");
            data.emplace_back(buffer);
        };
    }
    void onError(TAlcosensor* sender, const std::string& text, int code, int ext) {
        events.push_back("error");
        error = text;
        errorCode = code;
        errorCodeExt = ext;
        openError = sender->LastOpenError();
    }
    void watch(TAlcosensorFST& c) {
        watch(static_cast<TAlcosensor&>(c));
        c.OnItem = [this](TAlcosensor*, TASFSTData* item) {
            events.push_back("item");
            testNumbers.push_back(item->TestNumber);
        };
        c.OnError = [this](TAlcosensor* s, const std::string& t, int code, int ext) {
            onError(s, t, code, ext);
        };
        c.OnTransferEnd = [this](TAlcosensor*, unsigned received, unsigned total) {
            transferEnds.push_back(std::to_string(testNumbers.size()) + ":" +
                                   std::to_string(received) + "/" + std::to_string(total));
        };
    }
    void watch(TAlcosensorIV& c) {
        watch(static_cast<TAlcosensor&>(c));
        c.OnItem = [this](TAlcosensor*, TASIVData* item) {
            events.push_back("item");
            testNumbers.push_back(item->TestNumber);
        };
        c.OnError = [this](TAlcosensor* s, const std::string& t, int code, int ext) {
            onError(s, t, code, ext);
        };
    }

    std::size_t count(const std::string& name) const {
        return static_cast<std::size_t>(std::count(events.begin(), events.end(), name));
    }
    bool has(const std::string& name) const { return count(name) > 0; }
    std::string allData() const {
        std::string all;
        for (const auto& d : data) {
            all += d;
        }
        return all;
    }
    // The events without the data chunks, for order checks.
    std::vector<std::string> withoutData() const {
        std::vector<std::string> out;
        std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                     [](const std::string& e) { return e != "data"; });
        return out;
    }
};

// A serial port that plays a script: each read returns the next step; when the script
// is used up, reads return nothing (at once: the reader must not spin on that).
struct PortScript {
    struct Step {
        std::string bytes;
        ReadStatus status = ReadStatus::Ok;
    };

    std::mutex mutex;
    std::deque<Step> reads;
    std::vector<std::chrono::steady_clock::time_point> readTimes;
    std::vector<std::pair<std::size_t, std::string>> writes; // reads done before, bytes
    SerialTimeouts original{0, 0, 500, 0, 0, {}};
    SerialTimeouts current = original;
    SerialLineState line;
    bool lineSet = false;
    bool rejectTimeouts = false;
    bool rejectLineState = false;
    bool closed = false;
    int opens = 0;
    std::string openedPath;
    SerialAccess access = SerialAccess::Read;
    SerialOpenError failOpen; // kind != None: the open fails with this

    void add(std::string bytes, ReadStatus status = ReadStatus::Ok) {
        std::lock_guard lock(mutex);
        reads.push_back({std::move(bytes), status});
    }
    std::size_t readCount() {
        std::lock_guard lock(mutex);
        return readTimes.size();
    }
};

class ScriptedPort final : public SerialPort {
public:
    explicit ScriptedPort(std::shared_ptr<PortScript> script) : s_(std::move(script)) {}
    ~ScriptedPort() override { close(); }

    bool getTimeouts(SerialTimeouts& t) override {
        std::lock_guard lock(s_->mutex);
        t = s_->current;
        return true;
    }
    bool setTimeouts(const SerialTimeouts& t) override {
        std::lock_guard lock(s_->mutex);
        if (s_->rejectTimeouts && !(t == s_->original)) {
            return false;
        }
        s_->current = t;
        return true;
    }
    bool setLineState(const SerialLineState& state) override {
        std::lock_guard lock(s_->mutex);
        if (s_->rejectLineState) {
            return false;
        }
        s_->line = state;
        s_->lineSet = true;
        return true;
    }
    ReadResult read(void* buffer, std::size_t size) override {
        std::lock_guard lock(s_->mutex);
        s_->readTimes.push_back(std::chrono::steady_clock::now());
        ReadResult r;
        if (s_->reads.empty()) {
            return r;
        }
        PortScript::Step step = std::move(s_->reads.front());
        s_->reads.pop_front();
        r.status = step.status;
        r.count = std::min(size, step.bytes.size());
        std::copy_n(step.bytes.data(), r.count, static_cast<char*>(buffer));
        return r;
    }
    WriteResult write(const void* data, std::size_t size) override {
        std::lock_guard lock(s_->mutex);
        s_->writes.emplace_back(s_->readTimes.size(),
                                std::string(static_cast<const char*>(data), size));
        return {size, true, 0};
    }
    void close() override {
        std::lock_guard lock(s_->mutex);
        s_->closed = true;
    }
    bool isOpen() const override { return !s_->closed; }
    bool isTerminal() const override { return true; }

private:
    std::shared_ptr<PortScript> s_;
};

inline SerialOpener scriptedOpener(std::shared_ptr<PortScript> script) {
    return [script](const std::string& path, SerialAccess access,
                    SerialOpenError& error) -> std::unique_ptr<SerialPort> {
        std::lock_guard lock(script->mutex);
        ++script->opens;
        script->openedPath = path;
        script->access = access;
        if (script->failOpen.failed()) {
            error = script->failOpen;
            error.path = path;
            return nullptr;
        }
        return std::make_unique<ScriptedPort>(script);
    };
}

// Every test ends with no reader left running.
class LinkTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_TRUE(TAlcosensorThread::WaitForAllEnded(kBound)) << "a reader outlived its test";
    }

    bool serveUntil(const std::function<bool()>& done) { return ui.serveUntil(done, kBound); }

    // Serves hand-offs until done holds, looking at it every 10 ms as well: for what no
    // hand-off announces (a reader ending, a count the reader's thread keeps). serveUntil
    // alone would only look again at the next hand-off or at the bound.
    bool serveUntilPolled(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            ui.serveUntil(done, 10ms);
        }
        return true;
    }

    // Serves hand-offs until every reader has ended, its last hand-offs included.
    bool serveUntilReadersEnded() {
        return serveUntilPolled([] { return TAlcosensorThread::RunningCount() == 0; });
    }

    // Waits, without serving, until a reader waits in a hand-off.
    bool waitForPendingHandOff() {
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        while (ui.pendingCount() == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }

    // Serves hand-offs until the component has ended its reader.
    bool serveUntilInactive(TAlcosensor& c) {
        return serveUntil([&] { return !c.GetActive(); });
    }

    QueueDispatcher ui;
};

} // namespace vorpanel::testing
