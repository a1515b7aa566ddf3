// Several monitors through the window: the monitors page, the apply for each arrangement and each
// kind of desktop (the files and what the desktop got, against the imaging library's own screens),
// the pictures of a picture per monitor, the preview, the settings, and monitors that change while
// the program runs. One monitor keeps today's path byte for byte.

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "components/file_list_box_ex.h"
#include "form_fixture.h"
#include "imaging/codecs/bmp_reader.h"
#include "imaging/codecs/picture_loader.h"
#include "imaging/render/arrangement.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/preview_image.h"
#include "mainwindow/radio_group.h"

namespace {

namespace fs = std::filesystem;
using mainwindow::Arrangement;
using platform::Monitor;
using platform::MonitorList;
using platform::MonitorPictures;

// Runs the whole window against a recording desktop and compares the files it writes, and what the
// desktop was handed, with screens that the test makes by calling the imaging library directly.
// The fixture supplies three small pictures and the helpers that work out and check the expected
// screens; the tests set the monitors and the kind of desktop, create the form, apply or preview a
// picture and then look at the result. The expected screens take their settings from the live
// form, so they must be worked out after its controls are set. This colour fills what the pictures
// leave uncovered, and it has to be the same on both sides of the comparison.
constexpr imaging::Rgb kDesktop{0x12, 0x34, 0x56};
// The three monitors stand side by side without a gap: RIGHT starts at 1024, where LEFT ends, and
// THIRD at 1024 + 768 = 1792. Only RIGHT is portrait, so portrait matching has exactly one monitor
// to act on.
const Monitor kLeft{"LEFT", {{0, 0}, {1024, 768}}, true};
const Monitor kRight{"RIGHT", {{1024, 0}, {768, 1024}}, false};
const Monitor kThird{"THIRD", {{1792, 0}, {640, 480}}, false};
// Copies the two monitors above, so it has to stay below them: objects in one file are initialised
// from top to bottom. The primary comes first, and ExpectShown relies on that.
const MonitorList kTwo{kLeft, kRight};

// Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparisons need. A
// file that cannot be opened reads as an empty string.
std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

imaging::Size SizeOf(const imaging::Bitmap& bitmap) { return {bitmap.Width(), bitmap.Height()}; }

// Keeps the order of the monitors, because the screens are matched to these rectangles by index.
std::vector<imaging::Rect> RectsOf(const MonitorList& monitors) {
    std::vector<imaging::Rect> rects;
    for (const Monitor& monitor : monitors) rects.push_back(monitor.geometry);
    return rects;
}

// Brings the preview into the library's bitmap type so that the two can be compared with ==. The
// conversion to BGR888 puts the channels in the order of the bitmap's bytes. Copying row by row
// matters because QImage pads its lines to four bytes, so the two buffers need not have the same
// distance between rows.
imaging::Bitmap ToBitmap(const QImage& image) {
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    imaging::Bitmap bitmap(bgr.width(), bgr.height());
    for (int y = 0; y < bgr.height(); ++y)
        std::copy_n(bgr.constScanLine(y), bitmap.RowBytes(), bitmap.Row(y));
    return bitmap;
}

// Adds the pictures and the expected results to the form fixture. The members a, b and c hold
// paths only after WritePictures has run, which Start does.
class MonitorsTest : public testsupport::FormFixture {
protected:
    // Set before a form exists, so that the first rendering already uses the colour that
    // ExpectedScreens passes to the library.
    MonitorsTest() { desktop.SetDesktopColour(kDesktop); }

    // Pictures of their own colours: two landscape ones and a portrait one, in this list order.
    void WritePictures() {
        // The three sizes differ, so a size label tells which picture was taken. In the list a is
        // entry 0, b entry 1 and c entry 2; c is the only one higher than it is wide.
        a = WriteBmp(PictureFolder() + "a.bmp", 64, 48, {200, 0, 0});
        b = WriteBmp(PictureFolder() + "b.bmp", 80, 40, {0, 200, 0});
        c = WriteBmp(PictureFolder() + "c.bmp", 48, 64, {0, 0, 200});
    }
    // The window with these settings, showing the picture folder.
    mainwindow::TWallPaperForm& Start(const std::string& settings = "") {
        // Pictures and settings are written before the form is created, because the form takes its
        // settings from the file at that point. A test that needs certain monitors from the start
        // sets them before calling this.
        WritePictures();
        WriteSettings(settings);
        auto& form = CreateForm();
        form.ShellTreeView1->SetPath(PictureFolder());
        return form;
    }

