#pragma once
// The blocking hand-off from a worker thread to the user-interface thread. A reader thread
// never touches the host's objects itself: it hands each event over with invokeBlocking
// and waits until the UI thread has run it. An exception thrown by the handler travels
// back and is rethrown in the worker.
//
// Any wait on the UI thread for a worker to end must keep serving hand-offs (serveUntil),
// or a worker blocked in one could never end.

#include <chrono>
#include <functional>

namespace vorpanel {

class Dispatcher {
public:
    Dispatcher() = default;
    virtual ~Dispatcher() = default;

    // Bound to its UI thread and to the workers waiting in it: never copied nor moved.
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // Runs fn on the UI thread and returns when it has run; rethrows what fn threw.
    // Called on the UI thread itself, runs fn directly.
    virtual void invokeBlocking(const std::function<void()>& fn) = 0;

    // On the UI thread: runs pending hand-offs, and those that arrive, until done() holds
    // or the bound has passed. Returns done(). done() is tested after each hand-off and
    // after each wake().
    virtual bool serveUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) = 0;

    // From any thread: makes a running serveUntil test its condition again.
    virtual void wake() = 0;
};

} // namespace vorpanel
