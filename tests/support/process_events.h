#pragma once
// Waiting while Qt's events arrive: notices that come through the event loop (a file watch, a bus
// signal, a property of the X server) are only delivered while a test runs it. Needs the test
// program's Qt application (core_application.h or test_application.h).

#include <chrono>
#include <functional>

#include "support/poll.h"

namespace testsupport {

// Runs the event loop until `done` holds; false once `timeout` has passed.
bool ProcessEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = kComponentDeadline);

// Runs the event loop for `duration`: echoes of a test's own change come (and must do nothing)
// before the test goes on.
void ProcessEventsFor(std::chrono::milliseconds duration);

}  // namespace testsupport
