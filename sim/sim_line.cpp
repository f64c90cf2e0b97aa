#include "sim/sim_line.h"

#include "platform/trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace vorpanel::sim {

namespace {

// Time left until the deadline, for ppoll; never negative.
timespec until(SimClock::time_point deadline) {
    auto left = std::max(deadline - SimClock::now(), SimClock::duration::zero());
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

std::string errnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

SimLine::SimLine(int fd) : fd_(fd) {
    stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) {
        int e = errno;
        ::close(fd_);
        throw std::system_error(e, std::generic_category(), "eventfd");
    }
    int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0) {
        int e = errno;
        ::close(fd_);
        ::close(stopFd_);
        throw std::system_error(e, std::generic_category(), "fcntl O_NONBLOCK");
    }
    char name[128];
    if (ptsname_r(fd_, name, sizeof name) == 0) {
        slavePath_ = name;
        const bool held = farEndHeld();
        peerFd_ = ioctl(fd_, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (peerFd_ >= 0) {
            watchFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (watchFd_ < 0 ||
                inotify_add_watch(watchFd_, slavePath_.c_str(), IN_OPEN | IN_CLOSE) < 0) {
                // Without the watch nobody could be told apart from a listener.
                if (watchFd_ >= 0)
                    ::close(watchFd_);
                watchFd_ = -1;
                ::close(peerFd_);
                peerFd_ = -1;
            }
            listeners_ = held ? 1 : 0;
        }
    }
}

bool SimLine::farEndHeld() const {
    // A master reports a hang-up once its far end was opened and closed again; a far end
    // never opened looks like one held, so look by opening it once (refused: held
    // exclusively).
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0)
        return false;
    const int probe = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0)
        return errno == EBUSY;
    ::close(probe);
    p.revents = 0;
    return !(poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0);
}

SimLine::~SimLine() {
    if (fd_ >= 0)
        ::close(fd_);
    if (peerFd_ >= 0)
        ::close(peerFd_);
    if (watchFd_ >= 0)
        ::close(watchFd_);
    ::close(stopFd_);
}

void SimLine::requestStop() noexcept {
    stop_.store(true);
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(stopFd_, &one, sizeof one);
}

bool SimLine::pause(SimClock::time_point deadline) {
    while (!stop_.load()) {
        if (SimClock::now() >= deadline)
            return true;
        pollfd p{stopFd_, POLLIN, 0};
        timespec ts = until(deadline);
        ppoll(&p, 1, &ts, nullptr);
    }
    return false;
}

