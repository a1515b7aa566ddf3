#include "platform/desktop/desktop_service.h"

#include "platform/desktop/session_screen_saver.h"

namespace platform {

bool DesktopService::ScreenSaverRunning() {
    return SessionScreenSaverActive(ScreenSaverServices::FreedesktopThenGnome).value_or(false);
}

}  // namespace platform
