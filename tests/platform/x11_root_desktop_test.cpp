/*
 * Runs the X11 backend against an X server of its own and judges it from outside: a second
 * connection reads the root window's pixels and properties, which are compared with screens worked
 * out in the tests. An apply is followed from the picture file through the drawing and the
 * published pixmap id to the store file and the listener's notice. XDG_CONFIG_HOME must be set
 * before a desktop is constructed, because construction already reads the store and may draw. The
 * desktop's own applies notify inside the call; changes by others arrive when Qt events are
 * processed.
 */
#include "platform/desktop/x11/x11_root_desktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "imaging/codecs/bmp_writer.h"
#include "imaging/geometry/wallpaper_layout.h"
#include "imaging/imaging_error.h"
#include "imaging/resample/smooth_stretch.h"
#include "platform/session/ini_file.h"
#include "support/core_application.h"
#include "support/file_text.h"
#include "support/poll.h"
#include "support/process_events.h"
#include "support/scoped_env.h"
#include "support/temporary_folder.h"
#include "support/x_session.h"

// Xlib last: its macros (None, Bool, Status) clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using platform::X11RootDesktop;
using testsupport::ScopedEnv;
using testsupport::TemporaryFolder;
using testsupport::XSession;

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
constexpr imaging::Rgb kTeal = platform::kDefaultDesktopColour;

using testsupport::ProcessEventsUntil;

// A picture in which every pixel differs from its neighbours.
imaging::Bitmap Pattern(int width, int height) {
    imaging::Bitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The casts wrap at 256: x = 40, y = 10 gives red 290 - 256 = 34, green 110 and blue
            // 171. One step right or down changes the colour, so a picture drawn one pixel off is
            // noticed.
            picture.SetPixel(x, y,
                             {static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 11),
                              static_cast<std::uint8_t>(x * 3 + y * 5 + 1)});
        }
    }
    return picture;
}

// A client of the test's own on the session's display.
class TestClient {
public:
    // The methods below need an open connection, so the tests assert session_.Ok() before they
    // make a client.
    explicit TestClient(const XSession& session) : display_(XOpenDisplay(session.Display().c_str())) {}
    ~TestClient() {
        if (display_) XCloseDisplay(display_);
    }
    Display* Get() const { return display_; }

    // The requested area must lie within the root window, or XGetImage fails; a test that shrinks
    // the screen passes the smaller size.
    imaging::Bitmap RootPicture(int width = kScreenWidth, int height = kScreenHeight) const {
        Window root = XDefaultRootWindow(display_);
        XImage* image = XGetImage(display_, root, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), ~0UL, ZPixmap);
        imaging::Bitmap picture(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The pixel is taken as 0xRRGGBB, which holds for a 24-bit TrueColor visual with
                // that mask order: 0xFF8000 becomes 255, 128, 0.
                unsigned long pixel = XGetPixel(image, x, y);
                picture.SetPixel(x, y,
                                 {static_cast<std::uint8_t>((pixel >> 16) & 0xFF),
                                  static_cast<std::uint8_t>((pixel >> 8) & 0xFF),
                                  static_cast<std::uint8_t>(pixel & 0xFF)});
            }
        }
        XDestroyImage(image);
        return picture;
    }

    // The id a root property names, or nothing if the property is missing or does not hold a
    // 32-bit item.
    std::optional<unsigned long> RootPixmap(const char* property) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        std::optional<unsigned long> pixmap;
        XGetWindowProperty(display_, XDefaultRootWindow(display_), XInternAtom(display_, property, False), 0,
                           1, False, AnyPropertyType, &type, &format, &count, &remaining, &data);
        // Xlib hands out format 32 data as an array of long, which is 8 bytes wide on 64-bit
        // Linux, so it is read as long and not as a 32-bit integer.
        if (data && count == 1 && format == 32)
            pixmap = static_cast<unsigned long>(*reinterpret_cast<long*>(data));
        if (data) XFree(data);
        return pixmap;
    }

    // Replaces the id without drawing anything. The server reports a property change even if the
    // new value equals the old one, which lets a test name the desktop's own id.
    void SetRootPixmapProperty(unsigned long pixmap) const {
        XChangeProperty(display_, XDefaultRootWindow(display_), XInternAtom(display_, "_XROOTPMAP_ID", False),
                        XInternAtom(display_, "PIXMAP", False), 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pixmap), 1);
        // Makes the server process the change before the method returns.
        XSync(display_, False);
    }

    bool PixmapExists(unsigned long pixmap) const {
        // Asking for a pixmap that is gone raises an X error, and Xlib's default handler would end
        // the process. The handler is process-wide, so the old one is put back at the end.
        auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        Window root = 0;
        int x = 0;
        int y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        bool exists = XGetGeometry(display_, pixmap, &root, &x, &y, &w, &h, &border, &depth) != 0;
        // Brings in outstanding errors while the quiet handler is still installed.
        XSync(display_, False);
        XSetErrorHandler(previous);
        return exists;
    }

