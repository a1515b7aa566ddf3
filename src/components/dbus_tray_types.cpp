/*
 * Marshals the tray and menu structures to and from D-Bus, turns a QIcon into the raw pictures
 * such messages carry, and answers property reads from a map. QtDBus reaches the stream operators
 * through the meta-type registration, so that must run before these types are sent or received.
 * Each << and its >> keep the same field order, because that order is the wire signature.
 */
#include "components/dbus_tray_types.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

namespace components {

// The static's initializer runs once, however often this is called.
void RegisterDBusTrayTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<SniIconPixmap>();
        qDBusRegisterMetaType<SniIconPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<QList<DBusMenuLayoutItem>>();
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
        return true;
    }();
    (void)registered;
}

// A null icon yields an empty list: it offers no sizes, and the fallback sizes then give null
// images, which are skipped.
SniIconPixmaps ToSniPixmaps(const QIcon& icon) {
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty()) sizes = {QSize(22, 22), QSize(32, 32)};
    SniIconPixmaps pixmaps;
    for (const QSize& size : sizes) {
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) continue;
        SniIconPixmap pixmap{image.width(), image.height(), QByteArray()};
        // A 22 x 22 picture takes 22 * 22 * 4 = 1936 bytes; the cast makes the product a qsizetype
        // instead of an int.
        pixmap.argb.resize(static_cast<qsizetype>(image.width()) * image.height() * 4);
        char* out = pixmap.argb.data();
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
            // An ARGB32 pixel is the number 0xAARRGGBB, so big-endian storage gives A, R, G, B on
            // any host: 0x80FF0000 becomes 80 FF 00 00.
            for (int x = 0; x < image.width(); ++x, out += 4) qToBigEndian(row[x], out);
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniIconPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniIconPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip) {
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip) {
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

// Marshalling a child runs this operator again. The array is opened with its element type, so an
// item without children still writes a correctly typed empty array.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    // The children are variants, each holding a whole item again.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    item.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // A nested structure arrives in the variant as an undecoded QDBusArgument; qdbus_cast runs
        // this operator on it, one recursion per menu level.
        item.children.append(qdbus_cast<DBusMenuLayoutItem>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

bool AnswerPropertiesCall(const QDBusMessage& message, const QDBusConnection& connection,
                          const QVariantMap& properties) {
    const QVariantList args = message.arguments();
    if (message.member() == QStringLiteral("GetAll")) {
        connection.send(message.createReply(properties));
        return true;
    }
    if (message.member() != QStringLiteral("Get") || args.size() != 2) return false;
    // Get passes the interface, then the property name; a name missing from the map gives an
    // invalid QVariant.
    const QVariant value = properties.value(args[1].toString());
    if (!value.isValid()) return false;
    // Get returns type v, so the value is wrapped; sent bare, it would carry its own type's
    // signature.
    connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
    return true;
}

}  // namespace components
