#pragma once
// TrayIcon: one icon with a tip in the desktop's notification area. It turns the mouse messages
// that the area reports for it into popup menus and events. Its owner is normally a form; the
// owner destroys it (Qt parent), and the notification area must outlive it.
//
// Every icon of the process has an ID (1, 2, 3 ...; a new one gets the last one's + 1) and an
// entry in one process-wide icon list; at most 100 icons live at once. All of it runs on the
// user-interface thread; only the wait for a single click sleeps on a short-lived thread.

#include <QIcon>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "components/notification_area.h"
#include "components/tray_icon_error.h"
#include "components/tray_image_list.h"
#include "components/tray_mouse_event.h"

class QMenu;
class QWidget;

namespace components {

class TrayCallbackWindow;

class TrayIcon : public QObject {
    Q_OBJECT

public:
    using NotifyEvent = std::function<void(TrayIcon& sender)>;
    using MouseEvent =
        std::function<void(TrayIcon& sender, MouseButton button, ShiftState shift, int x, int y)>;
    using MouseMoveEvent = std::function<void(TrayIcon& sender, ShiftState shift, int x, int y)>;

    static constexpr int kMaxTipBytes = 62;

    // Takes the next ID and enters the icon list; throws ENotifyIconError when 100 icons live.
    TrayIcon(QWidget* owner, NotificationArea& area);
    // Takes the icon out of the notification area and out of the icon list.
    ~TrayIcon() override;

    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Pictures for an animation; stored only, this program runs none.
    ImageList* AnimateIcons() const { return FAnimateIcons; }
    void SetAnimateIcons(ImageList* value);
    // Milliseconds per animation picture; below 100 is stored as 100.
    int AnimateRate() const { return FAnimateRate; }
    void SetAnimateRate(int value);
    // A button press opens that button's menu when one is assigned.
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool value);
    // When false every mouse message is ignored; setting false drops a waiting single click.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    // The icon's own picture, a copy; a null icon means none (the owner's or application's shows).
    QIcon Icon() const { return FIcon; }
    void SetIcon(const QIcon& value);
    QMenu* LBPopupMenu() const { return FLBPopupMenu; }
    void SetLBPopupMenu(QMenu* value);
    QMenu* RBPopupMenu() const { return FRBPopupMenu; }
    void SetRBPopupMenu(QMenu* value);
    // The tip, at most 62 bytes of UTF-8, never cut inside a character.
    QString TipHelp() const { return FTipHelp; }
    void SetTipHelp(const QString& value);
    // In the notification area; stays false while no picture can be shown.
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    NotifyEvent OnClick;     // a single left click, once the double-click time has passed
    NotifyEvent OnDblClick;  // a left double click
    MouseEvent OnMouseDown;  // a press that opens no menu
    MouseMoveEvent OnMouseMove;
    MouseEvent OnMouseUp;

    // Begin and end of applying a stored layout: between them TipHelp starts empty and Visible
    // sends nothing; Loaded puts a visible icon into the notification area (may throw).
    void ReadState();
    void Loaded();

    int IconID() const { return FIconID; }
    // In the notification area now.
    bool Registered() const { return FRegistered; }

private:
    friend class TrayCallbackWindow;

    // The live icon with this ID, or none.
    static TrayIcon* FindIcon(std::uintptr_t iconID);
    QIcon ShownIconHandle() const;
    // The right-button menu that a host drawing its own menus shows: none while the icon is
    // disabled or opens no menus by itself.
    QMenu* ExportedMenu() const;
    void IconChanged();
    void ExportedMenuChanged();
    void NotifyIcon(std::uint32_t message);
    void WatchDestruction(QObject* component);
    void Notification(QObject* component);
    void PopupMenuAtCursor(QMenu* TrayIcon::*menu, int x, int y);

    QWidget* FOwner;
    NotificationArea& FArea;
    int FIconID = 0;
    NotifyIconData FIconData;
    bool FRegistered = false;
    bool FClickPending = false;
    bool FReading = false;

    ImageList* FAnimateIcons = nullptr;
    int FAnimateRate = 500;
    bool FAutoPopup = true;
    bool FEnabled = true;
    QIcon FIcon;
    QMenu* FLBPopupMenu = nullptr;
    QMenu* FRBPopupMenu = nullptr;
    QString FTipHelp = QStringLiteral("TipHelp");
    bool FVisible = false;
};

}  // namespace components