private:
    Display* display_;
};

// Another program sets a plain red root pixmap the way well-behaved setters do, from a connection
// of its own that it then closes.
unsigned long SetForeignRootPixmap(const XSession& session) {
    Display* display = XOpenDisplay(session.Display().c_str());
    Window root = XDefaultRootWindow(display);
    const int screen = XDefaultScreen(display);
    Pixmap pixmap = XCreatePixmap(display, root, kScreenWidth, kScreenHeight,
                                  static_cast<unsigned>(XDefaultDepth(display, screen)));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetForeground(display, gc, 0xFF0000);
    XFillRectangle(display, pixmap, gc, 0, 0, kScreenWidth, kScreenHeight);
    XFreeGC(display, gc);
    const Atom pixmapType = XInternAtom(display, "PIXMAP", False);
    // The id is published under both names, and the tests expect the same of the backend.
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        XChangeProperty(display, root, XInternAtom(display, name, False), pixmapType, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pixmap), 1);
    }
    XSetWindowBackgroundPixmap(display, root, pixmap);
    // A new background pixmap is not painted by itself; clearing the window shows it.
    XClearWindow(display, root);
    // Without this the server would free the pixmap when the connection closes, and the id
    // returned here would name nothing.
    XSetCloseDownMode(display, RetainPermanent);
    XCloseDisplay(display);
    return pixmap;
}

// Where two pictures differ first, for a readable failure.
std::string FirstDifference(const imaging::Bitmap& actual, const imaging::Bitmap& expected) {
    // Compares row by row over the expected size, so the actual picture must be at least as large;
    // equal pictures give an empty string.
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            imaging::Rgb a = actual.Pixel(x, y);
            imaging::Rgb e = expected.Pixel(x, y);
            if (!(a == e)) {
                return "at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(a.red) +
                       "," + std::to_string(a.green) + "," + std::to_string(a.blue) + " instead of " +
                       std::to_string(e.red) + "," + std::to_string(e.green) + "," + std::to_string(e.blue);
            }
        }
    }
    return "";
}

// Gives each test an X server, a temporary folder and a configuration path inside it. Members are
// built in declaration order, so the bus address is set before the server starts, and the session
// is destroyed before the folder is removed.
class X11RootDesktopTest : public testing::Test {
protected:
    X11RootDesktopTest() : session_(XSession::Options{kScreenWidth, kScreenHeight, false}) {
        testsupport::CoreApplication();
        // The config folder is named here but not created, so a test that stores a wallpaper
        // before the first desktop exists creates it itself.
        config_.emplace("XDG_CONFIG_HOME", folder_.File("config").c_str());
    }

    // No session bus answers in these tests: the screen-saver query asks the X server.
    ScopedEnv noBus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvane-test-bus"};

    std::string WritePicture(const std::string& name, const imaging::Bitmap& picture) {
        std::string path = folder_.File(name);
        imaging::WriteBmpFile(picture, path);
        return path;
    }

    std::string StorePath() const { return folder_.File("config/kelvane/desktop.ini"); }

    TemporaryFolder folder_;
    XSession session_;
    std::optional<ScopedEnv> config_;
};

