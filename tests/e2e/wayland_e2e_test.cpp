// The program as a native Wayland client under the compositors people use it with, sway (with
// swaybar) and GNOME Shell (with Debian's tray extension), each real and headless: it starts, its
// icon reaches the StatusNotifierItem host, the menu it exports works, a wallpaper is applied,
// the window's place, which a Wayland client neither sets nor learns, is not saved over the one
// in the settings file, and the menu a host opens with a ContextMenu call lies on the screen
// (where the program once had the pointer, not at that stale spot but in the middle of its
// window) and closes when the user turns away.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbus_menu_text.h"
#include "imaging/bitmap.h"
#include "imaging/codecs/bmp_writer.h"
#include "program_session.h"
#include "support/desktop_components.h"
#include "support/file_text.h"
#include "support/gnome_shell_session.h"
#include "support/x_session.h"

namespace {

using testsupport::CommandOutput;
using testsupport::MenuItemId;
using testsupport::MenuLabels;
using testsupport::Quoted;
using testsupport::WaitUntil;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// A point of the screen that no window of the program covers.
constexpr int kFreeX = 40;
constexpr int kFreeY = kHeight - 40;
constexpr imaging::Rgb kRed{220, 30, 30};
const char* const kProgram = KELVANE_BINARY_DIR "/src/app/kelvane";
const std::vector<std::string> kMenuLabels = {"設定画面(_T)", "ファイルリスト更新(_R)", "バージョン(_A)",
                                              "終了(_X)"};

struct Window {
    std::string title;
    QRect frame;
};

// A compositor with a tray host, as the test sees it.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool Ok() const = 0;
    virtual std::string WaylandDisplay() const = 0;
    virtual std::vector<Window> Windows() const = 0;
    // The screen less the bar or panel: where windows may go.
    virtual QRect WorkArea() const = 0;
    virtual bool Screenshot(const std::string& pngPath) const = 0;
    // Whether the host shows the item that this bus name registered.
    virtual bool HostShows(const std::string& service) const = 0;
    // Clicks at x, y and leaves the pointer at toX, toY; false where the compositor has no pointer.
    virtual bool ClickAndMove(int x, int y, int toX, int toY) const = 0;
    // The user turns to something else, away from the program: a click on the free desktop, or
    // where there is no pointer, another workspace.
    virtual bool TurnAway() const = 0;
};

class Sway : public Desktop {
public:
    explicit Sway(const std::string& folder)
        : sway_((Prepare(folder, bus_), folder + "/run"), kWidth, kHeight, /*bar=*/true) {
        if (sway_.Ok()) ::setenv("SWAYSOCK", sway_.Socket().c_str(), 1);
    }
    bool Ok() const override { return !bus_.Address().empty() && sway_.Ok(); }
    std::string WaylandDisplay() const override { return sway_.WaylandDisplay(); }
    std::vector<Window> Windows() const override {
        std::vector<Window> found;
        const std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
            if (node.value("pid").toInt() > 0) {
                const QJsonObject r = node.value("rect").toObject();
                found.push_back({node.value("name").toString().toStdString(),
                                 QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                                       r.value("height").toInt())});
            }
            for (const char* key : {"nodes", "floating_nodes"})
                for (const QJsonValue& child : node.value(key).toArray()) walk(child.toObject());
        };
        walk(QJsonDocument::fromJson(QByteArray::fromStdString(Swaymsg("get_tree"))).object());
        return found;
    }
    QRect WorkArea() const override {
        const QJsonArray spaces =
            QJsonDocument::fromJson(QByteArray::fromStdString(Swaymsg("get_workspaces"))).array();
        const QJsonObject r =
            spaces.isEmpty() ? QJsonObject() : spaces.first().toObject().value("rect").toObject();
        return QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                     r.value("height").toInt());
    }
    bool Screenshot(const std::string& pngPath) const override { return sway_.Screenshot(pngPath); }
    bool HostShows(const std::string& service) const override {
        return sway_.Log().find("Registering Status Notifier Item '" + service) != std::string::npos;
    }
    // Headless sway has no pointer device.
    bool ClickAndMove(int, int, int, int) const override { return false; }
    bool TurnAway() const override {
        return CommandOutput("SWAYSOCK='" + sway_.Socket() + "' swaymsg workspace 2")
                   .find("\"success\": true") != std::string::npos;
    }

