#pragma once
// The desktop of any X11 display that has none of its own (a bare window manager, Xvfb): it draws
// the wallpaper on the root window itself and keeps the [Desktop] values in a profile file,
// $XDG_CONFIG_HOME/kelvane/desktop.ini, section Desktop, shared by every program of the user.
//
// The picture is laid out on each RandR monitor; when monitors are added, removed or resized, the
// wallpaper shown is laid out again. With several monitors it also takes one composed picture of
// the whole arrangement (Composed): drawn as it is with its top-left corner at the monitors'
// bounding box, the desktop colour elsewhere, and drawn as it is again after a change of the
// monitors (the program composes a new one for the new arrangement). Where a desktop program's own window
// covers the root, nothing drawn on the root would show: every change then fails with a message naming that
// program.
//
// Change notices: a change of that file by anyone (file-system watch) and every change of the
// root's _XROOTPMAP_ID. The pixmap it published is recorded in a root property of its own; while
// another program's pixmap is in place, Wallpaper reads as the empty text. At start, when the
// root shows no pixmap at all (a new session) and the file names an existing picture, it draws it.
// Needs a running Qt event loop for the notices of other programs.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/geometry/screen_geometry.h"
#include "platform/desktop/desktop_service.h"
#include "platform/desktop/own_desktop_store.h"
#include "platform/desktop/x11/x_display.h"

class QSocketNotifier;

namespace platform {

class X11RootDesktop : public DesktopService {
public:
    // displayName "" means $DISPLAY; storePath "" means the desktop.ini above. Throws
    // DesktopUnavailable when the display cannot be reached.
    explicit X11RootDesktop(const std::string& displayName = "", const std::string& storePath = "");
    ~X11RootDesktop() override;

    void WriteDesktopValue(const std::string& name, const std::string& value) override;
    std::string ReadDesktopString(const std::string& name, const std::string& defaultValue) override;
    int ReadDesktopInteger(const std::string& name) override;
    void SetDeskWallpaper(const std::string& bmpPath) override;
    void SetWrittenDeskWallpaper(const std::string& bmpPath, const imaging::Bitmap& pixels) override;
    MonitorPictures SeveralMonitors() const override { return MonitorPictures::Composed; }
    void SetComposedWallpaper(const std::string& bmpPath, const MonitorList& monitors) override;
    bool ScreenSaverRunning() override;

    const std::string& StorePath() const { return store_.Path(); }
    // The program whose desktop window covers the root now (see desktop_window.h); nothing when
    // the root shows.
    std::optional<std::string> CoveringDesktopProgram() const;

    // The root property in which the pixmap we published is recorded.
    static constexpr const char* kOwnPixmapProperty = "_KELVANE_ROOTPMAP_ID";

private:
    void RefuseUnderAnotherDesktop();
    // Draws and stores the picture of `bmpPath`, from `pixels` when they are given (its content).
    void HandOver(const std::string& bmpPath, const imaging::Bitmap* pixels);
    void DrawOnRoot(const std::string& bmpPath, const imaging::Bitmap* pixels = nullptr);
    void DrawComposedOnRoot(const std::string& bmpPath, imaging::Offset origin);
    // Draws the stored wallpaper again: composed as it is, any other laid out in the stored style.
    void DrawStoredWallpaper(const std::string& wallpaper);
    std::optional<imaging::Offset> StoredComposedOrigin() const;
    void LayOutAgainForNewMonitors();
    void RedrawAtSessionStart();
    bool RootShowsAnotherProgramsPixmap();
    void ProcessXEvents();
    void ProcessQueuedXEventsLater();

    XDisplayPtr display_;  // our own connection for reading and for the notices; never Qt's
    std::string displayName_;
    unsigned long rootPixmapAtom_ = 0;
    int randrEventBase_ = -1;  // -1: the server has no RandR
    struct Layout {
        imaging::Size screen;
        std::vector<imaging::Rect> monitors;
        friend bool operator==(const Layout&, const Layout&) = default;
    };
    Layout drawnFor_;  // the screen and monitors our last drawing was laid out for
    OwnDesktopStore store_;
    int ownRootChangesPending_ = 0;  // notices of _XROOTPMAP_ID that our own drawing will cause
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace platform
