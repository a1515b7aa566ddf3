#pragma once
// The Windows message, notification-area and flag numbers that the tray icon speaks. The values
// are the Windows ones, so a record or a message reads the same on every platform.

#include <cstdint>

namespace components {

// Mouse messages that the notification area reports for an icon (the second message parameter).
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr std::uint32_t WM_MBUTTONDBLCLK = 0x0209;

inline constexpr std::uint32_t WM_USER = 0x0400;
// The callback message of every tray icon: first parameter the icon's ID, second the mouse message.
inline constexpr std::uint32_t WM_TRAYNOTIFY = WM_USER + 200;

// What a call to the notification area does.
inline constexpr std::uint32_t NIM_ADD = 0;
inline constexpr std::uint32_t NIM_MODIFY = 1;
inline constexpr std::uint32_t NIM_DELETE = 2;

// Which members of the record are valid.
inline constexpr std::uint32_t NIF_MESSAGE = 0x1;
inline constexpr std::uint32_t NIF_ICON = 0x2;
inline constexpr std::uint32_t NIF_TIP = 0x4;

}  // namespace components
