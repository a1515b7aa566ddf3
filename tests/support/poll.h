#pragma once
// Waiting for a real component (a screen, a settings file, a bus name, a process): the tests poll
// until the condition holds, up to one generous deadline, so that a loaded machine does not fail
// what an idle one passes; an idle run returns as soon as the condition holds and is no slower.
// Header only and free of X and Qt, so that every test can use it:
//
//   ASSERT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(socket); }));
//   for (const testsupport::Deadline deadline; !deadline.Passed();) { ...; if (done) return ...; sleep; }
//
// A test whose condition needs Qt's events to arrive uses ProcessEventsUntil (process_events.h).

#include <chrono>
#include <thread>

namespace testsupport {

inline constexpr int kComponentDeadlineMs = 30000;
inline constexpr std::chrono::milliseconds kComponentDeadline{kComponentDeadlineMs};

class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds after = kComponentDeadline)
        : end_(std::chrono::steady_clock::now() + after) {}
    bool Passed() const { return std::chrono::steady_clock::now() > end_; }

private:
    std::chrono::steady_clock::time_point end_;
};

// Asks `done` until it holds, sleeping `pause` between the tries; false once `timeout` has passed
// (after one last try).
template <typename Condition>
bool WaitUntil(Condition&& done, std::chrono::milliseconds timeout = kComponentDeadline,
               std::chrono::milliseconds pause = std::chrono::milliseconds(100)) {
    for (const Deadline deadline(timeout); !deadline.Passed();) {
        if (done()) return true;
        std::this_thread::sleep_for(pause);
    }
    return done();
}

}  // namespace testsupport