    // The file that the window is expected to write for one monitor, named after the monitor: LEFT
    // gives Kelvane-LEFT.bmp in the program folder.
    std::string MonitorFile(const std::string& name) const {
        return ProgramFolder() + "Kelvane-" + name + ".bmp";
    }
    std::string ComposedFile() const { return ProgramFolder() + "Kelvane-all.bmp"; }

    // What the imaging library makes of `pictures` (one per monitor) in the arrangement.
    std::vector<imaging::Bitmap> ExpectedScreens(Arrangement arrangement,
                                                 const std::vector<std::string>& pictures,
                                                 const MonitorList& on) {
        // Reads the settings from the form as they are now, so a form must exist and its controls
        // must already be set. `pictures` must not be empty; for a picture per monitor it needs an
        // entry for each monitor.
        const imaging::RenderSettings settings = Form().CurrentRenderSettings();
        std::vector<imaging::Size> sizes;
        for (const Monitor& monitor : on) sizes.push_back(monitor.geometry.size);
        const imaging::Bitmap first = imaging::LoadPicture(pictures.front());
        // A spanned picture needs the positions of the monitors as well as their sizes, hence the
        // rectangles; the other two arrangements depend on the sizes alone.
        if (arrangement == Arrangement::Spanned)
            return imaging::SpannedScreens(first, settings, RectsOf(on), kDesktop);
        if (arrangement == Arrangement::SamePicture)
            return imaging::SamePictureScreens(first, settings, sizes, kDesktop);
        std::vector<imaging::Bitmap> screens;
        for (std::size_t i = 0; i < on.size(); ++i)
            screens.push_back(
                imaging::MonitorScreen(imaging::LoadPicture(pictures[i]), settings, sizes[i], kDesktop));
        return screens;
    }

    // The desktop shows these screens, one file per monitor or composed, as its kind takes them.
    void ExpectShown(MonitorPictures kind, const std::vector<imaging::Bitmap>& screens,
                     const MonitorList& on) {
        // A composed desktop gets one file covering all the monitors, so the expected screens are
        // first put together at the monitors' places and then compared as one bitmap.
        if (kind == MonitorPictures::Composed) {
            EXPECT_EQ(desktop.ComposedMonitors(), on);
            EXPECT_EQ(desktop.ShownWallpaper().path, ComposedFile());
            EXPECT_TRUE(imaging::ReadBmpFile(ComposedFile()) ==
                        imaging::ComposeScreens(RectsOf(on), screens, kDesktop));
            return;
        }
        // The list is compared as a whole, so the order of the monitors, their geometry and their
        // file names must all match, with none missing or added.
        std::vector<platform::MonitorWallpaper> expected;
        for (const Monitor& monitor : on) expected.push_back({monitor, MonitorFile(monitor.name)});
        EXPECT_EQ(desktop.MonitorWallpapers(), expected);
        // The desktop reports a single path as its wallpaper; with one file per monitor that is
        // the file of the first monitor, the primary.
        EXPECT_EQ(desktop.ShownWallpaper().path, MonitorFile(on.front().name));
        for (std::size_t i = 0; i < on.size(); ++i) {
            SCOPED_TRACE(on[i].name);
            const imaging::Bitmap written = imaging::ReadBmpFile(MonitorFile(on[i].name));
            EXPECT_EQ(SizeOf(written), on[i].geometry.size);
            EXPECT_TRUE(written == screens.at(i));
        }
    }

    // Today's converted file for `path` on the one screen, made by the imaging library itself.
    std::string TodaysBytes(const std::string& path) {
        // The reference lies outside the names the window writes to, so making it cannot overwrite
        // the file under test. Each call replaces the previous reference and uses the form's
        // present settings.
        const std::string reference = folder.path().toStdString() + "/reference.bmp";
        imaging::RenderWallpaper(path, reference, Form().CurrentRenderSettings());
        return FileText(reference);
    }

