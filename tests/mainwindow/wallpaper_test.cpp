// Applying and removing the wallpaper: the desktop calls and their order, the decision between
// the converted file and the source BMP, the notice nested in an apply, failures, removal.

#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "components/file_list_box_ex.h"
#include "form_fixture.h"
#include "imaging/codecs/bmp_reader.h"
#include "mainwindow/radio_group.h"
#include "support/file_text.h"
#include "support/small_file_system.h"

namespace {

namespace fs = std::filesystem;

const imaging::Rgb kOrange{200, 100, 50};

class WallpaperTest : public testsupport::FormFixture {
protected:
    // The desktop's state as a listener sees it at each notice during an apply or a removal.
    struct Notice {
        std::string wallpaper;  // Win.ini's Wallpaper at that moment
        std::string title;
        bool red = false;
        bool busy = false;
    };

    // Listens before the window does, so it sees each notice before WinIniChanged; it records
    // from StartRecording() on.
    WallpaperTest() {
        desktop.Subscribe([this] {
            if (!recording_) return;
            notices.push_back({desktop.StoredValue("Wallpaper"), Title(), TrayShows(":/icons/RED.png"),
                               QApplication::overrideCursor() != nullptr});
        });
    }
    void StartRecording() {
        notices.clear();
        recording_ = true;
    }

    std::vector<Notice> notices;

private:
    bool recording_ = false;
};

TEST_F(WallpaperTest, EachDisplayModeWritesItsStylePairBeforeTheBroadcastAndTheHandOver) {
    const struct {
        int mode;
        const char* tile;
        const char* style;
    } cases[] = {{0, "0", "0"}, {1, "1", "0"}, {2, "0", "2"}, {-1, "0", "2"}};
    const std::string picture = WriteJpeg(PictureFolder() + "a.jpg", 40, 30, kOrange);
    auto& form = CreateForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        form.rgDisp->SetItemIndex(c.mode);
        desktop.ClearCalls();
        form.SetWallPaper(picture);
        EXPECT_EQ(desktop.ChangeCalls(),
                  (std::vector<std::string>{std::string("WriteDesktopValue TileWallpaper=") + c.tile,
                                            std::string("WriteDesktopValue WallpaperStyle=") + c.style,
                                            "BroadcastChange", "SetDeskWallpaper " + ConvertedWallpaper()}));
        EXPECT_EQ(std::to_string(form.FTileWallpaper), c.tile);
        EXPECT_EQ(std::to_string(form.FWallpaperStyle), c.style);
    }
    EXPECT_TRUE(messages.messages.empty());
}

struct DecisionRow {
    const char* name;
    bool jpeg;
    bool gapFill;
    bool bmpSize;
    bool direct;  // the source BMP itself goes to the desktop, nothing is written
};
void PrintTo(const DecisionRow& c, std::ostream* out) { *out << c.name; }

class DecisionTest : public WallpaperTest, public ::testing::WithParamInterface<DecisionRow> {};

