#pragma once
// What the program may ask of the desktop: the stand-in for the registry key
// "Control Panel\Desktop", Win.ini's [Desktop] section, the wallpaper call, the change notice
// and the screen-saver query. The backends (one folder each) are listed in desktop_backends.h.
// The values' names are in desktop_values.h.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "imaging/bitmap.h"
#include "platform/desktop/desktop_values.h"
#include "platform/desktop/monitors.h"
#include "platform/desktop/wallpaper_styles.h"

namespace platform {

// How a desktop can show something else than one picture drawn its own way on every monitor.
enum class MonitorPictures {
    None,        // only that: the arrangements of several monitors are not offered
    Composed,    // one picture over the whole arrangement, each monitor showing its part exactly
    PerMonitor,  // each monitor a picture of its own
};

// One monitor's picture: a BMP of exactly the monitor's size, shown pixel for pixel.
struct MonitorWallpaper {
    Monitor monitor;
    std::string bmpPath;
    friend bool operator==(const MonitorWallpaper&, const MonitorWallpaper&) = default;
};

// The desktop colour where the desktop names none of its own: the classic desktop teal.
inline constexpr imaging::Rgb kDefaultDesktopColour{0x3A, 0x6E, 0xA5};

class DesktopService {
public:
    using Listener = std::function<void()>;

    virtual ~DesktopService() = default;

    // Writes a text value of "Control Panel\Desktop": TileWallpaper, WallpaperStyle or Wallpaper.
    virtual void WriteDesktopValue(const std::string& name, const std::string& value) = 0;
    // Reads a [Desktop] text value (Wallpaper); a missing value gives defaultValue.
    virtual std::string ReadDesktopString(const std::string& name, const std::string& defaultValue) = 0;
    // Reads a [Desktop] integer value (TileWallpaper, WallpaperStyle); missing or non-numeric gives -1.
    virtual int ReadDesktopInteger(const std::string& name) = 0;
    // Hands a BMP file to the desktop in the style last written ("" removes the picture); the path
    // becomes what Wallpaper reads back; then the desktop's change notice reaches every listener.
    virtual void SetDeskWallpaper(const std::string& bmpPath) = 0;
    // The same for a BMP file just written from `pixels`, which the caller still holds: a desktop
    // that draws the picture itself takes them rather than reading the file back; any other
    // hands the file over as SetDeskWallpaper does.
    virtual void SetWrittenDeskWallpaper(const std::string& bmpPath, const imaging::Bitmap& pixels) {
        (void)pixels;
        SetDeskWallpaper(bmpPath);
    }
    // What this desktop can do with several monitors; None by default.
    virtual MonitorPictures SeveralMonitors() const { return MonitorPictures::None; }
    // Why SeveralMonitors() is None here, in the words shown to the user.
    virtual std::string SeveralMonitorsReason() const;
    // Composed: hands over a BMP of the bounding box of `monitors`, each monitor's part laid out
    // for that monitor, to be shown unscaled (each monitor its own part, pixel for pixel); the path
    // becomes what Wallpaper reads back, then the change notice reaches every listener. The
    // default refuses with SeveralMonitorsReason().
    virtual void SetComposedWallpaper(const std::string& bmpPath, const MonitorList& monitors);
    // PerMonitor: hands each monitor its own BMP, of exactly its size, to be shown unscaled; the
    // primary monitor's path becomes what Wallpaper reads back, then the change notice reaches
    // every listener. The default refuses with SeveralMonitorsReason().
    virtual void SetMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers);
    // Broadcasts the "Desktop" change notice; it reaches this program's listeners synchronously.
    virtual void BroadcastChange() { NotifyListeners(); }
    // Registers a listener for every change notice, ours and other programs'. A backend tells them
    // with NotifyListeners: after each hand-over, and when it sees another program's change.
    void Subscribe(Listener listener) { listeners_.push_back(std::move(listener)); }
    // True while a screen saver runs. By default the session bus's answer (the freedesktop
    // service, then GNOME's), and no screen saver where none answers; a backend with a better
    // source of its own says so.
    virtual bool ScreenSaverRunning();
    // The colour around a centred picture and behind the preview; by default the classic one, for
    // a desktop that names none of its own.
    virtual imaging::Rgb DesktopColour() { return kDefaultDesktopColour; }
    // Why no change can succeed in this session, in the words shown to the user; empty while a
    // desktop serves it (every backend but the unserved one).
    virtual std::string UnservedReason() const { return {}; }

    // TileWallpaper and WallpaperStyle as one, read or written (as text) in that order.
    StylePair ReadStylePair();
    void WriteStylePair(StylePair pair);

protected:
    // Tells every listener, in the order they subscribed. A listener may subscribe another one
    // while it runs; the new one hears the next notice.
    void NotifyListeners() const;
    // A value of the style pair as text: the integer ReadDesktopInteger gives, defaultValue for -1.
    std::string ReadIntegerAsString(const std::string& name, const std::string& defaultValue);

private:
    std::vector<Listener> listeners_;
};

// A desktop backend that was asked for but cannot run here; the message says which and why.
class DesktopUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Chooses among the backends this build has (kelvane_desktop): KELVANE_DESKTOP (x11, gnome, kde, …)
// when set, else detected from the session (XDG_CURRENT_DESKTOP, then any X display); when nothing
// can serve the session, an unserved desktop whose every change fails with the reason. Throws
// DesktopUnavailable when KELVANE_DESKTOP names a backend that this build lacks or that cannot run
// here.
std::unique_ptr<DesktopService> CreateDesktopService();

}  // namespace platform