TEST_F(X11RootDesktopTest, DrawsEachStyleOnTheRootAndPublishesIt) {
    ASSERT_TRUE(session_.Ok());
    // The expected screen, pixel by pixel from the picture.
    using Expectation = std::function<imaging::Bitmap(const imaging::Bitmap&)>;
    auto screenOf = [](const std::function<imaging::Rgb(int, int)>& pixel) {
        imaging::Bitmap screen(kScreenWidth, kScreenHeight);
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) screen.SetPixel(x, y, pixel(x, y));
        }
        return screen;
    };
    auto centred = [&](int left, int top) -> Expectation {
        // Captured by value, because left and top no longer exist when the expectation is called
        // later.
        return [=](const imaging::Bitmap& picture) {
            return screenOf([&](int x, int y) {
                const int px = x - left;
                const int py = y - top;
                const bool inside = px >= 0 && py >= 0 && px < picture.Width() && py < picture.Height();
                return inside ? picture.Pixel(px, py) : kTeal;
            });
        };
    };
    const Expectation tiled = [&](const imaging::Bitmap& picture) {
        return screenOf(
            [&](int x, int y) { return picture.Pixel(x % picture.Width(), y % picture.Height()); });
    };
    // Uses the program's own SmoothStretch, so this checks that the root shows exactly its result,
    // not how good the scaling is.
    const Expectation stretched = [](const imaging::Bitmap& picture) {
        imaging::Bitmap screen = picture;
        imaging::SmoothStretch(screen, kScreenWidth, kScreenHeight);
        return screen;
    };
    struct Case {
        const char* name;
        const char* tile;
        const char* style;
        int width;
        int height;
        Expectation expected;
    };
    // The last case has offsets 143.5 and 111.5, which go to the even numbers 144 and 112; its
    // style 6 is none of the three drawn styles and is centred.
    const Case cases[] = {
        // Odd differences are halved with ties to even: 109.5 -> 110, 94.5 -> 94.
        {"centre, smaller", "0", "0", 101, 51, centred(110, 94)},
        // Larger than the screen: cut at the edges; -40.5 -> -40, -30.5 -> -30.
        {"centre, larger", "0", "0", 401, 301, centred(-40, -30)},
        {"tile", "1", "0", 70, 50, tiled},
        {"stretch", "0", "2", 101, 51, stretched},
        {"another pair centres", "0", "6", 33, 17, centred(144, 112)},
    };

    X11RootDesktop desktop(session_.Display());
    EXPECT_EQ(desktop.StorePath(), StorePath());
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });
    TestClient client(session_);
    std::optional<unsigned long> previousPixmap;
    // Each picture handed over as a file, and as a file just written from pixels still held: the
    // root shows the same either way.
    for (const auto& [c, written] : [&] {
             // Five cases, each run from the file and then with the pixels held, make ten applies
             // that share one loop body.
             std::vector<std::pair<Case, bool>> runs;
             for (const Case& c : cases) {
                 for (const bool written : {false, true}) runs.emplace_back(c, written);
             }
             return runs;
         }()) {
        SCOPED_TRACE(std::string(c.name) + (written ? ", pixels held" : ", from the file"));
        const imaging::Bitmap picture = Pattern(c.width, c.height);
        const std::string path = WritePicture(std::string(c.name) + ".bmp", picture);
        desktop.WriteDesktopValue("TileWallpaper", c.tile);
        desktop.WriteDesktopValue("WallpaperStyle", c.style);
        // Taken after the two writes, so the comparison below counts the notice of the apply
        // alone.
        const int noticesBefore = notices;
        if (written) {
            desktop.SetWrittenDeskWallpaper(path, picture);
        } else {
            desktop.SetDeskWallpaper(path);
        }
        EXPECT_EQ(notices, noticesBefore + 1) << "the notice comes inside the call";

        // Read over another connection, so this also needs the drawing to have reached the server
        // when the apply returns.
        EXPECT_EQ(FirstDifference(client.RootPicture(), c.expected(picture)), "");

        std::optional<unsigned long> published = client.RootPixmap("_XROOTPMAP_ID");
        ASSERT_TRUE(published.has_value());
        EXPECT_EQ(client.RootPixmap("ESETROOT_PMAP_ID"), published);
        EXPECT_TRUE(client.PixmapExists(*published));
        // An id can be used again once its pixmap is freed; with equal ids the existence check
        // would look at the new pixmap, so it is skipped.
        if (previousPixmap && *previousPixmap != *published) {
            EXPECT_FALSE(client.PixmapExists(*previousPixmap)) << "the previous pixmap of ours was kept";
        }
        previousPixmap = published;
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", "<missing>"), path);
        // The file is read directly as well, so a value kept in memory alone would not pass.
        EXPECT_EQ(platform::IniFile(StorePath()).ReadString("Desktop", "Wallpaper", ""), path);
    }

    // Removal: the desktop colour alone, and the marker for no wallpaper.
    desktop.WriteDesktopValue("Wallpaper", platform::kNoWallpaper);
    // The last case left style 6 in the store, which does not matter here: with no picture the
    // whole screen is the desktop colour.
    desktop.SetDeskWallpaper("");
    imaging::Bitmap plain(kScreenWidth, kScreenHeight);
    plain.Fill(kTeal);
    EXPECT_EQ(FirstDifference(client.RootPicture(), plain), "");
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", "<missing>"), platform::kNoWallpaper);
}

