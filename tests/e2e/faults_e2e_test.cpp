// The resident program under faults and bad input, on a private Xvfb with a tray host: ten copies
// started at once, the X server ending under it, and a folder of damaged pictures stepped through
// and applied one by one.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "program_session.h"

namespace {

using testsupport::ProgramSession;
using testsupport::WaitUntil;

// Where the buttons lie in the main window (their middles).
constexpr int kChangeButtonX = 537;
constexpr int kChangeButtonY = 392;
constexpr int kNextButtonX = 472;
constexpr int kNextButtonY = 424;

std::string SavedJpeg(const std::string& path, QColor colour, int width = 64, int height = 48) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    image.save(QString::fromStdString(path), "JPEG", 90);
    return path;
}

ino_t InodeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Manual mode in `folder`; the desktop shows `shown` so that the list opens on the folder.
void StartIn(ProgramSession& session, const std::string& folder, const std::string& shown) {
    session.WriteSettings("[Form]\nLeft=0\nTop=0\n[Option]\nAuto=1\n[File]\nDir=" + folder + "/\n");
    session.WriteDesktopStore("[Desktop]\nTileWallpaper=0\nWallpaperStyle=2\nWallpaper=" + shown + "\n");
    ASSERT_TRUE(session.Start());
}

// Presses Return on every error box that is open; how many there were.
int DismissErrorBoxes(ProgramSession& session) {
    int boxes = 0;
    for (std::string box; !(box = session.FindWindow("^Kelvane$")).empty() && boxes < 5; ++boxes) {
        session.X().Run("xdotool windowactivate --sync " + box + " key Return");
        WaitUntil([&] { return session.FindWindow("^Kelvane$") != box; }, 5000);
    }
    return boxes;
}

TEST(Faults, TenCopiesStartedAtOnceLeaveExactlyOneRunning) {
    ProgramSession session;
    ASSERT_TRUE(session.Ok());
    EXPECT_EQ(session.StartCopiesAtOnce(10), 1);
    EXPECT_TRUE(WaitUntil([&] { return !session.MainWindow().empty(); }));
    EXPECT_TRUE(WaitUntil([&] { return !session.TrayIconWindow().empty(); }));
}

// The X server ends while an apply may be under way: the program ends, and the settings file is
// the one before that apply or the one after it, never a mix or a part.
TEST(Faults, TheXServerEndingLeavesTheSettingsFileWhole) {
    ProgramSession session;
    ASSERT_TRUE(session.Ok());
    QTemporaryDir pictures;
    const std::string folder = pictures.path().toStdString();
    const std::string first = SavedJpeg(folder + "/a.jpg", QColor(200, 40, 40), 800, 600);
    const std::string second = SavedJpeg(folder + "/b.jpg", QColor(40, 40, 200), 800, 600);
    StartIn(session, folder, first);
    const std::string window = session.MainWindow();

    session.ClickInWindow(window, kChangeButtonX, kChangeButtonY);
    ASSERT_TRUE(WaitUntil(
        [&] { return FileText(session.SettingsFile()).find("FName=" + first) != std::string::npos; }));
    const std::string before = FileText(session.SettingsFile());
    std::string after = before;
    after.replace(after.find("FName=" + first), ("FName=" + first).size(), "FName=" + second);

    session.ClickInWindow(window, kNextButtonX, kNextButtonY);
    session.ClickInWindow(window, kChangeButtonX, kChangeButtonY);
    session.X().StopServer();

    EXPECT_NE(session.WaitForExit(), -1) << "the program went on without its display";
    const std::string saved = FileText(session.SettingsFile());
    EXPECT_TRUE(saved == before || saved == after) << saved;
    for (const auto& entry : std::filesystem::directory_iterator(session.Home()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// Damaged pictures stepped through and applied one by one: each gives its error box, the program
// answers after each, and the wallpaper and the settings stay those of the last good picture.
TEST(Faults, DamagedPicturesGiveErrorBoxesAndChangeNothing) {
    ProgramSession session;
    ASSERT_TRUE(session.Ok());
    QTemporaryDir pictures;
    const std::string folder = pictures.path().toStdString();
    const std::string good = SavedJpeg(folder + "/a-good.jpg", QColor(30, 160, 30));
    QTemporaryDir scratch;
    const std::string whole =
        FileText(SavedJpeg(scratch.path().toStdString() + "/whole.jpg", QColor(10, 10, 10), 400, 300));
    std::ofstream(folder + "/b-truncated.jpg", std::ios::binary) << whole.substr(0, whole.size() / 3);
    std::ofstream(folder + "/c-empty.jpg", std::ios::binary);
    std::ofstream(folder + "/d-text.jpg", std::ios::binary) << "this is no picture\n";
    std::ofstream(folder + "/e-jpeg-named.bmp", std::ios::binary) << whole;
    // A JPEG header that declares 60000 x 60000 pixels, over what the program accepts.
    std::string huge = whole;
    for (std::size_t at = 0; at + 8 < huge.size(); ++at) {
        if (static_cast<unsigned char>(huge[at]) == 0xFF &&
            static_cast<unsigned char>(huge[at + 1]) == 0xC0) {
            huge[at + 5] = huge[at + 7] = static_cast<char>(0xEA);
            huge[at + 6] = huge[at + 8] = 0x60;
            break;
        }
    }
    std::ofstream(folder + "/f-huge.jpg", std::ios::binary) << huge;

    StartIn(session, folder, good);
    const std::string window = session.MainWindow();
    session.ClickInWindow(window, kChangeButtonX, kChangeButtonY);
    const std::string title = "現在の壁紙  " + session.ConvertedWallpaper();
    ASSERT_TRUE(WaitUntil([&] { return session.WindowTitle(window) == title; }));
    ASSERT_TRUE(WaitUntil(
        [&] { return FileText(session.SettingsFile()).find("FName=" + good) != std::string::npos; }));
    const std::string settings = FileText(session.SettingsFile());
    const std::string wallpaper = FileText(session.ConvertedWallpaper());

    for (const char* name :
         {"b-truncated.jpg", "c-empty.jpg", "d-text.jpg", "e-jpeg-named.bmp", "f-huge.jpg"}) {
        SCOPED_TRACE(name);
        session.ClickInWindow(window, kNextButtonX, kNextButtonY);  // the preview fails: one box
        EXPECT_TRUE(WaitUntil([&] { return !session.FindWindow("^Kelvane$").empty(); }, 10000));
        DismissErrorBoxes(session);
        session.ClickInWindow(window, kChangeButtonX, kChangeButtonY);  // the apply fails: another
        EXPECT_TRUE(WaitUntil([&] { return !session.FindWindow("^Kelvane$").empty(); }, 10000));
        EXPECT_GE(DismissErrorBoxes(session), 1);
        ASSERT_TRUE(session.Running());
        EXPECT_EQ(session.WindowTitle(window), title);
        EXPECT_EQ(FileText(session.SettingsFile()), settings);
        EXPECT_EQ(FileText(session.ConvertedWallpaper()), wallpaper);
    }
    // Still answering: the next click wraps to the good picture, and its apply saves again.
    const auto inode = [&] { return InodeOf(session.SettingsFile()); };
    const ino_t savedAs = inode();
    session.ClickInWindow(window, kNextButtonX, kNextButtonY);
    session.ClickInWindow(window, kChangeButtonX, kChangeButtonY);
    EXPECT_TRUE(WaitUntil([&] { return inode() != savedAs; }));
    EXPECT_EQ(FileText(session.SettingsFile()), settings);
    EXPECT_EQ(session.FindWindow("^Kelvane$"), "");
}

}  // namespace
