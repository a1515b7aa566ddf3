// Browsing as a person does it: the program starts in a folder of pictures, the person steps
// through the picture list with the keyboard, and the preview on the screen shows each picture
// exactly as the imaging pipeline previews it for this screen. A screenshot of the window is
// left in the build folder (e2e-browse-preview.png) to look at.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <fstream>
#include <optional>
#include <string>

#include "imaging/codecs/bmp_writer.h"
#include "imaging/render/render.h"
#include "platform/desktop/desktop_service.h"
#include "program_session.h"

namespace {

using imaging::Rgb;
using testsupport::ProgramSession;
using testsupport::WaitUntil;

constexpr imaging::Size kScreen{1024, 768};  // the session's display
// The first row of the picture list in the window: below the tab, the folder box, the tree and
// the splitter (28 + 21 + 26 + 158 + 3), 13 pixels high.
constexpr int kFirstRowX = 60;
constexpr int kFirstRowY = 248;

QImage WindowShot(const ProgramSession& session, const std::string& window, const std::string& path) {
    if (!session.Screenshot(path, window)) return {};
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB888);
}

// The preview area: the box around every pixel of the desktop colour in the window, which only
// the preview shows (every test picture leaves some of it around itself).
std::optional<QRect> FindPreview(const QImage& shot) {
    const QColor desktop(platform::kDefaultDesktopColour.red, platform::kDefaultDesktopColour.green,
                         platform::kDefaultDesktopColour.blue);
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == desktop) box |= QRect(x, y, 1, 1);
    if (box.size() != QSize(imaging::kPreviewWidth, imaging::kPreviewHeight)) return std::nullopt;
    return box;
}

// The pixels alone (a screenshot's PNG carries a colour space that a computed picture does not).
bool SamePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

// What the preview must show for `picture`: the centred preview over the desktop colour.
QImage ExpectedPreview(const std::string& picture) {
    imaging::RenderSettings settings{kScreen, imaging::DisplayMode::Centre, false, false, nullptr, {}};
    const imaging::Bitmap area =
        imaging::RenderPreview(picture, settings, platform::kDefaultDesktopColour).image;
    QImage image(area.Width(), area.Height(), QImage::Format_RGB888);
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x) {
            const Rgb pixel = area.Pixel(x, y);
            image.setPixelColor(x, y, QColor(pixel.red, pixel.green, pixel.blue));
        }
    return image;
}

class BrowseEndToEnd : public ::testing::Test {
protected:
    std::string Folder() const { return pictures.path().toStdString() + "/"; }

    void WriteHalves(const std::string& name, int width, int height, QColor left, QColor right) {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(left);
        QPainter(&image).fillRect(width / 2, 0, width - width / 2, height, right);
        ASSERT_TRUE(
            image.save(QString::fromStdString(Folder() + name), name.ends_with(".jpg") ? "JPEG" : "BMP", 95));
    }

    // Waits until the screen's preview is exactly the expected one for `picture`.
    bool PreviewShows(const std::string& window, const std::string& picture, const std::string& shotPath) {
        const QImage expected = ExpectedPreview(Folder() + picture);
        const bool shown = WaitUntil(
            [&] {
                const QImage shot = WindowShot(session, window, shotPath);
                const auto area = FindPreview(shot);
                return area && SamePixels(shot.copy(*area), expected);
            },
            std::chrono::seconds(40));  // generous: two cores are shared by everything the suite runs
        if (!shown) expected.save(QString::fromStdString(shotPath + ".expected.png"));
        return shown;
    }

    ProgramSession session;
    QTemporaryDir pictures;
};

TEST_F(BrowseEndToEnd, SteppingThroughTheFolderWithTheKeyboardPreviewsEachPicture) {
    ASSERT_TRUE(session.Ok());
    WriteHalves("a-landscape.jpg", 640, 360, QColor(220, 30, 30), QColor(30, 30, 220));
    WriteHalves("b-portrait.BMP", 200, 500, QColor(20, 180, 20), QColor(240, 240, 240));
    WriteHalves("c-wide.bmp", 1600, 400, QColor(230, 200, 20), QColor(20, 20, 20));
    std::ofstream(Folder() + "notes.txt") << "not a picture";
    // Manual mode, so that no timer changes anything; the window at the screen's corner. The
    // desktop shows a centred wallpaper from elsewhere (without one, the program would show its
    // own folder at start).
    session.WriteSettings("[Form]\nLeft=0\nTop=0\n[Option]\nAuto=1\n[File]\nDir=" + Folder() + "\n");
    imaging::Bitmap wallpaper(8, 8);
    wallpaper.Fill(Rgb{90, 90, 90});
    imaging::WriteBmpFile(wallpaper, session.Home() + "desk.bmp");
    session.WriteDesktopStore("[Desktop]\nTileWallpaper=0\nWallpaperStyle=0\nWallpaper=" + session.Home() +
                              "desk.bmp\n");
    ASSERT_TRUE(session.Start());
    const std::string window = session.MainWindow();
    const std::string shot = std::string(KELVANE_BINARY_DIR) + "/e2e-browse-preview.png";

    // At start the folder's first picture is selected and previewed; the list has the focus.
    ASSERT_TRUE(PreviewShows(window, "a-landscape.jpg", shot)) << "see " << shot;

    // The person clicks the first name in the list (which is where the window's layout puts it),
    // then walks down the list with the arrow keys.
    session.ClickInWindow(window, kFirstRowX, kFirstRowY);
    ASSERT_TRUE(WaitUntil([&] { return session.X().Capture("xdotool getwindowfocus") == window + "\n"; }))
        << "the click did not give the window the focus";
    session.Key("Down");
    EXPECT_TRUE(PreviewShows(window, "b-portrait.BMP", shot)) << "see " << shot;
    session.Key("Down");
    EXPECT_TRUE(PreviewShows(window, "c-wide.bmp", shot)) << "see " << shot;
    session.Key("Down");  // the last entry: the selection stays
    session.Key("Home");
    EXPECT_TRUE(PreviewShows(window, "a-landscape.jpg", shot)) << "see " << shot;
    session.Key("End");
    EXPECT_TRUE(PreviewShows(window, "c-wide.bmp", shot)) << "see " << shot;
}

}  // namespace
