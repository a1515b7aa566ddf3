/*
 * Shows pictures on the LXDE desktop by giving pcmanfm command-line options, and reads the state
 * back from its settings, both through a DesktopFileManager. Written values only collect in
 * written_ until SetDeskWallpaper takes the style pair, clears them and hands over the picture.
 * After that, as after a change reported to ChangedByOthers, reads come from the settings again.
 */
#include "platform/desktop/lxde/lxde_desktop.h"

#include <cstdlib>
#include <filesystem>

#include "fileio/read_file.h"
#include "platform/desktop/lxde/lxde_desktop_items.h"
#include "platform/desktop/wallpaper_styles.h"
#include "platform/session/profile_integer.h"

namespace platform {
namespace {

constexpr const char* kProgram = "pcmanfm";

DesktopFileManager::Settings Read(const std::string& settingsPath) {
    std::string text;  // a file that cannot be read holds no settings
    fileio::ReadWholeFile(settingsPath, text);
    return ParseLxdeDesktopItems(text);
}

// A given path is used without looking for a running pcmanfm. Otherwise the profile of the one
// running on this display names the folder, and having none is an error.
std::string SettingsOrRunning(const std::string& settingsPath) {
    if (!settingsPath.empty()) return settingsPath;
    const char* display = std::getenv("DISPLAY");
    // getenv returns null when DISPLAY is unset, which must not become a std::string, so an empty
    // text is passed.
    const std::optional<std::string> profile =
        RunningDesktopProfile(kProgram, {"--desktop"}, display ? display : "");
    if (!profile) throw DesktopUnavailable("このディスプレイでは pcmanfm のデスクトップが動いていません");
    return UserConfigHome() + "/pcmanfm/" + *profile + "/desktop-items-0.conf";
}

}  // namespace

LxdeDesktop::LxdeDesktop(const std::string& settingsPath, const std::string& linkFolder)
    : manager_(kProgram, SettingsOrRunning(settingsPath), Read,
               linkFolder.empty() ? UserConfigHome() + "/kelvane/pictures" : linkFolder,
               [this] { ChangedByOthers(); }) {}

// Holds every name, the wallpaper's included; nothing reaches pcmanfm here.
void LxdeDesktop::WriteDesktopValue(const std::string& name, const std::string& value) {
    written_[name] = value;
}

std::string LxdeDesktop::ReadDesktopString(const std::string& name, const std::string& defaultValue) {
    if (const auto found = written_.find(name); found != written_.end()) return found->second;
    if (name != kWallpaperName) return ReadIntegerAsString(name, defaultValue);
    const DesktopFileManager::Settings settings = manager_.Current();
    if (settings.mode == NoPictureStyle().lxdeMode) return kNoWallpaper;
    const std::string wallpaper = manager_.Resolve(settings.wallpaper);
    return wallpaper.empty() ? defaultValue : wallpaper;
}

int LxdeDesktop::ReadDesktopInteger(const std::string& name) {
    // A held value that does not parse as an integer reads as -1, not as the style on show.
    if (const auto found = written_.find(name); found != written_.end())
        return ParseProfileInteger(found->second).value_or(-1);
    return StylePairValue(PairForLxdeMode(manager_.Current().mode), name);
}

void LxdeDesktop::SetDeskWallpaper(const std::string& bmpPath) {
    // Read before written_ is cleared, or the style written for this picture would be lost.
    const StylePair pair = ReadStylePair();
    // From here on the desktop's file says what it shows, also when it refuses.
    written_.clear();
    if (bmpPath.empty()) {
        const std::string mode = NoPictureStyle().lxdeMode;
        manager_.Run({"--wallpaper-mode=" + mode}, "壁紙の取り外し",
                     [&](const DesktopFileManager::Settings& settings) { return settings.mode == mode; });
    } else {
        const std::string mode = StyleForPair(pair).lxdeMode;
        // The path is made absolute so that it does not depend on a working directory.
        manager_.Hand(
            std::filesystem::absolute(bmpPath).string(),
            [&](const std::string& link) {
                // One argument each, the value joined to its option: no shell, nothing to split.
                return std::vector<std::string>{"--set-wallpaper=" + link, "--wallpaper-mode=" + mode};
            },
            [&](const DesktopFileManager::Settings& settings, const std::string& link) {
                // Both must match: the right link in the old mode is not yet what was asked for.
                return settings.wallpaper == link && settings.mode == mode;
            });
    }
    NotifyListeners();
}

std::string LxdeDesktop::SeveralMonitorsReason() const {
    return "LXDE のデスクトップ (pcmanfm) は最初のモニターの壁紙しか外から変更できません";
}

void LxdeDesktop::ChangedByOthers() {
    // Cleared before the notice, so that listeners who read during it get the new settings and not
    // values still held.
    written_.clear();
    NotifyListeners();
}

imaging::Rgb LxdeDesktop::DesktopColour() { return manager_.Colour(); }

}  // namespace platform
