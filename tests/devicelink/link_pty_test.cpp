// The components end to end on pseudo-terminals: the real serial line, the test playing
// the instrument on the master side.

#include "devicelink/alcosensor_texts.h"
#include "link_test_support.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vorpanel {
namespace {

using testing::EventLog;
using testing::kBound;
using testing::kFstDownload;
using testing::LinkTest;
using testing::PtyPair;

class PtyLink : public LinkTest {
protected:
    PtyPair pty;
    EventLog log;

    PortResolver toPty(std::uint32_t port) {
        return [this, port](std::uint32_t n) { return n == port ? pty.slavePath() : ""; };
    }

    // The real unplug path: the device node hangs up under the open descriptor (as a
    // pulled USB adapter does) while the other end stays; a read then returns 0 with
    // POLLHUP. Only root may open a second descriptor past the link's exclusive hold.
    static bool canHangUpTheDevice() { return ::geteuid() == 0; }
    void hangUpTheDevice() {
        const int second = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(second, 0) << std::strerror(errno);
        EXPECT_EQ(::ioctl(second, TIOCVHANGUP), 0) << std::strerror(errno);
        ::close(second);
    }

    termios lineNow() {
        termios tio{};
        EXPECT_EQ(::tcgetattr(pty.slave(), &tio), 0);
        return tio;
    }

    speed_t speedNow() {
        const termios tio = lineNow();
        return ::cfgetospeed(&tio);
    }

    // Plays the FST's side of the handshake; true when "U\n" came back, at least 200 ms
    // after "Running\n" went out.
    void handshake() {
        const std::size_t before = log.data.size();
        const auto sent = std::chrono::steady_clock::now();
        pty.send("Running\n");
        ASSERT_TRUE(serveUntil([&] { return log.data.size() > before; }));
        EXPECT_EQ(log.data.back(), "Running\n");
        EXPECT_EQ(pty.receive(2, kBound), "U\n");
        EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(200));
    }
};

TEST_F(PtyLink, FstHandshakeAndDownloadsOverARealLine) {
    const termios before = lineNow();
    TAlcosensorFST fst(ui, toPty(7));
    log.watch(fst);
    fst.PortSzeregowy = 7;
    speed_t speedSeen = B0;
    fst.OnData = [&](TAlcosensor*, const char* buffer) {
        speedSeen = speedNow();
        log.events.push_back("data");
        log.data.emplace_back(buffer);
    };
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("activate"); }));

    handshake();
    pty.send(kFstDownload);
    ASSERT_TRUE(serveUntil([&] { return log.count("item") == 2; }));
    // After the closing line the link waits for the next handshake on the same port.
    handshake();
    pty.send(kFstDownload);
    ASSERT_TRUE(serveUntil([&] { return log.count("item") == 4; }));
    EXPECT_EQ(log.testNumbers, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(speedSeen, B57600);

    fst.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_FALSE(log.has("deactivate"));
    EXPECT_FALSE(log.has("error"));
    const termios after = lineNow();
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]); // the earlier time-outs are back
    EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
}

// The port's earlier VMIN and VTIME are back once the link has ended, whatever they were.
TEST_F(PtyLink, TheEarlierReadSettingsOfThePortComeBack) {
    const std::pair<cc_t, cc_t> cases[] = {{5, 0}, {0, 0}, {3, 9}};
    for (const auto& [vmin, vtime] : cases) {
        termios tio = lineNow();
        tio.c_cc[VMIN] = vmin;
        tio.c_cc[VTIME] = vtime;
        ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &tio), 0);
        TAlcosensorIV iv(ui, toPty(2));
        log = EventLog{};
        log.watch(iv);
        iv.PortSzeregowy = 2;
        iv.ParserEnabled = false;
        termios during{};
        iv.OnData = [&](TAlcosensor*, const char*) { during = lineNow(); };
        iv.SetActive(true);
        pty.send("x");
        ASSERT_TRUE(serveUntil([&] { return during.c_cflag != 0; }));
        EXPECT_EQ(during.c_cc[VMIN], 0);
        EXPECT_EQ(during.c_cc[VTIME], 1);
        iv.SetActive(false);
        ASSERT_TRUE(serveUntilReadersEnded());
        const termios after = lineNow();
        EXPECT_EQ(after.c_cc[VMIN], vmin) << int(vmin) << "/" << int(vtime);
        EXPECT_EQ(after.c_cc[VTIME], vtime) << int(vmin) << "/" << int(vtime);
    }
}