private:
    static const std::string& Prepare(const std::string& folder, const testsupport::PrivateBus& bus) {
        // swaybar, started by sway, finds the bus in the environment.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        ::setenv("HOME", folder.c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("XDG_CURRENT_DESKTOP");
        return folder;
    }
    std::string Swaymsg(const std::string& type) const {
        return CommandOutput("SWAYSOCK='" + sway_.Socket() + "' swaymsg -r -t " + type + " 2>/dev/null");
    }
    testsupport::PrivateBus bus_;
    testsupport::SwaySession sway_;
};

class Gnome : public Desktop {
public:
    explicit Gnome(const std::string& folder)
        : shell_((::unsetenv("SWAYSOCK"), folder), kWidth, kHeight, /*trayExtension=*/true) {}
    bool Ok() const override { return shell_.Ok(); }
    std::string WaylandDisplay() const override { return shell_.WaylandDisplay(); }
    std::vector<Window> Windows() const override {
        const std::string json =
            shell_
                .Eval(
                    "global.get_window_actors().map(a => { const w = a.meta_window, r = w.get_frame_rect(); "
                    "return {title: w.get_title() || \"\", x: r.x, y: r.y, w: r.width, h: r.height, "
                    "client: w.get_client_type()}; })")
                .value_or("[]");
        std::vector<Window> found;
        for (const QJsonValue& value : QJsonDocument::fromJson(QByteArray::fromStdString(json)).array()) {
            const QJsonObject w = value.toObject();
            if (w.value("client").toInt() != 0) continue;  // the shell's own X windows, none of ours
            found.push_back({w.value("title").toString().toStdString(),
                             QRect(w.value("x").toInt(), w.value("y").toInt(), w.value("w").toInt(),
                                   w.value("h").toInt())});
        }
        return found;
    }
    QRect WorkArea() const override {
        const std::string json =
            shell_
                .Eval(
                    "const r = global.display.get_workspace_manager().get_active_workspace()"
                    ".get_work_area_for_monitor(0); [r.x, r.y, r.width, r.height]")
                .value_or("[]");
        const QJsonArray r = QJsonDocument::fromJson(QByteArray::fromStdString(json)).array();
        return r.size() == 4 ? QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()) : QRect();
    }
    bool Screenshot(const std::string& pngPath) const override { return shell_.Screenshot(pngPath); }
    bool HostShows(const std::string& service) const override {
        return shell_.Eval("Object.keys(Main.panel.statusArea).some(k => k.includes(\"" + service + "\"))")
                   .value_or("") == "true";
    }
    bool ClickAndMove(int x, int y, int toX, int toY) const override {
        return shell_.Pointer(x, y, true) && shell_.Pointer(toX, toY, false);
    }
    bool TurnAway() const override { return shell_.Pointer(kFreeX, kFreeY, true); }

private:
    testsupport::GnomeShellSession shell_;
};

// --- the program's tray item over D-Bus ---------------------------------------------------------

std::string Call(const std::string& dest, const std::string& path, const std::string& method,
                 const std::string& arguments) {
    return CommandOutput("gdbus call --session --dest '" + dest + "' --object-path '" + path + "' --method " +
                         method + " " + arguments + " 2>&1");
}

// The bus name of the first item registered with the watcher ("" when none).
std::string RegisteredItem() {
    const std::string watcher = "org.kde.StatusNotifierWatcher";
    const std::string reply = Call(watcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                                   watcher + " RegisteredStatusNotifierItems");
    const std::vector<std::string> items =
        reply.find("Error") == std::string::npos ? Quoted(reply) : std::vector<std::string>();
    return items.empty() ? "" : items.front().substr(0, items.front().find_first_of("/@"));
}

std::string MenuPath(const std::string& service) {
    const std::vector<std::string> path =
        Quoted(Call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get",
                    "org.kde.StatusNotifierItem Menu"));
    return path.empty() ? "" : path.front();
}