TEST_F(X11RootDesktopTest, ReadsTheStoreWithTheProfileRules) {
    ASSERT_TRUE(session_.Ok());
    X11RootDesktop desktop(session_.Display());
    // There is no store file yet: a string falls back to the given default and an integer to -1.
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", "(なし)"), "(なし)");
    EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), -1);
    testsupport::WriteText(StorePath(),
                           "[desktop]\ntilewallpaper = 1\nWallpaperStyle=two\nWallpaper=pic.bmp\n");
    // Section and key names match in another case, and the spaces around the equals sign are
    // ignored; the word two is no number and reads as -1. The test processes no events in between,
    // so a read must see the new text at once.
    EXPECT_EQ(desktop.ReadDesktopInteger("TileWallpaper"), 1);
    EXPECT_EQ(desktop.ReadDesktopInteger("WallpaperStyle"), -1);
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), "pic.bmp");
    EXPECT_EQ(desktop.DesktopColour(), kTeal);
}

TEST_F(X11RootDesktopTest, AnUnreadablePictureIsReportedAndChangesNothing) {
    ASSERT_TRUE(session_.Ok());
    X11RootDesktop desktop(session_.Display());
    const std::string good = WritePicture("good.bmp", Pattern(40, 30));
    desktop.SetDeskWallpaper(good);
    TestClient client(session_);
    const imaging::Bitmap before = client.RootPicture();
    const std::optional<unsigned long> pixmap = client.RootPixmap("_XROOTPMAP_ID");
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });

    const std::string broken = folder_.File("broken.bmp");
    testsupport::WriteText(broken, "BM but not a picture");
    try {
        desktop.SetDeskWallpaper(broken);
        ADD_FAILURE() << "no error";
    } catch (const imaging::ImagingError& error) {
        EXPECT_NE(std::string(error.what()).find("broken.bmp"), std::string::npos) << error.what();
    }
    EXPECT_EQ(notices, 0);
    // The same id shows that the root was not even redrawn with an equal picture.
    EXPECT_EQ(client.RootPixmap("_XROOTPMAP_ID"), pixmap);
    EXPECT_EQ(FirstDifference(client.RootPicture(), before), "");
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), good);
}

