#pragma once
// The desktop of a KDE Plasma 5 or 6 session. An apply is a script handed to the shell over D-Bus
// (org.kde.plasmashell, /PlasmaShell, evaluateScript): every desktop gets the image plugin, its
// Image the file's URL and its FillMode the style (plasma_script.h). "(なし)" is the colour plugin.
// What the desktop shows is read from the shell's containment file, which is watched for changes:
// the desktop containment of the first screen (plasma_config.h). The shell writes that file a
// little after a change; until it does, what we handed over is what reads back. As the registry
// does until the wallpaper call, a written style pair is held and takes effect at the hand-over.
// Several monitors: each screen's desktop its own picture, the desktop found by its screen's
// geometry (the shell numbers its screens its own way); Wallpaper then reads back the first
// screen's, which is the primary monitor's.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/desktop_service.h"
#include "platform/desktop/kde/plasma_config.h"
#include "platform/desktop/written_style_pair.h"

class QFileSystemWatcher;

namespace platform {

class KdeDesktop : public DesktopService {
public:
    // Throws DesktopUnavailable when the shell is not on the session bus.
    explicit KdeDesktop(const std::string& appletsrcPath = "");
    ~KdeDesktop() override;
    KdeDesktop(const KdeDesktop&) = delete;
    KdeDesktop& operator=(const KdeDesktop&) = delete;

    void WriteDesktopValue(const std::string& name, const std::string& value) override;
    std::string ReadDesktopString(const std::string& name, const std::string& defaultValue) override;
    int ReadDesktopInteger(const std::string& name) override;
    void SetDeskWallpaper(const std::string& bmpPath) override;
    MonitorPictures SeveralMonitors() const override { return MonitorPictures::PerMonitor; }
    void SetMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers) override;
    imaging::Rgb DesktopColour() override;

private:
    std::optional<PlasmaWallpaper> FromFile() const;
    std::optional<PlasmaWallpaper> Shown() const;
    // What the script printed.
    std::string Evaluate(const std::string& script);
    // What the script printed.
    std::string Show(const PlasmaWallpaper& wallpaper, const std::string& script);
    void FileChanged();

    std::string appletsrc_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    WrittenStylePair written_;
    std::optional<PlasmaWallpaper> inFile_;      // the file's wallpaper as last seen
    std::optional<PlasmaWallpaper> handedOver_;  // ours, until the shell has written it to the file
};

}  // namespace platform
