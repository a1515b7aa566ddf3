/*
 * Checks how the state of the session's screen saver is asked for over D-Bus. Fake services are
 * put on a private bus, each answering with a fixed state, and the query is then made for both
 * choices of services. The result has three values: on, off, or empty when no service answers. The
 * private bus address has to be in the environment before the session bus is first opened, and
 * each row removes its services so that the next one starts with none.
 */
#include "platform/desktop/session_screen_saver.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <memory>

#include "support/core_application.h"
#include "support/desktop_components.h"
#include "support/scoped_env.h"

namespace {

using platform::ScreenSaverServices;
using platform::SessionScreenSaverActive;

// A screen saver service that answers GetActive with a fixed state.
class FakeScreenSaver : public QDBusVirtualObject {
public:
    FakeScreenSaver(QString interface, bool active) : interface_(std::move(interface)), active_(active) {}
    // The query does not depend on introspection data, so none is offered.
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Returning false tells QtDBus that the message was not handled, and the caller gets an
        // error. A query with the wrong interface or method therefore does not count as answered.
        if (message.interface() != interface_ || message.member() != "GetActive") return false;
        // A virtual object has to send its reply itself; returning true alone would leave the
        // caller waiting.
        connection.send(message.createReply(QVariantList{active_}));
        return true;
    }

private:
    QString interface_;
    bool active_;
};

// One fake service; its bus name also serves as its interface name.
struct Registration {
    const char* service;
    const char* path;
    bool active;
};

TEST(SessionScreenSaver, TheFirstServiceThatAnswersDecides) {
    testsupport::PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    const testsupport::ScopedEnv busEnv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
    testsupport::CoreApplication();
    // Qt opens this connection on first use and then keeps it, so the address must be set by now.
    QDBusConnection connection = QDBusConnection::sessionBus();
    ASSERT_TRUE(connection.isConnected());

    const Registration freedesktopOn{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", true};
    const Registration freedesktopOff{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", false};
    const Registration gnomeOn{"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", true};
    struct Case {
        const char* name;
        std::vector<Registration> services;
        std::optional<bool> freedesktopThenGnome;
        std::optional<bool> gnomeOnly;
    };
    // The last row separates off from no answer: freedesktop says false, and that decides although
    // gnome would say true. With gnome alone running, the first choice falls through to it.
    const Case cases[] = {
        {"no screen saver on the bus", {}, std::nullopt, std::nullopt},
        {"freedesktop running", {freedesktopOn}, true, std::nullopt},
        {"gnome running", {gnomeOn}, true, true},
        {"freedesktop answers first", {freedesktopOff, gnomeOn}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registration does not take ownership, so the fakes live here until they have been
        // unregistered.
        std::vector<std::unique_ptr<FakeScreenSaver>> fakes;
        for (const Registration& r : c.services) {
            fakes.push_back(std::make_unique<FakeScreenSaver>(r.service, r.active));
            ASSERT_TRUE(connection.registerVirtualObject(r.path, fakes.back().get()));
            ASSERT_TRUE(connection.registerService(r.service));
        }
        EXPECT_EQ(SessionScreenSaverActive(ScreenSaverServices::FreedesktopThenGnome),
                  c.freedesktopThenGnome);
        EXPECT_EQ(SessionScreenSaverActive(ScreenSaverServices::GnomeOnly), c.gnomeOnly);
        // Both the name and the path have to go, since the following rows register the same ones
        // again.
        for (const Registration& r : c.services) {
            connection.unregisterService(r.service);
            connection.unregisterObject(r.path);
        }
    }
}

}  // namespace
