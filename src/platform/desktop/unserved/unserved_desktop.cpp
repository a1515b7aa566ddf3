/*
 * Turns each of the three change calls into a DesktopUnavailable carrying the reason given at
 * construction, while the two reads answer without throwing.
 */
#include "platform/desktop/unserved/unserved_desktop.h"

namespace platform {

UnservedDesktop::UnservedDesktop(std::string reason) : reason_(std::move(reason)) {}

void UnservedDesktop::WriteDesktopValue(const std::string&, const std::string&) {
    throw DesktopUnavailable(reason_);
}

void UnservedDesktop::SetDeskWallpaper(const std::string&) { throw DesktopUnavailable(reason_); }

void UnservedDesktop::BroadcastChange() { throw DesktopUnavailable(reason_); }

std::string UnservedDesktop::ReadDesktopString(const std::string&, const std::string& defaultValue) {
    return defaultValue;
}

// The same -1 as a default StylePair holds; DisplayModeForPair finds no row for -1/-1 and gives
// None.
int UnservedDesktop::ReadDesktopInteger(const std::string&) { return -1; }

std::string NoDesktopReason() {
    return "このデスクトップでは壁紙を変更できません（X ディスプレイも、対応している Wayland "
           "コンポジターも見つかりません）。画像の閲覧とプレビューは使えます。";
}

}  // namespace platform
