#include "components/qt_notification_area.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

#include "components/tray_message_event.h"
#include "components/window_messages.h"

namespace components {

namespace {

const QString kXEmbedWidgetName = QStringLiteral("QSystemTrayIconSys");

// The tray table's message for a raw mouse event; 0 for events the table has no message for.
std::uint32_t MouseMessage(const QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        return WM_MOUSEMOVE;
    }
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    const auto pick = [&mouse](std::uint32_t left, std::uint32_t right,
                               std::uint32_t middle) -> std::uint32_t {
        switch (mouse->button()) {
            case Qt::LeftButton:
                return left;
            case Qt::RightButton:
                return right;
            case Qt::MiddleButton:
                return middle;
            default:
                return 0;
        }
    };
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            return pick(WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
        case QEvent::MouseButtonRelease:
            return pick(WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
        case QEvent::MouseButtonDblClick:
            return pick(WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK);
        default:
            return 0;
    }
}

bool IsMouseEvent(const QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        default:
            return false;
    }
}

}  // namespace

QtNotificationArea::QtNotificationArea(QObject* parent) : QObject(parent) {}

QtNotificationArea::~QtNotificationArea() = default;

bool QtNotificationArea::Add(const NotifyIconData& data) {
    if (!QSystemTrayIcon::isSystemTrayAvailable() || icons_.count(data.uID) != 0) {
        return false;
    }
    Entry& entry = icons_[data.uID];
    entry.tray = std::make_unique<QSystemTrayIcon>();
    entry.window = data.hWnd;
    const std::uint32_t uID = data.uID;
    connect(entry.tray.get(), &QSystemTrayIcon::activated, this,
            [this, uID](QSystemTrayIcon::ActivationReason reason) { OnActivated(uID, reason); });
    Show(entry, data);
    entry.tray->show();
    FindXEmbedWidget(entry);
    return true;
}

bool QtNotificationArea::Modify(const NotifyIconData& data) {
    const auto it = icons_.find(data.uID);
    if (it == icons_.end()) {
        return false;
    }
    Show(it->second, data);
    return true;
}

bool QtNotificationArea::Delete(const NotifyIconData& data) {
    return icons_.erase(data.uID) == 1;  // destroying the QSystemTrayIcon takes it off the desktop
}

QPoint QtNotificationArea::CursorPos() const { return QCursor::pos(); }

QRect QtNotificationArea::IconGeometry(std::uint32_t uID) const {
    const auto it = icons_.find(uID);
    return it == icons_.end() ? QRect() : it->second.tray->geometry();
}

void QtNotificationArea::Show(Entry& entry, const NotifyIconData& data) {
    if (data.uFlags & NIF_MESSAGE) {
        entry.callbackMessage = data.uCallbackMessage;
    }
    if (data.uFlags & NIF_ICON) {
        entry.tray->setIcon(data.hIcon);
    }
    entry.tray->setToolTip((data.uFlags & NIF_TIP) ? data.Tip() : QString());
}

void QtNotificationArea::FindXEmbedWidget(Entry& entry) {
    // Qt makes the widget while showing the icon on an XEmbed host; the one that no other icon
    // of ours has claimed is this icon's. Without it, the host speaks StatusNotifierItem.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() != kXEmbedWidgetName) {
            continue;
        }
        bool claimed = false;
        for (const auto& [id, other] : icons_) {
            claimed = claimed || other.xembedWidget == widget;
        }
        if (!claimed) {
            entry.xembedWidget = widget;
            widget->setMouseTracking(true);  // moves without a button count too
            widget->installEventFilter(this);
            return;
        }
    }
}

bool QtNotificationArea::eventFilter(QObject* watched, QEvent* event) {
    if (!IsMouseEvent(event)) {
        return false;
    }
    for (const auto& [uID, entry] : icons_) {
        if (entry.xembedWidget == watched) {
            if (const std::uint32_t message = MouseMessage(event)) {
                Post(uID, message);
            }
            return true;  // Qt's own handling would report the same click again as an activation
        }
    }
    return false;
}

void QtNotificationArea::OnActivated(std::uint32_t uID, QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            Post(uID, WM_LBUTTONDOWN);
            Post(uID, WM_LBUTTONUP);
            break;
        case QSystemTrayIcon::DoubleClick:
            Post(uID, WM_LBUTTONDBLCLK);
            break;
        case QSystemTrayIcon::Context:
            Post(uID, WM_RBUTTONDOWN);
            Post(uID, WM_RBUTTONUP);
            break;
        case QSystemTrayIcon::MiddleClick:
            Post(uID, WM_MBUTTONDOWN);
            Post(uID, WM_MBUTTONUP);
            break;
        default:
            break;
    }
}

void QtNotificationArea::Post(std::uint32_t uID, std::uint32_t mouseMessage) {
    const auto it = icons_.find(uID);
    if (it == icons_.end() || it->second.window.isNull()) {
        return;
    }
    QCoreApplication::postEvent(it->second.window.data(),
                                new TrayMessageEvent(it->second.callbackMessage, uID, mouseMessage));
}

}  // namespace components
