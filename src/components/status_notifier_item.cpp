/*
 * Publishes one tray icon on the session bus and answers the host's property reads from the icon,
 * tip and menu path held here. The setters store a value and send a bare change signal, after
 * which the host reads the properties again. Calls from the host arrive in handleMessage, which
 * replies and passes them on through the activated signal. The constructor puts the menu, the
 * object and the service name on the bus before it registers with the watcher, and the destructor
 * takes the object and menu down before it gives up the connection.
 */
#include "components/status_notifier_item.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

#include "components/dbus_menu_exporter.h"
#include "components/dbus_tray_types.h"

namespace components {

namespace {

const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

}  // namespace

// Both names carry the uID: process 4321 with uID 7 gets the service
// org.kde.StatusNotifierItem-4321-7. connectToBus hands back an existing connection when the name
// is already in use, so two live items in one process must not share a uID. connection_ is built
// from connectionName_, so the name has to stay declared before it.
StatusNotifierItem::StatusNotifierItem(std::uint32_t uID, QObject* parent)
    : QDBusVirtualObject(parent),
      connectionName_(QStringLiteral("kelvane-status-notifier-item-%1").arg(uID)),
      serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(uID)),
      connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)) {
    // QtDBus can marshal custom structures such as the tooltip only once their types are
    // registered, so this comes before anything is exported.
    RegisterDBusTrayTypes();
    menu_ = std::make_unique<DBusMenuExporter>(connection_, kMenuPath);
    // SingleNode limits this object to its own path; the menu answers separately on /MenuBar.
    connection_.registerVirtualObject(kItemPath, this, QDBusConnection::SingleNode);
    connection_.registerService(serviceName_);
    // Comes last because a host may read the item as soon as the watcher announces it.
    Register();
}

StatusNotifierItem::~StatusNotifierItem() {
    connection_.unregisterObject(kItemPath);
    // The exporter was given this connection, so it goes while the connection is still up.
    menu_.reset();
    // Drops the connection by name; the link itself closes once the last QDBusConnection copy,
    // connection_ included, is gone, and the bus then frees the service name.
    QDBusConnection::disconnectFromBus(connectionName_);
}

// Blocks the caller until the watcher answers, for at most 5 seconds. An error reply, a timeout or
// a missing connection all count as failure. Each call overwrites the earlier result, so a failed
// repeat turns Registered() false and QtNotificationArea asks again at a later poll.
bool StatusNotifierItem::Register() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("RegisterStatusNotifierItem"));
    // Only the service name is sent, so the host has to find the object at the customary path in
    // kItemPath.
    call << serviceName_;
    registered_ = connection_.isConnected() &&
                  connection_.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    return registered_;
}

void StatusNotifierItem::SetIcon(const QIcon& icon) {
    icon_ = icon;
    Signal("NewIcon");
}

void StatusNotifierItem::SetToolTip(const QString& tip) {
    // QtNotificationArea sets the tip on every modify, so an unchanged one must not make the host
    // read everything again.
    if (tip == tip_) return;
    tip_ = tip;
    Signal("NewToolTip");
    // The title is derived from the tip, so both have changed.
    Signal("NewTitle");
}

// The Menu property names the same path whichever menu is set, so the item itself has no change to
// announce.
void StatusNotifierItem::SetMenu(QMenu* menu) { menu_->SetMenu(menu); }

void StatusNotifierItem::Signal(const char* name) {
    connection_.send(QDBusMessage::createSignal(kItemPath, kItemInterface, QString::fromLatin1(name)));
}

// Built afresh for each properties call, so it shows the current state. The value types must match
// the signatures in introspect: even the unused pixmaps are typed empty lists, as an untyped value
// could not be sent as a(iiay).
QVariantMap StatusNotifierItem::Properties() const {
    const QString title = tip_.isEmpty() ? QCoreApplication::applicationName() : tip_;
    return {{QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
            {QStringLiteral("Id"), QCoreApplication::applicationName()},
            {QStringLiteral("Title"), title},
            {QStringLiteral("Status"), QStringLiteral("Active")},
            {QStringLiteral("WindowId"), 0},
            {QStringLiteral("IconThemePath"), QString()},
            {QStringLiteral("IconName"), QString()},
            {QStringLiteral("IconPixmap"), QVariant::fromValue(ToSniPixmaps(icon_))},
            {QStringLiteral("OverlayIconName"), QString()},
            {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(SniIconPixmaps())},
            {QStringLiteral("AttentionIconName"), QString()},
            {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(SniIconPixmaps())},
            {QStringLiteral("AttentionMovieName"), QString()},
            {QStringLiteral("ToolTip"),
             QVariant::fromValue(SniToolTip{QString(), SniIconPixmaps(), tip_, QString()})},
            {QStringLiteral("ItemIsMenu"), false},
            {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(kMenuPath))}};
}

// A virtual object gets no generated description, so this text is kept by hand and has to change
// together with Properties and handleMessage.
QString StatusNotifierItem::introspect(const QString&) const {
    return QStringLiteral(
        "<interface name=\"org.kde.StatusNotifierItem\">"
        "<property name=\"Category\" type=\"s\" access=\"read\"/>"
        "<property name=\"Id\" type=\"s\" access=\"read\"/>"
        "<property name=\"Title\" type=\"s\" access=\"read\"/>"
        "<property name=\"Status\" type=\"s\" access=\"read\"/>"
        "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
        "<property name=\"IconThemePath\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>"
        "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
        "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
        "<property name=\"Menu\" type=\"o\" access=\"read\"/>"
        "<method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
        "<method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
        "<method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
        "<method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>"
        "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/><signal name=\"NewAttentionIcon\"/>"
        "<signal name=\"NewOverlayIcon\"/><signal name=\"NewToolTip\"/>"
        "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"
        "</interface>");
}

// Returning false tells QtDBus that the call was not handled here, and it then answers the caller
// with an error.
bool StatusNotifierItem::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString member = message.member();
    const QVariantList args = message.arguments();
    if (message.interface() == kProperties) return AnswerPropertiesCall(message, connection, Properties());
    // D-Bus allows a method call without an interface; such a call is matched by its member name
    // alone.
    if (!message.interface().isEmpty() && message.interface() != kItemInterface) return false;

    // Stays Unknown for Scroll, which is accepted and answered but not reported as an activation.
    QSystemTrayIcon::ActivationReason reason = QSystemTrayIcon::Unknown;
    if (member == QStringLiteral("Activate")) {
        reason = QSystemTrayIcon::Trigger;
    } else if (member == QStringLiteral("ContextMenu")) {
        reason = QSystemTrayIcon::Context;
    } else if (member == QStringLiteral("SecondaryActivate")) {
        reason = QSystemTrayIcon::MiddleClick;
    } else if (member != QStringLiteral("Scroll")) {
        return false;
    }
    // The reply goes out before the signal, so the host does not wait while a slot runs, for
    // instance one that opens a menu.
    connection.send(message.createReply());
    if (reason != QSystemTrayIcon::Unknown) emit activated(reason);
    return true;
}

}  // namespace components
