#pragma once
// Work that can take seconds on the user-interface thread (listing a folder of 100,000 files,
// decoding, resampling or writing a picture of hundreds of megabytes) runs on a worker thread
// while the window goes on painting and answering the window manager's pings.
//
// RunLongWork runs `work` there and returns once it is done, rethrowing what it threw. A run
// longer than `after` (zero: every run) waits under a busy cursor in an event loop that delivers
// timers, paint and window-manager events but no input and no socket event: end signals, requests
// from a second start and watched files wait in their queues. LongWorkRunning() is true
// meanwhile, so that the window holds the handlers that arrive and none starts in the middle of
// the step that waits; when such a wait ends, before the result or the error goes back,
// `waitEnded` is called and LongWorkWaits emits Ended. `work` must not touch Qt objects of the calling
// thread. Without an application object, or on another thread, the caller simply waits.

#include <QObject>
#include <chrono>
#include <functional>

namespace platform {

class LongWorkWaits : public QObject {
    Q_OBJECT

public:
    static LongWorkWaits& Instance();

signals:
    // A wait in the event loop ended: the handlers held meanwhile can run (connect it queued, so
    // that they run after the step that waited).
    void Ended();
};

inline constexpr std::chrono::milliseconds kLongWorkAfter{30};

void RunLongWork(const std::function<void()>& work, std::chrono::milliseconds after = kLongWorkAfter,
                 const std::function<void()>& waitEnded = {});

// True while a RunLongWork of this process waits in its event loop.
bool LongWorkRunning();

}  // namespace platform
