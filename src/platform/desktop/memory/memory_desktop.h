#pragma once
// A desktop held in memory, for tests: it records every call in order and lets a test play
// another program (change the stored values, emit a notice, start a screen saver). It offers what
// the test asks of several monitors (none by default) and keeps what it was handed.

#include <map>
#include <string>
#include <vector>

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

    MemoryDesktop() = default;
    // A desktop that offers this kind of pictures for several monitors.
    explicit MemoryDesktop(MonitorPictures offered) : offered_(offered) {}

    void WriteDesktopValue(const std::string& name, const std::string& value) override;
    std::string ReadDesktopString(const std::string& name, const std::string& defaultValue) override;
    int ReadDesktopInteger(const std::string& name) override;
    void SetDeskWallpaper(const std::string& bmpPath) override;
    MonitorPictures SeveralMonitors() const override { return offered_; }
    // Each is refused, as by the default, unless the desktop offers that kind.
    void SetComposedWallpaper(const std::string& bmpPath, const MonitorList& monitors) override;
    void SetMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers) override;
    void BroadcastChange() override;
    bool ScreenSaverRunning() override;
    imaging::Rgb DesktopColour() override;

    // Every call so far, one line each: "WriteDesktopValue TileWallpaper=0", "BroadcastChange",
    // "SetDeskWallpaper /p/Kelvane.bmp", "ReadDesktopString Wallpaper -> /p/Kelvane.bmp",
    // "ReadDesktopInteger TileWallpaper -> 0", "ScreenSaverRunning -> false", "DesktopColour",
    // "SetComposedWallpaper /p/Kelvane-all.bmp", "SetMonitorWallpapers DUMMY0=/p/a.bmp DUMMY1=/p/b.bmp".
    const std::vector<std::string>& Calls() const { return calls_; }
    // Only the calls that change the desktop or notify (writes, hand-overs, broadcasts).
    std::vector<std::string> ChangeCalls() const;
    void ClearCalls() { calls_.clear(); }

    const Shown& ShownWallpaper() const { return shown_; }
    // The composed picture last handed over and the monitors it was composed for; empty after any
    // other hand-over.
    const std::string& ComposedWallpaper() const { return composed_; }
    const MonitorList& ComposedMonitors() const { return composedMonitors_; }
    // The pictures per monitor last handed over; empty after any other hand-over.
    const std::vector<MonitorWallpaper>& MonitorWallpapers() const { return monitorWallpapers_; }
    // The stored value, without recording a call; "" when missing.
    std::string StoredValue(const std::string& name) const;

    // Playing another program: these change the desktop without recording a call.
    void SetStoredValue(const std::string& name, const std::string& value);
    void RemoveStoredValue(const std::string& name);
    void NotifyFromOutside();  // another program's change notice reaches every listener
    void SetScreenSaverRunning(bool running) { screenSaverRunning_ = running; }
    void SetDesktopColour(imaging::Rgb colour) { colour_ = colour; }
    // From now on offers this kind of pictures for several monitors.
    void SetSeveralMonitors(MonitorPictures offered) { offered_ = offered; }
    // The next hand-over (of any kind) fails with DesktopUnavailable(message), as an X error would: the
    // desktop keeps what it shows and sends no notice.
    void FailNextHandOver(std::string message) { handOverFailure_ = std::move(message); }

private:
    // The stored value as an integer, without recording a call; -1 when missing or not a number.
    int StoredInteger(const std::string& name) const;
    void FailIfAsked();
    // Wallpaper reads back `bmpPath` and the shown wallpaper is it, in the pair stored now.
    void Show(const std::string& bmpPath);

    std::map<std::string, std::string> values_;
    std::vector<std::string> calls_;
    Shown shown_;
    MonitorPictures offered_ = MonitorPictures::None;
    std::string composed_;
    MonitorList composedMonitors_;
    std::vector<MonitorWallpaper> monitorWallpapers_;
    bool screenSaverRunning_ = false;
    std::string handOverFailure_;
    imaging::Rgb colour_ = kDefaultDesktopColour;
};

}  // namespace platform
