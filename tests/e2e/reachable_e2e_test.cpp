// The program on every kind of desktop: with a StatusNotifierItem host (the host draws the tray
// menu from dbusmenu), without any notification area (an ordinary window until a host comes,
// XEmbed or StatusNotifierItem), started at login with --in-tray (no window while there is a
// notification area), started a second time (the running copy shows its window), ended by the
// session (SIGTERM saves as the exit command does), and its place kept from end to
// start under window managers.

#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "dbus_menu_text.h"
#include "program_session.h"

namespace {

using testsupport::MenuItemId;
using testsupport::MenuLabels;
using testsupport::ProgramSession;
using testsupport::Quoted;
using testsupport::TrayHost;
using testsupport::WaitUntil;

// The tray menu's items as dbusmenu labels them ("_" marks the accelerator).
const std::vector<std::string> kMenuLabels = {"設定画面(_T)", "ファイルリスト更新(_R)", "バージョン(_A)",
                                              "終了(_X)"};

// Where the check box "ランダム表示" lies in the main window.
constexpr int kRandomShowX = 445;
constexpr int kRandomShowY = 309;

std::vector<std::string> NonEmptyLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string Call(const ProgramSession& session, const std::string& dest, const std::string& path,
                 const std::string& method, const std::string& arguments) {
    return session.OnBus("gdbus call --session --dest '" + dest + "' --object-path '" + path + "' --method " +
                         method + " " + arguments + " 2>&1");
}

// The items registered with the watcher ("service" or "service/path").
std::vector<std::string> RegisteredItems(const ProgramSession& session) {
    const std::string watcher = "org.kde.StatusNotifierWatcher";
    const std::string reply =
        Call(session, watcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
             watcher + " RegisteredStatusNotifierItems");
    return reply.find("Error") == std::string::npos ? Quoted(reply) : std::vector<std::string>();
}

struct Menu {
    std::string service;
    std::string path;
};

// The dbusmenu of the first registered item.
Menu ItemMenu(const ProgramSession& session) {
    const std::vector<std::string> items = RegisteredItems(session);
    if (items.empty()) return {};
    const std::string& item = items.front();
    const size_t slash = item.find('/');
    const std::string service = item.substr(0, slash);
    const std::string path = slash == std::string::npos ? "/StatusNotifierItem" : item.substr(slash);
    const std::vector<std::string> menu = Quoted(Call(
        session, service, path, "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem Menu"));
    return {service, menu.empty() ? "" : menu.front()};
}

std::string Layout(const ProgramSession& session, const Menu& menu) {
    return Call(session, menu.service, menu.path, "com.canonical.dbusmenu.GetLayout", "-- 0 -1 '@as []'");
}

// Sends "clicked" to the item with that label, as the host does when the user chooses it.
bool ClickMenuItem(const ProgramSession& session, const Menu& menu, const std::string& label) {
    const std::string id = MenuItemId(Layout(session, menu), label);
    return !id.empty() && Call(session, menu.service, menu.path, "com.canonical.dbusmenu.Event",
                               "-- " + id + " clicked '<int32 0>' 0")
                                  .find("Error") == std::string::npos;
}

// The window's states and type as the window manager reads them.
std::string WindowHints(const ProgramSession& session, const std::string& window) {
    return session.X().Capture("xprop -id " + window + " _NET_WM_STATE _NET_WM_WINDOW_TYPE");
}

bool Resident(const ProgramSession& session) {
    const std::string window = session.MainWindow();
    return !window.empty() &&
           WindowHints(session, window).find("_NET_WM_STATE_SKIP_TASKBAR") != std::string::npos;
}

// --- StatusNotifierItem hosts -----------------------------------------------------------------

// Under an English locale the real program's window and the menu it exports to the host are in
// English, and the menu's commands still work.
TEST(EnglishLocale, TheWindowAndTheExportedMenuAreInEnglish) {
    ProgramSession session(TrayHost::XfcePanel, /*sessionBus=*/true);
    session.locale = "en_US.UTF-8";
    ASSERT_TRUE(session.Ok());
    ASSERT_TRUE(session.Start());
    EXPECT_EQ(session.WindowTitle(session.MainWindow()), "Current wallpaper  (none)");

    ASSERT_TRUE(WaitUntil([&] { return !RegisteredItems(session).empty(); })) << "no item with the watcher";
    const Menu menu = ItemMenu(session);
    ASSERT_FALSE(menu.path.empty());
    EXPECT_EQ(MenuLabels(Layout(session, menu)),
              (std::vector<std::string>{"Se_ttings", "_Refresh File List", "_About Kelvane", "E_xit"}))
        << Layout(session, menu);
    ASSERT_TRUE(ClickMenuItem(session, menu, "E_xit"));
    EXPECT_EQ(session.WaitForExit(), 0);
}

// A real error box under an English locale: a desktop message of the Qt-free layer, in English.
TEST(EnglishLocale, AnErrorBoxIsInEnglish) {
    ProgramSession session;
    session.locale = "en_US.UTF-8";
    session.desktopBackend = "nonsense";
    ASSERT_TRUE(session.Ok());
    session.Launch();
    std::string box;
    ASSERT_TRUE(WaitUntil([&] { return !(box = session.MessageBox()).empty(); })) << "no error box";
    const std::string text = session.MessageBoxText(box);
    EXPECT_EQ(text.rfind("KELVANE_DESKTOP cannot be “nonsense” (it can be one of x11, ", 0), 0u) << text;
    EXPECT_TRUE(
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0xE3; }))
        << text << ": Japanese left";  // every Japanese character's UTF-8 starts at 0xE3 or above
    ASSERT_TRUE(session.CloseMessageBox(box));
    EXPECT_EQ(session.WaitForExit(), 1);
}

