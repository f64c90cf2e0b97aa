#pragma once
// The console's Dispatcher: hand-offs travel to the UI thread as queued meta-calls
// (QMetaObject::invokeMethod with Qt::BlockingQueuedConnection) and run in its event
// loop. A wait on the UI thread (serveUntil) delivers only those meta-calls, not user
// input, so stopping a reader can never deadlock nor re-enter the window's handlers.

#include "platform/dispatcher.h"

#include <condition_variable>
#include <memory>
#include <mutex>

class QObject;

namespace vorpanel {

class QtDispatcher final : public Dispatcher {
public:
    // Hand-offs run on the thread that creates the dispatcher (the UI thread).
    QtDispatcher();
    ~QtDispatcher() override;

    void invokeBlocking(const std::function<void()>& fn) override;
    bool serveUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) override;
    void wake() override;

private:
    std::unique_ptr<QObject> receiver_;
    std::mutex mutex_;
    std::condition_variable changed_;
    unsigned changes_ = 0; // hand-offs announced and wake() calls
};

} // namespace vorpanel
