#include "platform/desktop/x11/x11_root_desktop.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "imaging/codecs/bmp_part.h"
#include "imaging/geometry/screen_fit.h"
#include "imaging/geometry/wallpaper_layout.h"
#include "platform/desktop/desktop_detection.h"
#include "platform/desktop/session_screen_saver.h"
#include "platform/desktop/wallpaper_styles.h"
#include "platform/desktop/x11/desktop_window.h"
#include "platform/desktop/x11/randr_monitors.h"
#include "platform/desktop/x11/root_pixmap.h"
#include "platform/session/long_work.h"

// Xlib last: its macros (Bool, Status, None) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/scrnsaver.h>

namespace platform {
namespace {

// Where the stored wallpaper is a composed picture of several monitors: its top-left corner on the
// root, "x,y"; empty or missing for a picture laid out in the stored style.
constexpr const char* kComposedOriginKey = "ComposedWallpaperOrigin";

std::optional<imaging::Offset> ParseOrigin(const std::string& text) {
    int x = 0;
    int y = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d,%d%c", &x, &y, &tail) != 2) return std::nullopt;
    return imaging::Offset{x, y};
}

}  // namespace

X11RootDesktop::X11RootDesktop(const std::string& displayName, const std::string& storePath)
    : display_(OpenXDisplay(displayName)), store_(storePath) {
    if (!display_) {
        throw DesktopUnavailable("X ディスプレイ " + (displayName.empty() ? "$DISPLAY" : displayName) +
                                 " に接続できません");
    }
    Display* display = display_.get();
    displayName_ = XDisplayString(display);
    rootPixmapAtom_ = XInternAtom(display, kRootPixmapProperty, False);
    // Before anything is drawn, so that the notice of our own drawing is seen and counted.
    XSelectInput(display, XDefaultRootWindow(display), PropertyChangeMask);
    randrEventBase_ = SelectMonitorChanges(display);

    RedrawAtSessionStart();

    notifier_ = std::make_unique<QSocketNotifier>(XConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { ProcessXEvents(); });
    store_.WatchOthers([this] { NotifyListeners(); });
    XFlush(display);
    ProcessQueuedXEventsLater();
}

X11RootDesktop::~X11RootDesktop() = default;

void X11RootDesktop::WriteDesktopValue(const std::string& name, const std::string& value) {
    RefuseUnderAnotherDesktop();
    store_.Write(name, value);
}

std::string X11RootDesktop::ReadDesktopString(const std::string& name, const std::string& defaultValue) {
    std::string value = store_.Read(name, defaultValue);
    if (name == kWallpaperName && RootShowsAnotherProgramsPixmap()) value = "";
    ProcessQueuedXEventsLater();
    return value;
}

int X11RootDesktop::ReadDesktopInteger(const std::string& name) { return store_.ReadInteger(name); }

void X11RootDesktop::SetDeskWallpaper(const std::string& bmpPath) { HandOver(bmpPath, nullptr); }

void X11RootDesktop::SetWrittenDeskWallpaper(const std::string& bmpPath, const imaging::Bitmap& pixels) {
    HandOver(bmpPath, &pixels);
}

void X11RootDesktop::HandOver(const std::string& bmpPath, const imaging::Bitmap* pixels) {
    RefuseUnderAnotherDesktop();
    DrawOnRoot(bmpPath, pixels);
    if (store_.Has(kComposedOriginKey)) store_.Write(kComposedOriginKey, "");
    store_.Write(kWallpaperName, HandedOverWallpaper(bmpPath));
    NotifyListeners();
}

void X11RootDesktop::SetComposedWallpaper(const std::string& bmpPath, const MonitorList& monitors) {
    RefuseUnderAnotherDesktop();
    const imaging::Offset origin = BoundingBox(monitors).origin;
    DrawComposedOnRoot(bmpPath, origin);
    store_.Write(kComposedOriginKey, std::to_string(origin.x) + "," + std::to_string(origin.y));
    store_.Write(kWallpaperName, bmpPath);
    NotifyListeners();
}

bool X11RootDesktop::ScreenSaverRunning() {
    if (auto active = SessionScreenSaverActive(ScreenSaverServices::FreedesktopThenGnome)) return *active;
    Display* display = display_.get();
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) return false;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info) return false;
    const bool running = XScreenSaverQueryInfo(display, XDefaultRootWindow(display), info) != 0 &&
                         info->state == ScreenSaverOn;
    XFree(info);
    ProcessQueuedXEventsLater();
    return running;
}