struct SniCase {
    const char* name;
    TrayHost host;
    bool hostFirst;  // the host runs before the program starts, or comes later
};

class StatusNotifierHost : public ::testing::TestWithParam<SniCase> {};

TEST_P(StatusNotifierHost, TheHostDrawsTheTrayMenuAndItsExitSaves) {
    const SniCase& c = GetParam();
    ProgramSession session(c.hostFirst ? c.host : TrayHost::NoHost, /*sessionBus=*/true);
    ASSERT_TRUE(session.Ok());
    ASSERT_TRUE(session.Start());
    if (!c.hostFirst) {
        ASSERT_TRUE(session.StartHost(c.host));
    }

    ASSERT_TRUE(WaitUntil([&] { return !RegisteredItems(session).empty(); })) << "no item with the watcher";
    const Menu menu = ItemMenu(session);
    ASSERT_FALSE(menu.path.empty());
    ASSERT_NE(menu.path, "/NO_DBUSMENU");
    EXPECT_EQ(MenuLabels(Layout(session, menu)), kMenuLabels) << Layout(session, menu);
    EXPECT_TRUE(WaitUntil([&] { return Resident(session); })) << WindowHints(session, session.MainWindow());

    ASSERT_TRUE(ClickMenuItem(session, menu, "終了(_X)"));
    EXPECT_EQ(session.WaitForExit(), 0);
    const auto settings = session.ReadFile(session.SettingsFile());
    ASSERT_TRUE(settings.has_value());
    EXPECT_NE(settings->find("[Form]\nLeft=72\nTop=42\n"), std::string::npos) << *settings;
}

