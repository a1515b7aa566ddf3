#pragma once
// A QMenu published over dbusmenu (com.canonical.dbusmenu, version 3) on one object path, so that
// a StatusNotifierItem host draws the menu itself: the layout with each item's label (the "&"
// of an accelerator becomes dbusmenu's "_"), separators, enabled and visible states and check
// marks; a "clicked" event triggers the item's action. The menu is only read, never shown here.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>

#include "components/dbus_tray_types.h"

class QAction;
class QMenu;

namespace components {

class DBusMenuExporter : public QDBusVirtualObject {
    Q_OBJECT

public:
    DBusMenuExporter(const QDBusConnection& connection, const QString& path, QObject* parent = nullptr);
    ~DBusMenuExporter() override;

    // The menu to publish; none publishes an empty menu.
    void SetMenu(QMenu* menu);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int IdOf(QAction* action);
    QAction* ActionOf(int id) const;
    QMenu* MenuOf(int id) const;  // the root menu for 0, a submenu for its item's id
    DBusMenuLayoutItem Layout(int id, QMenu* menu, int depth);
    QVariantMap Properties(QAction* action) const;
    void LayoutChanged();
    void HandleEvent(int id, const QString& eventId);

    QDBusConnection connection_;
    QString path_;
    QPointer<QMenu> menu_;
    QHash<QAction*, int> ids_;
    int nextId_ = 1;  // 0 is the root
    uint revision_ = 1;
};

}  // namespace components
