#pragma once
// Small RAII helpers around Xlib, with Xlib's own headers kept in the .cpp files.

#include <memory>
#include <string>

#include "fileio/c_deleter.h"

struct _XDisplay;

namespace platform {

// XCloseDisplay, with Xlib kept out of this header.
void CloseXDisplay(_XDisplay* display);
using XDisplayPtr = std::unique_ptr<_XDisplay, fileio::CDeleter<CloseXDisplay>>;

// A connection of our own to the X server `name` ("" means $DISPLAY); empty when it cannot be opened.
XDisplayPtr OpenXDisplay(const std::string& name);

// Catches the X errors of the requests made while it lives, instead of Xlib's default handler,
// which ends the process. Errors arrive asynchronously, so Failed() waits for the server first.
class XErrorTrap {
public:
    explicit XErrorTrap(_XDisplay* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // True when any request since the trap was set (or since the last call) failed.
    bool Failed();

private:
    _XDisplay* display_;
    int (*previous_)(_XDisplay*, void*);
};

}  // namespace platform