TEST_F(X11RootDesktopTest, OtherProgramsChangesReachTheListener) {
    ASSERT_TRUE(session_.Ok());
    X11RootDesktop desktop(session_.Display());
    const std::string ours = WritePicture("ours.bmp", Pattern(40, 30));
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });
    desktop.SetDeskWallpaper(ours);
    ASSERT_EQ(notices, 1);

    // A change made without the desktop object, which must reach its listener through the event
    // loop.
    struct Change {
        const char* name;
        std::function<void()> make;
    };
    const std::string store = StorePath();
    // The order counts: the append after the rename hits a new file under the old name, which a
    // watch still tied to the replaced file would miss. The second foreign pixmap checks that the
    // first notice did not use up the watching.
    const Change changes[] = {
        {"store rewritten in place by another process",
         [&] {
             ASSERT_EQ(std::system(("printf '[Desktop]\\nWallpaper=/a.bmp\\n' > '" + store + "'").c_str()),
                       0);
         }},
        {"store replaced by a rename in another process",
         [&] {
             ASSERT_EQ(std::system(("printf '[Desktop]\\nWallpaper=/b.bmp\\n' > '" + store + ".new' && mv '" +
                                    store + ".new' '" + store + "'")
                                       .c_str()),
                       0);
         }},
        {"store edited again after the rename",
         [&] { ASSERT_EQ(std::system(("printf 'TileWallpaper=1\\n' >> '" + store + "'").c_str()), 0); }},
        {"another client's root pixmap", [&] { SetForeignRootPixmap(session_); }},
        {"another client's root pixmap again", [&] { SetForeignRootPixmap(session_); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const int before = notices;
        change.make();
        // Asks for more notices, not for exactly one, because a rewrite can reach a file watch as
        // several events.
        EXPECT_TRUE(ProcessEventsUntil([&] { return notices > before; })) << "no notice arrived";
    }
    // Another program's pixmap is in place: the picture is no longer ours and its file is unknown.
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", "<missing>"), "");

    // Our own apply is ours again. Its echoes (the root property, the store's file watch) raise no
    // further notice and do not count as another program's change.
    desktop.SetDeskWallpaper(ours);
    const int afterOwn = notices;
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", "<missing>"),
              ours);  // its round trip brings the echo in
    // Handles events that have already arrived; an echo mistaken for a foreign change would raise
    // the count here.
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, afterOwn);
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", "<missing>"), ours);

    // Setters reuse pixmap ids: another program naming the very id of ours is still another program.
    TestClient client(session_);
    std::optional<unsigned long> id = client.RootPixmap("_XROOTPMAP_ID");
    ASSERT_TRUE(id.has_value());
    // The value stays the same, so the id alone cannot tell the backend who wrote it.
    client.SetRootPixmapProperty(*id);
    // A round trip of ours may read the notice off the connection before the event loop sees it;
    // it must arrive all the same.
    desktop.ReadDesktopInteger("TileWallpaper");
    desktop.ScreenSaverRunning();
    EXPECT_TRUE(ProcessEventsUntil([&] { return notices > afterOwn; }));
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", "<missing>"), "");
}

// The store is written before a desktop exists, and a desktop is then constructed three times: on
// a bare root, on our own earlier drawing and on another program's. It draws in the first case and
// leaves the root alone in the others.
TEST_F(X11RootDesktopTest, AtSessionStartDrawsTheStoredWallpaperOnABareRootOnly) {
    ASSERT_TRUE(session_.Ok());
    const imaging::Bitmap picture = Pattern(70, 50);
    const std::string path = WritePicture("stored.bmp", picture);
    std::filesystem::create_directories(folder_.File("config/kelvane"));
    testsupport::WriteText(StorePath(),
                           "[Desktop]\nWallpaper=" + path + "\nTileWallpaper=1\nWallpaperStyle=0\n");
    TestClient client(session_);
    ASSERT_FALSE(client.RootPixmap("_XROOTPMAP_ID").has_value()) << "the display is not fresh";

    std::optional<unsigned long> drawn;
    {
        X11RootDesktop desktop(session_.Display());
        imaging::Bitmap expected(kScreenWidth, kScreenHeight);
        for (int y = 0; y < kScreenHeight; ++y) {
            // Tiles of 70 x 50 from the corner: screen pixel (75, 55) shows picture pixel (5, 5).
            for (int x = 0; x < kScreenWidth; ++x) expected.SetPixel(x, y, picture.Pixel(x % 70, y % 50));
        }
        EXPECT_EQ(FirstDifference(client.RootPicture(), expected), "");
        drawn = client.RootPixmap("_XROOTPMAP_ID");
        ASSERT_TRUE(drawn.has_value());
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), path);
    }
    // The program ended; the pixmap outlives it, and the next start leaves the root alone.
    EXPECT_TRUE(client.PixmapExists(*drawn));
    {
        X11RootDesktop desktop(session_.Display());
        // An unchanged id means that nothing was drawn again, while the stored path is still
        // reported as ours.
        EXPECT_EQ(client.RootPixmap("_XROOTPMAP_ID"), drawn);
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), path);
    }
    // Another program's wallpaper is respected at start, and the stored file is not ours to claim.
    const unsigned long foreign = SetForeignRootPixmap(session_);
    {
        X11RootDesktop desktop(session_.Display());
        EXPECT_EQ(client.RootPixmap("_XROOTPMAP_ID"), foreign);
        // The foreign pixmap is plain red, whereas the stored picture has red 5 * 7 + 5 = 40 at
        // this place.
        EXPECT_EQ(client.RootPicture().Pixel(5, 5), (imaging::Rgb{0xFF, 0, 0}));
        EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", "<missing>"), "");
    }
}

