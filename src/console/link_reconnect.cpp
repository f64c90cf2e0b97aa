#include "console/link_reconnect.h"

#include <filesystem>
#include <system_error>

namespace vorpanel {

LinkReconnect::LinkReconnect(std::function<bool()> linkRunning, std::function<void()> attempt,
                             QObject* parent)
    : QObject(parent), linkRunning_(std::move(linkRunning)), attempt_(std::move(attempt)) {
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &LinkReconnect::poll);
}

void LinkReconnect::watch(const std::string& devicePath) {
    path_ = devicePath;
    if (!timer_.isActive()) {
        timer_.start();
    }
}

void LinkReconnect::stop() {
    timer_.stop();
}

void LinkReconnect::poll() {
    if (path_.empty() || linkRunning_()) {
        return;
    }
    // A link to a device that is gone is dangling: exists() follows it and says no.
    std::error_code ec;
    if (std::filesystem::exists(path_, ec)) {
        attempt_();
    }
}

} // namespace vorpanel
