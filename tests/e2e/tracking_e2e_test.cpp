// Tracking the desktop as a person meets it: after the program's own change the title names the
// converted file; when another program changes the desktop (its store of values, or a root
// pixmap of its own) the title says so at once and a red marker shows in the window.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "imaging/codecs/bmp_writer.h"
#include "program_session.h"

// Xlib last: its macros (Status, Bool, None) must not reach the Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using testsupport::kChangeButtonX;
using testsupport::kChangeButtonY;
using testsupport::ProgramSession;
using testsupport::WaitUntil;

constexpr const char* kChangedByOther = "現在の壁紙は他のソフトで変更されました。";
// The part of the favourites strip left of its label, where the red marker shows.
const QRect kMarkerArea(2, 3, 188, 22);

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// Another program that sets the root window's picture the usual way: a pixmap of one colour as
// the root's background, published in _XROOTPMAP_ID and ESETROOT_PMAP_ID. The pixmap stays while
// this object lives.
class OtherRootSetter {
public:
    explicit OtherRootSetter(const std::string& displayName) : display_(XOpenDisplay(displayName.c_str())) {}

    bool SetSolid(unsigned long pixel) {
        if (!display_) return false;
        Display* x = display_.get();
        const Window root = DefaultRootWindow(x);
        const int screen = DefaultScreen(x);
        const Pixmap pixmap = XCreatePixmap(x, root, 16, 16, static_cast<unsigned>(DefaultDepth(x, screen)));
        GC gc = XCreateGC(x, pixmap, 0, nullptr);
        XSetForeground(x, gc, pixel);
        XFillRectangle(x, pixmap, gc, 0, 0, 16, 16);
        XFreeGC(x, gc);
        XSetWindowBackgroundPixmap(x, root, pixmap);
        XClearWindow(x, root);
        for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
            XChangeProperty(x, root, XInternAtom(x, name, False), XA_PIXMAP, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&pixmap), 1);
        }
        XSync(x, False);
        return true;
    }

private:
    std::unique_ptr<Display, DisplayCloser> display_;
};

// True when the window shows some strong red in the marker's area.
bool MarkerIsRed(const ProgramSession& session, const std::string& window, const std::string& shotPath) {
    if (!session.Screenshot(shotPath, window)) return false;
    const QImage shot = QImage(QString::fromStdString(shotPath)).convertToFormat(QImage::Format_RGB888);
    for (int y = kMarkerArea.top(); y <= kMarkerArea.bottom() && y < shot.height(); ++y)
        for (int x = kMarkerArea.left(); x <= kMarkerArea.right() && x < shot.width(); ++x) {
            const QColor colour = shot.pixelColor(x, y);
            if (colour.red() > 200 && colour.green() < 80 && colour.blue() < 80) return true;
        }
    return false;
}

class TrackingEndToEnd : public ::testing::Test {
protected:
    // Manual mode in a folder whose first picture is a JPEG (so an apply writes Kelvane.bmp); the
    // desktop shows another program's picture at start.
    void SetUp() override {
        ASSERT_TRUE(session.Ok());
        const std::string folder = pictures.path().toStdString() + "/";
        imaging::Bitmap bitmap(8, 8);
        bitmap.Fill({200, 100, 50});
        imaging::WriteBmpFile(bitmap, folder + "b.bmp");
        QImage jpeg(8, 8, QImage::Format_RGB888);
        jpeg.fill(QColor(40, 90, 160));
        ASSERT_TRUE(jpeg.save(QString::fromStdString(folder + "a.jpg"), "JPEG", 95));
        session.WriteSettings("[Form]\nLeft=0\nTop=0\n[Option]\nAuto=1\n[File]\nDir=" + folder + "\n");
        session.WriteDesktopStore("[Desktop]\nTileWallpaper=0\nWallpaperStyle=2\nWallpaper=" + folder +
                                  "b.bmp\n");
        ASSERT_TRUE(session.Start());
        window = session.MainWindow();
        ASSERT_TRUE(WaitUntil([&] { return session.RootPixel(900, 700).red == 200; }))
            << "start-up did not settle";
    }

    // The person presses "壁紙変更": the title ends naming the converted file, without warning.
    void ApplyOwnPicture() {
        session.ClickInWindow(window, kChangeButtonX, kChangeButtonY);
        ASSERT_TRUE(TitleBecomes("現在の壁紙  " + session.ConvertedWallpaper()));
        EXPECT_TRUE(WaitUntil([&] { return !MarkerIsRed(session, window, Shot()); })) << "red marker stays";
    }

    bool TitleBecomes(const std::string& title) {
        const bool reached = WaitUntil([&] { return session.WindowTitle(window) == title; });
        if (!reached) ADD_FAILURE() << "title: " << session.WindowTitle(window) << "\nwanted: " << title;
        return reached;
    }
    std::string Shot() const { return KELVANE_BINARY_DIR "/e2e-tracking.png"; }

    ProgramSession session;
    QTemporaryDir pictures;
    std::string window;
};

TEST_F(TrackingEndToEnd, AnotherProgramWritingTheDesktopsValuesIsNamedInTheTitle) {
    ApplyOwnPicture();
    QTemporaryDir elsewhere;
    const std::string other = elsewhere.path().toStdString() + "/other.bmp";
    session.WriteDesktopStore("[Desktop]\nTileWallpaper=0\nWallpaperStyle=2\nWallpaper=" + other + "\n");
    ASSERT_TRUE(TitleBecomes(other + kChangedByOther));
    EXPECT_TRUE(WaitUntil([&] { return MarkerIsRed(session, window, Shot()); })) << "no red marker";

    ApplyOwnPicture();  // our next change takes the warning away again
}

TEST_F(TrackingEndToEnd, AnotherClientSettingARootPixmapIsNamedInTheTitle) {
    ApplyOwnPicture();
    OtherRootSetter other(session.X().Display());
    ASSERT_TRUE(other.SetSolid(0x00FF00));
    // While another program's pixmap is on the root, the desktop names no file of ours.
    ASSERT_TRUE(TitleBecomes(kChangedByOther));
    EXPECT_TRUE(WaitUntil([&] { return MarkerIsRed(session, window, Shot()); })) << "no red marker";
}

}  // namespace
