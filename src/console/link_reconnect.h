#pragma once
// Watches for the device of a link that went away (or was missing at start) to come back,
// and starts the link again when it does: the bound path (a /dev/serial/by-id/... link,
// say) is looked at once a second, never in a loop, and only while no link runs.

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

namespace vorpanel {

class LinkReconnect : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 1000;

    // linkRunning: whether the mode's link exists now (an attempt under way, say);
    // attempt: starts it again.
    LinkReconnect(std::function<bool()> linkRunning, std::function<void()> attempt,
                  QObject* parent);

    // Starts (or goes on) watching for the device path.
    void watch(const std::string& devicePath);
    void stop();
    bool watching() const { return timer_.isActive(); }
    const std::string& devicePath() const { return path_; }

private:
    void poll();

    std::function<bool()> linkRunning_;
    std::function<void()> attempt_;
    std::string path_;
    QTimer timer_;
};

} // namespace vorpanel
