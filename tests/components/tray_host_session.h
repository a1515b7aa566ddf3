#pragma once
// The whole test program runs against a private Xvfb display, with or without a tray host:
// a gtest environment starts the display (and trayer), then makes the QApplication on it with
// the xcb platform; at the end it closes the application before it stops the display.

#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>
#include <memory>

#include "support/x_session.h"

namespace testsupport {

class TrayHostSession : public ::testing::Environment {
public:
    explicit TrayHostSession(bool trayHost) : trayHost_(trayHost) {}

    void SetUp() override {
        XSession::Options options;
        options.width = 800;
        options.height = 600;
        options.trayHost = trayHost_;
        session_ = std::make_unique<XSession>(options);
        ASSERT_TRUE(session_->Ok()) << "Xvfb (or trayer) could not be started";
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", QByteArray::fromStdString(session_->Display()));
        // Only the private display's XEmbed tray: no session bus (no StatusNotifierItem host of
        // the user's desktop, no bus started on demand), no desktop's platform theme.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:abstract=kelvane-test-no-bus");
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("QT_QPA_PLATFORMTHEME");
        qunsetenv("WAYLAND_DISPLAY");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }

    void TearDown() override {
        app_.reset();
        session_.reset();
    }

    static XSession& Session() { return *session_; }

private:
    bool trayHost_;
    int argc_ = 1;
    char name_[16] = "kelvane-test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
    static inline std::unique_ptr<XSession> session_;
};

}  // namespace testsupport
