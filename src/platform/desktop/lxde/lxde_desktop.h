#pragma once
// The desktop of LXDE: pcmanfm's desktop window shows the wallpaper. A picture is handed over with
// its own command (pcmanfm --set-wallpaper=FILE --wallpaper-mode=MODE), which reaches the running
// desktop; the picture and the mode read back from the file that desktop saves for its profile
// (<profile>/desktop-items-0.conf, group "*", keys wallpaper and wallpaper_mode, written as they are),
// which is watched for the changes other programs make.
//
// pcmanfm saves the mode it is given, so the style pair reads back from it and nothing is kept
// beside it; mode "color" shows no picture (the desktop colour, desktop_bg), which is how a picture
// is taken away: the file keeps the last picture's name, and Wallpaper reads "(なし)". Pictures go
// over under plain link names of ours (see picture_link.h), kept beside Kelvane's store so that
// they still name the picture at the next login.
//
// With several monitors pcmanfm keeps a desktop window and a file (desktop-items-N.conf) for each,
// but its command reaches only the first monitor's, and it reads the others' files only when it
// starts: neither a picture per monitor nor one across them can be handed over.

#include <map>
#include <string>

#include "platform/desktop/desktop_file_manager.h"
#include "platform/desktop/desktop_service.h"

namespace platform {

class LxdeDesktop : public DesktopService {
public:
    // settingsPath "" means the file of the profile that the running desktop of this display uses;
    // linkFolder "" the folder "pictures" beside Kelvane's desktop.ini. Throws DesktopUnavailable
    // when no pcmanfm desktop runs on this display.
    explicit LxdeDesktop(const std::string& settingsPath = "", const std::string& linkFolder = "");

    void WriteDesktopValue(const std::string& name, const std::string& value) override;
    std::string ReadDesktopString(const std::string& name, const std::string& defaultValue) override;
    int ReadDesktopInteger(const std::string& name) override;
    void SetDeskWallpaper(const std::string& bmpPath) override;
    std::string SeveralMonitorsReason() const override;
    imaging::Rgb DesktopColour() override;

    const std::string& SettingsPath() const { return manager_.SettingsPath(); }

private:
    void ChangedByOthers();

    // Values written and not yet followed by a hand-over: the registry and Win.ini are one store,
    // so they read back at once; a hand-over or another program's change ends them.
    std::map<std::string, std::string> written_;
    DesktopFileManager manager_;
};

}  // namespace platform