    std::string a, b, c;
};

// One combination of connected monitors, what the desktop can take and the arrangement chosen. The
// name becomes part of the test's name.
struct ApplyRow {
    const char* name;
    MonitorList monitors;
    MonitorPictures kind;
    Arrangement arrangement;
};
void PrintTo(const ApplyRow& row, std::ostream* out) { *out << row.name; }

// Uses WithParamInterface because MonitorsTest already brings in the GoogleTest base class;
// TestWithParam would add it a second time.
class ApplyTest : public MonitorsTest, public ::testing::WithParamInterface<ApplyRow> {};

TEST_P(ApplyTest, TheDesktopGetsWhatTheArrangementLaysOut) {
    const ApplyRow& row = GetParam();
    // The monitors and the kind of desktop are set before Start, so the form meets them when it is
    // created.
    monitors = row.monitors;
    desktop.SetSeveralMonitors(row.kind);
    auto& form = Start("[Monitors]\nArrangement=" + std::to_string(static_cast<int>(row.arrangement)) + "\n");
    form.rgDisp->SetItemIndex(0);
    // Both conditions are needed: two monitors on a desktop of one picture still take the
    // one-screen path, and so does a single monitor on a desktop that could take several pictures.
    const bool arranged = row.monitors.size() > 1 && row.kind != MonitorPictures::None;
    // Drops what the form did while starting, so that the first recorded change below belongs to
    // the apply.
    desktop.ClearCalls();

    form.SetWallPaper(a);

    const std::vector<std::string> changes = desktop.ChangeCalls();
    ASSERT_FALSE(changes.empty());
    // Tiling is switched off before any wallpaper is handed over, on the one-screen path and for
    // the arrangements alike.
    EXPECT_EQ(changes.front(), "WriteDesktopValue TileWallpaper=0");
    if (!arranged) {
        // Today's path: the picture as the one screen has it, handed over as it is (a plain BMP).
        EXPECT_EQ(changes.back(), "SetDeskWallpaper " + a);
        EXPECT_TRUE(form.DirectBmp);
        // Fitting to the screen means the picture can no longer be handed over as it is, so the
        // second apply has to write the converted file, which is then compared byte by byte.
        form.ckImageSize->setChecked(true);
        form.SetWallPaper(a);
        EXPECT_EQ(desktop.ChangeCalls().back(), "SetDeskWallpaper " + ConvertedWallpaper());
        EXPECT_EQ(FileText(ConvertedWallpaper()), TodaysBytes(a));
        // The one-screen path must leave no file of the arrangements behind.
        EXPECT_FALSE(fs::exists(ComposedFile()));
        EXPECT_FALSE(fs::exists(MonitorFile("LEFT")));
    } else {
        // A picture per monitor: the portrait one of the list to the portrait monitor.
        const std::vector<std::string> pictures = row.arrangement == Arrangement::PicturePerMonitor
                                                      ? std::vector<std::string>{a, c}
                                                      : std::vector<std::string>{a, a};
        // The settings file does not mention portrait matching, which is then on: RIGHT gets c,
        // although b is the next entry. For the other two arrangements only the first path is
        // used.
        ExpectShown(row.kind, ExpectedScreens(row.arrangement, pictures, row.monitors), row.monitors);
        EXPECT_FALSE(form.DirectBmp);
        // An arranged apply does not also write the one-screen file.
        EXPECT_FALSE(fs::exists(ConvertedWallpaper()));
        // The title names the primary monitor's file, ours.
        EXPECT_EQ(Title(), "現在の壁紙  " + desktop.ShownWallpaper().path);
        // The window's own hand-over must not be announced as a change made by another program.
        // The label may not exist yet, hence the test for null.
        EXPECT_TRUE(form.LbWallpaperChanged == nullptr || !form.LbWallpaperChanged->isVisibleTo(&form));
    }
    // Whatever file was handed over, the form remembers the picture that was chosen, not the file
    // made from it.
    EXPECT_EQ(form.WallFileName, a);
    EXPECT_TRUE(messages.messages.empty());
}

// The generator turns the row names into test names, so they must be unique and consist of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    ArrangementsAndMonitors, ApplyTest,
    ::testing::Values(
        ApplyRow{"NoListOfMonitors", {}, MonitorPictures::PerMonitor, Arrangement::PicturePerMonitor},
        ApplyRow{"OneMonitor", {kLeft}, MonitorPictures::PerMonitor, Arrangement::Spanned},
        ApplyRow{"OneMonitorComposed", {kLeft}, MonitorPictures::Composed, Arrangement::SamePicture},
        ApplyRow{"TwoOnADesktopOfOnePicture", kTwo, MonitorPictures::None, Arrangement::PicturePerMonitor},
        ApplyRow{"TwoSamePerMonitor", kTwo, MonitorPictures::PerMonitor, Arrangement::SamePicture},
        ApplyRow{"TwoEachItsOwnPerMonitor", kTwo, MonitorPictures::PerMonitor,
                 Arrangement::PicturePerMonitor},
        ApplyRow{"TwoSpannedPerMonitor", kTwo, MonitorPictures::PerMonitor, Arrangement::Spanned},
        ApplyRow{"TwoSameComposed", kTwo, MonitorPictures::Composed, Arrangement::SamePicture},
        ApplyRow{"TwoEachItsOwnComposed", kTwo, MonitorPictures::Composed, Arrangement::PicturePerMonitor},
        ApplyRow{"TwoSpannedComposed", kTwo, MonitorPictures::Composed, Arrangement::Spanned}),
    [](const auto& info) { return std::string(info.param.name); });

