// Two monitors of different size and orientation on the bare X root, as a person meets them: the
// "壁紙変更" button lays the wallpaper out in the arrangement the settings name, handing the root
// one composed picture, and when a monitor goes the wallpaper is laid out again for the one left
// and the monitors page goes away.

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/desktop/desktop_service.h"
#include "program_session.h"

namespace {

using testsupport::kChangeButtonX;
using testsupport::kChangeButtonY;
using testsupport::ProgramSession;
using testsupport::WaitUntil;

// A row through the page tabs of the main window, and a point of that row right of every tab.
constexpr int kTabRowY = 38;
constexpr int kPastTheTabsX = 600;

constexpr imaging::Rgb kRed{220, 30, 30};
constexpr imaging::Rgb kYellow{230, 210, 20};
constexpr imaging::Rgb kMagenta{200, 40, 200};
constexpr imaging::Rgb kGreen{20, 200, 20};
constexpr imaging::Rgb kCyan{20, 200, 210};
// What the bare root shows where no picture lies.
constexpr imaging::Rgb kDesktopColour = platform::kDefaultDesktopColour;

// LEFT 1024 x 768 at 0,0 (the primary) and RIGHT 768 x 1024 at 1024,0, portrait.
constexpr int kScreenWidth = 1792;
constexpr int kScreenHeight = 1024;

struct Probe {
    int x;
    int y;
    imaging::Rgb colour;
};

// Probes on LEFT below the main window (placed at 0,0), either side of the middle, where the
// wide picture turns from red to yellow when laid out for LEFT alone.
constexpr Probe kLeftRed{256, 600, kRed};
constexpr Probe kLeftYellow{768, 600, kYellow};

struct ArrangementCase {
    const char* name;
    int arrangement;  // [Monitors] Arrangement
    std::vector<Probe> shown;
};
void PrintTo(const ArrangementCase& c, std::ostream* out) { *out << c.name; }

bool Near(imaging::Rgb shown, imaging::Rgb expected) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 24; };  // the stretch's smoothing
    return close(shown.red, expected.red) && close(shown.green, expected.green) &&
           close(shown.blue, expected.blue);
}

bool Shows(const ProgramSession& session, const std::vector<Probe>& probes) {
    for (const Probe& probe : probes)
        if (!Near(session.RootPixel(probe.x, probe.y), probe.colour)) return false;
    return true;
}

std::string WhatShows(const ProgramSession& session, const std::vector<Probe>& probes) {
    std::ostringstream text;
    for (const Probe& probe : probes) {
        const imaging::Rgb shown = session.RootPixel(probe.x, probe.y);
        text << "(" << probe.x << "," << probe.y << ") " << int{shown.red} << "," << int{shown.green} << ","
             << int{shown.blue} << "  ";
    }
    return text.str();
}

// Two colours, side by side on a wide picture, one above the other on a tall one.
void WritePicture(const QString& path, int width, int height, imaging::Rgb first, imaging::Rgb second) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(first.red, first.green, first.blue));
    const QRect secondHalf =
        width > height ? QRect(width / 2, 0, width / 2, height) : QRect(0, height / 2, width, height / 2);
    QPainter(&image).fillRect(secondHalf, QColor(second.red, second.green, second.blue));
    ASSERT_TRUE(image.save(path, "PNG"));
}

// The right end of the page tabs in a screenshot of the main window.
int TabsEnd(const ProgramSession& session, const std::string& window, const std::string& png) {
    if (!session.Screenshot(png, window)) return -1;
    const QImage image(QString::fromStdString(png));
    if (image.isNull()) return -1;
    const QRgb background = image.pixel(kPastTheTabsX, kTabRowY);
    for (int x = kPastTheTabsX; x >= 0; --x)
        if (image.pixel(x, kTabRowY) != background) return x;
    return -1;
}

class MonitorsE2eTest : public testing::TestWithParam<ArrangementCase> {};

