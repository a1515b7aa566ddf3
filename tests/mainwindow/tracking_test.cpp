// Tracking the desktop's wallpaper on the real window with a fake environment, offscreen: what
// start-up reads from the desktop and the change at start-up, and the title and the red marker
// after the notices of our own applies, of a removal and of other programs.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <filesystem>
#include <optional>

#include "components/file_list_box_ex.h"
#include "form_fixture.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/radio_group.h"

namespace {

namespace fs = std::filesystem;

// Runs the real window against a fake desktop whose stored values, such as Wallpaper, the tests
// set directly. Stored values and settings are put in place before CreateForm, because start-up
// reads them to choose the title, folder, display mode and a possible change of wallpaper. After
// that, SetWallPaper, sbNoPaperClick or a notice from outside changes the desktop. The tests then
// compare the title, the red text, the marker and FNoWallpaper, which have to agree with each
// other.
constexpr const char* kChangedByOther = "現在の壁紙は他のソフトで変更されました。";

// Drops the last character without looking at it, so the folder must end in a slash. The fixture's
// folders do, while the tree's Path() has none.
std::string WithoutTrailingSlash(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

class TrackingTest : public testsupport::FormFixture {
protected:
    // Folder one/ holds a.bmp, b.bmp, c.bmp (10, 20, 30 pixels wide) and d.jpg; folder two/ holds
    // w.bmp and x.bmp (80 and 90 wide).
    TrackingTest() {
        one = PictureFolder() + "one/";
        two = PictureFolder() + "two/";
        fs::create_directories(one);
        fs::create_directories(two);
        // The widths differ so that the size label tells which picture is previewed: x.bmp gives
        // 90 × 10.
        WriteBmp(one + "a.bmp", 10, 10, {10, 20, 30});
        WriteBmp(one + "b.bmp", 20, 10, {10, 20, 30});
        WriteBmp(one + "c.bmp", 30, 10, {10, 20, 30});
        // The one picture here that has to be converted: applying it leaves the desktop on
        // ConvertedWallpaper(), whereas a BMP can be handed over under its own path.
        WriteJpeg(one + "d.jpg", 16, 16, {200, 100, 50});
        WriteBmp(two + "w.bmp", 80, 10, {10, 20, 30});
        WriteBmp(two + "x.bmp", 90, 10, {10, 20, 30});
    }

    // The window started on folder one/ while the desktop shows another program's picture.
    mainwindow::TWallPaperForm& StartOnFolderOne() {
        // Without a Wallpaper value the window would open on the program folder and ignore Dir.
        desktop.SetStoredValue("Wallpaper", "/some/where/old.bmp");
        WriteSettings("[File]\nDir=" + one + "\n");
        return CreateForm();
    }

    int SetDeskWallpaperCalls() const {
        int calls = 0;
        for (const std::string& call : desktop.ChangeCalls())
            if (call.rfind("SetDeskWallpaper", 0) == 0) ++calls;
        return calls;
    }

    // The red state as the user sees it: the window's text colour and the marker in Panel1.
    bool TextIsRed() { return Form().LbNowTitle->palette().color(QPalette::WindowText) == QColor(Qt::red); }
    // The label may not exist yet, hence the null check. isVisibleTo answers relative to the
    // window, so the result is right even while the window itself is hidden.
    bool MarkerShown() {
        return Form().LbWallpaperChanged != nullptr && Form().LbWallpaperChanged->isVisibleTo(&Form());
    }
    // Without a value the entry is removed, which is a different state from an empty text. The
    // store changes before the notice, because the window reads it when the notice arrives.
    void NoticeFromOtherProgram(const std::optional<std::string>& wallpaper) {
        if (wallpaper) {
            desktop.SetStoredValue("Wallpaper", *wallpaper);
        } else {
            desktop.RemoveStoredValue("Wallpaper");
        }
        desktop.NotifyFromOutside();
    }
    std::string Label() { return Form().LbFileSource->text().toStdString(); }

    std::string one;
    std::string two;
};

TEST_F(TrackingTest, WithoutWallpaperStartUpShowsTheProgramFolderAndChangesNothing) {
    // The case without a value has to come first: the loop only sets Wallpaper and never removes
    // it.
    const std::optional<std::string> cases[] = {std::nullopt, "(なし)"};
    for (const auto& stored : cases) {
        SCOPED_TRACE(stored.value_or("no Wallpaper value"));
        if (stored) desktop.SetStoredValue("Wallpaper", *stored);
        // The start flag, an existing first favourite and a Dir would normally cause a change and
        // open folder one/. Without a wallpaper all of this must have no effect.
        WriteSettings("[Option]\nStartFlag=1\n[File]\nCount=1\n0=" + one + "a.bmp\nDir=" + one + "\n");
        desktop.ClearCalls();
        auto& form = CreateForm();
        EXPECT_TRUE(form.FNoWallpaper);
        // Two spaces before the bracket at start-up; a removal noticed later gives a title with
        // one.
        EXPECT_EQ(Title(), "現在の壁紙  (なし)");
        EXPECT_EQ(form.ShellTreeView1->Path(), WithoutTrailingSlash(ProgramFolder()));
        EXPECT_EQ(SetDeskWallpaperCalls(), 0);
        EXPECT_FALSE(TextIsRed());
        DestroyForm();
    }
}

TEST_F(TrackingTest, TheDesktopsStylePairChoosesTheDisplayMode) {
    // Of these pairs only 1,0 gives mode 1 and only 0,2 gives mode 2; the contradictory 1,2 falls
    // back to 0. A missing value or one that is no number is read as -1 and also ends in mode 0.
    const struct {
        const char* tile;  // nullptr: the value is missing
        const char* style;
        int tileRead;
        int styleRead;
        int mode;
    } cases[] = {
        {"0", "0", 0, 0, 0}, {"1", "0", 1, 0, 1},           {"0", "2", 0, 2, 2},
        {"1", "2", 1, 2, 0}, {nullptr, nullptr, -1, -1, 0}, {"x", "0", -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tile ? c.tile : "-") + "," + (c.style ? c.style : "-"));
        desktop.SetStoredValue("Wallpaper", "/some/where/old.bmp");
        if (c.tile) {
            desktop.SetStoredValue("TileWallpaper", c.tile);
            desktop.SetStoredValue("WallpaperStyle", c.style);
        } else {
            // The case before left its values in the store, so missing ones must be removed
            // explicitly. `style` is null only together with `tile`.
            desktop.RemoveStoredValue("TileWallpaper");
            desktop.RemoveStoredValue("WallpaperStyle");
        }
        auto& form = CreateForm();
        EXPECT_EQ(form.FTileWallpaper, c.tileRead);
        EXPECT_EQ(form.FWallpaperStyle, c.styleRead);
        EXPECT_EQ(form.rgDisp->ItemIndex(), c.mode);
        EXPECT_EQ(form.ckImageSize->isEnabled(), c.mode != 2);  // rgDispClick ran for a change
        DestroyForm();
    }
}

TEST_F(TrackingTest, TheStartUpTitleNamesTheWallpaperAndABareNameLiesInTheSystemFolder) {
    // A bare name is joined to the Windows directory for the title. An empty text still counts as
    // a wallpaper, unlike a missing value, so FNoWallpaper stays false.
    const struct {
        const char* stored;
        std::string title;
    } cases[] = {
        {"/some/where/w.bmp", "現在の壁紙  /some/where/w.bmp"},
        {"w.bmp", "現在の壁紙  " + env.windowsDirectory + "/w.bmp"},
        {"", "現在の壁紙  "},  // another program's picture that names no file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        desktop.SetStoredValue("Wallpaper", c.stored);
        auto& form = CreateForm();
        EXPECT_EQ(Title(), c.title);
        EXPECT_FALSE(form.FNoWallpaper);
        DestroyForm();
    }
}

TEST_F(TrackingTest, TheChangeAtStartUpAppliesTheFirstFavouriteAndShowsItInItsFolder) {
    desktop.SetStoredValue("Wallpaper", "/some/where/old.bmp");
    // Dir and FName point to folder one/ on purpose: ending in two/ proves that the first
    // favourite wins over both.
    WriteSettings("[Option]\nStartFlag=1\n[File]\nDir=" + one + "\nFName=" + one +
                  "c.bmp\nCount=2\n0=" + two + "x.bmp\n1=" + one + "a.bmp\n");
    auto& form = CreateForm();
    EXPECT_EQ(desktop.ShownWallpaper().path, two + "x.bmp");
    EXPECT_EQ(form.WallFileName, two + "x.bmp");
    EXPECT_EQ(form.ShellTreeView1->Path(), WithoutTrailingSlash(two));
    EXPECT_EQ(form.SelectedPath(), two + "x.bmp");
    EXPECT_EQ(Label(), "サイズ 90 × 10");
    EXPECT_EQ(Title(), "現在の壁紙  " + two + "x.bmp");  // a BMP handed over as it is
    EXPECT_FALSE(TextIsRed());
    // The test never calls SaveSettings, so the change at start-up has saved the new picture
    // itself.
    EXPECT_NE(ReadSettings().find("FName=" + two + "x.bmp"), std::string::npos);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(TrackingTest, OtherwiseStartUpReselectsThePictureAppliedLast) {
    // Only favourite 0 is considered: when its file is gone, favourite 1 is not tried although it
    // exists. If the picture applied last is gone too, the selection falls on the first one in the
    // folder, a.bmp.
    const struct {
        const char* name;
        std::string settings;
        std::string selected;
    } cases[] = {
        {"start flag off", "StartFlag=0\n[File]\nCount=1\n0=" + two + "x.bmp\nFName=" + one + "c.bmp\n",
         one + "c.bmp"},
        {"first favourite missing",
         "StartFlag=1\n[File]\nCount=2\n0=" + two + "gone.bmp\n1=" + two + "x.bmp\nFName=" + one + "c.bmp\n",
         one + "c.bmp"},
        {"no favourites", "StartFlag=1\n[File]\nFName=" + one + "b.bmp\n", one + "b.bmp"},
        {"last picture gone", "StartFlag=1\n[File]\nFName=" + one + "gone.bmp\n", one + "a.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.SetStoredValue("Wallpaper", "/some/where/old.bmp");
        // The case's text begins in [Option] and ends in [File], so the Dir appended here belongs
        // to [File].
        WriteSettings("[Option]\n" + c.settings + "Dir=" + one + "\n");
        desktop.ClearCalls();
        auto& form = CreateForm();
        EXPECT_EQ(SetDeskWallpaperCalls(), 0);
        EXPECT_EQ(form.ShellTreeView1->Path(), WithoutTrailingSlash(one));
        EXPECT_EQ(form.SelectedPath(), c.selected);
        EXPECT_EQ(Title(), "現在の壁紙  /some/where/old.bmp");
        EXPECT_TRUE(messages.messages.empty());
        DestroyForm();
    }
}

TEST_F(TrackingTest, OurOwnApplyEndsNamingTheConvertedFileWithoutWarning) {
    auto& form = StartOnFolderOne();
    form.SetWallPaper(one + "d.jpg");
    // The converted file lies in the program folder, and that is how the window knows the
    // wallpaper as its own.
    EXPECT_EQ(Title(), "現在の壁紙  " + ConvertedWallpaper());
    EXPECT_FALSE(TextIsRed());
    EXPECT_FALSE(MarkerShown());
    EXPECT_FALSE(form.FNoWallpaper);
}

TEST_F(TrackingTest, AnotherProgramsWallpaperTurnsTheTitleRedUntilOurNextApply) {
    auto& form = StartOnFolderOne();
    form.SetWallPaper(one + "d.jpg");

    NoticeFromOtherProgram("/other/place/pic.bmp");
    EXPECT_EQ(Title(), std::string("/other/place/pic.bmp") + kChangedByOther);
    EXPECT_TRUE(TextIsRed());
    // Must hold before the next line uses the label's pointer.
    ASSERT_TRUE(MarkerShown());
    EXPECT_EQ(form.LbWallpaperChanged->palette().color(QPalette::WindowText), QColor(Qt::red));

    form.SetWallPaper(one + "d.jpg");
    EXPECT_EQ(Title(), "現在の壁紙  " + ConvertedWallpaper());
    EXPECT_FALSE(TextIsRed());
    EXPECT_FALSE(MarkerShown());
}

TEST_F(TrackingTest, EachNoticeReadsTheWallpaperAfresh) {
    const std::string link = folder.path().toStdString() + "/link";
    // The link gives the program folder a second path, so comparing the path texts alone would
    // take our own file for another program's.
    fs::create_directory_symlink(WithoutTrailingSlash(ProgramFolder()), link);
    // A file directly in the program folder is ours; any deeper or other place is not. A missing
    // value here counts as a change by another program with an empty name, while at start-up it
    // means no wallpaper. A bare name is shown as stored and is not joined to the Windows
    // directory.
    const struct {
        const char* name;
        std::optional<std::string> stored;
        std::string title;
        bool red;
        bool noWallpaper;
    } cases[] = {
        {"no wallpaper", "(なし)", "現在の壁紙 (なし)", false, true},
        {"no Wallpaper value", std::nullopt, kChangedByOther, true, false},
        {"a bare name", "w.bmp", std::string("w.bmp") + kChangedByOther, true, false},
        {"another file of the program folder", ProgramFolder() + "mine.bmp",
         "現在の壁紙  " + ProgramFolder() + "mine.bmp", false, false},
        {"the program folder through a link", link + "/Kelvane.bmp", "現在の壁紙  " + link + "/Kelvane.bmp",
         false, false},
        {"a folder inside the program folder", ProgramFolder() + "sub/x.bmp",
         ProgramFolder() + "sub/x.bmp" + kChangedByOther, true, false},
        {"a folder beside it", one + "a.bmp", one + "a.bmp" + kChangedByOther, true, false},
    };
    // One window serves all cases, so the red state must also go away again, as after the bare
    // name.
    auto& form = StartOnFolderOne();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoticeFromOtherProgram(c.stored);
        EXPECT_EQ(Title(), c.title);
        EXPECT_EQ(TextIsRed(), c.red);
        EXPECT_EQ(MarkerShown(), c.red);
        EXPECT_EQ(form.FNoWallpaper, c.noWallpaper);
    }
}

// A BMP handed over as it is lies outside the program folder; until the next apply that converts,
// no wallpaper counts as another program's.
TEST_F(TrackingTest, AfterABmpHandedOverAsItIsNoChangeIsMarked) {
    auto& form = StartOnFolderOne();
    form.SetWallPaper(one + "a.bmp");
    ASSERT_TRUE(form.DirectBmp);
    EXPECT_EQ(Title(), "現在の壁紙  " + one + "a.bmp");
    NoticeFromOtherProgram("/other/place/pic.bmp");
    EXPECT_EQ(Title(), "現在の壁紙  /other/place/pic.bmp");
    EXPECT_FALSE(TextIsRed());

    // The same outside path is sent before and after, so the kind of our last apply alone makes
    // the difference.
    form.SetWallPaper(one + "d.jpg");
    NoticeFromOtherProgram("/other/place/pic.bmp");
    EXPECT_TRUE(TextIsRed());
}

TEST_F(TrackingTest, RemovingTheWallpaperEndsWithTheOneSpaceTitle) {
    auto& form = StartOnFolderOne();
    NoticeFromOtherProgram("/other/place/pic.bmp");
    // The title has to be red first, or the checks after the removal would prove nothing.
    ASSERT_TRUE(TextIsRed());
    form.sbNoPaperClick();
    EXPECT_EQ(Title(), "現在の壁紙 (なし)");
    EXPECT_FALSE(TextIsRed());
    EXPECT_FALSE(MarkerShown());
    EXPECT_TRUE(form.FNoWallpaper);
}

}  // namespace
