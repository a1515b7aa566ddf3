/*
 * Holds what a backend inherits unless it overrides it: a screen-saver query, refusals for
 * wallpapers over several monitors, and helpers that build the style pair from the backend's own
 * reads and writes.
 */
#include "platform/desktop/desktop_service.h"

#include "platform/desktop/session_screen_saver.h"

namespace platform {

bool DesktopService::ScreenSaverRunning() {
    return SessionScreenSaverActive(ScreenSaverServices::FreedesktopThenGnome).value_or(false);
}

std::string DesktopService::SeveralMonitorsReason() const {
    return "このデスクトップはモニターごとの壁紙にも、全体にまたがる 1 枚の壁紙にも対応していません";
}

void DesktopService::SetComposedWallpaper(const std::string&, const MonitorList&) {
    throw std::runtime_error(SeveralMonitorsReason());
}

void DesktopService::SetMonitorWallpapers(const std::vector<MonitorWallpaper>&) {
    throw std::runtime_error(SeveralMonitorsReason());
}

StylePair DesktopService::ReadStylePair() {
    // A missing value arrives as -1 in its half of the pair.
    const int tileWallpaper = ReadDesktopInteger(kTileWallpaperName);
    return {tileWallpaper, ReadDesktopInteger(kWallpaperStyleName)};
}

void DesktopService::WriteStylePair(StylePair pair) {
    WriteDesktopValue(kTileWallpaperName, std::to_string(pair.tileWallpaper));
    WriteDesktopValue(kWallpaperStyleName, std::to_string(pair.wallpaperStyle));
}

void DesktopService::NotifyListeners() const {
    // Iterates over a copy because Subscribe appends to listeners_, which may reallocate it and
    // invalidate a running loop.
    const std::vector<Listener> listeners = listeners_;
    for (const Listener& listener : listeners) listener();
}

std::string DesktopService::ReadIntegerAsString(const std::string& name, const std::string& defaultValue) {
    const int number = ReadDesktopInteger(name);
    return number == -1 ? defaultValue : std::to_string(number);
}

}  // namespace platform