std::optional<std::string> X11RootDesktop::CoveringDesktopProgram() const {
    return FindCoveringDesktopProgram(display_.get(), ReadMonitors(display_.get()));
}

void X11RootDesktop::RefuseUnderAnotherDesktop() {
    const std::optional<std::string> program = CoveringDesktopProgram();
    ProcessQueuedXEventsLater();
    if (!program) return;
    const std::optional<std::string> backend = BackendForDesktopProgram(*program);
    throw DesktopUnavailable(
        "デスクトップのプログラム「" + *program +
        "」が自分の背景で画面を覆っているため、壁紙を変更できません。" +
        (backend ? "KELVANE_DESKTOP=" + *backend + " で起動すると、このデスクトップの壁紙を変更できます。"
                 : std::string("このデスクトップの壁紙は Kelvane からは変更できません。")));
}

void X11RootDesktop::DrawOnRoot(const std::string& bmpPath, const imaging::Bitmap* pixels) {
    const imaging::DisplayMode mode = DrawnDisplayMode(ReadStylePair());
    RootPixmapPublisher publisher(displayName_);
    const Layout layout{publisher.ScreenSize(), publisher.Monitors()};
    const imaging::Rgb colour = DesktopColour();
    // A converted file of hundreds of megabytes (a large picture centred at its own size) is read
    // only where the monitors show it, and away from the window (a stretch needs all of it). Pixels
    // that the caller holds are not read back from the file they were just written to.
    imaging::Bitmap screen;
    RunLongWork([&] {
        if (bmpPath.empty() || pixels) {
            screen = imaging::LayOutOnMonitors(pixels ? *pixels : imaging::Bitmap(), mode, layout.screen,
                                               layout.monitors, colour);
            return;
        }
        const imaging::BmpPart part = imaging::ReadBmpFilePart(bmpPath, [&](imaging::Size whole) {
            return imaging::ShownPart(whole, mode, layout.screen, layout.monitors);
        });
        screen = imaging::LayOutPartOnMonitors(part.pixels, part.shown, part.whole, mode, layout.screen,
                                               layout.monitors, colour);
    });
    publisher.Publish(screen, kOwnPixmapProperty);
    drawnFor_ = layout;
    ++ownRootChangesPending_;
}

void X11RootDesktop::DrawComposedOnRoot(const std::string& bmpPath, imaging::Offset origin) {
    RootPixmapPublisher publisher(displayName_);
    const Layout layout{publisher.ScreenSize(), publisher.Monitors()};
    imaging::Bitmap screen;
    RunLongWork([&] {
        // Only the part that lies on the root is read.
        const imaging::BmpPart part = imaging::ReadBmpFilePart(bmpPath, [&](imaging::Size whole) {
            const int left = std::max(0, -origin.x);
            const int top = std::max(0, -origin.y);
            const int right = std::min(whole.width, layout.screen.width - origin.x);
            const int bottom = std::min(whole.height, layout.screen.height - origin.y);
            return imaging::Rect{{left, top}, {std::max(0, right - left), std::max(0, bottom - top)}};
        });
        screen = imaging::Bitmap(layout.screen.width, layout.screen.height);
        screen.Fill(DesktopColour());
        imaging::DrawBitmap(screen, part.pixels, origin.x + part.shown.origin.x,
                            origin.y + part.shown.origin.y);
    });
    publisher.Publish(screen, kOwnPixmapProperty);
    drawnFor_ = layout;
    ++ownRootChangesPending_;
}