TEST_F(PtyLink, IvPrintoutsArriveRawAtNineThousandSixHundredBaud) {
    TAlcosensorIV iv(ui, toPty(2));
    log.watch(iv);
    iv.PortSzeregowy = 2;
    iv.ParserEnabled = false;
    speed_t speedSeen = B0;
    iv.OnData = [&](TAlcosensor*, const char* buffer) {
        speedSeen = speedNow();
        log.data.emplace_back(buffer);
    };
    iv.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("activate"); }));
    const std::string printout = "ALCO-SENSOR IV\r\nTEST 0012\r\n";
    pty.send(printout);
    ASSERT_TRUE(serveUntil([&] { return log.allData().size() == printout.size(); }));
    EXPECT_EQ(log.allData(), printout);
    EXPECT_EQ(speedSeen, B9600);
    iv.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_FALSE(log.has("deactivate"));
}

TEST_F(PtyLink, HangUpMidDownloadEndsTheLinkWithTheDisconnectError) {
    TAlcosensorFST fst(ui, toPty(3));
    log.watch(fst);
    fst.PortSzeregowy = 3;
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("activate"); }));
    handshake();
    const std::string half = kFstDownload.substr(0, kFstDownload.size() / 2);
    pty.send(half);
    ASSERT_TRUE(serveUntil([&] { return log.allData().size() == 8 + half.size(); }));
    pty.closeMaster(); // the adapter is pulled
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    EXPECT_EQ(log.error, disconnectedText(3));
    EXPECT_EQ(log.errorCode, 0);
    EXPECT_EQ(log.errorCodeExt, 0);
    const auto events = log.withoutData();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "error");
    EXPECT_EQ(events.back(), "deactivate");
    EXPECT_FALSE(fst.GetActive());
}

// A port whose reads are counted, over the real serial layer.
SerialOpener countingOpener(std::shared_ptr<std::atomic<int>> reads) {
    class Counting final : public SerialPort {
    public:
        Counting(std::unique_ptr<SerialPort> port, std::shared_ptr<std::atomic<int>> reads)
            : port_(std::move(port)), reads_(std::move(reads)) {}
        bool getTimeouts(SerialTimeouts& t) override { return port_->getTimeouts(t); }
        bool setTimeouts(const SerialTimeouts& t) override { return port_->setTimeouts(t); }
        bool setLineState(const SerialLineState& s) override { return port_->setLineState(s); }
        ReadResult read(void* buffer, std::size_t size) override {
            ++*reads_;
            return port_->read(buffer, size);
        }
        WriteResult write(const void* data, std::size_t size) override {
            return port_->write(data, size);
        }
        void close() override { port_->close(); }
        bool isOpen() const override { return port_->isOpen(); }
        bool isTerminal() const override { return port_->isTerminal(); }

    private:
        std::unique_ptr<SerialPort> port_;
        std::shared_ptr<std::atomic<int>> reads_;
    };
    return [reads](const std::string& path, SerialAccess access, SerialOpenError& error) {
        std::unique_ptr<SerialPort> port = openSerialDevice(path, access, error);
        return port
                   ? std::unique_ptr<SerialPort>(std::make_unique<Counting>(std::move(port), reads))
                   : nullptr;
    };
}

