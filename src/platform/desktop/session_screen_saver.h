#pragma once
// Asking the session bus whether a screen saver runs: GetActive of org.freedesktop.ScreenSaver
// and/or org.gnome.ScreenSaver, the first that answers.

#include <optional>

namespace platform {

enum class ScreenSaverServices { FreedesktopThenGnome, GnomeOnly };

// The answer of the first service that replies; nothing when there is no session bus or none replies.
std::optional<bool> SessionScreenSaverActive(ScreenSaverServices services);

}  // namespace platform