std::string Layout(const std::string& service, const std::string& menu) {
    return Call(service, menu, "com.canonical.dbusmenu.GetLayout", "-- 0 -1 '@as []'");
}

// Sends "clicked" to the item with that label, as a host that draws the menu does.
bool ClickMenuItem(const std::string& service, const std::string& menu, const std::string& label) {
    const std::string id = MenuItemId(Layout(service, menu), label);
    return !id.empty() &&
           Call(service, menu, "com.canonical.dbusmenu.Event", "-- " + id + " clicked '<int32 0>' 0")
                   .find("Error") == std::string::npos;
}

std::optional<Window> FindWindow(const Desktop& desktop, const std::function<bool(const Window&)>& wanted) {
    for (const Window& window : desktop.Windows())
        if (wanted(window)) return window;
    return std::nullopt;
}

bool operator==(const Window& a, const Window& b) { return a.title == b.title && a.frame == b.frame; }

// The windows once the compositor has placed them all: every one has a size and two looks in a
// row agree (a new window is listed before it is placed).
std::vector<Window> SettledWindows(const Desktop& desktop) {
    std::vector<Window> last;
    WaitUntil([&] {
        std::vector<Window> now = desktop.Windows();
        const bool placed =
            std::none_of(now.begin(), now.end(), [](const Window& w) { return w.frame.isEmpty(); });
        const bool same = now == last;
        last = std::move(now);
        return placed && same;
    });
    return last;
}

bool ShowsColour(const std::string& pngPath, int x, int y, imaging::Rgb expected) {
    const QImage image(QString::fromStdString(pngPath));
    if (image.isNull()) return false;
    const QRgb shown = image.pixel(x, y);
    const auto close = [](int a, int b) { return std::abs(a - b) <= 8; };
    return close(qRed(shown), expected.red) && close(qGreen(shown), expected.green) &&
           close(qBlue(shown), expected.blue);
}

