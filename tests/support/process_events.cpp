/*
 * Waits by running Qt's event loop in short turns between checks of a condition; waiting for a
 * fixed time is the same loop with a condition that never holds.
 */
#include "support/process_events.h"

#include <QCoreApplication>
#include <thread>

namespace testsupport {

bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const Deadline deadline(timeout);
    while (!done()) {
        if (deadline.Passed()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ProcessEventsFor(std::chrono::milliseconds duration) {
    ProcessEventsUntil([] { return false; }, duration);
}

}  // namespace testsupport
