// The desktop services, the settings file and the start at login write Japanese; each message
// they really give, brought about here as a person's session would, comes out whole in English
// (no Japanese left) under the English translation. A message whose pattern changed without its
// translation fails here.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <algorithm>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "language/outside_messages.h"
#include "platform/desktop/desktop_service.h"
#include "platform/desktop/unserved/unserved_desktop.h"
#include "platform/session/autostart.h"
#include "platform/session/ini_file.h"
#include "support/core_application.h"
#include "support/japanese_text.h"
#include "support/scoped_env.h"

namespace {

using testsupport::CoreApplication;
using testsupport::HasJapanese;
using testsupport::ScopedEnv;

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
    CoreApplication();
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
        ASSERT_TRUE(HasJapanese(QString::fromStdString(japanese))) << japanese;
        const std::string translated = language::OutsideMessage(japanese).toStdString();
        EXPECT_FALSE(HasJapanese(QString::fromStdString(translated))) << japanese << "\n -> " << translated;
    }
    QCoreApplication::removeTranslator(&english);
}

// Every Japanese text written in the Qt-free layers below the window lies within a pattern of the
// translation (a message put together from pieces has each piece there), or is one of the few
// stored values that are not messages. A new message without its pattern would reach an English
// user in Japanese.
TEST(PlatformMessages, EveryJapaneseTextOfTheLayersHasItsPattern) {
    const QStringList storedValues = {
        "(なし)",                                                       // the desktop's "no wallpaper"
        "Name[ja]=Kelvane 壁紙を取り替える\\n",                         // the autostart entry's own
        "Comment[ja]=デスクトップの壁紙を取り替える常駐プログラム\\n",  // Japanese lines
    };
    QStringList patterns;
    for (const char* pattern : language::OutsidePatterns()) patterns << QString::fromUtf8(pattern);
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    int texts = 0;
    for (const char* layer : {"/src/platform", "/src/fileio"}) {
        QDirIterator files(QStringLiteral(KELVANE_SOURCE_DIR) + layer, {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            int number = 0;
            for (const QByteArray& line : file.readAll().split('\n')) {
                ++number;
                const QString code = QString::fromUtf8(line).section(QStringLiteral("//"), 0, 0);
                for (auto it = literal.globalMatch(code); it.hasNext();) {
                    const QString text = it.next().captured(1);
                    if (!HasJapanese(text) || storedValues.contains(text)) continue;
                    ++texts;
                    const bool known =
                        std::any_of(patterns.begin(), patterns.end(),
                                    [&](const QString& pattern) { return pattern.contains(text); });
                    EXPECT_TRUE(known)
                        << file.fileName().toStdString() << ":" << number << ": " << text.toStdString();
                }
            }
        }
    }
    EXPECT_GT(texts, 30);  // the walk read the layers' messages
}

}  // namespace