std::optional<imaging::Offset> X11RootDesktop::StoredComposedOrigin() const {
    return ParseOrigin(store_.Read(kComposedOriginKey, ""));
}

void X11RootDesktop::DrawStoredWallpaper(const std::string& wallpaper) {
    const bool none = wallpaper.empty() || wallpaper == kNoWallpaper;
    const std::optional<imaging::Offset> composedAt = StoredComposedOrigin();
    if (!none && composedAt) {
        DrawComposedOnRoot(wallpaper, *composedAt);
    } else {
        DrawOnRoot(none ? "" : wallpaper);
    }
}

void X11RootDesktop::LayOutAgainForNewMonitors() {
    if (RootShowsAnotherProgramsPixmap() || !ReadRootPixmapProperty(display_.get(), kOwnPixmapProperty))
        return;
    RootPixmapPublisher probe(displayName_);
    if (Layout{probe.ScreenSize(), probe.Monitors()} == drawnFor_) return;
    try {
        DrawStoredWallpaper(store_.Read(kWallpaperName, ""));
    } catch (const std::exception&) {
        // The picture is gone or unreadable now; the root keeps what it shows.
    }
}

void X11RootDesktop::RedrawAtSessionStart() {
    const std::string wallpaper = store_.Read(kWallpaperName, "");
    if (wallpaper.empty() || wallpaper == kNoWallpaper || !std::filesystem::is_regular_file(wallpaper))
        return;
    std::optional<unsigned long> shown = ReadRootPixmapProperty(display_.get(), kRootPixmapProperty);
    if (shown && PixmapExists(display_.get(), *shown)) return;  // the session has its wallpaper
    if (CoveringDesktopProgram()) return;                       // it would not show
    try {
        DrawStoredWallpaper(wallpaper);
    } catch (const std::exception&) {
        // A picture that cannot be shown leaves the bare root, as a desktop does at login.
    }
}

bool X11RootDesktop::RootShowsAnotherProgramsPixmap() {
    std::optional<unsigned long> shown = ReadRootPixmapProperty(display_.get(), kRootPixmapProperty);
    if (!shown) return false;
    std::optional<unsigned long> ours = ReadRootPixmapProperty(display_.get(), kOwnPixmapProperty);
    return !ours || *ours != *shown;
}

void X11RootDesktop::ProcessXEvents() {
    Display* display = display_.get();
    bool changed = false;
    bool monitorsChanged = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (randrEventBase_ >= 0 && (event.type == randrEventBase_ + RRScreenChangeNotify ||
                                     event.type == randrEventBase_ + RRNotify)) {
            XRRUpdateConfiguration(&event);
            monitorsChanged = true;
            continue;
        }
        if (event.type != PropertyNotify || event.xproperty.atom != rootPixmapAtom_) continue;
        if (ownRootChangesPending_ > 0) {
            --ownRootChangesPending_;  // our own drawing; its notice went out synchronously
            continue;
        }
        // Another program set the root pixmap; it may even reuse the id of ours, so our record goes.
        XDeleteProperty(display, XDefaultRootWindow(display),
                        XInternAtom(display, kOwnPixmapProperty, False));
        XFlush(display);
        changed = true;
    }
    // The wallpaper stays the same; only where it lies changes, so no notice goes out.
    if (monitorsChanged && !changed) LayOutAgainForNewMonitors();
    if (changed) NotifyListeners();
}

void X11RootDesktop::ProcessQueuedXEventsLater() {
    // Round trips on our connection may have read events off the socket; the notifier would not
    // wake up for them.
    if (XEventsQueued(display_.get(), QueuedAlready) > 0 && notifier_) {
        QTimer::singleShot(0, notifier_.get(), [this] { ProcessXEvents(); });
    }
}

}  // namespace platform