bool SimLine::listenerGone() const {
    if (fd_ < 0 || !isPseudoTerminal())
        return false;
    if (watchFd_ >= 0) {
        alignas(inotify_event) char events[4096];
        for (;;) {
            const ssize_t n = ::read(watchFd_, events, sizeof events);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                if (e->mask & IN_OPEN)
                    ++listeners_;
                if ((e->mask & IN_CLOSE) && listeners_ > 0)
                    --listeners_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return listeners_ == 0;
    }
    pollfd p{fd_, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
}

int SimLine::unreadByFarEnd() const {
    if (peerFd_ < 0)
        return -1;
    // poll() hands bytes still on their way from the master to the line discipline first,
    // so that the count after it is whole.
    pollfd p{peerFd_, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    int queued = 0;
    if (ready < 0 || ioctl(peerFd_, FIONREAD, &queued) != 0)
        return -1;
    return queued > 0 || (ready > 0 && (p.revents & POLLIN)) ? std::max(queued, 1) : 0;
}

void SimLine::dropUnread() {
    if (fd_ < 0)
        return;
    // On a pseudo-terminal master the output queue is what the slave has not read yet,
    // but bytes that reached a slave nobody holds wait for its next opener and only a
    // flush on the slave side drops them.
    tcflush(fd_, TCOFLUSH);
    if (peerFd_ >= 0) {
        tcflush(peerFd_, TCIFLUSH);
    } else if (isPseudoTerminal()) {
        int slave = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave >= 0) {
            tcflush(slave, TCIFLUSH);
            ::close(slave);
        }
    }
}

SendResult SimLine::writeAll(const char* data, std::size_t n) {
    while (n > 0) {
        if (stop_.load())
            return SendResult::Stopped;
        ssize_t w = ::write(fd_, data, n);
        if (w > 0 && trace::on())
            trace::write("sim", "write " + trace::bytes(data, static_cast<std::size_t>(w)));
        if (w > 0) {
            data += w;
            n -= static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            if (errno == EIO && isPseudoTerminal())
                return SendResult::NoListener;
            error_ = errnoText("write");
            return SendResult::Failed;
        }
        // The far end is not reading: wait for room, a stop or the far end leaving.
        pollfd p[2] = {{fd_, POLLOUT, 0}, {stopFd_, POLLIN, 0}};
        timespec ts{0, 100'000'000};
        if (ppoll(p, 2, &ts, nullptr) < 0 && errno != EINTR) {
            error_ = errnoText("poll");
            return SendResult::Failed;
        }
        if (p[0].revents & POLLHUP)
            return isPseudoTerminal() ? SendResult::NoListener : SendResult::Failed;
        if (p[0].revents & (POLLERR | POLLNVAL)) {
            error_ = "line error";
            return SendResult::Failed;
        }
    }
    return SendResult::Sent;
}

SendResult SimLine::send(std::string_view bytes, bool payload) {
    if (fd_ < 0)
        return SendResult::Failed;
    if (!primed_) {
        // A pseudo-terminal keeps what was written before anyone opened its slave for the
        // first opener; a serial line does not. Start from an empty line (afterwards the
        // master reports when nobody holds the slave, and send() keeps nothing for later).
        primed_ = true;
        dropUnread();
    }
    if (payload && stallAfter_ && !stalled_ && payloadSent_ + bytes.size() > *stallAfter_) {
        const std::size_t first = *stallAfter_ > payloadSent_ ? *stallAfter_ - payloadSent_ : 0;
        SendResult r = sendBytes(bytes.substr(0, first), payload);
        if (r != SendResult::Sent) {
            if (r == SendResult::NoListener)
                dropUnread();
            return r;
        }
        stalled_ = true;
        if (!pause(SimClock::now() + stallPause_))
            return SendResult::Stopped;
        bytes = bytes.substr(first);
    }
    SendResult r = sendBytes(bytes, payload);
    // Nobody heard what is still queued: drop it, or the next listener would get it.
    if (r == SendResult::NoListener) {
        if (trace::on())
            trace::write("sim", "nobody holds the line: the rest is dropped");
        dropUnread();
    }
    return r;
}

SendResult SimLine::sendBytes(std::string_view bytes, bool payload) {
    bool hangUpAfter = false;
    if (payload && hangupAfter_) {
        std::size_t left = *hangupAfter_ > payloadSent_ ? *hangupAfter_ - payloadSent_ : 0;
        if (bytes.size() >= left) {
            bytes = bytes.substr(0, left);
            hangUpAfter = true;
        }
    }
    if (listenerGone())
        return SendResult::NoListener;

    // A hundredth of a second's worth (at least one byte) per slice keeps the pace even
    // at 9600 baud without a system call per byte.
    const std::size_t bytesPerSecond = baud_ / 10;
    const std::size_t slice =
        baud_ == 0 ? bytes.size() : std::max<std::size_t>(1, bytesPerSecond / 100);
    const auto start = SimClock::now();
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (baud_ != 0) {
            auto due = start + std::chrono::nanoseconds(static_cast<long long>(
                                   done * 1'000'000'000ull / bytesPerSecond));
            if (!pause(due))
                return SendResult::Stopped;
            if (listenerGone()) {
                if (payload)
                    payloadSent_ += done;
                return SendResult::NoListener;
            }
        }
        std::size_t n = std::min(slice, bytes.size() - done);
        SendResult r = writeAll(bytes.data() + done, n);
        if (r != SendResult::Sent) {
            if (payload)
                payloadSent_ += done;
            return r;
        }
        done += n;
    }
    if (payload)
        payloadSent_ += done;
    if (hangUpAfter) {
        hangUp();
        return SendResult::HungUp;
    }
    return SendResult::Sent;
}

WaitResult SimLine::waitInput(std::string& into, SimClock::time_point deadline) {
    if (fd_ < 0)
        return WaitResult::Failed;
    for (;;) {
        if (stop_.load())
            return WaitResult::Stopped;
        if (SimClock::now() >= deadline)
            return WaitResult::Timeout;
        // A master whose far end is closed reports POLLHUP at once, every time: watch only
        // the stop request then, and look again a little later for a new listener.
        const bool gone = listenerGone();
        auto wakeAt =
            gone ? std::min(deadline, SimClock::now() + std::chrono::milliseconds(20)) : deadline;
        pollfd p[2] = {{stopFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
        timespec ts = until(wakeAt);
        int rc = ppoll(p, gone ? 1 : 2, &ts, nullptr);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            error_ = errnoText("poll");
            return WaitResult::Failed;
        }
        if (gone || !(p[1].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buf[512];
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            if (trace::on())
                trace::write("sim", "read " + trace::bytes(buf, static_cast<std::size_t>(n)));
            into.append(buf, static_cast<std::size_t>(n));
            return WaitResult::Input;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (isPseudoTerminal())
            continue; // the far end closed between the two looks; listenerGone() sees it
        error_ = n == 0 ? std::string("the device closed") : errnoText("read");
        return WaitResult::Failed;
    }
}

void SimLine::hangUp() {
    if (fd_ < 0)
        return;
    if (trace::on())
        trace::write("sim", "hang-up after " + std::to_string(payloadSent_) + " payload bytes");
    if (isPseudoTerminal()) {
        // Closing the master discards what the far end has not read yet, so first wait
        // (boundedly) until it has read everything; a short quiet period is a margin on
        // top. Without the peer descriptor (an old system) the line closes at once.
        const auto giveUp = SimClock::now() + std::chrono::seconds(10);
        const auto quiet = std::chrono::milliseconds(30);
        auto emptySince = SimClock::now();
        while (peerFd_ >= 0 && SimClock::now() < giveUp && !stop_.load() && !listenerGone()) {
            const int unread = unreadByFarEnd();
            if (unread < 0)
                break;
            const auto now = SimClock::now();
            if (unread > 0)
                emptySince = now;
            else if (now - emptySince >= quiet)
                break;
            pause(now + std::chrono::milliseconds(2));
        }
    } else {
        tcdrain(fd_);
    }
    ::close(fd_);
    fd_ = -1;
}

} // namespace vorpanel::sim
