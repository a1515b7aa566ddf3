// The window on a session that nothing serves (no display, no compositor): the real unserved
// desktop under the window, offscreen. The program says so once at start-up (before the window)
// and runs on; an apply then fails with that reason and leaves the title and the settings as they
// were.

#include <gtest/gtest.h>

#include <filesystem>

#include "form_fixture.h"
#include "mainwindow/error_report.h"
#include "mainwindow/folder_tree.h"
#include "platform/unserved/unserved_desktop.h"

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

TEST_F(UnservedTest, StartsWithoutAnErrorAndAnApplyNamesTheReasonChangingNothing) {
    const std::string first = WriteBmp(PictureFolder() + "first.bmp", 10, 8, {40, 80, 120});
    const std::string second = WriteBmp(PictureFolder() + "second.bmp", 11, 8, {40, 80, 120});
    WriteSettings("[File]\nFName=" + first + "\n");
    auto& form = CreateForm();
    form.ShellTreeView1->SetPath(PictureFolder());
    EXPECT_EQ(messages.Count(), 0) << "the start-up notice is the program's, shown once before the window";
    const std::string titleBefore = Title();
    const std::string wallBefore = form.WallFileName;
    const std::string settingsBefore = ReadSettings();

    form.Guarded([&] { form.SetWallPaper(second); });
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().kind, platform::MessageKind::Error);
    // The reason as the start-up notice says it, with the error report's full stop.
    EXPECT_EQ(messages.Last().text, mainwindow::WithFullStop(platform::NoDesktopReason()));
    EXPECT_EQ(Title(), titleBefore);
    EXPECT_EQ(form.WallFileName, wallBefore);
    EXPECT_EQ(ReadSettings(), settingsBefore);
    EXPECT_FALSE(fs::exists(ConvertedWallpaper()));
    EXPECT_TRUE(TrayShows(":/icons/BLUE.png"));
}

}  // namespace