// The bytes this process has read so far, by any means (the kernel's count).
long long BytesReadSoFar() {
    // The file holds a name with a colon and a number on each line. rchar counts what read calls
    // returned, also when the data came from the page cache, so reading a file written moments ago
    // is counted too. The result is -1 if there is no such entry.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return -1;
}

// A session that starts with a picture far larger than the screen, centred at its own size (as
// an apply of a large picture leaves the converted file): only what the screen shows is read.
TEST_F(X11RootDesktopTest, AtSessionStartALargeCentredPictureIsReadOnlyWhereItShows) {
    ASSERT_TRUE(session_.Ok());
    const imaging::Bitmap picture = Pattern(4001, 3001);
    const std::string path = WritePicture("large.bmp", picture);
    std::filesystem::create_directories(folder_.File("config/kelvane"));
    testsupport::WriteText(StorePath(),
                           "[Desktop]\nWallpaper=" + path + "\nTileWallpaper=0\nWallpaperStyle=0\n");
    TestClient client(session_);
    ASSERT_FALSE(client.RootPixmap("_XROOTPMAP_ID").has_value()) << "the display is not fresh";

    const long long before = BytesReadSoFar();
    X11RootDesktop desktop(session_.Display());
    const long long read = BytesReadSoFar() - before;
    // The screen shows 240 of 3001 rows, about 8 percent, so reading whole rows where the picture
    // shows stays under a tenth, while reading the full file does not.
    EXPECT_LT(read, static_cast<long long>(std::filesystem::file_size(path)) / 10) << read << " bytes read";
    // The expected screen is laid out from the complete picture in memory, so the partial read
    // must give the same pixels.
    EXPECT_EQ(FirstDifference(client.RootPicture(),
                              imaging::LayOutOnMonitors(picture, imaging::DisplayMode::Centre,
                                                        {kScreenWidth, kScreenHeight}, {}, kTeal)),
              "");
}

TEST_F(X11RootDesktopTest, ScreenSaverQueryFollowsXset) {
    ASSERT_TRUE(session_.Ok());
    // No session bus answers here (see the fixture), so the server's MIT-SCREEN-SAVER state decides.
    X11RootDesktop desktop(session_.Display());
    EXPECT_FALSE(desktop.ScreenSaverRunning());
    // xset makes the server itself activate or reset its saver, and the backend is asked anew
    // after each step.
    ASSERT_EQ(session_.Run("xset s activate"), 0);
    EXPECT_TRUE(desktop.ScreenSaverRunning());
    ASSERT_EQ(session_.Run("xset s reset"), 0);
    EXPECT_FALSE(desktop.ScreenSaverRunning());
}

// The fixture is left out, as no server is wanted. The constructor must throw, and its message
// must name the display.
TEST(X11RootDesktopUnavailable, ADisplayThatCannotBeReachedIsReported) {
    try {
        X11RootDesktop desktop(":4711");
        FAIL() << "no error";
    } catch (const platform::DesktopUnavailable& error) {
        EXPECT_NE(std::string(error.what()).find(":4711"), std::string::npos) << error.what();
    }
}

}  // namespace

