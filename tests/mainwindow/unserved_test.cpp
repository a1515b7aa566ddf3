// The window on a session that nothing serves (no display, no compositor): the real unserved
// desktop under the window, offscreen. The window says so once as it starts and runs on: the
// automatic change stays quiet, and an apply by hand fails with that reason and leaves the title
// and the settings as they were.

#include <gtest/gtest.h>

#include <filesystem>

#include "components/file_list_box_ex.h"
#include "form_fixture.h"
#include "mainwindow/error_report.h"
#include "mainwindow/folder_tree.h"
#include "platform/desktop/unserved/unserved_desktop.h"

namespace {

namespace fs = std::filesystem;

// The desktop is made before the fixture that hands it to the window.
struct UnservedSession {
    platform::UnservedDesktop unserved{platform::NoDesktopReason()};
};

class UnservedTest : private UnservedSession, public testsupport::FormFixture {
protected:
    UnservedTest() : FormFixture(unserved) {}
};

TEST_F(UnservedTest, SaysOnceAtStartAndRunsOnAndAnApplyNamesTheReasonChangingNothing) {
    const std::string first = WriteBmp(PictureFolder() + "first.bmp", 10, 8, {40, 80, 120});
    const std::string second = WriteBmp(PictureFolder() + "second.bmp", 11, 8, {40, 80, 120});
    WriteSettings("[Option]\nAuto=0\nStartFlag=1\n[File]\nCount=1\n0=" + first + "\nFName=" + first + "\n");
    auto& form = CreateForm();
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().kind, platform::MessageKind::Warning);
    EXPECT_EQ(messages.Last().text, platform::NoDesktopReason());
    EXPECT_EQ(messages.Last().caption, "Kelvane");

    // It runs on: the pictures are listed, and the automatic change, due at every tick, says nothing.
    form.ShellTreeView1->SetPath(PictureFolder());
    ASSERT_EQ(form.FileListBoxEx1->Count(), 2);
    const std::string titleBefore = Title();
    const std::string wallBefore = form.WallFileName;
    const std::string settingsBefore = ReadSettings();
    for (int tick = 0; tick < 3; ++tick) form.Guarded([&] { form.Timer1Timer(); });
    EXPECT_EQ(messages.Count(), 1);

    // By hand: an error naming the reason (with the error report's full stop); nothing else moves.
    form.Guarded([&] { form.SetWallPaper(second); });
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_EQ(messages.Last().kind, platform::MessageKind::Error);
    EXPECT_EQ(messages.Last().text, mainwindow::WithFullStop(platform::NoDesktopReason()));
    EXPECT_EQ(Title(), titleBefore);
    EXPECT_EQ(form.WallFileName, wallBefore);
    EXPECT_EQ(ReadSettings(), settingsBefore);
    EXPECT_FALSE(fs::exists(ConvertedWallpaper()));
    EXPECT_TRUE(TrayShows(":/icons/BLUE.png"));
}

}  // namespace