// One form goes through all the rows, so each row sets the monitors, both check boxes and the
// selection again. In the random row the entries left after a are b and c, and draw 1 picks c.
TEST_F(MonitorsTest, EachMonitorItsOwnPictureFollowsTheListOrTheDrawAndTheOrientation) {
    const struct {
        const char* name;
        bool portraitMatching;
        bool randomOrder;
        std::deque<int> draws;
        MonitorList monitors;
        // Names and not paths, because the loop variable c below hides the fixture's path of the
        // same name.
        std::vector<std::string> pictures;  // names in the picture folder
    } cases[] = {
        {"the next one", false, false, {}, kTwo, {"a.bmp", "b.bmp"}},
        {"the portrait one to the portrait monitor", true, false, {}, kTwo, {"a.bmp", "c.bmp"}},
        {"three monitors", true, false, {}, {kLeft, kRight, kThird}, {"a.bmp", "c.bmp", "b.bmp"}},
        {"random", false, true, {1}, kTwo, {"a.bmp", "c.bmp"}},
    };
    desktop.SetSeveralMonitors(MonitorPictures::PerMonitor);
    auto& form = Start("[Monitors]\nArrangement=1\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        monitors = c.monitors;
        form.ckPortraitToPortrait->setChecked(c.portraitMatching);
        form.ckRandomShow->setChecked(c.randomOrder);
        // Puts the selection back on a, since the entries for the other monitors are counted from
        // it.
        form.SelectAndShow(0);
        // Queued right before the apply, so that numbers from the row before cannot reach this
        // one.
        random.queued = c.draws;
        form.SetWallPaper(a);
        std::vector<std::string> pictures;
        for (const std::string& name : c.pictures) pictures.push_back(PictureFolder() + name);
        ExpectShown(MonitorPictures::PerMonitor,
                    ExpectedScreens(Arrangement::PicturePerMonitor, pictures, c.monitors), c.monitors);
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(MonitorsTest, ThePreviewShowsTheArrangementAndTheApplyWhatItShowed) {
    desktop.SetSeveralMonitors(MonitorPictures::Composed);
    monitors = kTwo;
    auto& form = Start("[Monitors]\nArrangement=1\n");
    form.ckRandomShow->setChecked(true);
    // Just one number is queued for both the preview and the apply. The entries after a are b and
    // c, so index 1 is c.
    random.queued = {1};  // a, then c of b and c
    form.SelectAndShow(0);
    form.FileListBoxEx1Click();

    // Worked out once, before the apply, and used for both checks: the preview is compared with
    // these screens reduced, the desktop with the same screens at full size.
    const std::vector<imaging::Bitmap> screens =
        ExpectedScreens(Arrangement::PicturePerMonitor, {a, c}, kTwo);
    EXPECT_TRUE(ToBitmap(form.Image1->Picture()) ==
                imaging::ArrangementPreview(RectsOf(kTwo), screens, kDesktop));
    // Before any click the label speaks of the primary monitor. The size is that of the picture,
    // 64 × 48, not that of the monitor.
    EXPECT_EQ(form.LbFileSource->text().toStdString(), "LEFT: サイズ 64 × 48");
    // A click on the right monitor's place: its picture's size.
    form.Image1->OnClick(QPoint(imaging::kPreviewWidth - 20, imaging::kPreviewHeight / 2));
    EXPECT_EQ(form.LbFileSource->text().toStdString(), "RIGHT: サイズ 48 × 64");
    EXPECT_EQ(form.lvMonitors->currentItem()->text(0).toStdString(), "RIGHT");

    // The apply shows what the preview showed, without drawing again.
    form.SetWallPaper(a);
    // The right-hand screen can match only if the apply keeps c, the picture drawn for the
    // preview.
    ExpectShown(MonitorPictures::Composed, screens, kTwo);
    EXPECT_TRUE(random.queued.empty());
    EXPECT_TRUE(messages.messages.empty());
}

// The stored arrangement is one for several monitors, but it must have no effect here: neither
// without a list of monitors nor with a list of one.
TEST_F(MonitorsTest, OneMonitorPreviewsAsToday) {
    desktop.SetSeveralMonitors(MonitorPictures::PerMonitor);
    auto& form = Start("[Monitors]\nArrangement=2\n");
    form.SelectAndShow(1);
    form.FileListBoxEx1Click();
    const QImage today = form.Image1->Picture();
    const QString label = form.LbFileSource->text();
    // The size of b, entry 1, without a monitor's name in front, as that appears only when several
    // monitors are laid out.
    EXPECT_EQ(label.toStdString(), "サイズ 80 × 40");

    monitors = {kLeft};
    form.FileListBoxEx1Click();
    EXPECT_EQ(form.Image1->Picture(), today);
    EXPECT_EQ(form.LbFileSource->text(), label);
}

// Two independent rules: the number of monitors decides whether the tab shows, and the kind of
// desktop decides which choices can be used. The rows without several monitors check that the
// choices are not disabled on their own account.
TEST_F(MonitorsTest, ThePageShowsWhileSeveralMonitorsAreConnectedAndOffersWhatTheDesktopCan) {
    const struct {
        const char* name;
        MonitorList monitors;
        MonitorPictures kind;
        bool visible;
        bool offered;
    } cases[] = {
        {"no list", {}, MonitorPictures::PerMonitor, false, true},
        {"one monitor", {kLeft}, MonitorPictures::PerMonitor, false, true},
        {"two per monitor", kTwo, MonitorPictures::PerMonitor, true, true},
        {"two composed", kTwo, MonitorPictures::Composed, true, true},
        {"two on a desktop of one picture", kTwo, MonitorPictures::None, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        monitors = c.monitors;
        desktop.SetSeveralMonitors(c.kind);
        // A new form for each row, destroyed at its end, so that every row tests the state a form
        // starts with and not a change from the row before.
        auto& form = Start("[Monitors]\nArrangement=1\n");
        EXPECT_EQ(form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.TabMonitors)), c.visible);
        // The page itself is enabled exactly while its tab shows (Ctrl + Tab passes over it then).
        EXPECT_EQ(form.TabMonitors->isEnabled(), c.visible);
        // Asks for the state relative to the page. Plain isEnabled() would be false for every
        // control while the page itself is disabled, and would hide the difference tested here.
        const auto enabled = [&](const QWidget* control) { return control->isEnabledTo(form.TabMonitors); };
        // The same picture everywhere stays available in every row, since a desktop of one picture
        // can show that too.
        EXPECT_TRUE(enabled(form.rgArrangement->Button(0)));
        EXPECT_EQ(enabled(form.rgArrangement->Button(1)), c.offered);
        EXPECT_EQ(enabled(form.rgArrangement->Button(2)), c.offered);
        EXPECT_EQ(enabled(form.ckPortraitToPortrait), c.offered);
        // isVisibleTo also works while the window or the tab is not shown, where isVisible() would
        // be false whatever the label's own state.
        EXPECT_EQ(form.LbArrangementReason->isVisibleTo(form.TabMonitors), !c.offered);
        if (!c.offered) {
            EXPECT_EQ(form.LbArrangementReason->text().toStdString(), desktop.SeveralMonitorsReason());
        }
        EXPECT_EQ(form.rgArrangement->ItemIndex(), 1);  // the choice stays, offered or not
        DestroyForm();
    }
}

TEST_F(MonitorsTest, CtrlTabGoesToTheMonitorsPageOnlyWhileItShows) {
    auto& form = Start();
    form.FileListBoxEx1KeyDown(Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);  // the log's tab shows
    // Starts from the first page on each call, so the answers do not depend on one another.
    // sendEvent delivers the key press before it returns, so the current page can be read at once.
    const auto nextPage = [&] {
        form.PageControl1->setCurrentWidget(form.TabSheet1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        QApplication::sendEvent(form.PageControl1, &press);
        return form.PageControl1->currentWidget();
    };
    EXPECT_EQ(nextPage(), form.TabSheet2);
    // The monitors change while the form is open: the page enters the round when the second
    // monitor arrives and leaves it again with one left.
    ChangeMonitors(kTwo);
    EXPECT_EQ(nextPage(), form.TabMonitors);
    ChangeMonitors({kLeft});
    EXPECT_EQ(nextPage(), form.TabSheet2);
}

// The columns are the name, the size, 横 for landscape or 縦 for portrait, and 主 for the primary
// monitor. The last column of RIGHT is empty, so its row ends with the separator.
TEST_F(MonitorsTest, TheListNamesEachMonitorItsSizeOrientationAndThePrimary) {
    monitors = kTwo;
    auto& form = Start();
    ASSERT_EQ(form.lvMonitors->topLevelItemCount(), 2);
    const auto row = [&](int index) {
        const QTreeWidgetItem* item = form.lvMonitors->topLevelItem(index);
        return (item->text(0) + '|' + item->text(1) + '|' + item->text(2) + '|' + item->text(3))
            .toStdString();
    };
    EXPECT_EQ(row(0), "LEFT|1024 × 768|横|主");
    EXPECT_EQ(row(1), "RIGHT|768 × 1024|縦|");
}

TEST_F(MonitorsTest, MonitorsThatChangeLayTheWallpaperOutAgain) {
    desktop.SetSeveralMonitors(MonitorPictures::PerMonitor);
    monitors = kTwo;
    auto& form = Start("[Monitors]\nArrangement=1\n[Option]\nAuto=0\n");
    form.ckImageSize->setChecked(true);  // so that the one screen's file is written, not handed over
    form.SelectAndShow(0);
    form.SetWallPaper(a);  // LEFT a, RIGHT the portrait c
    // Set by hand to an entry other than that of the applied picture a, which is 0, so that a new
    // layout that moved the index would be noticed at the end.
    form.WallIndex = 2;
    const int interval = form.Timer1->interval();
    const auto tab = [&] {
        return form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.TabMonitors));
    };
    ASSERT_TRUE(tab());

    // A third monitor: the two keep their pictures, the new one takes the next not shown.
    ChangeMonitors({kLeft, kRight, kThird});
    ExpectShown(MonitorPictures::PerMonitor,
                ExpectedScreens(Arrangement::PicturePerMonitor, {a, c, b}, {kLeft, kRight, kThird}),
                {kLeft, kRight, kThird});
    // One left: today's path, the page gone.
    ChangeMonitors({kLeft});
    // With fitting switched on, the one-screen path has to convert a afresh, and the file must
    // equal the library's own output.
    EXPECT_EQ(desktop.ChangeCalls().back(), "SetDeskWallpaper " + ConvertedWallpaper());
    EXPECT_EQ(FileText(ConvertedWallpaper()), TodaysBytes(a));
    EXPECT_FALSE(tab());
    // Back to two.
    ChangeMonitors(kTwo);
    EXPECT_TRUE(tab());
    ExpectShown(MonitorPictures::PerMonitor, ExpectedScreens(Arrangement::PicturePerMonitor, {a, c}, kTwo),
                kTwo);
    // The automatic change goes on as it was; the picture is still the one applied.
    EXPECT_EQ(form.WallIndex, 2);
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), interval);
    EXPECT_EQ(form.WallFileName, a);
    EXPECT_TRUE(messages.messages.empty());

    // Another program's wallpaper stays as the desktop has it.
    desktop.SetStoredValue("Wallpaper", "/elsewhere/theirs.png");
    desktop.NotifyFromOutside();
    desktop.ClearCalls();
    ChangeMonitors({kLeft});
    EXPECT_TRUE(desktop.ChangeCalls().empty());
}

