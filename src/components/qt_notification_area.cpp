#include "components/qt_notification_area.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include "components/status_notifier_item.h"
#include "components/tray_message_event.h"
#include "components/window_messages.h"
#include "platform/session/window_origin.h"

namespace components {

namespace {

const QString kXEmbedWidgetName = QStringLiteral("QSystemTrayIconSys");
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int kPollMs = 1000;
// How long the watcher may take to answer before it counts as not there yet.
constexpr int kWatcherAnswerMs = 1000;

bool WatcherOnBus() {
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus != nullptr && bus->isServiceRegistered(kWatcherService);
}

// Qt's own test: a watcher with a host registered. A watcher that does not answer yet (its name
// is on the bus before its object) counts as none.
bool StatusNotifierHostRegistered() {
    if (!WatcherOnBus()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kWatcherAnswerMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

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

QtNotificationArea::QtNotificationArea(QObject* parent) : QObject(parent) {
    // Asking Qt first makes it take its once-per-process decision now; ours is made right after
    // it on the same facts.
    const bool qtHasTray = QSystemTrayIcon::isSystemTrayAvailable();
    qtSpeaksStatusNotifierItem_ = qtHasTray && StatusNotifierHostRegistered();
    watcherPresent_ = WatcherOnBus();

    if (QDBusConnection::sessionBus().isConnected()) {
        watcher_ = new QDBusServiceWatcher(kWatcherService, QDBusConnection::sessionBus(),
                                           QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { WatcherAppeared(); });
        connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
            watcherPresent_ = false;
            UpdateHostPresent();
        });
    }
    connect(&poll_, &QTimer::timeout, this, [this] { UpdateHostPresent(); });
    poll_.start(kPollMs);
    UpdateHostPresent();
}

QtNotificationArea::~QtNotificationArea() = default;

bool QtNotificationArea::Add(const NotifyIconData& data) {
    if (icons_.count(data.uID) != 0) {
        return false;
    }
    // A host that started after Qt's decision only hears of our own item.
    const bool ownItem = lateHostPresent_;
    if (!ownItem && !QSystemTrayIcon::isSystemTrayAvailable()) {
        return false;
    }
    Entry entry;
    entry.window = data.hWnd;
    const std::uint32_t uID = data.uID;
    if (ownItem) {
        entry.item = std::make_unique<StatusNotifierItem>(uID);
        if (!entry.item->Registered()) {
            return false;
        }
        connect(entry.item.get(), &StatusNotifierItem::activated, this,
                [this, uID](QSystemTrayIcon::ActivationReason reason) { OnActivated(uID, reason); });
    } else {
        entry.tray = std::make_unique<QSystemTrayIcon>();
        connect(entry.tray.get(), &QSystemTrayIcon::activated, this,
                [this, uID](QSystemTrayIcon::ActivationReason reason) { OnActivated(uID, reason); });
    }
    Entry& added = icons_[uID] = std::move(entry);
    Show(added, data);
    if (added.tray) {
        added.tray->show();
        FindXEmbedWidget(added);
    }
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
    return icons_.erase(data.uID) == 1;  // destroying the icon takes it off the desktop
}

QPoint QtNotificationArea::CursorPos() const {
    if (platform::ScreenPositionsKnown()) return QCursor::pos();
    // The pointer is over the host when it calls us, and Wayland tells a program where the pointer
    // is only over its own windows: Qt's answer is the spot where it last left ours, anywhere.
    // A menu opens in the middle of our shown window instead (the compositor keeps it on the
    // screen), else in the middle of the screen.
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (widget->isVisible() && (type == Qt::Window || type == Qt::Tool || type == Qt::Dialog))
            return widget->geometry().center();
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry().center() : QPoint();
}

void QtNotificationArea::WatchHost(std::function<void(bool present)> handler) {
    hostHandler_ = std::move(handler);
}

QRect QtNotificationArea::IconGeometry(std::uint32_t uID) const {
    const auto it = icons_.find(uID);
    return it == icons_.end() || !it->second.tray ? QRect() : it->second.tray->geometry();
}

bool QtNotificationArea::IsOwnStatusNotifierItem(std::uint32_t uID) const {
    const auto it = icons_.find(uID);
    return it != icons_.end() && it->second.item != nullptr;
}

void QtNotificationArea::Show(Entry& entry, const NotifyIconData& data) {
    if (data.uFlags & NIF_MESSAGE) {
        entry.callbackMessage = data.uCallbackMessage;
    }
    const QString tip = (data.uFlags & NIF_TIP) ? data.Tip() : QString();
    if (entry.item) {
        if (data.uFlags & NIF_ICON) {
            entry.item->SetIcon(data.hIcon);
        }
        entry.item->SetToolTip(tip);
        entry.item->SetMenu(data.hMenu);
        return;
    }
    if (data.uFlags & NIF_ICON) {
        entry.tray->setIcon(data.hIcon);
    }
    entry.tray->setToolTip(tip);
    // Qt publishes the menu over dbusmenu; an XEmbed icon keeps opening it through our messages.
    if (qtSpeaksStatusNotifierItem_) {
        entry.tray->setContextMenu(data.hMenu);
    }
}

void QtNotificationArea::WatcherAppeared() {
    watcherPresent_ = true;
    // A host that restarted has forgotten our items.
    for (auto& [uID, entry] : icons_) {
        if (entry.item) entry.item->Register();
    }
    UpdateHostPresent();
}

void QtNotificationArea::UpdateHostPresent() {
    // A watcher that came between the first look and the bus watch being set up is found here.
    if (!watcherPresent_ && watcher_ != nullptr && WatcherOnBus()) {
        WatcherAppeared();
        return;
    }
    if (watcherPresent_) {
        // A registration can fail while the watcher is still starting (its name is there before
        // its object) or too busy to answer: it is asked again at each poll.
        for (auto& [uID, entry] : icons_) {
            if (entry.item && !entry.item->Registered()) entry.item->Register();
        }
    }
    bool present = watcherPresent_;
    if (!qtSpeaksStatusNotifierItem_) {
        // Our own item shows only where a host stands behind the watcher; until one does, the
        // window stays within reach as an ordinary window.
        lateHostPresent_ = watcherPresent_ && StatusNotifierHostRegistered();
        present = lateHostPresent_ || QSystemTrayIcon::isSystemTrayAvailable();
        // Qt docks an icon in an XEmbed tray that appeared after it was added; find its widget.
        for (auto& [uID, entry] : icons_) {
            if (entry.tray && entry.xembedWidget.isNull()) FindXEmbedWidget(entry);
        }
    }
    if (present == hostPresent_) return;
    hostPresent_ = present;
    if (hostHandler_) hostHandler_(present);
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
