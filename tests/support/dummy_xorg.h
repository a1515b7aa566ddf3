#pragma once
// Two monitors of different size and orientation on a real X server, for tests of what each desktop
// shows on several monitors: Xorg with the dummy video driver (real RandR outputs, which every
// toolkit sees; Xvfb's monitors are lost on GTK and Qt 5), the first output DUMMY0 1024 x 768
// landscape at 0,0 and primary, the second DUMMY1 768 x 1024 portrait at 1024,0. Xorg needs the
// superuser here; without it, or without the driver, Reason() says why the tests are skipped.

#include <sys/types.h>

#include <string>

#include "imaging/geometry/screen_geometry.h"

namespace testsupport {

inline constexpr const char* kFirstOutput = "DUMMY0";
inline constexpr const char* kSecondOutput = "DUMMY1";
inline constexpr imaging::Rect kFirstMonitor{{0, 0}, {1024, 768}};
inline constexpr imaging::Rect kSecondMonitor{{1024, 0}, {768, 1024}};

class DummyXorg {
public:
    // Starts the server on a display number it picks itself and lays the two monitors out.
    DummyXorg();
    ~DummyXorg();
    DummyXorg(const DummyXorg&) = delete;
    DummyXorg& operator=(const DummyXorg&) = delete;

    bool Ok() const { return !display_.empty(); }
    // ":N"; empty when the server could not start.
    const std::string& Display() const { return display_; }
    // Why the server is not there.
    const std::string& Reason() const { return reason_; }
    pid_t Pid() const { return server_; }

    // Both monitors on, in their places (again); false when xrandr refused.
    bool LayOut() const;
    // The second monitor switched off, as when it is unplugged; false when xrandr refused.
    bool Unplug() const;

private:
    bool Xrandr(const std::string& arguments) const;

    std::string folder_;
    std::string display_;
    std::string reason_;
    pid_t server_ = 0;
};

}  // namespace testsupport
