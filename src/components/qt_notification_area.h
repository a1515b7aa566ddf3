#pragma once
// The desktop's notification area through QSystemTrayIcon: one QSystemTrayIcon per icon, showing
// the record's picture and tip.
//
// Mouse messages: on an XEmbed tray host (most X11 trays) Qt draws each icon in a top-level
// widget named "QSystemTrayIconSys"; an event filter on it turns the raw presses, releases,
// double clicks and moves into the messages of the tray table. Where a host speaks only
// StatusNotifierItem, Qt gives activation reasons instead, reported as: a click as left down and
// up, a double click as WM_LBUTTONDBLCLK, the context request as right down and up, a middle
// click as middle down and up. Messages are posted to the record's window, as the shell does.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>
#include <cstdint>
#include <map>
#include <memory>

#include "components/notification_area.h"

class QWidget;

namespace components {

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

    // Where the icon uID is shown on the screen; empty when it is not in the area or not docked.
    QRect IconGeometry(std::uint32_t uID) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        std::unique_ptr<QSystemTrayIcon> tray;
        QPointer<QObject> window;
        std::uint32_t callbackMessage = 0;
        QPointer<QWidget> xembedWidget;  // Qt's own widget on an XEmbed host, when there is one
    };

    void Show(Entry& entry, const NotifyIconData& data);
    void FindXEmbedWidget(Entry& entry);
    void OnActivated(std::uint32_t uID, QSystemTrayIcon::ActivationReason reason);
    void Post(std::uint32_t uID, std::uint32_t mouseMessage);

    std::map<std::uint32_t, Entry> icons_;
};

}  // namespace components
