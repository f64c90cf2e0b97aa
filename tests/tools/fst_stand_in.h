#pragma once
// An FST on a pseudo-terminal for the clock dialog's tests: it announces itself with
// "Running\n" at a fixed interval (or sends the chunks it is given) and records every byte
// the computer writes to it. The program under test opens the terminal's device path
// through the real serial layer.

#include "platform/pseudo_terminal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

class FstStandIn {
public:
    // `chunks`: what one announcement consists of; each is written on its own, with a
    // short gap between, so the reader sees them as separate reads.
    explicit FstStandIn(std::vector<std::string> chunks = {"Running\n"},
                        std::chrono::milliseconds interval = std::chrono::milliseconds(150))
        : chunks_(std::move(chunks)), interval_(interval) {
        // The pair starts raw, without echo, and keeps its settings while the master is
        // open, so nothing sent before the program opens the line comes back.
        master_ = pty_.master();
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        worker_ = std::thread([this] { run(); });
    }

    ~FstStandIn() {
        stop_ = true;
        worker_.join();
    }

    const std::string& path() const { return pty_.slavePath(); }

    // Everything the computer wrote.
    std::string received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // How many whole announcements were sent.
    int announcements() const { return announcements_.load(); }
    void setAnnouncing(bool on) { announcing_ = on; }
    // The device vanishes: the master end closes, as an unplugged adapter looks.
    void unplug() { unplug_ = true; }

private:
    void run() {
        auto next = std::chrono::steady_clock::now();
        while (!stop_) {
            if (unplug_ && master_ >= 0) {
                pty_.closeMaster();
                master_ = -1;
            }
            if (master_ < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pollfd pfd{master_, POLLIN, 0};
            const int ready = poll(&pfd, 1, 5);
            if (ready > 0 && (pfd.revents & POLLHUP) && !(pfd.revents & POLLIN)) {
                // Nobody has the terminal open now.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            } else if (ready > 0 && (pfd.revents & POLLIN)) {
                char buffer[256];
                const ssize_t n = read(master_, buffer, sizeof buffer);
                if (n > 0) {
                    std::lock_guard lock(mutex_);
                    received_.append(buffer, static_cast<std::size_t>(n));
                }
            }
            if (announcing_ && std::chrono::steady_clock::now() >= next) {
                for (std::size_t i = 0; i < chunks_.size() && !stop_; ++i) {
                    if (i > 0) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(130));
                    }
                    [[maybe_unused]] auto written =
                        write(master_, chunks_[i].data(), chunks_[i].size());
                }
                ++announcements_;
                next = std::chrono::steady_clock::now() + interval_;
            }
        }
    }

    std::vector<std::string> chunks_;
    std::chrono::milliseconds interval_;
    vorpanel::PseudoTerminal pty_;
    int master_ = -1;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> announcing_{true};
    std::atomic<bool> unplug_{false};
    std::atomic<int> announcements_{0};
    std::mutex mutex_;
    std::string received_;
};
