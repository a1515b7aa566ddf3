#pragma once
// The D-Bus structures of a StatusNotifierItem and of dbusmenu, with their QtDBus marshalling:
//   an icon picture  (iiay)            width, height, ARGB32 pixels in network byte order
//   a tool tip       (sa(iiay)ss)      icon name, pictures, title, text
//   a menu item      (ia{sv}av)        id, properties, children (each a variant of the same)
//   item properties  (ia{sv})          id, properties
// RegisterDBusTrayTypes() makes them known to QtDBus; call it before the first use.

#include <QByteArray>
#include <QDBusArgument>
#include <QList>
#include <QString>
#include <QVariantMap>

class QDBusConnection;
class QDBusMessage;
class QIcon;

namespace components {

struct SniIconPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;  // width x height pixels, 4 bytes each: A, R, G, B
};
using SniIconPixmaps = QList<SniIconPixmap>;

struct SniToolTip {
    QString iconName;
    SniIconPixmaps pixmaps;
    QString title;
    QString text;
};

struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

struct DBusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;

void RegisterDBusTrayTypes();

// Every picture size that the icon holds (or 22 and 32 for a scalable one), as StatusNotifierItem
// pictures.
SniIconPixmaps ToSniPixmaps(const QIcon& icon);

// Answers a call of the org.freedesktop.DBus.Properties interface (Get, GetAll) from `properties`.
// False for another method or an unknown property: QtDBus then answers with an error.
bool AnswerPropertiesCall(const QDBusMessage& message, const QDBusConnection& connection,
                          const QVariantMap& properties);

QDBusArgument& operator<<(QDBusArgument& argument, const SniIconPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniIconPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item);

}  // namespace components

Q_DECLARE_METATYPE(components::SniIconPixmap)
Q_DECLARE_METATYPE(components::SniToolTip)
Q_DECLARE_METATYPE(components::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(components::DBusMenuItemProperties)
