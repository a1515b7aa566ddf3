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

}  // namespace platform