namespace {

// The screen as a desktop shows `picture` in `mode` on each of `monitors`, worked out pixel by
// pixel; the desktop colour wherever no monitor is.
imaging::Bitmap ExpectedScreen(const imaging::Bitmap& picture, imaging::DisplayMode mode,
                               imaging::Size screen, const std::vector<imaging::Rect>& monitors) {
    imaging::Bitmap expected(screen.width, screen.height);
    expected.Fill(kTeal);
    for (const imaging::Rect& monitor : monitors) {
        // SmoothStretch works in place and the size can differ per monitor, so each one stretches
        // a fresh copy.
        imaging::Bitmap stretched = picture;
        if (mode == imaging::DisplayMode::Stretch)
            imaging::SmoothStretch(stretched, monitor.size.width, monitor.size.height);
        // Ties to even, as everywhere in the screen geometry.
        const int left = static_cast<int>(std::nearbyint((monitor.size.width - picture.Width()) / 2.0));
        const int top = static_cast<int>(std::nearbyint((monitor.size.height - picture.Height()) / 2.0));
        // x and y count from the monitor's corner, so tiling starts afresh on each monitor and a
        // picture that is too large is cut at its edge.
        for (int y = 0; y < monitor.size.height; ++y) {
            for (int x = 0; x < monitor.size.width; ++x) {
                imaging::Rgb pixel = kTeal;
                if (mode == imaging::DisplayMode::Stretch) {
                    pixel = stretched.Pixel(x, y);
                } else if (mode == imaging::DisplayMode::Tile) {
                    pixel = picture.Pixel(x % picture.Width(), y % picture.Height());
                } else if (x >= left && y >= top && x - left < picture.Width() &&
                           y - top < picture.Height()) {
                    pixel = picture.Pixel(x - left, y - top);
                }
                expected.SetPixel(monitor.origin.x + x, monitor.origin.y + y, pixel);
            }
        }
    }
    return expected;
}

// A style as the store's two strings, with the mode that ExpectedScreen uses to work out the same
// result.
struct StyleCase {
    const char* name;
    const char* tile;
    const char* style;
    imaging::DisplayMode mode;
};
constexpr StyleCase kStyles[] = {
    {"centre", "0", "0", imaging::DisplayMode::Centre},
    {"tile", "1", "0", imaging::DisplayMode::Tile},
    {"stretch", "0", "2", imaging::DisplayMode::Stretch},
};

TEST_F(X11RootDesktopTest, LaysThePictureOutOnEachMonitor) {
    ASSERT_TRUE(session_.Ok());
    // Two monitors of different sizes side by side; below the small one no monitor shows anything.
    const std::vector<imaging::Rect> monitors = {{{0, 0}, {120, 100}}, {{120, 0}, {200, 240}}};
    // The monitors are declared before the desktop is constructed. Sizes are given as
    // pixels/millimetres, then comes the offset; the second monitor belongs to no output. The
    // strip below the left one, 120 wide and 140 high, must stay in the desktop colour.
    ASSERT_EQ(session_.Run("xrandr --setmonitor left 120/32x100/26+0+0 screen && "
                           "xrandr --setmonitor right 200/53x240/64+120+0 none"),
              0);
    X11RootDesktop desktop(session_.Display());
    TestClient client(session_);
    // Larger than the small monitor and smaller than the large one, odd in both directions.
    const imaging::Bitmap picture = Pattern(141, 77);
    const std::string path = WritePicture("monitors.bmp", picture);
    for (const StyleCase& c : kStyles) {
        SCOPED_TRACE(c.name);
        desktop.WriteDesktopValue("TileWallpaper", c.tile);
        desktop.WriteDesktopValue("WallpaperStyle", c.style);
        desktop.SetDeskWallpaper(path);
        // The left monitor cuts the centred picture on both sides: 141 - 120 = 21 columns do not
        // fit, 10 at the left and 11 at the right.
        EXPECT_EQ(FirstDifference(client.RootPicture(),
                                  ExpectedScreen(picture, c.mode, {kScreenWidth, kScreenHeight}, monitors)),
                  "");
    }
}

TEST_F(X11RootDesktopTest, ANewScreenSizeLaysTheWallpaperOutAgain) {
    ASSERT_TRUE(session_.Ok());
    // Xvfb knows only its first size; a smaller mode is added the way a new monitor brings one.
    ASSERT_EQ(session_.Run("xrandr --newmode small 10 200 210 220 230 150 151 152 153 && "
                           "xrandr --addmode screen small"),
              0);
    X11RootDesktop desktop(session_.Display());
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });
    TestClient client(session_);
    const imaging::Bitmap picture = Pattern(61, 43);
    desktop.WriteDesktopValue("TileWallpaper", "0");
    desktop.WriteDesktopValue("WallpaperStyle", "0");
    desktop.SetDeskWallpaper(WritePicture("docked.bmp", picture));
    const int noticesBefore = notices;

    // The mode alone concerns the output; --fb shrinks the root window with it to 200 x 150.
    ASSERT_EQ(session_.Run("xrandr --output screen --mode small --fb 200x150"), 0);
    const imaging::Bitmap expected =
        ExpectedScreen(picture, imaging::DisplayMode::Centre, {200, 150}, {{{0, 0}, {200, 150}}});
    // The new drawing is made once the size change is seen in the event loop, so the root is read
    // again while events are processed. The picture then starts at 69.5 -> 70 and 53.5 -> 54.
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return FirstDifference(client.RootPicture(200, 150), expected).empty();
    })) << FirstDifference(client.RootPicture(200, 150), expected);
    // Lets a late notice come in before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, noticesBefore) << "the wallpaper itself did not change";
    EXPECT_NE(desktop.ReadDesktopString("Wallpaper", ""), "") << "the new drawing is still ours";
}