INSTANTIATE_TEST_SUITE_P(Hosts, StatusNotifierHost,
                         ::testing::Values(SniCase{"XfcePanelAtStart", TrayHost::XfcePanel, true},
                                           SniCase{"LxqtPanelLater", TrayHost::LxqtPanel, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- no notification area ---------------------------------------------------------------------

class NoNotificationArea : public ::testing::TestWithParam<TrayHost> {};

TEST_P(NoNotificationArea, TheWindowIsOrdinaryUntilAHostComes) {
    const TrayHost laterHost = GetParam();
    ProgramSession session(TrayHost::NoHost, /*sessionBus=*/laterHost != TrayHost::Trayer);
    ASSERT_TRUE(session.Ok());
    ASSERT_TRUE(session.Start());

    const std::string window = session.MainWindow();
    const std::string hints = WindowHints(session, window);
    EXPECT_EQ(hints.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << hints;
    EXPECT_EQ(hints.find("_NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos) << hints;
    EXPECT_TRUE(session.FindWindow("^Kelvane$").empty()) << "a message box waits";
    EXPECT_TRUE(session.Running());
    session.Screenshot(KELVANE_BINARY_DIR "/e2e-no-notification-area.png");

    ASSERT_TRUE(session.StartHost(laterHost));
    if (laterHost == TrayHost::Trayer) {
        EXPECT_TRUE(WaitUntil([&] { return !session.TrayIconWindow().empty(); })) << "not docked";
    } else {
        EXPECT_TRUE(WaitUntil([&] { return !RegisteredItems(session).empty(); }))
            << "no item with the watcher";
        EXPECT_EQ(MenuLabels(Layout(session, ItemMenu(session))), kMenuLabels);
    }
    EXPECT_TRUE(WaitUntil([&] { return Resident(session); })) << WindowHints(session, session.MainWindow());
}

INSTANTIATE_TEST_SUITE_P(LaterHosts, NoNotificationArea,
                         ::testing::Values(TrayHost::Trayer, TrayHost::LxqtPanel), [](const auto& info) {
                             return std::string(info.param == TrayHost::Trayer ? "Trayer" : "LxqtPanel");
                         });

// --- the start at login -----------------------------------------------------------------------

// `kelvane --in-tray`, as the autostart entry runs it: with a notification area the window stays
// hidden, past the time the program waits for an area and through a second such start, and the
// icon's menu shows it; without one the window shows as an ordinary window, so that the program
// can be reached.
class StartInTray : public ::testing::TestWithParam<TrayHost> {};

TEST_P(StartInTray, TheWindowShowsOnlyWithoutANotificationArea) {
    const TrayHost host = GetParam();
    ProgramSession session(host, /*sessionBus=*/host == TrayHost::LxqtPanel);
    ASSERT_TRUE(session.Ok());
    session.arguments = {"--in-tray"};
    session.Launch();

    if (host == TrayHost::NoHost) {
        ASSERT_TRUE(WaitUntil([&] { return !session.MainWindow().empty(); })) << "no window";
        const std::string hints = WindowHints(session, session.MainWindow());
        EXPECT_EQ(hints.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << hints;
        EXPECT_TRUE(session.FindWindow("^Kelvane$").empty()) << "a message box waits";
        EXPECT_TRUE(session.Running());
        return;
    }
    if (host == TrayHost::Trayer) {
        ASSERT_TRUE(WaitUntil([&] { return !session.TrayIconWindow().empty(); })) << "not docked";
    } else {
        ASSERT_TRUE(WaitUntil([&] { return !RegisteredItems(session).empty(); }))
            << "no item with the watcher";
    }
    // A later start at login (a session that also restores the program) leaves the window hidden.
    EXPECT_EQ(session.RunSecondCopy(), 0);
    const auto end = std::chrono::steady_clock::now() + app::kNotificationAreaWait + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        ASSERT_TRUE(session.MainWindow().empty()) << "the window showed";
        QThread::msleep(200);
    }
    EXPECT_TRUE(session.Running());

    if (host == TrayHost::Trayer) {
        // Right button on the icon, then the menu's "設定画面(&T)" by its accelerator.
        session.ClickInWindow(session.TrayIconWindow(), 8, 8, 3);
        ASSERT_TRUE(WaitUntil([&] {
            // the icon's window and the menu's
            return NonEmptyLines(session.X().Capture("xdotool search --onlyvisible --classname '^kelvane$'"))
                       .size() >= 2;
        })) << "the tray menu did not open";
        session.Key("t");
    } else {
        ASSERT_TRUE(ClickMenuItem(session, ItemMenu(session), "設定画面(_T)"));
    }
    EXPECT_TRUE(WaitUntil([&] { return !session.MainWindow().empty(); }))
        << "the menu did not show the window";
    EXPECT_TRUE(Resident(session)) << WindowHints(session, session.MainWindow());
}

INSTANTIATE_TEST_SUITE_P(Hosts, StartInTray,
                         ::testing::Values(TrayHost::Trayer, TrayHost::LxqtPanel, TrayHost::NoHost),
                         [](const auto& info) {
                             switch (info.param) {
                                 case TrayHost::Trayer:
                                     return std::string("Trayer");
                                 case TrayHost::LxqtPanel:
                                     return std::string("LxqtPanel");
                                 default:
                                     return std::string("NoHost");
                             }
                         });

// --- a second start ---------------------------------------------------------------------------

class SecondStart : public ::testing::TestWithParam<bool> {};

TEST_P(SecondStart, ShowsTheRunningCopysHiddenWindowAndChangesNothing) {
    ProgramSession session(TrayHost::Trayer, /*sessionBus=*/GetParam());
    ASSERT_TRUE(session.Ok());
    session.WriteSettings("[Form]\nLeft=30\nTop=40\n");
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(WaitUntil([&] { return !session.TrayIconWindow().empty(); })) << "no icon in the tray";
    session.CloseWindow(session.MainWindow());
    ASSERT_TRUE(WaitUntil([&] { return session.MainWindow().empty(); })) << "the window did not hide";

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(session.RunSecondCopy(), 0);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    ::testing::Test::RecordProperty("second_start_ms", static_cast<int>(took.count()));
    EXPECT_TRUE(WaitUntil([&] { return !session.MainWindow().empty(); })) << "the window did not come back";
    EXPECT_TRUE(session.Running());
    EXPECT_EQ(session.ReadFile(session.SettingsFile()).value_or("(none)"), "[Form]\nLeft=30\nTop=40\n");
}

INSTANTIATE_TEST_SUITE_P(Channels, SecondStart, ::testing::Values(true, false), [](const auto& info) {
    return std::string(info.param ? "SessionBus" : "LocalSocket");
});

// --- the end of the session -------------------------------------------------------------------

TEST(EndOfSession, TermSavesThePositionAndTheOptionsInTheSavedOrder) {
    ProgramSession session;
    ASSERT_TRUE(session.Ok());
    session.WriteSettings("[Form]\nLeft=30\nTop=40\n");
    ASSERT_TRUE(session.Start());
    const std::string window = session.MainWindow();
    session.X().Run("xdotool windowmove " + window + " 200 150");
    ASSERT_TRUE(WaitUntil([&] {
        return session.X().Capture("xwininfo -id " + window).find("Absolute upper-left X:  200") !=
               std::string::npos;
    }));
    session.ClickInWindow(window, kRandomShowX, kRandomShowY);  // "ランダム表示": saved only at the end
    ASSERT_TRUE(session.WaitForInputHandled(window));           // the click comes before the signal

    // A second signal while the first is being handled changes nothing.
    ASSERT_TRUE(WaitUntil([&] { return session.Running(); }));
    session.Signal(SIGTERM);
    session.Signal(SIGTERM);
    EXPECT_EQ(session.WaitForExit(), 0);
    const auto settings = session.ReadFile(session.SettingsFile());
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(NonEmptyLines(*settings),
              (std::vector<std::string>{"[Form]", "Left=200", "Top=150", "[Option]", "Minute=1", "Second=30",
                                        "Auto=0", "Random=1", "bmpSize=0", "StartFlag=0", "BackBmpFlag=0",
                                        "[File]", "Count=0", "BackBmp=C:\\WINDOWS\\花見.bmp", "[Monitors]",
                                        "Arrangement=0", "PortraitToPortrait=1"}));
}

// Where the window's own area starts on the screen, as the X server has it.
std::pair<int, int> OwnAreaOrigin(ProgramSession& session, const std::string& window) {
    const std::string info = session.X().Capture("xwininfo -id " + window);
    const auto number = [&](const std::string& label) {
        const std::size_t at = info.find(label);
        return at == std::string::npos ? -99999 : std::stoi(info.substr(at + label.size()));
    };
    return {number("Absolute upper-left X:"), number("Absolute upper-left Y:")};
}

std::pair<int, int> SavedPlace(ProgramSession& session) {
    const std::string settings = session.ReadFile(session.SettingsFile()).value_or("");
    const auto number = [&](const std::string& key) {
        const std::size_t at = settings.find("\n" + key + "=");
        return at == std::string::npos ? -99999 : std::stoi(settings.substr(at + key.size() + 2));
    };
    return {number("Left"), number("Top")};
}

// Under window managers that frame the window, it stays where it was from one start to the next,
// also after the user moved it and closed it into the notification area (it crept by the frame's
// size at every start: icewm reports a placed window lower than it is, openbox framed the saved
// place).
class UnderAWindowManager : public ::testing::TestWithParam<const char*> {};

TEST_P(UnderAWindowManager, TheWindowKeepsItsPlaceFromEndToStart) {
    ProgramSession session;
    ASSERT_TRUE(session.Ok());
    ASSERT_TRUE(session.X().StartWindowManager(GetParam())) << GetParam() << " did not start";
    session.WriteSettings("[Form]\nLeft=100\nTop=80\n");

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(session.Start());
        const std::string window = session.MainWindow();
        EXPECT_TRUE(WaitUntil([&] { return OwnAreaOrigin(session, window) == std::make_pair(100, 80); }))
            << OwnAreaOrigin(session, window).first << "," << OwnAreaOrigin(session, window).second;
        session.Signal(SIGTERM);
        ASSERT_EQ(session.WaitForExit(), 0);
        EXPECT_EQ(SavedPlace(session), std::make_pair(100, 80));
    }

    ASSERT_TRUE(session.Start());
    const std::string window = session.MainWindow();
    session.X().Run("xdotool windowmove " + window + " 300 200");
    ASSERT_TRUE(WaitUntil([&] { return OwnAreaOrigin(session, window).first != 100; }));
    QThread::msleep(300);  // the window manager's last word on the place
    const std::pair<int, int> moved = OwnAreaOrigin(session, window);
    session.CloseWindow(window);
    ASSERT_TRUE(WaitUntil([&] { return session.MainWindow().empty(); }));
    session.Signal(SIGTERM);
    ASSERT_EQ(session.WaitForExit(), 0);
    EXPECT_EQ(SavedPlace(session), moved);
    ASSERT_TRUE(session.Start());
    const std::string again = session.MainWindow();
    EXPECT_TRUE(WaitUntil([&] { return OwnAreaOrigin(session, again) == moved; }))
        << OwnAreaOrigin(session, again).first << "," << OwnAreaOrigin(session, again).second;
}

INSTANTIATE_TEST_SUITE_P(Managers, UnderAWindowManager, ::testing::Values("icewm", "openbox"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
