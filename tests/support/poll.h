#pragma once
// Waiting for a real component (a screen, a settings file, a bus name, a process): the tests poll
// until the condition holds, up to one generous deadline, so that a loaded machine does not fail
// what an idle one passes; an idle run returns as soon as the condition holds and is no slower.
// Header only and free of X, so that every test can use it:
//   for (const testsupport::Deadline deadline; !deadline.Passed();) { ...; if (done) return ...; sleep; }

#include <chrono>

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

}  // namespace testsupport
