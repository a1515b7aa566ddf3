#pragma once
// The notification area of the desktop as the tray icon sees it: a place that adds, changes and
// removes icons described by a record, and reports the pointer's doings over an icon as window
// messages. Backends: QtNotificationArea (the desktop's real one), RecordingNotificationArea (tests).
//
// Delivery: for every mouse message of the tray table (WM_MOUSEMOVE, WM_LBUTTONDOWN, ...) over an
// icon, the area delivers TrayMessageEvent(uCallbackMessage, uID, mouse message) to the record's
// hWnd, on the user-interface thread, as long as that object lives.
//
// A desktop may have no notification area at first and get one later (a panel that starts after
// the program, an extension switched on); HostPresent and WatchHost tell the owner of the icons.

#include <QIcon>
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QMenu;
class QObject;

namespace components {

// The shell's icon record in its first, 88-byte form.
struct NotifyIconData {
    std::uint32_t cbSize = 0;
    QObject* hWnd = nullptr;  // receives the callback message
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;  // NIF_* of the valid members
    std::uint32_t uCallbackMessage = 0;
    QIcon hIcon;
    std::array<char, 64> szTip{};  // UTF-8, zero-terminated
    // Not in the Windows record: the right-button menu, for hosts that draw an icon's menu
    // themselves (StatusNotifierItem over dbusmenu); none when the icon's own handling opens it.
    QMenu* hMenu = nullptr;

    // The tip as text (the bytes up to the terminating zero).
    QString Tip() const { return QString::fromUtf8(szTip.data()); }
};

class NotificationArea {
public:
    virtual ~NotificationArea() = default;
    // Puts a new icon with the record's picture and tip into the area; false when there is no
    // area or an icon with this uID is there already.
    virtual bool Add(const NotifyIconData& data) = 0;
    // Changes the picture, tip and callback message of the icon data.uID; false when it is gone.
    virtual bool Modify(const NotifyIconData& data) = 0;
    // Takes the icon data.uID out of the area; false when it was not there.
    virtual bool Delete(const NotifyIconData& data) = 0;
    // The pointer's position in screen coordinates at this moment.
    virtual QPoint CursorPos() const = 0;
    // True while the desktop has a notification area that shows icons.
    virtual bool HostPresent() const = 0;
    // The handler runs on the user-interface thread each time HostPresent changes; a new handler
    // replaces the old one.
    virtual void WatchHost(std::function<void(bool present)> handler) = 0;
};

}  // namespace components
