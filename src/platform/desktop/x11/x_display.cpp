#include "platform/desktop/x11/x_display.h"

#include <X11/Xlib.h>

namespace platform {
namespace {

// Xlib's error handler is one per process; the trap that is set records into it.
int gErrorCount = 0;

int CountError(Display*, XErrorEvent*) {
    ++gErrorCount;
    return 0;
}

}  // namespace

void CloseXDisplay(_XDisplay* display) { XCloseDisplay(display); }

XDisplayPtr OpenXDisplay(const std::string& name) {
    return XDisplayPtr(XOpenDisplay(name.empty() ? nullptr : name.c_str()));
}

XErrorTrap::XErrorTrap(_XDisplay* display) : display_(display) {
    XSync(display_, False);  // errors of earlier requests are not ours to catch
    gErrorCount = 0;
    previous_ = reinterpret_cast<int (*)(_XDisplay*, void*)>(XSetErrorHandler(CountError));
}

XErrorTrap::~XErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

bool XErrorTrap::Failed() {
    XSync(display_, False);
    bool failed = gErrorCount != 0;
    gErrorCount = 0;
    return failed;
}

}  // namespace platform
