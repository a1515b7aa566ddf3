#pragma once
// The start of the window title that names the current wallpaper.

namespace mainwindow {

inline constexpr const char* kTitlePrefix = "現在の壁紙  ";  // two spaces

}  // namespace mainwindow
