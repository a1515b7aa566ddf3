#pragma once
// The desktop of a session where Kelvane cannot change the wallpaper (no X display, no compositor
// or desktop it knows). It says so: every change fails with the reason, reads give "no wallpaper",
// and the program still runs for browsing and preview. The window says so once, at its start.

#include <string>
#include <vector>

#include "platform/desktop/desktop_service.h"

namespace platform {

class UnservedDesktop : public DesktopService {
public:
    // `reason`: why this session cannot be served, in the words shown to the user.
    explicit UnservedDesktop(std::string reason);

    const std::string& Reason() const { return reason_; }
    std::string UnservedReason() const override { return reason_; }

    // Changes are refused with DesktopUnavailable(Reason()); nothing here ever changes the
    // wallpaper, so a listener never hears a notice.
    void WriteDesktopValue(const std::string& name, const std::string& value) override;
    void SetDeskWallpaper(const std::string& bmpPath) override;
    void BroadcastChange() override;
    // Wallpaper reads as the default (no wallpaper known), the style pair as -1.
    std::string ReadDesktopString(const std::string& name, const std::string& defaultValue) override;
    int ReadDesktopInteger(const std::string& name) override;

private:
    std::string reason_;
};

// The reason for a session where no backend of ours applies.
std::string NoDesktopReason();

}  // namespace platform
