/*
 * Applies a wallpaper through one of two routes picked once in the constructor: commands to sway
 * over its socket, or a swaybg process. Exactly one of sway_ and swaybg_ holds a value afterwards,
 * and the later code relies on that. A hand-over first changes the screen, then records the
 * picture in the store and tells the listeners, so a failure that throws leaves the record as it
 * was. For sway, pictures travel as links with plain names, and old links go only after sway has
 * accepted the new ones.
 */
#include "platform/desktop/wlroots/wlroots_desktop.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/desktop/wallpaper_styles.h"
#include "platform/desktop/wlroots/sway_reply.h"
#include "platform/session/runtime_folder.h"

namespace platform {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    // A std::string may not be built from a null pointer, so an unset variable reads the same as
    // an empty one.
    return value ? value : "";
}

// The compositor's socket: $WAYLAND_DISPLAY, a name in $XDG_RUNTIME_DIR or a path of its own.
bool WaylandDisplayThere() {
    const std::string display = Environment("WAYLAND_DISPLAY");
    if (display.empty()) return false;
    // With XDG_RUNTIME_DIR=/run/user/1000, the name "wayland-1" becomes /run/user/1000/wayland-1,
    // while "/tmp/wl" is used as it is.
    const std::string socket = display[0] == '/' ? display : Environment("XDG_RUNTIME_DIR") + "/" + display;
    std::error_code error;
    // The overload with an error code gives false for a missing path instead of throwing.
    return std::filesystem::is_socket(socket, error);
}

}  // namespace

WlrootsDesktop::WlrootsDesktop(const std::string& storePath, const std::string& runtimeFolder)
    : store_(storePath),
      runtimeFolder_(runtimeFolder.empty() ? RuntimeFolder() : runtimeFolder),
      links_(runtimeFolder_) {
    if (SwayIpc sway(Environment("SWAYSOCK")); sway.Reachable()) {
        sway_ = sway;
    } else if (WaylandDisplayThere() && SwaybgProcess::Installed()) {
        swaybg_.emplace(runtimeFolder_);
        // A new session: our swaybg ended with the last one, so the stored picture is shown again.
        const std::string wallpaper = store_.Read(kWallpaperName, "");
        // An empty stored name fails the is_regular_file test, so a fresh store starts no process.
        // A swaybg that still runs is left alone, which spares a restart on each start of the
        // program.
        if (!swaybg_->Running() && wallpaper != kNoWallpaper && std::filesystem::is_regular_file(wallpaper)) {
            try {
                Show(wallpaper);
            } catch (const DesktopUnavailable&) {
                // The compositor keeps its own background, as a desktop does with a picture it cannot show.
            }
        }
    } else {
        throw DesktopUnavailable(
            "sway にも、swaybg で壁紙を表示できる Wayland コンポジターにも接続できません");
    }
    store_.WatchOthers([this] { NotifyListeners(); });
}

// Only the store changes here. Show reads the style and the colour when it is next called, so a
// new value reaches the screen with the next picture.
void WlrootsDesktop::WriteDesktopValue(const std::string& name, const std::string& value) {
    store_.Write(name, value);
}

std::string WlrootsDesktop::ReadDesktopString(const std::string& name, const std::string& defaultValue) {
    return store_.Read(name, defaultValue);
}

int WlrootsDesktop::ReadDesktopInteger(const std::string& name) { return store_.ReadInteger(name); }

void WlrootsDesktop::SetDeskWallpaper(const std::string& bmpPath) {
    Show(bmpPath);
    store_.Write(kWallpaperName, HandedOverWallpaper(bmpPath));
    NotifyListeners();
}

void WlrootsDesktop::Show(const std::string& bmpPath) {
    const std::string colour = HexColour(DesktopColour());
    if (bmpPath.empty()) {
        // No picture means the plain desktop colour under sway. On other compositors the colour is
        // not used: ending swaybg uncovers their own background.
        if (sway_) sway_->RunCommand("output * bg " + colour + " solid_color");
        if (swaybg_) swaybg_->Stop();
        if (sway_) links_.RemoveAllBut("");
        return;
    }
    // The compositor only logs a file it cannot open; the error box should say so instead.
    if (!std::filesystem::is_regular_file(bmpPath))
        throw DesktopUnavailable("壁紙のファイル「" + bmpPath + "」が見つかりません");
    const char* mode = StyleForPair(ReadStylePair()).swayMode;
    // swaybg gets the picture's own path; links are needed only where the path becomes part of a
    // sway command.
    if (swaybg_) {
        swaybg_->Show(bmpPath, mode, DesktopColour());
        return;
    }
    const std::string link = PlainLinkTo(bmpPath);
    try {
        sway_->RunCommand("output * bg " + link + " " + mode + " " + colour);
    } catch (...) {
        std::error_code error;
        std::filesystem::remove(link, error);  // the link sway shows now stays
        throw;
    }
    // Only after the command has succeeded, since until then sway's current picture may still hang
    // on an older link.
    links_.RemoveAllBut(link);
}

