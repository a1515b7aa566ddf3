#include "platform/desktop/session_screen_saver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <memory>

#include "support/x_session.h"

namespace {

using platform::ScreenSaverServices;
using platform::SessionScreenSaverActive;

// A session bus of the test's own: dbus-daemon, stopped at the end.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        daemon_ = ::fork();
        if (daemon_ == 0) {
            ::close(fds[0]);
            const std::string addressFd = "--print-address=" + std::to_string(fds[1]);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", addressFd.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char buffer[512];
        ssize_t n = 0;
        while (daemon_ > 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
            address_.append(buffer, static_cast<std::size_t>(n));
            if (address_.find('\n') != std::string::npos) break;
        }
        ::close(fds[0]);
        if (!address_.empty()) address_.erase(address_.find_last_not_of('\n') + 1);
    }
    ~PrivateSessionBus() {
        if (daemon_ > 0) testsupport::StopProcess(daemon_);
    }
    const std::string& Address() const { return address_; }

private:
    pid_t daemon_ = 0;
    std::string address_;
};

// A screen saver service that answers GetActive with a fixed state.
class FakeScreenSaver : public QDBusVirtualObject {
public:
    FakeScreenSaver(QString interface, bool active) : interface_(std::move(interface)), active_(active) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != interface_ || message.member() != "GetActive") return false;
        connection.send(message.createReply(QVariantList{active_}));
        return true;
    }

private:
    QString interface_;
    bool active_;
};

struct Registration {
    const char* service;
    const char* path;
    bool active;
};

TEST(SessionScreenSaver, TheFirstServiceThatAnswersDecides) {
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    int argc = 1;
    char name[] = "session_screen_saver_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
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
    const Case cases[] = {
        {"no screen saver on the bus", {}, std::nullopt, std::nullopt},
        {"freedesktop running", {freedesktopOn}, true, std::nullopt},
        {"gnome running", {gnomeOn}, true, true},
        {"freedesktop answers first", {freedesktopOff, gnomeOn}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<FakeScreenSaver>> fakes;
        for (const Registration& r : c.services) {
            fakes.push_back(std::make_unique<FakeScreenSaver>(r.service, r.active));
            ASSERT_TRUE(connection.registerVirtualObject(r.path, fakes.back().get()));
            ASSERT_TRUE(connection.registerService(r.service));
        }
        EXPECT_EQ(SessionScreenSaverActive(ScreenSaverServices::FreedesktopThenGnome),
                  c.freedesktopThenGnome);
        EXPECT_EQ(SessionScreenSaverActive(ScreenSaverServices::GnomeOnly), c.gnomeOnly);
        for (const Registration& r : c.services) {
            connection.unregisterService(r.service);
            connection.unregisterObject(r.path);
        }
    }
}

}  // namespace
