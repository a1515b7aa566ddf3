// The automatic change as a person meets it: left alone in automatic mode with the shortest
// interval, the program changes the desktop's picture by itself, in list order, and each change
// leaves a line in the change log, which the person shows with Ctrl + keypad 0 and copies out.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include "imaging/codecs/bmp_writer.h"
#include "program_session.h"

// Xlib last: its macros (Status, Bool, None) must not reach the Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using testsupport::ProgramSession;
using testsupport::WaitUntil;

constexpr imaging::Rgb kGreen{20, 200, 20};
constexpr imaging::Rgb kRed{220, 30, 30};
constexpr imaging::Rgb kBlue{30, 30, 220};

// A point of the screen below the main window (placed at 0, 0).
constexpr int kFreeX = 900;
constexpr int kFreeY = 700;
// Inside the picture list, below its two rows; and inside the change log once its page shows.
constexpr int kListX = 150;
constexpr int kListY = 420;
constexpr int kLogX = 100;
constexpr int kLogY = 250;

std::string WriteBmp(const std::string& path, imaging::Rgb colour) {
    imaging::Bitmap bitmap(8, 8);
    bitmap.Fill(colour);
    imaging::WriteBmpFile(bitmap, path);
    return path;
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The text of the CLIPBOARD selection as its owner hands it over, "" when there is none.
std::string ClipboardText(const std::string& displayName) {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(displayName.c_str()));
    if (!display) return {};
    Display* x = display.get();
    const Window requestor = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    const Atom target = XInternAtom(x, "UTF8_STRING", False);
    const Atom property = XInternAtom(x, "KELVANE_TEST_CLIPBOARD", False);
    XConvertSelection(x, XInternAtom(x, "CLIPBOARD", False), target, property, requestor, CurrentTime);
    XFlush(x);

    XEvent event;
    const bool answered =
        WaitUntil([&] { return XCheckTypedWindowEvent(x, requestor, SelectionNotify, &event); });
    std::string text;
    if (answered && event.xselection.property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x, requestor, property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data != nullptr) {
            if (format == 8) text.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
    }
    XDestroyWindow(x, requestor);
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// "YYYY.MM.DD(ddd) HH:MM:SS" with a Japanese weekday.
bool IsLogStamp(const std::string& stamp) {
    const auto digits = [&](std::size_t from, std::size_t count) {
        if (from + count > stamp.size()) return false;
        for (std::size_t i = from; i < from + count; ++i)
            if (stamp[i] < '0' || stamp[i] > '9') return false;
        return true;
    };
    if (!digits(0, 4) || stamp.substr(4, 1) != "." || !digits(5, 2) || stamp.substr(7, 1) != "." ||
        !digits(8, 2) || stamp.substr(10, 1) != "(")
        return false;
    const std::size_t close = stamp.find(") ", 11);
    if (close == std::string::npos) return false;
    const std::string weekday = stamp.substr(11, close - 11);
    bool known = false;
    for (const char* day : {"月", "火", "水", "木", "金", "土", "日"}) known = known || weekday == day;
    const std::size_t time = close + 2;
    return known && stamp.size() == time + 8 && digits(time, 2) && stamp[time + 2] == ':' &&
           digits(time + 3, 2) && stamp[time + 5] == ':' && digits(time + 6, 2);
}

bool Near(imaging::Rgb shown, imaging::Rgb expected) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 8; };
    return close(shown.red, expected.red) && close(shown.green, expected.green) &&
           close(shown.blue, expected.blue);
}

TEST(AutomaticChange, TheShortestIntervalChangesTheDesktopByItselfAndLogsEachChange) {
    ProgramSession session;
    ASSERT_TRUE(session.Ok());
    QTemporaryDir pictures;
    QTemporaryDir elsewhere;
    const std::string folder = pictures.path().toStdString() + "/";
    const std::string first = WriteBmp(folder + "a-red.bmp", kRed);
    const std::string second = WriteBmp(folder + "b-blue.bmp", kBlue);
    const std::string green = WriteBmp(elsewhere.path().toStdString() + "/green.bmp", kGreen);

    // Automatic mode, 0 minutes 0 seconds (the shortest interval, 10 seconds), list order, in the
    // pictures' folder; the desktop shows a green wallpaper, stretched.
    session.WriteSettings(
        "[Form]\nLeft=0\nTop=0\n[Option]\nMinute=0\nSecond=0\nAuto=0\nRandom=0\n[File]\nDir=" + folder +
        "\n");
    session.WriteDesktopStore("[Desktop]\nTileWallpaper=0\nWallpaperStyle=2\nWallpaper=" + green + "\n");
    ASSERT_TRUE(session.Start());
    const std::string window = session.MainWindow();
    ASSERT_TRUE(WaitUntil([&] { return Near(session.RootPixel(kFreeX, kFreeY), kGreen); }));

    // Nobody touches the program: the first tick applies the list's first picture, the next one
    // the second. The waits are generous; the interval itself is the timer's business.
    ASSERT_TRUE(
        WaitUntil([&] { return Near(session.RootPixel(kFreeX, kFreeY), kRed); }, std::chrono::seconds(40)))
        << "the wallpaper did not change by itself";
    EXPECT_TRUE(WaitUntil([&] { return session.WindowTitle(window) == "現在の壁紙  " + first; }))
        << session.WindowTitle(window);
    ASSERT_TRUE(
        WaitUntil([&] { return Near(session.RootPixel(kFreeX, kFreeY), kBlue); }, std::chrono::seconds(40)));
    EXPECT_TRUE(WaitUntil([&] {
        return session.ReadFile(session.SettingsFile()).value_or("").find("FName=" + second + "\n") !=
               std::string::npos;
    }));

    // The person shows the log page (Ctrl + keypad 0 in the picture list), opens it and copies
    // the log: one line per change, the picture and the local date and time with the weekday.
    session.ClickInWindow(window, kListX, kListY);
    session.Key("ctrl+KP_0");
    session.Key("ctrl+Tab");
    session.ClickInWindow(window, kLogX, kLogY);
    session.Key("ctrl+a ctrl+c");
    std::vector<std::string> log;
    EXPECT_TRUE(WaitUntil([&] { return (log = Lines(ClipboardText(session.X().Display()))).size() >= 2; }))
        << "the change log could not be copied";
    ASSERT_GE(log.size(), 2u);
    // Each line: the picture's path, a space, the stamp.
    const auto isLine = [](const std::string& line, const std::string& path) {
        return line.rfind(path + " ", 0) == 0 && IsLogStamp(line.substr(path.size() + 1));
    };
    EXPECT_TRUE(isLine(log[0], first)) << log[0];
    EXPECT_TRUE(isLine(log[1], second)) << log[1];
    session.Screenshot(KELVANE_BINARY_DIR "/e2e-change-log.png", window);
}

}  // namespace
