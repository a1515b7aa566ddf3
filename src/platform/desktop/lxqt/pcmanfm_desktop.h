#pragma once
// The desktop of LXQt: pcmanfm-qt's desktop window shows the wallpaper. A picture is handed over
// with its own command (pcmanfm-qt --set-wallpaper FILE --wallpaper-mode MODE), which reaches the
// running desktop; Wallpaper reads back from its settings file (<profile>/settings.conf, section
// Desktop), which is watched for the changes other programs make.
//
// pcmanfm-qt 1.2 shows the mode it is given but never saves it, so the style pair is kept in
// Kelvane's own store, together with the mode the settings file held at our last apply: a
// different mode there later means the user chose one in pcmanfm-qt's own dialog, which then
// holds; before our first apply the mode in that file is the one the user chose. Its command
// cannot take a picture away either; a removal shows a plain picture in the desktop's own
// colour, which reads back as "(なし)". It keeps showing the picture of a name it has
// shown, so each picture goes over under a fresh name of ours (see picture_link.h), kept beside
// Kelvane's store so that it still names the picture at the next login. Several monitors: its one
// desktop window spans them all, so one picture composed for the whole arrangement, stretched over
// that window (exactly its size), shows each monitor its own part.

#include <optional>
#include <string>

#include "platform/desktop/desktop_file_manager.h"
#include "platform/desktop/desktop_service.h"
#include "platform/desktop/own_desktop_store.h"

namespace platform {

class PcmanfmDesktop : public DesktopService {
public:
    // settingsPath "" means the settings of the profile that the running desktop of this display
    // uses; storePath "" Kelvane's desktop.ini. Throws DesktopUnavailable when no pcmanfm-qt
    // desktop runs on this display.
    explicit PcmanfmDesktop(const std::string& settingsPath = "", const std::string& storePath = "");

    void WriteDesktopValue(const std::string& name, const std::string& value) override;
    std::string ReadDesktopString(const std::string& name, const std::string& defaultValue) override;
    int ReadDesktopInteger(const std::string& name) override;
    void SetDeskWallpaper(const std::string& bmpPath) override;
    MonitorPictures SeveralMonitors() const override { return MonitorPictures::Composed; }
    void SetComposedWallpaper(const std::string& bmpPath, const MonitorList& monitors) override;
    imaging::Rgb DesktopColour() override;

    const std::string& SettingsPath() const { return manager_.SettingsPath(); }

private:
    static DesktopFileManager::Settings Read(const std::string& settingsPath);
    void Hand(const std::string& picture, const std::string& mode);
    void ChangedByOthers();

    OwnDesktopStore store_;
    std::string noPicturePath_;  // the plain picture a removal shows
    // A Wallpaper value written and not yet followed by a hand-over: the registry and Win.ini are
    // one store, so it reads back at once.
    std::optional<std::string> writtenWallpaper_;
    DesktopFileManager manager_;
};

// The settings file of the pcmanfm-qt desktop running on `display` (its --profile, else
// "default"); empty when none runs there.
std::string RunningPcmanfmQtSettings(const std::string& display);

}  // namespace platform