// The program's exit status once it has ended; -1 when it still runs or was killed.
int WaitForExit(pid_t program) {
    int status = -1;
    if (!WaitUntil([&] { return ::waitpid(program, &status, WNOHANG) == program; })) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// --- the test -----------------------------------------------------------------------------------

struct Compositor {
    const char* name;
    std::function<std::unique_ptr<Desktop>(const std::string& folder)> start;
};

class WaylandClient : public ::testing::TestWithParam<Compositor> {};

TEST_P(WaylandClient, StartsInTheTrayAppliesAndOpensItsMenuOnTheScreenWithoutLosingItsPlace) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string root = folder.path().toStdString();
    const std::unique_ptr<Desktop> desktop = GetParam().start(root);
    ASSERT_TRUE(desktop->Ok()) << GetParam().name << " did not start";

    // A picture the size of the screen, the first favourite, applied at start-up; the window's
    // place as an X session saved it.
    const std::string home = root + "/program/";
    std::filesystem::create_directories(home);
    imaging::Bitmap red(kWidth, kHeight);
    red.Fill(kRed);
    imaging::WriteBmpFile(red, root + "/red.bmp");
    const std::string settings = home + "kelvane.ini";
    std::ofstream(settings) << "[Form]\nLeft=123\nTop=45\n[Option]\nAuto=1\nStartFlag=1\n[File]\nCount=1\n0="
                            << root << "/red.bmp\n";
    // sway's own store names a wallpaper, so that the start-up change has one to replace.
    const std::string configHome = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::create_directories(configHome + "/kelvane");
    std::ofstream(configHome + "/kelvane/desktop.ini")
        << "[Desktop]\nWallpaper=" << root << "/red.bmp\nTileWallpaper=0\nWallpaperStyle=2\n";

    ::unsetenv("KELVANE_DESKTOP");  // the program finds its desktop as it would in a real session
    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    ::setenv("WAYLAND_DISPLAY", desktop->WaylandDisplay().c_str(), 1);
    ::setenv("KELVANE_HOME", home.c_str(), 1);
    const pid_t program = testsupport::SpawnProcess({kProgram}, root + "/program.log", home);
    ASSERT_GT(program, 0);

    const auto isMain = [](const Window& w) { return w.title.rfind("現在の壁紙", 0) == 0; };
    ASSERT_TRUE(WaitUntil([&] { return FindWindow(*desktop, isMain).has_value(); }))
        << testsupport::ReadText(root + "/program.log");
    std::string item;
    ASSERT_TRUE(WaitUntil([&] { return !(item = RegisteredItem()).empty(); }));
    EXPECT_TRUE(WaitUntil([&] { return desktop->HostShows(item); })) << "the host shows no icon";

    // The wallpaper: red wherever no window covers the screen.
    const std::string shot = root + "/shot.png";
    EXPECT_TRUE(WaitUntil([&] {
        return desktop->Screenshot(shot) && ShowsColour(shot, kFreeX, kFreeY, kRed);
    })) << "the wallpaper was not applied";

    // The exported menu.
    const std::string menu = MenuPath(item);
    EXPECT_EQ(MenuLabels(Layout(item, menu)), kMenuLabels);
    // A host that draws no menu asks for ours. Where the pointer was once in our window (a click
    // in the picture list) and has left for the host's icon, the menu opens in the middle of the
    // main window, not at that old spot.
    const std::vector<Window> before = SettledWindows(*desktop);
    const auto mainAt = std::find_if(before.begin(), before.end(), isMain);
    ASSERT_NE(mainAt, before.end());
    const Window main = *mainAt;
    const bool clicked =
        desktop->ClickAndMove(main.frame.left() + 30, main.frame.bottom() - 30, kWidth - 100, 10);
    Call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem.ContextMenu",
         "-- " + std::to_string(kWidth - 100) + " 10");
    std::optional<Window> opened;
    ASSERT_TRUE(WaitUntil([&] {
        for (const Window& window : SettledWindows(*desktop))
            if (std::find(before.begin(), before.end(), window) == before.end()) opened = window;
        return opened.has_value();
    })) << "no menu opened";
    const QRect area = desktop->WorkArea();
    EXPECT_TRUE(area.contains(opened->frame)) << opened->frame.x() << "," << opened->frame.y() << " "
                                              << opened->frame.width() << "x" << opened->frame.height();
    if (clicked) {
        EXPECT_LE((opened->frame.topLeft() - main.frame.center()).manhattanLength(), 80)
            << opened->frame.x() << "," << opened->frame.y() << " main " << main.frame.x() << ","
            << main.frame.y();
    }

    // The menu closes when the user turns to something else, as a menu does.
    ASSERT_TRUE(desktop->TurnAway());
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<Window> now = SettledWindows(*desktop);
        return std::find(now.begin(), now.end(), *opened) == now.end();
    })) << "the menu stayed open";

    // A choice in the exported menu.
    ASSERT_TRUE(ClickMenuItem(item, menu, "バージョン(_A)"));
    EXPECT_TRUE(WaitUntil([&] {
        return FindWindow(*desktop,
                          [](const Window& w) { return w.title.find("バージョン情報") != std::string::npos; })
            .has_value();
    })) << "the About box did not open";

    // The exit saves the settings and keeps the place a Wayland window never learns.
    ASSERT_TRUE(ClickMenuItem(item, menu, "終了(_X)"));
    const int status = WaitForExit(program);
    if (status == -1) testsupport::StopProcess(program);
    EXPECT_EQ(status, 0);
    const std::string saved = testsupport::ReadText(settings);
    EXPECT_NE(saved.find("Left=123\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Top=45\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("StartFlag=1\n"), std::string::npos) << "the exit did not save: " << saved;
}

INSTANTIATE_TEST_SUITE_P(
    Compositors, WaylandClient,
    ::testing::Values(Compositor{"sway", [](const std::string& f) { return std::make_unique<Sway>(f); }},
                      Compositor{"gnome", [](const std::string& f) { return std::make_unique<Gnome>(f); }}),
    [](const ::testing::TestParamInfo<Compositor>& info) { return std::string(info.param.name); });

}  // namespace
