#include "platform/desktop/wlroots/wlroots_desktop.h"

#include <cstdlib>
#include <filesystem>

#include "platform/desktop/wallpaper_styles.h"
#include "platform/session/runtime_folder.h"

namespace platform {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The compositor's socket: $WAYLAND_DISPLAY, a name in $XDG_RUNTIME_DIR or a path of its own.
bool WaylandDisplayThere() {
    const std::string display = Environment("WAYLAND_DISPLAY");
    if (display.empty()) return false;
    const std::string socket = display[0] == '/' ? display : Environment("XDG_RUNTIME_DIR") + "/" + display;
    std::error_code error;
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
        if (sway_) sway_->RunCommand("output * bg " + colour + " solid_color");
        if (swaybg_) swaybg_->Stop();
        if (sway_) links_.RemoveAllBut("");
        return;
    }
    // The compositor only logs a file it cannot open; the error box should say so instead.
    if (!std::filesystem::is_regular_file(bmpPath))
        throw DesktopUnavailable("壁紙のファイル「" + bmpPath + "」が見つかりません");
    const char* mode = StyleForPair(ReadStylePair()).swayMode;
    if (swaybg_) {
        swaybg_->Show(bmpPath, mode, DesktopColour());
        return;
    }
    const std::string link = links_.LinkTo(bmpPath);
    if (!IsPlainName(link)) {
        std::error_code error;
        std::filesystem::remove(link, error);
        throw DesktopUnavailable("壁紙の受け渡し用フォルダー「" + links_.Folder() +
                                 "」の名前に sway へ渡せない文字があります（英数字と / . _ - のみ使えます）");
    }
    try {
        sway_->RunCommand("output * bg " + link + " " + mode + " " + colour);
    } catch (...) {
        std::error_code error;
        std::filesystem::remove(link, error);  // the link sway shows now stays
        throw;
    }
    links_.RemoveAllBut(link);
}

}  // namespace platform
