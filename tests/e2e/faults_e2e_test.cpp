// The resident program under faults, on a private Xvfb with a tray host: ten copies started at
// once, and the X server ending under it.

#include <gtest/gtest.h>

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

}  // namespace
