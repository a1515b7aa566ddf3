#include "platform/desktop/session_screen_saver.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace platform {
namespace {

struct Service {
    const char* name;  // also the interface name
    const char* path;
};

constexpr Service kFreedesktop{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"};
constexpr Service kGnome{"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"};

// A screen saver that does not answer within this bound counts as absent; the change timer must
// not hang on it.
constexpr int kReplyTimeoutMs = 1000;

}  // namespace

std::optional<bool> SessionScreenSaverActive(ScreenSaverServices services) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    for (const Service& service : {kFreedesktop, kGnome}) {
        if (services == ScreenSaverServices::GnomeOnly && service.name != kGnome.name) continue;
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service.name),
                                                           QString::fromLatin1(service.path),
                                                           QString::fromLatin1(service.name), "GetActive");
        QDBusMessage reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
            return reply.arguments().constFirst().toBool();
        }
    }
    return std::nullopt;
}

}  // namespace platform
