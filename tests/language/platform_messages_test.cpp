// The desktop services, the settings file and the start at login write Japanese; each message
// they really give, brought about here as a person's session would, comes out whole in English
// (no Japanese left) under the English translation. A message whose pattern changed without its
// translation fails here.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "../platform/scoped_env.h"
#include "language/outside_messages.h"
#include "platform/desktop/desktop_service.h"
#include "platform/desktop/unserved/unserved_desktop.h"
#include "platform/session/autostart.h"
#include "platform/session/ini_file.h"

namespace {

using platformtest::ScopedEnv;

bool HasJapanese(const std::string& text) {
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return QString::fromStdString(text).contains(japanese);
}

// The message of what `fails` throws ("" when it throws nothing).
std::string MessageOf(const std::function<void()>& fails) {
    try {
        fails();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

TEST(PlatformMessages, EveryRealMessageComesOutInEnglish) {
    static int argc = 1;
    static char name[] = "language_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);  // lives until the end
    (void)application;
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/translations/kelvane_en.qm")));
    QCoreApplication::installTranslator(&english);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string aFile = folder.filePath("a-file").toStdString();
    std::ofstream(aFile) << "x";
    // Nothing of the tests' own session reaches the desktop services.
    const ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    const ScopedEnv noSway("SWAYSOCK", nullptr);
    const ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    const ScopedEnv runtime("XDG_RUNTIME_DIR", folder.path().toLocal8Bit().constData());
    const ScopedEnv config("XDG_CONFIG_HOME", (aFile + "/config").c_str());  // under a file: unwritable

    const auto desktop = [](const char* backend, const char* display) {
        return [backend, display] {
            const ScopedEnv forced("KELVANE_DESKTOP", backend);
            const ScopedEnv x("DISPLAY", display);
            platform::CreateDesktopService();
        };
    };
    const struct {
        const char* name;
        std::function<void()> fails;
    } cases[] = {
        {"an unknown KELVANE_DESKTOP", desktop("nonsense", nullptr)},
        {"X11 without its display", desktop("x11", ":97")},
        {"wlroots without sway or a compositor", desktop("wlroots", nullptr)},
        {"XFCE without a session bus", desktop("xfce", nullptr)},
        {"KDE without a session bus", desktop("kde", nullptr)},
        {"LXQt without pcmanfm-qt", desktop("lxqt", nullptr)},
        {"LXDE without pcmanfm", desktop("lxde", nullptr)},
        {"a settings file that cannot be written",
         [&] { platform::IniFile(aFile + "/kelvane.ini").WriteString("Option", "Auto", "1"); }},
        {"a value with a line break",
         [&] {
             platform::IniFile(folder.filePath("k.ini").toStdString()).WriteString("Option", "Key", "a\nb");
         }},
        {"a program path with a control character",
         [] { platform::EnableAutostart("/usr/bin/kel\x01vane"); }},
        {"a program path with a %", [] { platform::EnableAutostart("/usr/bin/kel%vane"); }},
        {"an autostart entry that cannot be written", [] { platform::EnableAutostart("/usr/bin/kelvane"); }},
        {"no desktop at all", [] { throw std::runtime_error(platform::NoDesktopReason()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string japanese = MessageOf(c.fails);
        ASSERT_TRUE(HasJapanese(japanese)) << japanese;
        const std::string translated = language::OutsideMessage(japanese).toStdString();
        EXPECT_FALSE(HasJapanese(translated)) << japanese << "\n -> " << translated;
    }
    QCoreApplication::removeTranslator(&english);
}

}  // namespace
