#pragma once

// The one reverse-DNS name of the program: its desktop entry (<id>.desktop), AppStream id, icon
// name, Wayland app id and the well-known name it owns on the session bus.

namespace platform {

inline constexpr char kApplicationId[] = "org.kelvane.Kelvane";

}  // namespace platform