TEST_F(X11RootDesktopTest, ADesktopProgramsWindowOverTheRootRefusesEveryChange) {
    ASSERT_TRUE(session_.Ok());
    X11RootDesktop desktop(session_.Display());
    const std::string before = WritePicture("before.bmp", Pattern(40, 30));
    desktop.SetDeskWallpaper(before);
    // The raw text is kept, so a changed store is noticed whichever key was touched.
    const std::string storeBefore = testsupport::ReadText(StorePath());
    TestClient client(session_);
    const std::optional<unsigned long> pixmapBefore = client.RootPixmap("_XROOTPMAP_ID");
    int notices = 0;
    desktop.Subscribe([&] { ++notices; });

    // A desktop program's window, as file managers and shells make it: the desktop type, the
    // whole screen, mapped.
    Display* display = client.Get();
    Window window =
        XCreateSimpleWindow(display, XDefaultRootWindow(display), 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
    Atom desktopType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False),
                    XInternAtom(display, "ATOM", False), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&desktopType), 1);
    char name[] = "xfdesktop";
    char className[] = "Xfdesktop";
    XClassHint hint{name, className};
    XSetClassHint(display, window, &hint);
    XMapWindow(display, window);
    // The window must be on the server before the backend, on its own connection, looks for it.
    XSync(display, False);

    const std::string picture = WritePicture("refused.bmp", Pattern(50, 20));
    // Two store writes, an apply and a removal: each must be refused with an error.
    const std::function<void()> changes[] = {
        [&] { desktop.WriteDesktopValue("TileWallpaper", "1"); },
        [&] { desktop.WriteDesktopValue("Wallpaper", platform::kNoWallpaper); },
        [&] { desktop.SetDeskWallpaper(picture); },
        [&] { desktop.SetDeskWallpaper(""); },
    };
    for (const auto& change : changes) {
        try {
            change();
            ADD_FAILURE() << "no error";
        } catch (const platform::DesktopUnavailable& error) {
            // The message must name the program by the first part of its class hint, the one with
            // a small x.
            EXPECT_NE(std::string(error.what()).find("「xfdesktop」"), std::string::npos) << error.what();
        }
    }
    // A change must be refused before it touches anything: store text, pixmap id and notice count
    // stay as they were.
    EXPECT_EQ(testsupport::ReadText(StorePath()), storeBefore);
    EXPECT_EQ(client.RootPixmap("_XROOTPMAP_ID"), pixmapBefore);
    EXPECT_EQ(notices, 0);

    // Once the desktop program's window is gone, the root is ours to draw again.
    XDestroyWindow(display, window);
    // The destruction must have reached the server before the next apply looks for the window.
    XSync(display, False);
    // The same desktop object works again, so a refusal is not remembered.
    desktop.SetDeskWallpaper(picture);
    EXPECT_EQ(desktop.ReadDesktopString("Wallpaper", ""), picture);
}

}  // namespace