TEST_P(DecisionTest, TheDesktopGetsTheConvertedFileOrTheSourceBmp) {
    const DecisionRow& row = GetParam();
    const std::string source = row.jpeg ? WriteJpeg(PictureFolder() + "picture.JPG", 400, 200, kOrange)
                                        : WriteBmp(PictureFolder() + "picture.bmp", 400, 200, kOrange);
    const std::string background = WriteBmp(PictureFolder() + "back.bmp", 8, 8, {0, 0, 255});
    WriteSettings("[Option]\nBackBmpFlag=" + std::string(row.gapFill ? "1" : "0") +
                  "\n[File]\nBackBmp=" + background + "\n");
    auto& form = CreateForm();
    form.ckImageSize->setChecked(row.bmpSize);
    ASSERT_EQ(form.GapFillActive(), row.gapFill);
    ASSERT_EQ(form.FbmpSize, row.bmpSize);

    form.SetWallPaper(source);

    const std::string target = row.direct ? source : ConvertedWallpaper();
    EXPECT_EQ(desktop.ShownWallpaper().path, target);
    EXPECT_EQ(form.DirectBmp, row.direct);
    EXPECT_EQ(fs::exists(ConvertedWallpaper()), !row.direct);
    if (!row.direct) {
        const imaging::Bitmap written = imaging::ReadBmpFile(ConvertedWallpaper());
        if (row.gapFill) {
            EXPECT_EQ((imaging::Size{written.Width(), written.Height()}), screen);
        } else if (row.bmpSize) {
            EXPECT_EQ(written.Width(), screen.width);  // fitted to the screen's width
            EXPECT_LE(written.Height(), screen.height);
        } else {
            EXPECT_EQ((imaging::Size{written.Width(), written.Height()}), (imaging::Size{400, 200}));
        }
    }
    EXPECT_EQ(form.WallFileName, source);
    EXPECT_NE(ReadSettings().find("FName=" + source + "\n"), std::string::npos);
    EXPECT_TRUE(TrayShows(":/icons/BLUE.png"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(form.FNoWallpaper);
    EXPECT_TRUE(messages.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(WholeDecision, DecisionTest,
                         ::testing::Values(DecisionRow{"JpegGapFill", true, true, false, false},
                                           DecisionRow{"JpegGapFillResized", true, true, true, false},
                                           DecisionRow{"JpegResized", true, false, true, false},
                                           DecisionRow{"JpegAsItIs", true, false, false, false},
                                           DecisionRow{"BmpGapFill", false, true, false, false},
                                           DecisionRow{"BmpGapFillResized", false, true, true, false},
                                           DecisionRow{"BmpResized", false, false, true, false},
                                           DecisionRow{"BmpAsItIs", false, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WallpaperTest, TheBroadcastStillSeesTheOldWallpaperAndTheHandOverTheNewTitle) {
    const std::string first = WriteBmp(PictureFolder() + "first.bmp", 10, 10, kOrange);
    const std::string second = WriteJpeg(PictureFolder() + "second.jpeg", 10, 10, kOrange);
    auto& form = CreateForm();
    form.SetWallPaper(first);
    StartRecording();

    form.SetWallPaper(second);

    ASSERT_EQ(notices.size(), 2u);
    // The broadcast: the desktop still names the previous picture, the icon is red, no hourglass yet.
    EXPECT_EQ(notices[0].wallpaper, first);
    EXPECT_TRUE(notices[0].red);
    EXPECT_FALSE(notices[0].busy);
    // The hand-over: the title names the target, the cursor is back, the icon still red.
    EXPECT_EQ(notices[1].wallpaper, ConvertedWallpaper());
    EXPECT_EQ(notices[1].title, "現在の壁紙  " + ConvertedWallpaper());
    EXPECT_TRUE(notices[1].red);
    EXPECT_FALSE(notices[1].busy);
    EXPECT_TRUE(TrayShows(":/icons/BLUE.png"));
}

TEST_F(WallpaperTest, AFailedApplyChangesNothingAndPutsTheIconAndCursorBack) {
    const std::string applied = WriteBmp(PictureFolder() + "applied.bmp", 10, 10, kOrange);
    const std::string damaged = PictureFolder() + "damaged.jpg";
    std::ofstream(damaged) << "no picture here";
    // A file that no reader knows, whatever its name says.
    const std::string notes = PictureFolder() + "notes.jfif";
    std::ofstream(notes) << "not a picture";
    const struct {
        const char* name;
        std::string path;
        bool convertedIsAFolder;
        std::string named;  // the file the message names
    } cases[] = {
        {"MissingFile", PictureFolder() + "missing.jpg", false, "missing.jpg"},
        {"EmptyPath", "", false, ""},
        {"NotAJpeg", damaged, false, "damaged.jpg"},
        {"NoKnownFormat", notes, false, "notes.jfif"},
        {"ConvertedFileCannotBeWritten", WriteJpeg(PictureFolder() + "ok.jpg", 10, 10, kOrange), true,
         "Kelvane.bmp"},
    };
    auto& form = CreateForm();
    form.SetWallPaper(applied);
    const std::string settingsBefore = ReadSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.convertedIsAFolder) fs::create_directory(ConvertedWallpaper());
        messages.Clear();
        form.WallIndex = 7;

        form.Guarded([&] { form.SetWallPaper(c.path); });

        ASSERT_EQ(messages.Count(), 1);
        EXPECT_EQ(messages.Last().kind, platform::MessageKind::Error);
        EXPECT_NE(messages.Last().text.find(c.named), std::string::npos) << messages.Last().text;
        EXPECT_EQ(desktop.ShownWallpaper().path, applied);
        EXPECT_EQ(form.WallFileName, applied);
        EXPECT_EQ(form.WallIndex, 7);
        EXPECT_FALSE(form.DirectBmp);
        EXPECT_EQ(ReadSettings(), settingsBefore);
        EXPECT_TRUE(TrayShows(":/icons/BLUE.png"));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (c.convertedIsAFolder) fs::remove(ConvertedWallpaper());
    }
}

// The desktop refuses the hand-over (an X error, a visual it cannot draw on): the title names what
// the desktop still shows, and the refused picture is neither remembered nor saved.
TEST_F(WallpaperTest, AFailedHandOverLeavesTheTitleOnWhatTheDesktopShows) {
    const std::string applied = WriteBmp(PictureFolder() + "applied.bmp", 10, 10, kOrange);
    const std::string refused = WriteJpeg(PictureFolder() + "refused.jpg", 10, 10, kOrange);
    auto& form = CreateForm();
    form.SetWallPaper(applied);
    ASSERT_TRUE(form.DirectBmp);
    const std::string titleBefore = Title();
    const std::string settingsBefore = ReadSettings();
    form.WallIndex = 3;
    messages.Clear();

    desktop.FailNextHandOver("X エラーで壁紙を設定できません");
    form.Guarded([&] { form.SetWallPaper(refused); });

    ASSERT_EQ(messages.Count(), 1);
    EXPECT_NE(messages.Last().text.find("X エラー"), std::string::npos) << messages.Last().text;
    EXPECT_EQ(desktop.ShownWallpaper().path, applied);
    EXPECT_EQ(Title(), titleBefore);
    EXPECT_EQ(Title(), "現在の壁紙  " + applied);
    EXPECT_EQ(form.WallFileName, applied);
    EXPECT_EQ(form.WallIndex, 3);
    EXPECT_TRUE(form.DirectBmp);
    EXPECT_EQ(ReadSettings(), settingsBefore);
    EXPECT_TRUE(TrayShows(":/icons/BLUE.png"));
}

// A file of the program folder cannot be written whole: each fault below is brought about just
// before the write and taken away after it. Where a small file system of the test's own can be
// mounted, the program folder lies on it; otherwise the full file system is skipped.
struct WriteFault {
    const char* name;
    // Brings the fault about for a write into `folder` (on `disk`); false when it cannot be here.
    std::function<bool(const std::string& folder, testsupport::SmallFileSystem& disk)> cause;
    std::function<void(const std::string& folder, testsupport::SmallFileSystem& disk)> undo;
};

// The program folder on a small file system of 1 MB, when one can be mounted; the program folder
// of the fixture otherwise.
class WriteFaultTest : public WallpaperTest {
protected:
    WriteFaultTest() {
        if (!disk.Ok()) return;
        const std::string program = disk.Path() + "program/";
        fs::create_directory(program);
        env.paths = platform::ProgramPaths{program + "kelvane", program};
    }

    // A file-size limit of `bytes` for this process; the program ignores SIGXFSZ, so the limit
    // fails the write instead of ending the process, and so does this test.
    static WriteFault FileSizeLimit(rlim_t bytes) {
        auto saved = std::make_shared<rlimit>();
        return {"file-size limit",
                [saved, bytes](const std::string&, testsupport::SmallFileSystem&) {
                    std::signal(SIGXFSZ, SIG_IGN);
                    getrlimit(RLIMIT_FSIZE, saved.get());
                    rlimit limit = *saved;
                    limit.rlim_cur = bytes;
                    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
                },
                [saved](const std::string&, testsupport::SmallFileSystem&) {
                    setrlimit(RLIMIT_FSIZE, saved.get());
                    std::signal(SIGXFSZ, SIG_DFL);
                }};
    }
    // `path` without any write permission (the program counts that as read-only, also for root).
    static WriteFault ReadOnly(const char* name, std::string path) {
        return {name,
                [path](const std::string& folder, testsupport::SmallFileSystem&) {
                    fs::permissions(folder + path,
                                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                                    fs::perm_options::remove);
                    return true;
                },
                [path](const std::string& folder, testsupport::SmallFileSystem&) {
                    fs::permissions(folder + path, fs::perms::owner_write, fs::perm_options::add);
                }};
    }
    // The small file system filled up but for `bytes`: a larger write stops part way (ENOSPC).
    static WriteFault FullFileSystem(std::uintmax_t bytes) {
        return {
            "full file system",
            [bytes](const std::string&, testsupport::SmallFileSystem& disk) { return disk.LeaveFree(bytes); },
            [](const std::string&, testsupport::SmallFileSystem& disk) { disk.RemoveFiller(); }};
    }

    // The skip message for a fault that could not be brought about.
    std::string WhyNot(const WriteFault& fault) const {
        return std::string(fault.name) +
               " not tested: " + (disk.Ok() ? "it could not be set up" : disk.WhyNot());
    }

    testsupport::SmallFileSystem disk{1 << 20};
};

// Kelvane.bmp cannot be written whole (a file-size limit or a full file system stops it part way,
// or the program folder is read-only): the error names the file, the old Kelvane.bmp stays whole,
// no stray file is left, and the desktop, WallFileName and the settings stay as they were.
TEST_F(WriteFaultTest, AWallpaperFileThatCannotBeWrittenWholeChangesNothing) {
    const std::string first = WriteJpeg(PictureFolder() + "first.jpg", 40, 30, kOrange);
    const std::string second = WriteJpeg(PictureFolder() + "second.jpg", 200, 150, {10, 200, 30});
    auto& form = CreateForm();
    form.SetWallPaper(first);
    ASSERT_FALSE(form.DirectBmp);
    const std::string wallpaperBefore = testsupport::ReadText(ConvertedWallpaper());
    const std::string settingsBefore = ReadSettings();
    const auto folderEntries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(ProgramFolder()))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> entriesBefore = folderEntries();

    // The old file (3.6 KB) is below each bound, the new one (90 KB) above.
    const WriteFault faults[] = {FileSizeLimit(20000), ReadOnly("read-only folder", ""),
                                 FullFileSystem(16 << 10)};
    std::vector<std::string> notTested;
    for (const WriteFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        messages.Clear();
        if (!fault.cause(ProgramFolder(), disk)) {
            fault.undo(ProgramFolder(), disk);
            notTested.push_back(WhyNot(fault));
            continue;
        }
        form.Guarded([&] { form.SetWallPaper(second); });
        fault.undo(ProgramFolder(), disk);

        ASSERT_EQ(messages.Count(), 1);
        EXPECT_NE(messages.Last().text.find("Kelvane.bmp"), std::string::npos) << messages.Last().text;
        EXPECT_EQ(testsupport::ReadText(ConvertedWallpaper()), wallpaperBefore);
        EXPECT_EQ(folderEntries(), entriesBefore);
        EXPECT_EQ(desktop.ShownWallpaper().path, ConvertedWallpaper());
        EXPECT_EQ(form.WallFileName, first);
        EXPECT_EQ(ReadSettings(), settingsBefore);
    }
    // With every fault gone the same apply goes through.
    form.Guarded([&] { form.SetWallPaper(second); });
    EXPECT_EQ(form.WallFileName, second);
    if (!notTested.empty()) GTEST_SKIP() << ::testing::PrintToString(notTested);
}

// The settings file cannot be replaced (it is read-only, or the file system fills up part way
// through it): the error names it and the old file stays as it was.
TEST_F(WriteFaultTest, ASettingsFileThatCannotBeWrittenStaysAsItWas) {
    // Comments that a save keeps make the file (12 KB) larger than the room left below.
    std::string comments;
    for (int i = 0; i < 200; ++i)
        comments += "; a line that the user wrote and the save keeps: " + std::to_string(i) + "\n";
    WriteSettings(comments);
    const std::string picture = WriteJpeg(PictureFolder() + "p.jpg", 40, 30, kOrange);
    auto& form = CreateForm();
    form.SetWallPaper(picture);
    const std::string settingsBefore = ReadSettings();
    ASSERT_GT(settingsBefore.size(), std::size_t{8} << 10);

    const WriteFault faults[] = {ReadOnly("read-only file", "kelvane.ini"), FullFileSystem(4 << 10)};
    std::vector<std::string> notTested;
    for (const WriteFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        messages.Clear();
        if (!fault.cause(ProgramFolder(), disk)) {
            fault.undo(ProgramFolder(), disk);
            notTested.push_back(WhyNot(fault));
            continue;
        }
        form.Guarded([&] { form.SaveSettings(); });
        fault.undo(ProgramFolder(), disk);

        ASSERT_EQ(messages.Count(), 1);
        EXPECT_NE(messages.Last().text.find(SettingsFile()), std::string::npos) << messages.Last().text;
        EXPECT_EQ(ReadSettings(), settingsBefore);
    }
    if (!notTested.empty()) GTEST_SKIP() << ::testing::PrintToString(notTested);
}

TEST_F(WallpaperTest, TheButtonAppliesTheSelectedPictureAndRemembersItsIndex) {
    WriteBmp(PictureFolder() + "a.bmp", 10, 10, kOrange);
    WriteBmp(PictureFolder() + "b.bmp", 10, 10, kOrange);
    auto& form = CreateForm();
    form.FileListBoxEx1->SetFolder(PictureFolder());
    form.FileListBoxEx1->SetItemIndex(1);
    desktop.ClearCalls();

    form.sbChangeWallPaperClick();

    EXPECT_EQ(desktop.ShownWallpaper().path, PictureFolder() + "b.bmp");
    EXPECT_EQ(form.WallIndex, 1);
    EXPECT_TRUE(messages.messages.empty());

    // Entries but no selection: the empty path fails at loading.
    form.FileListBoxEx1->SetItemIndex(-1);
    form.Guarded([&] { form.sbChangeWallPaperClick(); });
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_EQ(desktop.ShownWallpaper().path, PictureFolder() + "b.bmp");
}

TEST_F(WallpaperTest, TheButtonDoesNothingWithAnEmptyList) {
    auto& form = CreateForm();
    form.FileListBoxEx1->SetFolder(PictureFolder());
    ASSERT_EQ(form.FileListBoxEx1->Count(), 0);
    desktop.ClearCalls();
    form.sbChangeWallPaperClick();
    EXPECT_TRUE(desktop.ChangeCalls().empty());
    EXPECT_TRUE(messages.messages.empty());
}

// A desktop that refuses the removal still shows its picture: the title says so, the values written
// for the removal go back, and the button works the next time.
TEST_F(WallpaperTest, ARefusedRemovalLeavesTitleValuesAndButtonAsTheyWere) {
    const std::string picture = WriteBmp(PictureFolder() + "a.bmp", 10, 10, kOrange);
    auto& form = CreateForm();
    form.rgDisp->SetItemIndex(1);
    form.SetWallPaper(picture);
    const std::string titleBefore = Title();
    const std::string settingsBefore = ReadSettings();
    const std::string tileBefore = desktop.StoredValue("TileWallpaper");
    const std::string styleBefore = desktop.StoredValue("WallpaperStyle");
    messages.Clear();

    desktop.FailNextHandOver("デスクトップが壁紙の変更を受け付けません");
    form.Guarded([&] { form.sbNoPaperClick(); });

    ASSERT_EQ(messages.Count(), 1);
    EXPECT_NE(messages.Last().text.find("受け付けません"), std::string::npos) << messages.Last().text;
    EXPECT_EQ(desktop.ShownWallpaper().path, picture);
    EXPECT_EQ(Title(), titleBefore);
    EXPECT_FALSE(form.FNoWallpaper);
    EXPECT_EQ(desktop.StoredValue("Wallpaper"), picture);
    EXPECT_EQ(desktop.StoredValue("TileWallpaper"), tileBefore);
    EXPECT_EQ(desktop.StoredValue("WallpaperStyle"), styleBefore);
    EXPECT_EQ(ReadSettings(), settingsBefore);

    form.sbNoPaperClick();
    EXPECT_EQ(desktop.ShownWallpaper().path, "");
    EXPECT_TRUE(form.FNoWallpaper);
}

TEST_F(WallpaperTest, RemovalWritesTheMarkerOnceAndLeavesTheRestAlone) {
    const std::string picture = WriteBmp(PictureFolder() + "a.bmp", 10, 10, kOrange);
    auto& form = CreateForm();
    form.SetWallPaper(picture);
    const std::string settingsBefore = ReadSettings();
    StartRecording();
    desktop.ClearCalls();

    form.sbNoPaperClick();

    EXPECT_EQ(desktop.ChangeCalls(),
              (std::vector<std::string>{
                  "WriteDesktopValue TileWallpaper=0", "WriteDesktopValue WallpaperStyle=0",
                  "WriteDesktopValue Wallpaper=(なし)", "BroadcastChange", "SetDeskWallpaper "}));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].title, "現在の壁紙  (なし)");
    EXPECT_TRUE(form.FNoWallpaper);
    EXPECT_EQ(desktop.ShownWallpaper().path, "");
    EXPECT_TRUE(form.DirectBmp);
    EXPECT_EQ(form.WallFileName, picture);
    EXPECT_EQ(ReadSettings(), settingsBefore);
    EXPECT_TRUE(TrayShows(":/icons/BLUE.png"));

    // The second press does nothing at all, not even the title.
    form.setWindowTitle(QStringLiteral("unchanged"));
    desktop.ClearCalls();
    form.sbNoPaper->click();
    EXPECT_TRUE(desktop.ChangeCalls().empty());
    EXPECT_EQ(Title(), "unchanged");
    EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
