#pragma once
// A desktop held in memory, for tests: it records every call in order and lets a test play
// another program (change the stored values, emit a notice, start a screen saver).

#include <map>
#include <string>
#include <vector>

#include "platform/desktop/desktop_listeners.h"
#include "platform/desktop/desktop_service.h"

namespace platform {

class MemoryDesktop : public DesktopService {
public:
    // What the desktop shows: the path last handed over ("" for none) and the style pair in force then.
    struct Shown {
        std::string path;
        int tileWallpaper = -1;
        int wallpaperStyle = -1;
    };

    void WriteDesktopValue(const std::string& name, const std::string& value) override;
    std::string ReadDesktopString(const std::string& name, const std::string& defaultValue) override;
    int ReadDesktopInteger(const std::string& name) override;
    void SetDeskWallpaper(const std::string& bmpPath) override;
    MonitorPictures SeveralMonitors() const override { return severalMonitors_; }
    // Takes them as SeveralMonitors() says (refuses otherwise); the read-back and the notice as
    // SetDeskWallpaper.
    void SetComposedWallpaper(const std::string& bmpPath, const MonitorList& monitors) override;
    void SetMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers) override;
    void BroadcastChange() override;
    void Subscribe(Listener listener) override;
    bool ScreenSaverRunning() override;
    imaging::Rgb DesktopColour() override;

    // Every call so far, one line each: "WriteDesktopValue TileWallpaper=0", "BroadcastChange",
    // "SetDeskWallpaper /p/Kelvane.bmp", "SetComposedWallpaper /p/Kelvane-all.bmp LEFT RIGHT",
    // "SetMonitorWallpapers LEFT=/p/Kelvane-LEFT.bmp RIGHT=/p/Kelvane-RIGHT.bmp", "ReadDesktopString
    // Wallpaper -> /p/Kelvane.bmp", "ReadDesktopInteger TileWallpaper -> 0", "ScreenSaverRunning -> false",
    // "DesktopColour".
    const std::vector<std::string>& Calls() const { return calls_; }
    // Only the calls that change the desktop or notify (writes, hand-overs, broadcasts).
    std::vector<std::string> ChangeCalls() const;
    void ClearCalls() { calls_.clear(); }

    const Shown& ShownWallpaper() const { return shown_; }
    // What the last SetComposedWallpaper or SetMonitorWallpapers handed over (each cleared by the
    // other and by SetDeskWallpaper).
    const MonitorList& ComposedMonitors() const { return composedMonitors_; }
    const std::vector<MonitorWallpaper>& MonitorWallpapers() const { return monitorWallpapers_; }
    // The stored value, without recording a call; "" when missing.
    std::string StoredValue(const std::string& name) const;

    // Playing another program: these change the desktop without recording a call.
    void SetStoredValue(const std::string& name, const std::string& value);
    void RemoveStoredValue(const std::string& name);
    void NotifyFromOutside();  // another program's change notice reaches every listener
    void SetScreenSaverRunning(bool running) { screenSaverRunning_ = running; }
    void SetDesktopColour(imaging::Rgb colour) { colour_ = colour; }
    // What this desktop can do with several monitors (None until set).
    void SetSeveralMonitors(MonitorPictures pictures) { severalMonitors_ = pictures; }
    // The next hand-over fails with DesktopUnavailable(message), as an X error would: the desktop
    // keeps what it shows and sends no notice.
    void FailNextHandOver(std::string message) { handOverFailure_ = std::move(message); }

private:
    void FailIfAsked();                     // the failure FailNextHandOver asked for
    void Show(const std::string& bmpPath);  // the read-back, what is shown, the notice
    std::map<std::string, std::string> values_;
    DesktopListeners listeners_;
    std::vector<std::string> calls_;
    Shown shown_;
    MonitorList composedMonitors_;
    std::vector<MonitorWallpaper> monitorWallpapers_;
    MonitorPictures severalMonitors_ = MonitorPictures::None;
    bool screenSaverRunning_ = false;
    std::string handOverFailure_;
    imaging::Rgb colour_ = kDefaultDesktopColour;
};

}  // namespace platform
