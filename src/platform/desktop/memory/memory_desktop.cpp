/*
 * Plays a desktop with a map of values and a list of call lines. The hand-overs keep one order:
 * record the call, refuse a kind that is not offered, raise a planned failure, and only then
 * change the state and notify. A failed hand-over therefore shows up in the calls but leaves
 * values and shown picture as they were. Internal reads go through the Stored helpers, which add
 * no line.
 */
#include "platform/desktop/memory/memory_desktop.h"

#include <algorithm>
#include <utility>

#include "platform/session/profile_integer.h"

namespace platform {

// Writing alone sends no notice; listeners hear of it with a hand-over or a broadcast.
void MemoryDesktop::WriteDesktopValue(const std::string& name, const std::string& value) {
    calls_.push_back("WriteDesktopValue " + name + "=" + value);
    values_[name] = value;
}

std::string MemoryDesktop::ReadDesktopString(const std::string& name, const std::string& defaultValue) {
    auto found = values_.find(name);
    std::string result = found == values_.end() ? defaultValue : found->second;
    calls_.push_back("ReadDesktopString " + name + " -> " + result);
    return result;
}

int MemoryDesktop::ReadDesktopInteger(const std::string& name) {
    // Taken from StoredInteger and not from ReadDesktopString, which would add a second line for
    // the same call.
    const int result = StoredInteger(name);
    calls_.push_back("ReadDesktopInteger " + name + " -> " + std::to_string(result));
    return result;
}

void MemoryDesktop::SetDeskWallpaper(const std::string& bmpPath) {
    calls_.push_back("SetDeskWallpaper " + bmpPath);
    FailIfAsked();
    Show(bmpPath);
    // One kind of hand-over holds at a time, so what the other kinds left is cleared before
    // listeners can look.
    composed_.clear();
    composedMonitors_.clear();
    monitorWallpapers_.clear();
    NotifyListeners();
}

void MemoryDesktop::SetComposedWallpaper(const std::string& bmpPath, const MonitorList& monitors) {
    calls_.push_back("SetComposedWallpaper " + bmpPath);
    // Refused before FailIfAsked, so a planned failure is not used up here and waits for a
    // hand-over of an offered kind.
    if (offered_ != MonitorPictures::Composed) throw DesktopUnavailable(SeveralMonitorsReason());
    FailIfAsked();
    Show(bmpPath);
    composed_ = bmpPath;
    composedMonitors_ = monitors;
    monitorWallpapers_.clear();
    NotifyListeners();
}

void MemoryDesktop::SetMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers) {
    std::string call = "SetMonitorWallpapers";
    for (const MonitorWallpaper& wallpaper : wallpapers)
        call += " " + wallpaper.monitor.name + "=" + wallpaper.bmpPath;
    calls_.push_back(call);
    if (offered_ != MonitorPictures::PerMonitor) throw DesktopUnavailable(SeveralMonitorsReason());
    FailIfAsked();
    const auto primary =
        std::find_if(wallpapers.begin(), wallpapers.end(),
                     [](const MonitorWallpaper& wallpaper) { return wallpaper.monitor.primary; });
    // One picture has to stand for all as Wallpaper: the primary monitor's, else the first, else
    // "". With DUMMY0=/p/a.bmp and DUMMY1=/p/b.bmp, where DUMMY1 is primary, it is /p/b.bmp.
    Show(primary != wallpapers.end() ? primary->bmpPath
         : wallpapers.empty()        ? ""
                                     : wallpapers.front().bmpPath);
    composed_.clear();
    composedMonitors_.clear();
    monitorWallpapers_ = wallpapers;
    NotifyListeners();
}

void MemoryDesktop::FailIfAsked() {
    if (!handOverFailure_.empty()) {
        // The message is emptied before the throw, so exactly one hand-over fails. As an empty
        // message means no failure is planned, FailNextHandOver("") has no effect.
        const std::string message = std::exchange(handOverFailure_, {});
        throw DesktopUnavailable(message);
    }
}

void MemoryDesktop::Show(const std::string& bmpPath) {
    values_[kWallpaperName] = HandedOverWallpaper(bmpPath);
    // A snapshot of the pair: style values written later do not reach shown_ until the next
    // hand-over. The path is kept as given, while Wallpaper holds what HandedOverWallpaper makes
    // of it.
    shown_ = {bmpPath, StoredInteger(kTileWallpaperName), StoredInteger(kWallpaperStyleName)};
}

void MemoryDesktop::BroadcastChange() {
    calls_.push_back("BroadcastChange");
    // Comes after the recording, so calls made during the broadcast are listed behind its line.
    DesktopService::BroadcastChange();
}

bool MemoryDesktop::ScreenSaverRunning() {
    calls_.push_back(std::string("ScreenSaverRunning -> ") + (screenSaverRunning_ ? "true" : "false"));
    return screenSaverRunning_;
}

imaging::Rgb MemoryDesktop::DesktopColour() {
    calls_.push_back("DesktopColour");
    return colour_;
}

std::vector<std::string> MemoryDesktop::ChangeCalls() const {
    std::vector<std::string> changes;
    for (const std::string& call : calls_) {
        // The lines of writes and hand-overs go on with arguments, so they are matched by their
        // beginning; "BroadcastChange" has none and is compared whole.
        if (call.rfind("Write", 0) == 0 || call.rfind("SetDeskWallpaper", 0) == 0 ||
            call.rfind("SetComposedWallpaper", 0) == 0 || call.rfind("SetMonitorWallpapers", 0) == 0 ||
            call == "BroadcastChange") {
            changes.push_back(call);
        }
    }
    return changes;
}

int MemoryDesktop::StoredInteger(const std::string& name) const {
    auto found = values_.find(name);
    return found == values_.end() ? -1 : ParseProfileInteger(found->second).value_or(-1);
}

std::string MemoryDesktop::StoredValue(const std::string& name) const {
    auto found = values_.find(name);
    return found == values_.end() ? "" : found->second;
}

void MemoryDesktop::SetStoredValue(const std::string& name, const std::string& value) {
    // Sends no notice; a test that wants the listeners to react calls NotifyFromOutside
    // afterwards.
    values_[name] = value;
}

void MemoryDesktop::RemoveStoredValue(const std::string& name) { values_.erase(name); }

void MemoryDesktop::NotifyFromOutside() { NotifyListeners(); }

}  // namespace platform
