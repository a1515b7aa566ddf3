/*
 * Runs a real Xorg with the dummy driver and arranges two monitors on it through xrandr. The
 * constructor checks the preconditions, writes a configuration into a temporary folder, forks the
 * server and waits for the display number it reports through a pipe. Only then can xrandr add the
 * portrait mode and place the outputs. display_ doubles as the success flag: it stays empty, or is
 * emptied again, when a step fails.
 */
#include "support/dummy_xorg.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/poll.h"
#include "support/x_session.h"

namespace testsupport {
namespace {

// The virtual screen bounds what the outputs may cover together: side by side they need 1024 + 768
// = 1792 by 1024, well within 4096 x 2048. At 4 bytes a pixel that screen takes 32768 KiB of the
// 65536 of VideoRam.
constexpr const char* kConfig = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5-200
  VertRefresh 5-200
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 4096 2048
  EndSubSection
EndSection
)";

// The driver's outputs have no portrait mode, and the dummy cannot rotate: a mode of its own
// (cvt 768 1024) makes the second monitor portrait.
constexpr const char* kPortraitMode = "768x1024";
// 65.25 MHz over 1024 pixels a line gives about 63.7 kHz, and over 1063 lines about 59.9 Hz; both
// lie within the monitor section's ranges of 5-200.
constexpr const char* kPortraitTimings = "65.25 768 816 896 1024 1024 1027 1037 1063 -hsync +vsync";

bool DriverInstalled() {
    for (const char* folder : {"/usr/lib/xorg/modules/drivers", "/usr/lib64/xorg/modules/drivers"}) {
        if (std::filesystem::exists(std::string(folder) + "/dummy_drv.so")) return true;
    }
    return false;
}

// The display number Xorg writes to -displayfd once it accepts connections; "" after the deadline.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    for (const Deadline deadline; !deadline.Passed();) {
        pollfd p{fd, POLLIN, 0};
        // Short waits of 100 ms let the loop look at the deadline even if the server never writes.
        if (::poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        // End of file means the server has gone, so there is no use in waiting for the deadline.
        if (::read(fd, &c, 1) <= 0) break;
        if (c == '\n') return number;
        number += c;
    }
    // Digits without their newline are dropped, since the number may be cut short.
    return {};
}

}  // namespace

DummyXorg::DummyXorg() {
    if (::getuid() != 0) {
        reason_ = "Xorg with the dummy driver needs the superuser here";
        return;
    }
    if (!DriverInstalled()) {
        reason_ = "the dummy video driver (xserver-xorg-video-dummy) is not installed";
        return;
    }
    // mkdtemp replaces the X's in place, so the string afterwards holds the folder's real name.
    std::string pattern = std::filesystem::temp_directory_path().string() + "/kelvane-xorg-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        reason_ = "no temporary folder for Xorg's configuration";
        return;
    }
    folder_ = pattern;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the server reads it.
    std::ofstream(folder_ + "/xorg.conf") << kConfig;
    int fds[2];
    if (::pipe(fds) != 0) return;
    server_ = ::fork();
    if (server_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that crashes takes its server with it
        ::close(fds[0]);
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, STDIN_FILENO);
        ::dup2(devnull, STDOUT_FILENO);
        ::dup2(devnull, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        const std::string config = folder_ + "/xorg.conf";
        const std::string log = folder_ + "/xorg.log";
        ::execlp("Xorg", "Xorg", "-displayfd", fd.c_str(), "-config", config.c_str(), "-logfile", log.c_str(),
                 "-noreset", "-nolisten", "tcp", "-novtswitch", "-sharevts", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    const std::string number = server_ > 0 ? ReadDisplayNumber(fds[0]) : std::string();
    ::close(fds[0]);
    if (number.empty()) {
        reason_ = "Xorg with the dummy driver did not start (see its log in " + folder_ + ")";
        StopProcess(server_);
        server_ = 0;
        return;
    }
    display_ = ":" + number;
    // The order is fixed: a mode must exist before an output can take it, and the output must have
    // it before LayOut selects it. Xrandr reads display_, which is why that is set first.
    if (!Xrandr(std::string("--newmode ") + kPortraitMode + " " + kPortraitTimings) ||
        !Xrandr(std::string("--addmode ") + kSecondOutput + " " + kPortraitMode) || !LayOut()) {
        reason_ = "xrandr could not lay out the two monitors";
        display_.clear();
    }
}

DummyXorg::~DummyXorg() {
    StopProcess(server_);
    std::error_code error;
    // After a failure the folder stays, because Reason() may point to the log in it. The error
    // code keeps remove_all from throwing out of the destructor.
    if (!folder_.empty() && Ok()) std::filesystem::remove_all(folder_, error);
}

bool DummyXorg::LayOut() const {
    // The second output reports itself connected only after a full probe (what xrandr without
    // arguments asks); toolkits that ask the cheap way miss it until then.
    return Xrandr(std::string("--output ") + kFirstOutput + " --mode 1024x768 --pos 0x0 --primary --output " +
                  kSecondOutput + " --mode " + kPortraitMode + " --pos 1024x0") &&
           Xrandr("");
}

// The portrait mode stays attached to the output, so LayOut can switch it on again.
bool DummyXorg::Unplug() const { return Xrandr(std::string("--output ") + kSecondOutput + " --off"); }

bool DummyXorg::Xrandr(const std::string& arguments) const {
    // DISPLAY is set for this one command only; the test's own environment is untouched.
    const std::string command = "DISPLAY=" + display_ + " xrandr " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace testsupport