// The device hangs up under the link in each of its reading places: the handshake, the
// parser's read step, the raw path. The link ends with the disconnect text, codes 0 and 0
// and OnDeactivate, after a bounded number of reads (a hung-up device must not be polled).
TEST_F(PtyLink, TheDeviceHangingUpUnderTheLinkEndsItWherever) {
    if (!canHangUpTheDevice()) {
        GTEST_SKIP() << "hanging up the device under the link's exclusive hold needs root";
    }
    enum class Where { Handshake, ReadStep, RawPath };
    for (const Where where : {Where::Handshake, Where::ReadStep, Where::RawPath}) {
        log = EventLog{};
        auto reads = std::make_shared<std::atomic<int>>(0);
        std::unique_ptr<TAlcosensor> link;
        if (where == Where::RawPath) {
            auto iv = std::make_unique<TAlcosensorIV>(ui, toPty(5));
            log.watch(*iv);
            iv->ParserEnabled = false;
            link = std::move(iv);
        } else {
            auto fst = std::make_unique<TAlcosensorFST>(ui, toPty(5));
            log.watch(*fst);
            link = std::move(fst);
        }
        link->PortSzeregowy = 5;
        link->SetSerialOpener(countingOpener(reads));
        link->SetActive(true);
        ASSERT_TRUE(serveUntil([&] { return log.has("activate"); }));
        if (where == Where::ReadStep) {
            // Activation is reported before the line is set up; the first read comes after
            // it, and an FST that spoke earlier would hear its own words echoed.
            ASSERT_TRUE(serveUntilPolled([&] { return reads->load() > 0; }));
            handshake();
            pty.send("Tests: 2\n");
            ASSERT_TRUE(serveUntil([&] { return log.data.size() == 2; }));
        } else {
            pty.send("x");
            ASSERT_TRUE(serveUntil([&] { return !log.data.empty(); }));
        }
        const int before = reads->load();
        hangUpTheDevice();
        ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
        EXPECT_EQ(log.error, disconnectedText(5));
        EXPECT_EQ(log.errorCode, 0);
        EXPECT_EQ(log.errorCodeExt, 0);
        const auto events = log.withoutData();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[events.size() - 2], "error");
        EXPECT_EQ(events.back(), "deactivate");
        EXPECT_LE(reads->load() - before, 3) << "reads after the hang-up";
        ASSERT_TRUE(serveUntilReadersEnded());
        EXPECT_FALSE(link->GetActive());
    }
}

TEST_F(PtyLink, HangUpWhileWaitingForTheHandshakeEndsTheLinkToo) {
    TAlcosensorFST fst(ui, toPty(1));
    log.watch(fst);
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("activate"); }));
    // Pulled once the line is set up (before that, setting it up would fail instead).
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (speedNow() != B57600 && std::chrono::steady_clock::now() < deadline) {
        ui.serveUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    pty.closeMaster();
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    EXPECT_EQ(log.events, (std::vector<std::string>{"activate", "error", "deactivate"}));
    EXPECT_EQ(log.error, disconnectedText(1));
}

TEST_F(PtyLink, MissingDeviceGivesTheOpenErrorAndNoActivation) {
    TAlcosensorFST fst(ui, [](std::uint32_t) { return std::string("/dev/ttyVorpanelMissing"); });
    log.watch(fst);
    fst.PortSzeregowy = 9;
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    EXPECT_EQ(log.events, (std::vector<std::string>{"error", "deactivate"}));
    EXPECT_EQ(log.error, portOpenFailedText(9));
    EXPECT_EQ(log.errorCode, 100);
    EXPECT_EQ(log.errorCodeExt, 9);
    EXPECT_EQ(log.openError.kind, OpenFailureKind::Missing);
    EXPECT_EQ(log.openError.path, "/dev/ttyVorpanelMissing");
    EXPECT_FALSE(fst.GetActive());
}

TEST_F(PtyLink, APortHeldByAnotherProgramIsBusy) {
    SerialOpenError heldError;
    auto held = openSerialDevice(pty.slavePath(), SerialAccess::ReadWrite, heldError);
    ASSERT_TRUE(held) << heldError.message();
    TAlcosensorIV iv(ui, toPty(1));
    log.watch(iv);
    iv.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    EXPECT_EQ(log.events, (std::vector<std::string>{"error", "deactivate"}));
    EXPECT_EQ(log.errorCode, 100);
    EXPECT_EQ(log.errorCodeExt, 1);
    EXPECT_EQ(log.openError.kind, OpenFailureKind::Busy);
}

} // namespace
} // namespace vorpanel
