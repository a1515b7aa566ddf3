/*
 * Receives the tray messages of the icons in one shared object and turns them into popup menus and
 * handler calls. event unpacks a message and TrayNotify finds its icon by ID and acts on the mouse
 * message. A left click for OnClick is held back: the release sets FClickPending and starts
 * TraySingleClick, and SingleClickDone calls the handler only if the flag is still set.
 * FCurrentIcon carries the icon from one step to the other.
 */
#include "components/tray_callback_window.h"

#include <QCoreApplication>

#include "components/tray_icon.h"
#include "components/tray_message_event.h"
#include "components/tray_single_click.h"
#include "components/window_messages.h"

namespace components {

namespace {

// The QPointer goes null when the window's owner deletes it, so Instance makes a new window
// instead of returning a dead one.
QPointer<TrayCallbackWindow>& CallbackWindow() {
    static QPointer<TrayCallbackWindow> window;
    return window;
}

}  // namespace

// The owner matters only to the call that creates the window; later callers share it and it lives
// as long as that first owner.
TrayCallbackWindow* TrayCallbackWindow::Instance(QObject* owner) {
    QPointer<TrayCallbackWindow>& window = CallbackWindow();
    if (window.isNull()) {
        // Without an owner the application keeps it, so it is freed at the end like the rest.
        window = new TrayCallbackWindow(owner != nullptr ? owner : QCoreApplication::instance());
    }
    return window.data();
}

TrayCallbackWindow::TrayCallbackWindow(QObject* owner) : QObject(owner) {}

bool TrayCallbackWindow::event(QEvent* event) {
    if (event->type() == TrayMessageEvent::EventType()) {
        const auto* message = static_cast<TrayMessageEvent*>(event);
        if (message->Msg == WM_TRAYNOTIFY) {
            TrayNotify(message->WParam, message->LParam);
        }
        // Tray events end here even when their Msg is another one.
        return true;
    }
    return QObject::event(event);
}

void TrayCallbackWindow::TrayNotify(std::uintptr_t iconID, std::intptr_t mouseMessage) {
    TrayIcon* icon = TrayIcon::FindIcon(iconID);
    if (icon == nullptr) {
        return;
    }
    FCurrentIcon = icon;
    if (!icon->FEnabled) {
        return;
    }
    // The message carries no position, so this is where the pointer is at handling time.
    const QPoint cursor = icon->FArea.CursorPos();
    const int x = cursor.x();
    const int y = cursor.y();

    switch (mouseMessage) {
        case WM_MOUSEMOVE:
            if (icon->OnMouseMove) icon->OnMouseMove(*icon, {}, x, y);
            break;
        case WM_LBUTTONDOWN:
            // An automatic menu takes the place of OnMouseDown; the two never both run for one
            // press.
            if (icon->FLBPopupMenu != nullptr && icon->FAutoPopup) {
                icon->PopupMenuAtCursor(&TrayIcon::FLBPopupMenu, x, y);
            } else if (icon->OnMouseDown) {
                icon->OnMouseDown(*icon, MouseButton::mbLeft, ShiftKey::ssLeft, x, y);
            }
            break;
        case WM_LBUTTONUP:
            // OnMouseUp takes precedence, and OnClick is then not used. With OnClick alone, a
            // double click arrives as up, double click, up: the first up sets the flag and starts
            // the wait, the double click sets it again, the last up clears it, and the wait ends
            // without a click.
            if (icon->OnMouseUp) {
                icon->OnMouseUp(*icon, MouseButton::mbLeft, ShiftKey::ssLeft, x, y);
            } else if (icon->OnClick) {
                // The first release starts the wait; a second one before it ends cancels the click.
                if (!icon->FClickPending) {
                    icon->FClickPending = true;
                    TraySingleClick::Start(this);
                } else {
                    icon->FClickPending = false;
                }
            } else {
                icon->FClickPending = false;
            }
            break;
        case WM_LBUTTONDBLCLK:
            // Set so that the release that follows clears it and no single click fires.
            icon->FClickPending = true;
            if (icon->OnDblClick) icon->OnDblClick(*icon);
            break;
        case WM_RBUTTONDOWN:
            if (icon->FRBPopupMenu != nullptr && icon->FAutoPopup) {
                icon->PopupMenuAtCursor(&TrayIcon::FRBPopupMenu, x, y);
            } else if (icon->OnMouseDown) {
                icon->OnMouseDown(*icon, MouseButton::mbRight, ShiftKey::ssRight, x, y);
            }
            break;
        case WM_RBUTTONUP:
            if (icon->OnMouseUp) icon->OnMouseUp(*icon, MouseButton::mbRight, ShiftKey::ssRight, x, y);
            break;
        case WM_MBUTTONDOWN:
            if (icon->OnMouseDown) icon->OnMouseDown(*icon, MouseButton::mbMiddle, ShiftKey::ssMiddle, x, y);
            break;
        case WM_MBUTTONUP:
            if (icon->OnMouseUp) icon->OnMouseUp(*icon, MouseButton::mbMiddle, ShiftKey::ssMiddle, x, y);
            break;
        default:  // WM_RBUTTONDBLCLK and anything else
            break;
    }
}

void TrayCallbackWindow::SingleClickDone() {
    // Acts on the icon of the latest message as it is now; that icon may be gone meanwhile.
    QPointer<TrayIcon> icon = FCurrentIcon;
    if (icon.isNull()) {
        return;
    }
    if (icon->OnClick && icon->FClickPending) {
        icon->OnClick(*icon);
    }
    // OnClick may have destroyed the icon, so the local pointer is checked again before the flag
    // is written.
    if (!icon.isNull()) {
        icon->FClickPending = false;
    }
}

}  // namespace components
