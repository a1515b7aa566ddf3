#include "platform/desktop/x11/root_pixmap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/desktop_service.h"
#include "platform/desktop/x11/randr_monitors.h"

// Xlib last: its macros (Bool, Status, None) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {
namespace {

constexpr Atom kPixmapType = 20;  // XA_PIXMAP, spelled out: its macro is an old-style cast

// One colour channel of 8 bits placed into the bits of a visual's channel mask.
unsigned long Channel(std::uint8_t value, unsigned long mask) {
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                     : static_cast<unsigned long>(value) >> (8 - bits);
    return (scaled << shift) & mask;
}

// Every value of each channel placed into the visual's mask once, so that a pixel costs three
// look-ups (a screen has millions of them).
struct ChannelTables {
    using Table = std::array<std::uint32_t, 256>;
    explicit ChannelTables(const Visual* visual)
        : red(Of(visual->red_mask)), green(Of(visual->green_mask)), blue(Of(visual->blue_mask)) {}
    static Table Of(unsigned long mask) {
        Table table{};
        for (unsigned value = 0; value < table.size(); ++value)
            table[value] = static_cast<std::uint32_t>(Channel(static_cast<std::uint8_t>(value), mask));
        return table;
    }
    Table red;
    Table green;
    Table blue;
};

// The rows of the picture that go to the server at a time: the image that carries them stays
// small (half a megabyte for a 1920-pixel screen) rather than a second copy of the whole screen,
// whose fresh pages alone cost more than filling them.
constexpr int kBandRows = 64;

// Fills a ZPixmap image of a true-colour visual from `rows` blue-green-red rows of the picture,
// starting at `firstRow`.
void FillImage(XImage* image, const ChannelTables& channels, const imaging::Bitmap& screen, int firstRow,
               int rows) {
    const bool direct32 = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                          std::endian::native == std::endian::little;
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* source = screen.Row(firstRow + y);
        auto* row32 = reinterpret_cast<std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(y) *
                                                                         image->bytes_per_line);
        for (int x = 0; x < screen.Width(); ++x, source += 3) {
            const std::uint32_t pixel =
                channels.red[source[2]] | channels.green[source[1]] | channels.blue[source[0]];
            if (direct32) {
                row32[x] = pixel;
            } else {
                XPutPixel(image, x, y, pixel);
            }
        }
    }
}

}  // namespace

RootPixmapPublisher::RootPixmapPublisher(const std::string& displayName)
    : display_(OpenXDisplay(displayName)) {
    if (!display_) throw DesktopUnavailable("X ディスプレイ " + displayName + " に接続できません");
}

imaging::Size RootPixmapPublisher::ScreenSize() const {
    Display* display = display_.get();
    const int screen = XDefaultScreen(display);
    return {XDisplayWidth(display, screen), XDisplayHeight(display, screen)};
}

std::vector<imaging::Rect> RootPixmapPublisher::Monitors() const { return ReadMonitors(display_.get()); }

unsigned long RootPixmapPublisher::Publish(const imaging::Bitmap& screen, const std::string& ownProperty) {
    Display* display = display_.get();
    const int screenNumber = XDefaultScreen(display);
    const Window root = XDefaultRootWindow(display);
    Visual* visual = XDefaultVisual(display, screenNumber);
    const int depth = XDefaultDepth(display, screenNumber);
    const auto failed = [&] {
        return DesktopUnavailable("X ディスプレイ " + std::string(XDisplayString(display)) +
                                  " に壁紙を表示できません");
    };
    if (visual->c_class != TrueColor && visual->c_class != DirectColor) throw failed();
    const auto width = static_cast<unsigned>(screen.Width());
    const auto height = static_cast<unsigned>(screen.Height());

    XErrorTrap trap(display);
    const Pixmap pixmap = XCreatePixmap(display, root, width, height, static_cast<unsigned>(depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    const int bandRows = std::min(screen.Height(), kBandRows);
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr, width,
                                 static_cast<unsigned>(bandRows), 32, 0);
    if (!image) {
        XFreeGC(display, gc);
        XFreePixmap(display, pixmap);
        throw failed();
    }
    image->data = static_cast<char*>(
        std::calloc(static_cast<std::size_t>(image->bytes_per_line), static_cast<std::size_t>(bandRows)));
    if (image->data) {
        const ChannelTables channels(visual);
        for (int y = 0; y < screen.Height(); y += bandRows) {
            const int rows = std::min(bandRows, screen.Height() - y);
            FillImage(image, channels, screen, y, rows);
            XPutImage(display, pixmap, gc, image, 0, 0, 0, y, width, static_cast<unsigned>(rows));
        }
    }
    const bool drawn = image->data != nullptr;
    XDestroyImage(image);  // frees the pixel data too
    XFreeGC(display, gc);
    if (!drawn || trap.Failed()) {
        XFreePixmap(display, pixmap);
        throw failed();
    }

    const Atom rootProperty = XInternAtom(display, kRootPixmapProperty, False);
    const Atom esetroot = XInternAtom(display, kEsetrootProperty, False);
    const Atom own = XInternAtom(display, ownProperty.c_str(), False);
    std::optional<unsigned long> previous = ReadRootPixmapProperty(display, kRootPixmapProperty);
    std::optional<unsigned long> previousEsetroot = ReadRootPixmapProperty(display, kEsetrootProperty);
    if (previous && previousEsetroot && *previous == *previousEsetroot) {
        XKillClient(display, *previous);
        trap.Failed();  // a pixmap already gone is no failure of ours
    }
    for (Atom property : {rootProperty, esetroot, own}) {
        XChangeProperty(display, root, property, kPixmapType, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
    }
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XSetCloseDownMode(display, RetainPermanent);
    if (trap.Failed()) throw failed();
    return pixmap;
}

std::optional<unsigned long> ReadRootPixmapProperty(_XDisplay* display, const std::string& property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display, property.c_str(), True);
    if (atom == 0) return std::nullopt;
    std::optional<unsigned long> pixmap;
    if (XGetWindowProperty(display, XDefaultRootWindow(display), atom, 0, 1, False, kPixmapType, &type,
                           &format, &count, &remaining, &data) == Success &&
        type == kPixmapType && format == 32 && count == 1) {
        // Format-32 property data comes as an array of long, whatever the size of long.
        pixmap = static_cast<unsigned long>(*reinterpret_cast<long*>(data));
    }
    if (data) XFree(data);
    return pixmap;
}

bool PixmapExists(_XDisplay* display, unsigned long pixmap) {
    XErrorTrap trap(display);
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    const bool answered = XGetGeometry(display, pixmap, &root, &x, &y, &width, &height, &border, &depth) != 0;
    return !trap.Failed() && answered;
}

}  // namespace platform
