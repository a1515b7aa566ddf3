#pragma once
// The desktop's notification area through QSystemTrayIcon, and through a StatusNotifierItem of
// our own where Qt cannot reach the host: one of them per icon, showing the record's picture,
// tip and menu.
//
// Which host: Qt decides once per process, when the area is made, whether it speaks
// StatusNotifierItem (a host was registered with org.kde.StatusNotifierWatcher then). If it does,
// every icon goes through Qt, which also exports the record's menu over dbusmenu. If it does not,
// an icon added while a host is registered with the watcher is our own StatusNotifierItem (a host
// that started later), and otherwise Qt's XEmbed icon, which docks in any XEmbed tray, also one
// that appears later. Without any host an add is refused. HostPresent follows the watcher and its
// hosts on the bus and the XEmbed tray selection.
//
// Mouse messages: on an XEmbed host Qt draws each icon in a top-level widget named
// "QSystemTrayIconSys"; an event filter on it turns the raw presses, releases, double clicks and
// moves into the messages of the tray table, and Qt's own menu handling never runs. A
// StatusNotifierItem host gives activation reasons instead, reported as: a click (Activate) as
// left down and up, a double click as WM_LBUTTONDBLCLK, the context request as right down and up,
// a middle click (SecondaryActivate) as middle down and up. Messages are posted to the record's
// window, as the shell does.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "components/notification_area.h"

class QDBusServiceWatcher;
class QWidget;

namespace components {

class StatusNotifierItem;

class QtNotificationArea : public QObject, public NotificationArea {
    Q_OBJECT

public:
    explicit QtNotificationArea(QObject* parent = nullptr);
    ~QtNotificationArea() override;

    // Refused when the desktop has no notification area or the ID is taken.
    bool Add(const NotifyIconData& data) override;
    bool Modify(const NotifyIconData& data) override;
    bool Delete(const NotifyIconData& data) override;
    QPoint CursorPos() const override;
    bool HostPresent() const override { return hostPresent_; }
    void WatchHost(std::function<void(bool present)> handler) override;

    // Where the icon uID is shown on the screen; empty when it is not in the area, not docked,
    // or shown by a StatusNotifierItem host (which keeps the place to itself).
    QRect IconGeometry(std::uint32_t uID) const;
    // True when the icon uID is our own StatusNotifierItem.
    bool IsOwnStatusNotifierItem(std::uint32_t uID) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        std::unique_ptr<QSystemTrayIcon> tray;
        std::unique_ptr<StatusNotifierItem> item;
        QPointer<QObject> window;
        std::uint32_t callbackMessage = 0;
        QPointer<QWidget> xembedWidget;  // Qt's own widget on an XEmbed host, when there is one
    };

    void Show(Entry& entry, const NotifyIconData& data);
    void FindXEmbedWidget(Entry& entry);
    void OnActivated(std::uint32_t uID, QSystemTrayIcon::ActivationReason reason);
    void Post(std::uint32_t uID, std::uint32_t mouseMessage);
    void WatcherAppeared();
    void UpdateHostPresent();

    std::map<std::uint32_t, Entry> icons_;
    bool qtSpeaksStatusNotifierItem_ = false;
    bool watcherPresent_ = false;
    bool lateHostPresent_ = false;  // a host Qt does not speak to, as the last look found it
    bool hostPresent_ = false;
    std::function<void(bool)> hostHandler_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QTimer poll_;  // the XEmbed tray selection has no signal that Qt passes on
};

}  // namespace components
