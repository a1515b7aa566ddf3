#pragma once
// One icon as a StatusNotifierItem of our own (org.kde.StatusNotifierItem on /StatusNotifierItem,
// its menu over dbusmenu on /MenuBar), on a session-bus connection of its own, registered with
// the desktop's org.kde.StatusNotifierWatcher. Qt decides once per process whether it speaks
// StatusNotifierItem; this serves hosts that appear after that decision. The host's requests
// arrive as Qt's activation reasons: Activate as Trigger, ContextMenu as Context,
// SecondaryActivate as MiddleClick.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QIcon>
#include <QSystemTrayIcon>
#include <cstdint>
#include <memory>

class QMenu;

namespace components {

class DBusMenuExporter;

class StatusNotifierItem : public QDBusVirtualObject {
    Q_OBJECT

public:
    // Connects to the session bus and registers with the watcher; see Registered().
    explicit StatusNotifierItem(std::uint32_t uID, QObject* parent = nullptr);
    // Leaves the bus, which takes the item off the host.
    ~StatusNotifierItem() override;

    // True when the watcher has taken the item.
    bool Registered() const { return registered_; }
    // Registers with the watcher again (a host that restarted forgets its items).
    bool Register();

    void SetIcon(const QIcon& icon);
    void SetToolTip(const QString& tip);
    void SetMenu(QMenu* menu);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);

private:
    QVariantMap Properties() const;
    void Signal(const char* name);

    QString connectionName_;
    QString serviceName_;
    QDBusConnection connection_;
    std::unique_ptr<DBusMenuExporter> menu_;
    QIcon icon_;
    QString tip_;
    bool registered_ = false;
};

}  // namespace components