TEST_P(MonitorsE2eTest, TheArrangementIsShownAndLaidOutAgainWhenAMonitorGoes) {
    const ArrangementCase& c = GetParam();
    ProgramSession session(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(session.Ok());
    ASSERT_EQ(session.X().Run("xrandr --setmonitor LEFT 1024/271x768/203+0+0 screen >/dev/null && "
                              "xrandr --setmonitor RIGHT 768/203x1024/271+1024+0 none >/dev/null"),
              0);

    // The list's order: the wide red | yellow picture first (selected at start), another wide
    // one, then the tall green / cyan one, which only a portrait monitor takes before the other.
    const QString pictures = QString::fromStdString(session.Home()) + "pictures";
    ASSERT_TRUE(QDir().mkpath(pictures));
    WritePicture(pictures + "/a-wide.png", 160, 120, kRed, kYellow);
    WritePicture(pictures + "/b-wide.png", 160, 120, kMagenta, kMagenta);
    WritePicture(pictures + "/c-tall.png", 120, 160, kGreen, kCyan);
    session.WriteSettings("[Form]\nLeft=0\nTop=0\n[Option]\nAuto=1\n[File]\nDir=" + pictures.toStdString() +
                          "/\n[Monitors]\nArrangement=" + std::to_string(c.arrangement) +
                          "\nPortraitToPortrait=1\n");
    // The desktop shows a grey wallpaper, stretched (without one, the program would show its own
    // folder at start).
    QImage grey(8, 8, QImage::Format_RGB888);
    grey.fill(QColor(90, 90, 90));
    ASSERT_TRUE(grey.save(QString::fromStdString(session.Home()) + "desk.bmp", "BMP"));
    session.WriteDesktopStore("[Desktop]\nTileWallpaper=0\nWallpaperStyle=2\nWallpaper=" + session.Home() +
                              "desk.bmp\n");
    ASSERT_TRUE(session.Start());
    const std::string window = session.MainWindow();

    // The bare root takes one picture: the arrangement composed over both monitors.
    session.ClickInWindow(window, kChangeButtonX, kChangeButtonY);
    const std::string composed = "現在の壁紙  " + session.Home() + "Kelvane-all.bmp";
    ASSERT_TRUE(WaitUntil([&] { return session.WindowTitle(window) == composed; }))
        << session.WindowTitle(window);
    EXPECT_TRUE(WaitUntil([&] { return Shows(session, c.shown); })) << WhatShows(session, c.shown);
    const std::string png = session.Home() + "window.png";
    const int tabsEnd = TabsEnd(session, window, png);

    // RIGHT goes: LEFT shows the picture laid out for itself alone, RIGHT's place the bare root.
    ASSERT_EQ(session.X().Run("xrandr --delmonitor RIGHT"), 0);
    const std::string single = "現在の壁紙  " + session.ConvertedWallpaper();
    EXPECT_TRUE(WaitUntil([&] { return session.WindowTitle(window) == single; }))
        << session.WindowTitle(window);
    const std::vector<Probe> alone{kLeftRed, kLeftYellow, {1408, 512, kDesktopColour}};
    EXPECT_TRUE(WaitUntil([&] { return Shows(session, alone); })) << WhatShows(session, alone);
    // The "モニター" tab has gone from between the other two.
    int tabsEndAlone = -1;
    EXPECT_TRUE(WaitUntil([&] { return (tabsEndAlone = TabsEnd(session, window, png)) < tabsEnd - 30; }))
        << tabsEnd << " then " << tabsEndAlone;
}

// RIGHT's probes left and right of its middle, and above and below it.
INSTANTIATE_TEST_SUITE_P(
    Arrangements, MonitorsE2eTest,
    testing::Values(
        // The wide picture on each monitor, stretched to each one's own size.
        ArrangementCase{"SamePicture", 0, {kLeftRed, kLeftYellow, {1216, 512, kRed}, {1600, 512, kYellow}}},
        // The tall picture on the portrait monitor, past the wide one after the selection.
        ArrangementCase{
            "PicturePerMonitor", 1, {kLeftRed, kLeftYellow, {1408, 256, kGreen}, {1408, 768, kCyan}}},
        // One picture over the whole 1792 pixels: it turns yellow at 896, on LEFT.
        ArrangementCase{
            "Spanned", 2, {kLeftRed, {960, 600, kYellow}, {768, 600, kRed}, {1216, 512, kYellow}}}),
    [](const testing::TestParamInfo<ArrangementCase>& info) { return std::string(info.param.name); });

}  // namespace
