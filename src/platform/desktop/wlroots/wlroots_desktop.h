#pragma once
// The desktop of a wlroots compositor, which keeps no [Desktop] values of its own: they live in
// Kelvane's own store (see own_desktop_store.h), as on a bare X display. The picture is shown by
// sway itself ("output * bg", through its IPC socket $SWAYSOCK) or, on other compositors (Hyprland,
// river, labwc, wayfire…), by a swaybg process of ours. Change notices: our own changes, and
// changes of the store by other processes; a compositor tells nobody when another program changes
// its background, so such a change is not seen. Several monitors: each output its own picture;
// sway's outputs are found by name, else by their place in the layout (an X client under XWayland
// knows them by other names), a swaybg of ours takes the monitors' names as its outputs'.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/desktop_service.h"
#include "platform/desktop/own_desktop_store.h"
#include "platform/desktop/picture_link.h"
#include "platform/desktop/wlroots/sway_ipc.h"
#include "platform/desktop/wlroots/swaybg_process.h"

namespace platform {

class WlrootsDesktop : public DesktopService {
public:
    // Sway when $SWAYSOCK answers; otherwise swaybg on $WAYLAND_DISPLAY. storePath "" means
    // Kelvane's desktop.ini, runtimeFolder "" its runtime folder. Throws DesktopUnavailable when
    // neither can serve this session.
    explicit WlrootsDesktop(const std::string& storePath = "", const std::string& runtimeFolder = "");

    void WriteDesktopValue(const std::string& name, const std::string& value) override;
    std::string ReadDesktopString(const std::string& name, const std::string& defaultValue) override;
    int ReadDesktopInteger(const std::string& name) override;
    void SetDeskWallpaper(const std::string& bmpPath) override;
    MonitorPictures SeveralMonitors() const override { return MonitorPictures::PerMonitor; }
    void SetMonitorWallpapers(const std::vector<MonitorWallpaper>& wallpapers) override;

    bool ThroughSway() const { return sway_.has_value(); }
    const std::string& StorePath() const { return store_.Path(); }

private:
    void Show(const std::string& bmpPath);
    void ShowOnSwayOutputs(const std::vector<MonitorWallpaper>& wallpapers, const std::string& mode);
    // A link of ours to `picture` whose name sway takes as it is.
    std::string PlainLinkTo(const std::string& picture);

    OwnDesktopStore store_;
    std::string runtimeFolder_;
    std::optional<SwayIpc> sway_;
    std::optional<SwaybgProcess> swaybg_;
    PictureLinks links_;
};

}  // namespace platform