// The first apply succeeds and sets the state that must survive. The second one is refused at the
// hand-over, after which the remembered picture has to be a and not b.
TEST_F(MonitorsTest, ARefusedHandOverLeavesTitleAndPictureAsTheyWere) {
    desktop.SetSeveralMonitors(MonitorPictures::Composed);
    monitors = kTwo;
    auto& form = Start();
    form.SetWallPaper(a);
    const std::string title = Title();
    desktop.FailNextHandOver("表示できません");
    // The failure comes out as one message in the sink, carrying the desktop's own reason. ASSERT
    // stops the test if there is none, since the next line reads the first message.
    form.Guarded([&] { form.SetWallPaper(b); });
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("表示できません"), std::string::npos);
    EXPECT_EQ(Title(), title);
    EXPECT_EQ(form.WallFileName, a);
    EXPECT_TRUE(TrayShows(":/icons/BLUE.png"));
}

// Missing or invalid values fall back to arrangement 0 and portrait matching on: 9 and -1 are
// outside the choices 0 to 2, and "yes" is not accepted as a value. The other settings in the same
// file must still be read.
TEST_F(MonitorsTest, TheSettingsKeepTheArrangementAndOlderOrDamagedFilesLoseNothing) {
    const struct {
        const char* name;
        const char* settings;
        int arrangement;
        bool portrait;
    } cases[] = {
        {"an older file", "[Option]\nMinute=7\n", 0, true},
        {"each value", "[Option]\nMinute=7\n[Monitors]\nArrangement=2\nPortraitToPortrait=0\n", 2, false},
        {"damaged values", "[Option]\nMinute=7\n[Monitors]\nArrangement=9\nPortraitToPortrait=yes\n", 0,
         true},
        {"a negative one", "[Option]\nMinute=7\n[Monitors]\nArrangement=-1\n", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The section that the program does not know stands at the end of each file and has to
        // come through the saving unchanged.
        WriteSettings(std::string(c.settings) + "[Other]\nKey=kept\n");
        auto& form = CreateForm();
        EXPECT_EQ(form.rgArrangement->ItemIndex(), c.arrangement);
        EXPECT_EQ(form.ckPortraitToPortrait->isChecked(), c.portrait);
        EXPECT_EQ(form.SpnEdMin->value(), 7);
        // Both values are changed before saving. Portrait matching is turned to the opposite of
        // what was read, so the row "each value", which starts with 0, must save 1 and the others
        // 0.
        form.rgArrangement->SetItemIndex(1);
        form.ckPortraitToPortrait->setChecked(!c.portrait);
        form.SaveSettings();
        const std::string saved = ReadSettings();
        EXPECT_NE(saved.find("Minute=7\n"), std::string::npos);
        EXPECT_NE(saved.find("[Other]\nKey=kept\n"), std::string::npos);
        // Searches for the header and both lines as one piece of text, so their order and the
        // absence of anything between them are checked as well.
        EXPECT_NE(saved.find(std::string("[Monitors]\nArrangement=1\nPortraitToPortrait=") +
                             (c.portrait ? "0" : "1")),
                  std::string::npos)
            << saved;
        // The first form is gone before the second is created, so the values seen in the second
        // can only come from the saved file.
        DestroyForm();
        auto& again = CreateForm();
        EXPECT_EQ(again.rgArrangement->ItemIndex(), 1);
        EXPECT_EQ(again.ckPortraitToPortrait->isChecked(), !c.portrait);
        DestroyForm();
    }
}

}  // namespace
