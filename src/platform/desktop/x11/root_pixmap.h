#pragma once
// Publishing a screen-sized picture as the root window's background, the way well-behaved
// wallpaper setters do, so that compositors and terminals find it: a pixmap made on a connection
// of its own and kept when that connection closes (RetainPermanent), named by the root properties
// _XROOTPMAP_ID and ESETROOT_PMAP_ID. The previous pixmap is freed only when both properties name
// the same one (then it is a retained one of a well-behaved setter, ours included).

#include <optional>
#include <string>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/geometry/screen_geometry.h"
#include "platform/desktop/x11/x_display.h"

namespace platform {

inline constexpr const char* kRootPixmapProperty = "_XROOTPMAP_ID";
inline constexpr const char* kEsetrootProperty = "ESETROOT_PMAP_ID";

class RootPixmapPublisher {
public:
    // Opens the connection; throws DesktopUnavailable when the display cannot be reached.
    explicit RootPixmapPublisher(const std::string& displayName);

    // The root window's size in pixels.
    imaging::Size ScreenSize() const;
    // The monitors on the root (RandR), as the server knows them now; empty without RandR.
    std::vector<imaging::Rect> Monitors() const;

    // Draws `screen` (of ScreenSize()) into a new pixmap, makes it the root's background and
    // publishes it in both properties and in `ownProperty`, which records it as ours. Returns the
    // pixmap's id; throws DesktopUnavailable when the server refuses. Once this returns, the
    // connection is closed and the pixmap belongs to the server.
    unsigned long Publish(const imaging::Bitmap& screen, const std::string& ownProperty);

private:
    XDisplayPtr display_;
};

// The pixmap id a root property names; nothing when it is missing or not a pixmap.
std::optional<unsigned long> ReadRootPixmapProperty(_XDisplay* display, const std::string& property);

// True when the pixmap still exists on the server.
bool PixmapExists(_XDisplay* display, unsigned long pixmap);

}  // namespace platform
