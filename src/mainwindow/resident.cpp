// Resident in the notification area or an ordinary window without one: the tray icon's entry
// into the area, its pictures, the area coming and going, and what closing and minimizing do.

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <cstdint>

#include "components/notification_area.h"
#include "components/tray_icon.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/session/taskbar_hints.h"

namespace mainwindow {

void TWallPaperForm::EnterNotificationArea() {
    components::NotificationArea& area = env_.notificationArea;
    TrayIcon1 = new components::TrayIcon(this, area);
    TrayIcon1->ReadState();
    TrayIcon1->SetTipHelp(tr("壁紙変更", "the tray icon's tip"));
    TrayIcon1->SetVisible(true);
    TrayIcon1->SetRBPopupMenu(PopupMenu1);
    TrayIcon1->SetLBPopupMenu(DmyRightPopupMenu);
    try {
        TrayIcon1->Loaded();
    } catch (const components::ENotifyIconError&) {
        // Without any notification area the icon waits for one; a refusal by an area is an error.
        if (area.HostPresent()) throw;
    }
    SetResident(TrayIcon1->Registered());
    area.WatchHost([this](bool present) { Guarded([this, present] { NotificationAreaChanged(present); }); });
}

void TWallPaperForm::StartInTray(std::chrono::milliseconds wait) {
    if (resident_) return;
    // A window shown meanwhile (by a later start, or by losing an area that came and went) stays
    // as it is.
    QTimer::singleShot(wait, this, [this] {
        if (!resident_ && !isVisible()) show();
    });
}

void TWallPaperForm::NotificationAreaChanged(bool present) {
    // An icon that found no area at start enters the one that appeared (a refusal throws).
    if (present) TrayIcon1->SetVisible(true);
    SetResident(present && TrayIcon1->Registered());
}

void TWallPaperForm::SetResident(bool resident) {
    if (residentSet_ && resident == resident_) return;
    const bool first = !residentSet_;
    residentSet_ = true;
    resident_ = resident;
    // The window manager reads the window's type and states when the window is mapped.
    const bool shown = isVisible();
    if (shown) hide();
    // A change of flags makes a new native window, which may place the frame anew: keep it where
    // the settings put it.
    const QPoint position = OwnAreaOrigin().value_or(geometry().topLeft());
    setWindowFlag(Qt::Tool, resident);
    platform::SetSkipTaskbar(static_cast<std::uintptr_t>(winId()), resident);
    setGeometry(QRect(position, size()));
    LbNoTrayNotice->setVisible(!resident);
    setFixedSize(609, resident ? 442 : 442 + NoticeHeight);
    // A window that loses its notification area shows itself: it could not be reached otherwise.
    if (shown || (!resident && !first)) {
        if (!resident) setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    }
}

void TWallPaperForm::SetTrayIcon(const char* resourceName) {
    auto [icon, added] = trayIcons_.try_emplace(resourceName);
    if (added) icon->second = QIcon(QString::fromLatin1(resourceName));
    TrayIcon1->SetIcon(icon->second);
}

// A close request only hides the window; the program goes on in the notification area. Without
// one the window is minimized instead, so that its taskbar button still leads back to it.
void TWallPaperForm::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (resident_) {
        hide();
    } else {
        showMinimized();
    }
}

// Minimizing hides the window instead; it is never left minimized while it is resident.
void TWallPaperForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (resident_ && event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        hide();
    }
}

}  // namespace mainwindow