std::string WlrootsDesktop::PlainLinkTo(const std::string& picture) {
    const std::string link = links_.LinkTo(picture);
    // The folder is part of the link's path, so a runtime folder with a space in its name fails
    // here even though the link itself was made. It is removed before the throw, so callers never
    // have to clean up a refused link.
    if (!IsPlainName(link)) {
        std::error_code error;
        std::filesystem::remove(link, error);
        throw DesktopUnavailable("壁紙の受け渡し用フォルダー「" + links_.Folder() +
                                 "」の名前に sway へ渡せない文字があります（英数字と / . _ - のみ使えます）");
    }
    return link;
}

void WlrootsDesktop::SetMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers) {
    // Nothing to show leaves the screen and the store alone; front() below also needs at least one
    // entry.
    if (wallpapers.empty()) return;
    // Every file is checked before the first output changes, so one missing picture does not leave
    // the monitors half updated.
    for (const MonitorWallpaper& wallpaper : wallpapers) {
        if (!std::filesystem::is_regular_file(wallpaper.bmpPath))
            throw DesktopUnavailable("壁紙のファイル「" + wallpaper.bmpPath + "」が見つかりません");
    }
    const char* mode = MonitorSizedStyle().swayMode;
    if (sway_) {
        ShowOnSwayOutputs(wallpapers, mode);
    } else {
        std::vector<SwaybgProcess::OutputPicture> pictures;
        for (const MonitorWallpaper& wallpaper : wallpapers)
            pictures.push_back({wallpaper.monitor.name, wallpaper.bmpPath});
        swaybg_->Show(pictures, mode, DesktopColour());
    }
    // The store has room for one wallpaper name: the primary monitor's picture, or the first in
    // the list when no monitor is marked primary.
    const auto primary =
        std::find_if(wallpapers.begin(), wallpapers.end(),
                     [](const MonitorWallpaper& wallpaper) { return wallpaper.monitor.primary; });
    store_.Write(kWallpaperName, (primary != wallpapers.end() ? *primary : wallpapers.front()).bmpPath);
    NotifyListeners();
}

void WlrootsDesktop::ShowOnSwayOutputs(const std::vector<MonitorWallpaper>& wallpapers,
                                       const std::string& mode) {
    // Asked afresh each time: an output added since the last call is covered too.
    const std::vector<SwayOutput> outputs = ParseOutputs(sway_->Outputs());
    // Runs parallel to wallpapers: names[k] is the output for wallpapers[k]. A monitor without an
    // output adds no name, but then the throw after the loop keeps the shifted list from being
    // used.
    std::vector<std::string> names;
    std::string missing;
    for (const MonitorWallpaper& wallpaper : wallpapers) {
        auto output = std::find_if(outputs.begin(), outputs.end(),
                                   [&](const SwayOutput& o) { return o.name == wallpaper.monitor.name; });
        if (output == outputs.end())
            output = std::find_if(outputs.begin(), outputs.end(),
                                  [&](const SwayOutput& o) { return o.rect == wallpaper.monitor.geometry; });
        if (output == outputs.end()) {
            // Collected rather than thrown at once, so that the message names all of them, as in
            // "DP-1, DP-2".
            missing += (missing.empty() ? "" : ", ") + wallpaper.monitor.name;
            continue;
        }
        // sway's own name goes into the command: it may hold nothing that its parser reads.
        if (!IsPlainName(output->name))
            throw DesktopUnavailable("sway の出力「" + output->name + "」の名前はコマンドに使えません");
        names.push_back(output->name);
    }
    if (!missing.empty()) throw DesktopUnavailable("sway にモニター「" + missing + "」の出力がありません");
    const std::string colour = HexColour(DesktopColour());
    std::vector<std::string> links;
    // One command for all outputs, its parts joined by "; ": two monitors give "output A bg link1
    // mode colour; output B bg link2 mode colour".
    std::string command;
    try {
        for (std::size_t k = 0; k < wallpapers.size(); ++k) {
            links.push_back(PlainLinkTo(wallpapers[k].bmpPath));
            command += (command.empty() ? "" : "; ") + std::string("output ") + names[k] + " bg " +
                       links.back() + " " + mode + " " + colour;
        }
        sway_->RunCommand(command);
    } catch (...) {
        // Reached when a later link fails as well as when sway refuses the command; the links made
        // so far are then of no use.
        std::error_code error;
        for (const std::string& link : links)
            std::filesystem::remove(link, error);  // sway shows the old ones
        throw;
    }
    links_.RemoveAllBut(links);
}

}  // namespace platform
