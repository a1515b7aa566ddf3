/*
 * Answers for the wallpaper from two places: the picture comes from pcmanfm-qt's settings file,
 * the style pair from our own store unless the mode in that file shows a choice made elsewhere.
 * Both kinds of hand-over first drop the pending Wallpaper value, then go through Hand and notify
 * the listeners last. Hand also records the mode the file holds afterwards, and ReadDesktopInteger
 * relies on that record to tell whose mode counts.
 */
#include "platform/desktop/lxqt/pcmanfm_desktop.h"

#include <QSettings>
#include <cstdlib>
#include <filesystem>

#include "imaging/codecs/bmp_writer.h"
#include "platform/desktop/wallpaper_styles.h"

namespace platform {
namespace {

constexpr const char* kProgram = "pcmanfm-qt";
// The mode our last apply left in the settings file (pcmanfm-qt does not save the one it shows).
constexpr const char* kModeAtApply = "PcmanfmModeAtApply";

// A given path is taken without looking for a running desktop, so DesktopUnavailable can only come
// from the search. An unset DISPLAY is searched for as "".
std::string SettingsOrRunning(const std::string& settingsPath) {
    if (!settingsPath.empty()) return settingsPath;
    const char* display = std::getenv("DISPLAY");
    const std::string running = RunningPcmanfmQtSettings(display ? display : "");
    if (running.empty())
        throw DesktopUnavailable("このディスプレイでは pcmanfm-qt のデスクトップが動いていません");
    return running;
}

std::string LinkFolder(const OwnDesktopStore& store) {
    return (std::filesystem::path(store.Path()).parent_path() / "pictures").string();
}

}  // namespace

std::string RunningPcmanfmQtSettings(const std::string& display) {
    const std::optional<std::string> profile = RunningDesktopProfile(kProgram, {"--desktop", "-d"}, display);
    return profile ? UserConfigHome() + "/pcmanfm-qt/" + *profile + "/settings.conf" : "";
}

// Members are built in the order the class declares them: store_ has to come first because both
// the plain picture's path and the manager's link folder derive from its path, and
// writtenWallpaper_ exists before the manager receives a callback that resets it.
PcmanfmDesktop::PcmanfmDesktop(const std::string& settingsPath, const std::string& storePath)
    : store_(storePath),
      noPicturePath_(LinkFolder(store_) + "/no-wallpaper.bmp"),
      manager_(kProgram, SettingsOrRunning(settingsPath), Read, LinkFolder(store_),
               [this] { ChangedByOthers(); }) {}

DesktopFileManager::Settings PcmanfmDesktop::Read(const std::string& settingsPath) {
    // Read afresh each time: QSettings would keep what it read first.
    const QSettings settings(QString::fromStdString(settingsPath), QSettings::IniFormat);
    return {settings.value(QStringLiteral("Desktop/Wallpaper")).toString().toStdString(),
            settings.value(QStringLiteral("Desktop/WallpaperMode")).toString().toStdString(),
            settings.value(QStringLiteral("Desktop/BgColor")).toString().toStdString()};
}

void PcmanfmDesktop::WriteDesktopValue(const std::string& name, const std::string& value) {
    if (name == kWallpaperName) {
        writtenWallpaper_ = value;
        return;
    }
    store_.Write(name, value);
}

std::string PcmanfmDesktop::ReadDesktopString(const std::string& name, const std::string& defaultValue) {
    if (name != kWallpaperName) return store_.Read(name, defaultValue);
    // The optional tells "nothing written" from a written empty string, which reads back as "" and
    // not as the default.
    if (writtenWallpaper_) return *writtenWallpaper_;
    // The file names one of our links, so it is resolved to the picture's own path before it is
    // compared with the plain picture.
    const std::string wallpaper = manager_.Resolve(manager_.Current().wallpaper);
    if (wallpaper == noPicturePath_) return kNoWallpaper;
    return wallpaper.empty() ? defaultValue : wallpaper;
}

// For example, if the file held "stretch" at our last apply, the store answers as long as it still
// says "stretch"; once it says "zoom", the pair for "zoom" is returned. Any name outside the style
// pair is read from the store in either case.
int PcmanfmDesktop::ReadDesktopInteger(const std::string& name) {
    const std::string mode = manager_.Current().mode;
    // Before our first apply the mode saved by pcmanfm-qt holds until the window writes its own
    // choice; after it, a mode saved since then was chosen in pcmanfm-qt's own dialog.
    const bool desktopsOwn =
        store_.Has(kModeAtApply) ? mode != store_.Read(kModeAtApply, "") : !store_.Has(name);
    if (desktopsOwn) {
        const StylePair pair = PairForPcmanfmMode(mode);
        if (name == kTileWallpaperName) return pair.tileWallpaper;
        if (name == kWallpaperStyleName) return pair.wallpaperStyle;
    }
    return store_.ReadInteger(name);
}

void PcmanfmDesktop::SetDeskWallpaper(const std::string& bmpPath) {
    // Dropped before the hand-over, so that Wallpaper reads from the settings file again even if a
    // later step throws.
    writtenWallpaper_.reset();
    if (bmpPath.empty()) {
        imaging::Bitmap plain(16, 16);
        plain.Fill(DesktopColour());
        imaging::WriteBmpFile(plain, noPicturePath_);
        // The pair is TileWallpaper 1, WallpaperStyle 0: tiled, 16 by 16 pixels of one colour fill
        // a desktop of any size. The user's stored pair is neither used nor changed.
        Hand(noPicturePath_, StyleForPair({1, 0}).pcmanfmMode);
    } else {
        Hand(std::filesystem::absolute(bmpPath).string(), StyleForPair(store_.ReadStylePair()).pcmanfmMode);
    }
    NotifyListeners();
}

void PcmanfmDesktop::SetComposedWallpaper(const std::string& bmpPath, const MonitorList&) {
    writtenWallpaper_.reset();
    Hand(std::filesystem::absolute(bmpPath).string(),
         StyleForPair(PairForDisplayMode(imaging::DisplayMode::Stretch)).pcmanfmMode);
    NotifyListeners();
}

void PcmanfmDesktop::Hand(const std::string& picture, const std::string& mode) {
    manager_.Hand(
        picture,
        [&](const std::string& link) {
            return std::vector<std::string>{"--set-wallpaper", link, "--wallpaper-mode", mode};
        },
        [](const DesktopFileManager::Settings& settings, const std::string& link) {
            return settings.wallpaper == link;
        });
    // This has to follow the hand-over and store the file's mode, not `mode`: otherwise the next
    // ReadDesktopInteger would see a difference and take it for a choice of the user.
    store_.Write(kModeAtApply, manager_.Current().mode);
}

// A pending value would hide the picture the other program set, so it goes before the listeners
// read again.
void PcmanfmDesktop::ChangedByOthers() {
    writtenWallpaper_.reset();
    NotifyListeners();
}

imaging::Rgb PcmanfmDesktop::DesktopColour() { return manager_.Colour(); }

}  // namespace platform
