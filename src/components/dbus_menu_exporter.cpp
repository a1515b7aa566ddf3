/*
 * Serves a QMenu over D-Bus as a com.canonical.dbusmenu object at one path. Calls arrive in
 * handleMessage, which reads the live QAction objects for each answer, so no copy of the menu is
 * kept; what persists is the watched menu, the table of action ids and a revision number. Ids are
 * given out while a layout is built, so a peer has to fetch the layout before it can name an item
 * in other calls. Changes to the watched menu's actions reach the event filter, which raises the
 * revision and signals peers to fetch again. Clicks trigger the QAction later, from the event
 * loop.
 */
#include "components/dbus_menu_exporter.h"

#include <QAction>
#include <QActionGroup>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QEvent>
#include <QMenu>
#include <QTimer>

namespace components {

namespace {

const QString kInterface = QStringLiteral("com.canonical.dbusmenu");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// dbusmenu marks the accelerator with "_": "終了(&X)" reads "終了(_X)", "&&" a plain "&", and
// a plain "_" is doubled.
QString DBusMenuLabel(const QString& text) {
    QString label;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'&') {
            // The bound is tested first, so a lone "&" at the end of the text takes the
            // accelerator branch.
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                label += u'&';
                // Steps over the second "&" of the pair; read again, it would turn "A&&B" into
                // "A&_B" instead of "A&B".
                ++i;
            } else {
                label += u'_';
            }
        } else if (c == u'_') {
            label += QStringLiteral("__");
        } else {
            label += c;
        }
    }
    return label;
}

QVariantMap MenuProperties() {
    // The "u" suffix makes the variant unsigned, as the type "u" in introspect() declares; a plain
    // 3 would travel as "i".
    return {{QStringLiteral("Version"), 3u},
            {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
            {QStringLiteral("Status"), QStringLiteral("normal")},
            {QStringLiteral("IconThemePath"), QStringList()}};
}

}  // namespace

DBusMenuExporter::DBusMenuExporter(const QDBusConnection& connection, const QString& path, QObject* parent)
    : QDBusVirtualObject(parent), connection_(connection), path_(path) {
    RegisterDBusTrayTypes();
    // SingleNode: the object answers for this path alone, not for paths below it.
    connection_.registerVirtualObject(path_, this, QDBusConnection::SingleNode);
}

DBusMenuExporter::~DBusMenuExporter() { connection_.unregisterObject(path_); }

// Setting the same menu again is a no-op and leaves the revision alone. A null menu is allowed:
// peers are still signalled, and the next layout is a root without children. menu_ turns null by
// itself when its menu is destroyed, so the filter is never removed from a dead object.
void DBusMenuExporter::SetMenu(QMenu* menu) {
    if (menu == menu_) return;
    if (!menu_.isNull()) menu_->removeEventFilter(this);
    menu_ = menu;
    if (menu != nullptr) menu->installEventFilter(this);
    LayoutChanged();
}

bool DBusMenuExporter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionChanged:
        case QEvent::ActionRemoved:
            LayoutChanged();
            break;
        default:
            break;
    }
    // The filter only watches: the event goes on to the menu, which needs it for its own upkeep.
    return QDBusVirtualObject::eventFilter(watched, event);
}

// The revision rises before the signal is built, so the signal carries the number that the next
// GetLayout returns. The 0 after it is the root's id: the whole tree is to be fetched again,
// whichever action changed.
void DBusMenuExporter::LayoutChanged() {
    ++revision_;
    QDBusMessage signal = QDBusMessage::createSignal(path_, kInterface, QStringLiteral("LayoutUpdated"));
    signal << revision_ << 0;
    connection_.send(signal);
}

// Gives an action its id at first sight and the same one from then on. When destroyed() is emitted
// the QAction part is already gone, so the pointer serves only as the key to remove.
int DBusMenuExporter::IdOf(QAction* action) {
    auto it = ids_.find(action);
    if (it == ids_.end()) {
        it = ids_.insert(action, nextId_++);
        // An action that goes away gives up its id; ids are never reused.
        connect(action, &QObject::destroyed, this, [this, action] { ids_.remove(action); });
    }
    return it.value();
}

// Searches the table by value, which spares a second, reverse table to keep in step. Null for an
// id never given out or whose action is gone.
QAction* DBusMenuExporter::ActionOf(int id) const {
    for (auto it = ids_.cbegin(); it != ids_.cend(); ++it) {
        if (it.value() == id) return it.key();
    }
    return nullptr;
}

