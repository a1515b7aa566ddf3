// The resident program as a person meets it: it docks in the tray, stays out of the taskbar,
// sends a second copy away, ends from the tray menu leaving its settings, and changes the
// wallpaper from the "壁紙変更" button. Desktops without a tray or with other hosts:
// reachable_e2e_test.cpp.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <sstream>

#include "imaging/codecs/bmp_reader.h"
#include "imaging/codecs/bmp_writer.h"
#include "imaging/codecs/picture_loader.h"
#include "program_session.h"

namespace {

using testsupport::kChangeButtonX;
using testsupport::kChangeButtonY;
using testsupport::ProgramSession;
using testsupport::WaitUntil;

std::vector<std::string> NonEmptyLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

bool Near(imaging::Rgb shown, imaging::Rgb expected) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 24; };  // JPEG's rounding
    return close(shown.red, expected.red) && close(shown.green, expected.green) &&
           close(shown.blue, expected.blue);
}

TEST(ResidentProgram, DocksRefusesASecondCopyAndEndsFromTheTrayMenu) {
    ProgramSession session;
    ASSERT_TRUE(session.Ok());
    ASSERT_TRUE(session.Start());
    const std::string window = session.MainWindow();

    ASSERT_TRUE(WaitUntil([&] { return !session.TrayIconWindow().empty(); })) << "no icon in the tray";
    const std::string states = session.X().Capture("xprop -id " + window + " _NET_WM_STATE");
    EXPECT_NE(states.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << states;
    EXPECT_NE(states.find("_NET_WM_STATE_SKIP_PAGER"), std::string::npos) << states;

    // A second copy ends at once and changes nothing (the window was shown already).
    const std::string trayIcon = session.TrayIconWindow();
    EXPECT_EQ(session.RunSecondCopy(), 0);
    EXPECT_TRUE(session.Running());
    EXPECT_FALSE(session.ReadFile(session.SettingsFile()).has_value());
    EXPECT_EQ(session.TrayIconWindow(), trayIcon);
    EXPECT_EQ(session.MainWindow(), window);

    // Right button on the icon, then the menu's "終了(&X)" by its accelerator.
    session.ClickInWindow(trayIcon, 8, 8, 3);
    ASSERT_TRUE(WaitUntil([&] {
        return NonEmptyLines(session.X().Capture("xdotool search --onlyvisible --classname '^kelvane$'"))
                   .size() >= 3;
    })) << "the tray menu did not open";
    session.Key("x");
    EXPECT_EQ(session.WaitForExit(), 0);

    const auto settings = session.ReadFile(session.SettingsFile());
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(NonEmptyLines(*settings),
              (std::vector<std::string>{"[Form]", "Left=72", "Top=42", "[Option]", "Minute=1", "Second=30",
                                        "Auto=0", "Random=0", "bmpSize=0", "StartFlag=0", "BackBmpFlag=0",
                                        "[File]", "Count=0", "BackBmp=C:\\WINDOWS\\花見.bmp", "[Monitors]",
                                        "Arrangement=0", "PortraitToPortrait=1"}));
}

TEST(ResidentProgram, TheChangeButtonPutsTheSelectedPictureOnTheDesktop) {
    ProgramSession session;
    ASSERT_TRUE(session.Ok());
    QTemporaryDir pictures;
    const std::string picture = pictures.path().toStdString() + "/a-halves.jpg";
    QImage image(320, 240, QImage::Format_RGB888);
    image.fill(QColor(220, 30, 30));
    QPainter(&image).fillRect(160, 0, 160, 240, QColor(30, 30, 220));
    ASSERT_TRUE(image.save(QString::fromStdString(picture), "JPEG", 95));

    // Manual mode in the pictures' folder; the desktop shows a green wallpaper, stretched.
    const std::string green = pictures.path().toStdString() + "/green.bmp";
    imaging::Bitmap greenBitmap(4, 4);
    greenBitmap.Fill({20, 200, 20});
    imaging::WriteBmpFile(greenBitmap, green);
    session.WriteSettings(
        "[Form]\nLeft=0\nTop=0\n[Option]\nAuto=1\n[File]\nDir=" + pictures.path().toStdString() + "/\n");
    session.WriteDesktopStore("[Desktop]\nTileWallpaper=0\nWallpaperStyle=2\nWallpaper=" + green + "\n");
    ASSERT_TRUE(session.Start());
    const std::string window = session.MainWindow();

    ASSERT_TRUE(WaitUntil([&] { return Near(session.RootPixel(900, 700), {20, 200, 20}); }));

    // The folder's first picture is selected at start; the person presses "壁紙変更".
    session.ClickInWindow(window, kChangeButtonX, kChangeButtonY);
    const std::string converted = session.ConvertedWallpaper();
    ASSERT_TRUE(WaitUntil([&] { return session.WindowTitle(window) == "現在の壁紙  " + converted; }))
        << session.WindowTitle(window);

    // The converted file is the decoded picture, and the screen shows it stretched: the left
    // half red, the right half blue (below the window, which covers the top left).
    EXPECT_EQ(imaging::ReadBmpFile(converted), imaging::LoadPicture(picture));
    EXPECT_TRUE(WaitUntil([&] { return Near(session.RootPixel(200, 700), {220, 30, 30}); }));
    EXPECT_TRUE(Near(session.RootPixel(900, 700), {30, 30, 220}));

    // The last step of the apply saves the settings, the picture among them.
    EXPECT_TRUE(WaitUntil([&] {
        return session.ReadFile(session.SettingsFile()).value_or("").find("FName=" + picture + "\n") !=
               std::string::npos;
    })) << session.ReadFile(session.SettingsFile()).value_or("");
    session.Screenshot(KELVANE_BINARY_DIR "/e2e-main-window.png", window);
}

// A desktop backend that cannot run (a typo, a display it cannot reach) is named in the error box,
// and the program ends with status 1 instead of aborting before any message.
TEST(ResidentProgram, AnUnusableDesktopIsNamedInAnErrorBoxAndEndsTheProgram) {
    ProgramSession session;
    ASSERT_TRUE(session.Ok());
    session.desktopBackend = "x1l";
    session.Launch();

    std::string box;
    ASSERT_TRUE(WaitUntil([&] { return !(box = session.FindWindow("^Kelvane$")).empty(); }))
        << "no message box";
    EXPECT_TRUE(session.MainWindow().empty());
    session.Key("Return");
    EXPECT_EQ(session.WaitForExit(), 1);
    EXPECT_FALSE(session.ReadFile(session.SettingsFile()).has_value());
}

}  // namespace
