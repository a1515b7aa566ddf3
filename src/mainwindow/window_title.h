#pragma once
// The window title that names the current wallpaper.

#include <QCoreApplication>
#include <QString>
#include <string>
#include <string_view>

#include "platform/desktop/desktop_service.h"

namespace mainwindow {

// The desktop's "no wallpaper" is a stored value; the title shows it in the user's language.
inline QString WallpaperTitle(const std::string& wallpaper) {
    static_assert(std::string_view(platform::kNoWallpaper) == "(なし)");
    const QString shown = wallpaper == platform::kNoWallpaper
                              ? QCoreApplication::translate("mainwindow::TWallPaperForm", "(なし)")
                              : QString::fromStdString(wallpaper);
    return QCoreApplication::translate("mainwindow::TWallPaperForm", "現在の壁紙  %1")
        .arg(shown);  // two spaces
}

}  // namespace mainwindow
