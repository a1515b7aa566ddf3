#pragma once
// A desktop drawn by a file manager's desktop window (pcmanfm-qt for LXQt, pcmanfm for LXDE): the
// wallpaper goes over with the file manager's own command, which reaches its running desktop, and
// reads back from the settings file that desktop saves (a new file over the old one, so its folder
// is watched too). What the backends of such desktops share: finding the running desktop and its
// profile, running the command with an argument list (no shell) under a plain link name of ours,
// waiting until the desktop has saved what it was given, and telling other programs' changes from
// our own by what the file holds.
// Needs a running Qt event loop for the notices.

#include <QFileSystemWatcher>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imaging/bitmap.h"
#include "platform/desktop/desktop_service.h"
#include "platform/desktop/picture_link.h"
#include "platform/session/config_home.h"

namespace platform {

class DesktopFileManager {
public:
    // What the settings file says of the wallpaper, in the file manager's own words.
    struct Settings {
        std::string wallpaper;
        std::string mode;
        std::string colour;
        friend bool operator==(const Settings&, const Settings&) = default;
    };
    using Reader = std::function<Settings(const std::string& settingsPath)>;

    // `program` is the executable, also named in errors; `linkFolder` holds the links handed over.
    // `onOutsideChange` runs whenever the file changes otherwise than by our hand-overs.
    DesktopFileManager(std::string program, std::string settingsPath, Reader reader, std::string linkFolder,
                       std::function<void()> onOutsideChange);

    const std::string& SettingsPath() const { return settingsPath_; }
    // Read afresh from the file.
    Settings Current() const { return reader_(settingsPath_); }
    // The picture a wallpaper value names (our links resolved).
    std::string Resolve(const std::string& wallpaper) const { return links_.Resolve(wallpaper); }

    // Hands `picture` over under a fresh link: runs the program with arguments(link) and waits
    // until the saved settings satisfy shown(settings, link). Throws DesktopUnavailable, naming the
    // picture, when the file is missing, the program fails or the desktop does not take it.
    void Hand(const std::string& picture,
              const std::function<std::vector<std::string>(const std::string& link)>& arguments,
              const std::function<bool(const Settings&, const std::string& link)>& shown);
    // Runs the program with `arguments` without a picture and waits until shown(settings); `what`
    // says in an error what was asked.
    void Run(const std::vector<std::string>& arguments, const std::string& what,
             const std::function<bool(const Settings&)>& shown);

    // The desktop colour the file names ("#rrggbb" or GDK's "#rrrrggggbbbb"); the default otherwise.
    imaging::Rgb Colour() const;

private:
    // Empty when it ran and exited with 0; else why not.
    std::string Execute(const std::vector<std::string>& arguments) const;
    bool WaitUntil(const std::function<bool(const Settings&)>& shown) const;
    void SettingsChanged();

    std::string program_;
    std::string settingsPath_;
    Reader reader_;
    PictureLinks links_;
    std::function<void()> onOutsideChange_;
    Settings seen_;
    QFileSystemWatcher watcher_;
};

// The profile of the `program` running as the desktop (with one of `desktopOptions`) on `display`:
// its --profile/-p, else "default"; nothing when none runs there.
std::optional<std::string> RunningDesktopProfile(const std::string& program,
                                                 const std::vector<std::string>& desktopOptions,
                                                 const std::string& display);

}  // namespace platform
