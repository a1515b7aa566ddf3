#pragma once
// The window title that names the current wallpaper.

#include <QCoreApplication>
#include <QString>
#include <string>
#include <string_view>

#include "platform/desktop_service.h"

namespace mainwindow {

inline QString WallpaperTitle(const std::string& wallpaper) {
    return QCoreApplication::translate("mainwindow::TWallPaperForm", "現在の壁紙  %1")  // two spaces
        .arg(QString::fromStdString(wallpaper));
}

// The desktop's "no wallpaper" as the window shows it.
inline QString NoWallpaperText() {
    static_assert(std::string_view(platform::kNoWallpaper) == "(なし)");
    return QCoreApplication::translate("mainwindow::TWallPaperForm", "(なし)");
}

}  // namespace mainwindow
