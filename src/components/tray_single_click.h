#pragma once
// The wait before a left click counts as a single click: a short-lived thread that sleeps the
// double-click time plus 50 ms, then runs the callback window's SingleClickDone on the
// user-interface thread and waits for it. It frees itself when done.

#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>

namespace components {

class TrayCallbackWindow;

class TraySingleClick : public QThread {
    Q_OBJECT

public:
    // Starts one wait; a receiver destroyed meanwhile simply gets nothing.
    static void Start(TrayCallbackWindow* receiver);
    // How many waits have not yet freed themselves.
    static int Running() { return running_.load(); }

    // How a wait passes: by default the waiting thread sleeps `ms` milliseconds. Tests put a
    // clock of their own here (before any wait starts; an empty one restores the sleep), so that
    // they decide when the time is up instead of waiting for it.
    using Sleep = std::function<void(unsigned long ms)>;
    static void SetSleep(Sleep sleep);

    ~TraySingleClick() override;

signals:
    void Done();

protected:
    void run() override;

private:
    explicit TraySingleClick(unsigned long waitMs);

    const unsigned long FWaitMs;
    static inline std::atomic<int> running_{0};
    static inline Sleep sleep_;
};

}  // namespace components
