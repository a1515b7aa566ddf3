#pragma once
// The [Desktop] values of a desktop that keeps none of its own (a bare X display, a wlroots
// compositor): a profile file, $XDG_CONFIG_HOME/kelvane/desktop.ini, section Desktop, shared by
// every program of the user. A change of that file by anyone else is a change notice; our own
// writes are not.
// Needs a running Qt event loop for the notices.

#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/wallpaper_styles.h"
#include "platform/session/ini_file.h"

class QFileSystemWatcher;

namespace platform {

// $XDG_CONFIG_HOME/kelvane/desktop.ini.
std::string OwnDesktopStorePath();

class OwnDesktopStore {
public:
    // path "" means the desktop.ini above; its folder is created.
    explicit OwnDesktopStore(const std::string& path = "");
    ~OwnDesktopStore();
    OwnDesktopStore(const OwnDesktopStore&) = delete;
    OwnDesktopStore& operator=(const OwnDesktopStore&) = delete;

    const std::string& Path() const { return file_.FileName(); }

    void Write(const std::string& name, const std::string& value);
    // A missing value gives defaultValue.
    std::string Read(const std::string& name, const std::string& defaultValue) const;
    // Missing or non-numeric gives -1.
    int ReadInteger(const std::string& name) const;
    // TileWallpaper and WallpaperStyle as ReadInteger gives them.
    StylePair ReadStylePair() const;
    // True when the file holds the value at all.
    bool Has(const std::string& name) const;

    // Calls `onChange` whenever another process changes the file.
    void WatchOthers(std::function<void()> onChange);

private:
    void FileChanged();
    void Remember();

    IniFile file_;
    std::string seen_;  // the file's bytes as last seen, to tell others' changes from ours
    std::function<void()> onChange_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
};

}  // namespace platform