// Id 0 is the root, which has no action of its own. Null means no menu set, an unknown id or an
// item without a submenu; Layout() takes each as "no children".
QMenu* DBusMenuExporter::MenuOf(int id) const {
    if (id == 0) return menu_.data();
    QAction* action = ActionOf(id);
    return action != nullptr ? action->menu() : nullptr;
}

QVariantMap DBusMenuExporter::Properties(QAction* action) const {
    QVariantMap properties;
    if (action->isSeparator()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        properties.insert(QStringLiteral("label"), DBusMenuLabel(action->text()));
    }
    properties.insert(QStringLiteral("enabled"), action->isEnabled());
    properties.insert(QStringLiteral("visible"), action->isVisible());
    if (action->menu() != nullptr)
        properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    if (action->isCheckable()) {
        // Only an exclusive group makes radio items; a checkable action in a non-exclusive group
        // still shows a check mark.
        const bool radio = action->actionGroup() != nullptr && action->actionGroup()->isExclusive();
        properties.insert(QStringLiteral("toggle-type"),
                          radio ? QStringLiteral("radio") : QStringLiteral("checkmark"));
        properties.insert(QStringLiteral("toggle-state"), action->isChecked() ? 1 : 0);
    }
    return properties;
}

// A negative depth means no limit and stays -1 all the way down; 0 returns the item without
// children. With id 0 and depth 1, the root lists its items, and each of those is built with depth
// 0 and stops there, even if it has a submenu.
DBusMenuLayoutItem DBusMenuExporter::Layout(int id, QMenu* menu, int depth) {
    DBusMenuLayoutItem item;
    item.id = id;
    if (id == 0) {
        item.properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (QAction* action = ActionOf(id)) {
        item.properties = Properties(action);
    }
    if (menu == nullptr || depth == 0) return item;
    for (QAction* action : menu->actions()) {
        // IdOf() runs before the nested call, so ActionOf() there already finds the new id.
        item.children.append(Layout(IdOf(action), action->menu(), depth < 0 ? -1 : depth - 1));
    }
    return item;
}

void DBusMenuExporter::HandleEvent(int id, const QString& eventId) {
    if (eventId != QStringLiteral("clicked")) return;
    // Triggered from the event loop, after the answer has left.
    QPointer<QAction> action = ActionOf(id);
    // The action may be deleted or disabled before the timer fires, so both are checked then, not
    // now. An unknown id gives a null pointer and ends here too.
    QTimer::singleShot(0, this, [action] {
        if (!action.isNull() && action->isEnabled()) action->trigger();
    });
}

// Kept by hand in step with handleMessage(): the "in" arguments here are the counts tested there,
// such as four for Event.
QString DBusMenuExporter::introspect(const QString&) const {
    return QStringLiteral(
        "<interface name=\"com.canonical.dbusmenu\">"
        "<property name=\"Version\" type=\"u\" access=\"read\"/>"
        "<property name=\"TextDirection\" type=\"s\" access=\"read\"/>"
        "<property name=\"Status\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconThemePath\" type=\"as\" access=\"read\"/>"
        "<method name=\"GetLayout\"><arg type=\"i\" name=\"parentId\" direction=\"in\"/>"
        "<arg type=\"i\" name=\"recursionDepth\" direction=\"in\"/>"
        "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
        "<arg type=\"u\" name=\"revision\" direction=\"out\"/>"
        "<arg type=\"(ia{sv}av)\" name=\"layout\" direction=\"out\"/></method>"
        "<method name=\"GetGroupProperties\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
        "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
        "<arg type=\"a(ia{sv})\" name=\"properties\" direction=\"out\"/></method>"
        "<method name=\"GetProperty\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
        "<arg type=\"s\" name=\"name\" direction=\"in\"/><arg type=\"v\" name=\"value\" "
        "direction=\"out\"/></method>"
        "<method name=\"Event\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
        "<arg type=\"s\" name=\"eventId\" direction=\"in\"/><arg type=\"v\" name=\"data\" direction=\"in\"/>"
        "<arg type=\"u\" name=\"timestamp\" direction=\"in\"/></method>"
        "<method name=\"EventGroup\"><arg type=\"a(isvu)\" name=\"events\" direction=\"in\"/>"
        "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>"
        "<method name=\"AboutToShow\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
        "<arg type=\"b\" name=\"needUpdate\" direction=\"out\"/></method>"
        "<method name=\"AboutToShowGroup\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
        "<arg type=\"ai\" name=\"updatesNeeded\" direction=\"out\"/>"
        "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>"
        "<signal name=\"ItemsPropertiesUpdated\"><arg type=\"a(ia{sv})\" name=\"updatedProps\"/>"
        "<arg type=\"a(ias)\" name=\"removedProps\"/></signal>"
        "<signal name=\"LayoutUpdated\"><arg type=\"u\" name=\"revision\"/><arg type=\"i\" "
        "name=\"parent\"/></signal>"
        "<signal name=\"ItemActivationRequested\"><arg type=\"i\" name=\"id\"/>"
        "<arg type=\"u\" name=\"timestamp\"/></signal>"
        "</interface>");
}

// Returning false leaves the call unhandled, and QtDBus answers it with an error. That covers
// unknown members and, where arguments are read, a wrong number of them.
bool DBusMenuExporter::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString member = message.member();
    const QVariantList args = message.arguments();
    if (message.interface() == kProperties)
        return AnswerPropertiesCall(message, connection, MenuProperties());
    // D-Bus lets a caller omit the interface; such a call is matched by its member name alone.
    if (!message.interface().isEmpty() && message.interface() != kInterface) return false;

    if (member == QStringLiteral("GetLayout") && args.size() == 3) {
        const int parent = args[0].toInt();
        const DBusMenuLayoutItem layout = Layout(parent, MenuOf(parent), args[1].toInt());
        connection.send(message.createReply(QVariantList{revision_, QVariant::fromValue(layout)}));
    } else if (member == QStringLiteral("GetGroupProperties") && args.size() == 2) {
        DBusMenuItemPropertiesList list;
        for (int id : qdbus_cast<QList<int>>(args[0])) {
            // Ids without an action are left out of the list rather than failing the call.
            if (QAction* action = ActionOf(id)) list.append({id, Properties(action)});
        }
        connection.send(message.createReply(QVariant::fromValue(list)));
    } else if (member == QStringLiteral("GetProperty") && args.size() == 2) {
        QAction* action = ActionOf(args[0].toInt());
        const QVariant value = action != nullptr ? Properties(action).value(args[1].toString()) : QVariant();
        // Invalid means an unknown id or a property the item lacks; a property whose value is
        // false is still valid and is sent.
        if (!value.isValid()) return false;
        // The QDBusVariant wrapper makes the reply's type "v", as declared, instead of the bare
        // type of the value.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
    } else if (member == QStringLiteral("Event") && args.size() == 4) {
        // The answer goes out first: the item's handler may run a dialog or end the program.
        connection.send(message.createReply());
        HandleEvent(args[0].toInt(), args[1].toString());
    } else if (member == QStringLiteral("EventGroup") && args.size() == 1) {
        QList<std::pair<int, QString>> events;
        const QDBusArgument group = args[0].value<QDBusArgument>();
        group.beginArray();
        while (!group.atEnd()) {
            int id = 0;
            QString eventId;
            QDBusVariant data;
            uint timestamp = 0;
            group.beginStructure();
            // The fields must be read in the order of the signature (isvu), all four of them,
            // though only the id and the event's name are kept.
            group >> id >> eventId >> data >> timestamp;
            group.endStructure();
            events.append({id, eventId});
        }
        group.endArray();
        QList<int> unknown;
        for (const auto& [id, eventId] : events) {
            // Collected before any event is carried out, since a reply has to leave first, as for
            // Event. Unknown ids still go through HandleEvent() below, which does nothing for
            // them.
            if (ActionOf(id) == nullptr) unknown.append(id);
        }
        connection.send(message.createReply(QVariant::fromValue(unknown)));
        for (const auto& [id, eventId] : events) HandleEvent(id, eventId);
    } else if (member == QStringLiteral("AboutToShow")) {
        // No update is needed before showing: layout changes are signalled when they happen.
        connection.send(message.createReply(false));
    } else if (member == QStringLiteral("AboutToShowGroup")) {
        // Two empty lists, updatesNeeded and idErrors; the outer QVariantList makes them two
        // separate output arguments.
        connection.send(message.createReply(
            QVariantList{QVariant::fromValue(QList<int>()), QVariant::fromValue(QList<int>())}));
    } else {
        return false;
    }
    return true;
}

}  // namespace components
