#include "platform/qt/qt_dispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <exception>

namespace vorpanel {

namespace {
// A hand-off is announced just before Qt queues it; a wait that looks too early finds
// it at its next look, this long after.
constexpr std::chrono::milliseconds kLookAgain{5};
} // namespace

QtDispatcher::QtDispatcher() : receiver_(std::make_unique<QObject>()) {}

QtDispatcher::~QtDispatcher() {
    // Deliver what is still queued, so that no worker stays blocked on a dead receiver.
    QCoreApplication::sendPostedEvents(receiver_.get(), QEvent::MetaCall);
}

void QtDispatcher::invokeBlocking(const std::function<void()>& fn) {
    if (QThread::currentThread() == receiver_->thread()) {
        fn();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        ++changes_;
    }
    changed_.notify_all();
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        receiver_.get(),
        [&fn, &error] {
            try {
                fn();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error) {
        std::rethrow_exception(error);
    }
}

bool QtDispatcher::serveUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        QCoreApplication::sendPostedEvents(receiver_.get(), QEvent::MetaCall);
        if (done()) {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        std::unique_lock lock(mutex_);
        const unsigned seen = changes_;
        changed_.wait_until(lock, std::min(deadline, now + kLookAgain),
                            [&] { return changes_ != seen; });
    }
}

void QtDispatcher::wake() {
    {
        std::lock_guard lock(mutex_);
        ++changes_;
    }
    changed_.notify_all();
}

} // namespace vorpanel
