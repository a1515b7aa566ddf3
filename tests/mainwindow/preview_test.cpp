// The preview and the picture options on the real window with a fake environment, offscreen:
// the preview's pixels against the imaging pipeline's own preview for every display mode and
// option, the size label, failures, the enabling rules, the handlers run by program changes,
// the background file's size limit and WallIndex.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "components/file_list_box_ex.h"
#include "form_fixture.h"
#include "imaging/codecs/bmp_reader.h"
#include "imaging/codecs/bmp_writer.h"
#include "imaging/imaging_error.h"
#include "imaging/render/render.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/open_picture_dialog.h"
#include "mainwindow/preview_image.h"
#include "mainwindow/radio_group.h"

namespace {

namespace fs = std::filesystem;
using imaging::Bitmap;
using imaging::DisplayMode;
using imaging::Rgb;
using platform::MessageKind;

constexpr Rgb kDesktop{0x12, 0x34, 0x56};

// A picture whose every pixel differs from its neighbours, so that any shift, crop or scale shows.
Bitmap PatternBitmap(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bitmap.SetPixel(x, y,
                            Rgb{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 5),
                                static_cast<std::uint8_t>((x + y) * 3)});
        }
    }
    return bitmap;
}

Bitmap ToBitmap(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Bitmap bitmap(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor colour = rgb.pixelColor(x, y);
            bitmap.SetPixel(
                x, y,
                Rgb{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                    static_cast<std::uint8_t>(colour.blue())});
        }
    }
    return bitmap;
}

class PreviewTest : public testsupport::FormFixture {
protected:
    PreviewTest() { desktop.SetDesktopColour(kDesktop); }

    std::string Bmp(const std::string& name, int width, int height) {
        const std::string path = PictureFolder() + name;
        imaging::WriteBmpFile(PatternBitmap(width, height), path);
        return path;
    }

    std::string Background() {
        const std::string path = folder.path().toStdString() + "/back.bmp";
        imaging::WriteBmpFile(PatternBitmap(37, 23), path);
        return path;
    }

    // The window started with the background file in the settings, showing the picture folder.
    mainwindow::TWallPaperForm& StartIn(const std::string& backBmp) {
        WriteSettings("[File]\nBackBmp=" + backBmp + "\n");
        auto& form = CreateForm();
        form.ShellTreeView1->SetPath(PictureFolder());
        return form;
    }

    std::string Label() { return Form().LbFileSource->text().toStdString(); }
    Bitmap Shown() { return ToBitmap(Form().Image1->Picture()); }
};

struct PreviewCase {
    const char* name;
    int width, height;  // the picture
    DisplayMode mode;
    bool imageSize;      // ckImageSize checked
    bool blankChecked;   // ckBlank checked
    bool gapFillActive;  // what the rules make of it
};

class PreviewPixelsTest : public PreviewTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewPixelsTest, ShowsWhatTheImagingPipelineRendersForTheOptions) {
    const PreviewCase& c = GetParam();
    const std::string picture = Bmp("picture.bmp", c.width, c.height);
    auto& form = StartIn(Background());

    form.rgDisp->SetItemIndex(static_cast<int>(c.mode));
    form.ckImageSize->setChecked(c.imageSize);
    form.ckBlank->setChecked(c.blankChecked);
    ASSERT_EQ(form.GapFillActive(), c.gapFillActive);

    imaging::RenderSettings settings{screen, c.mode, c.imageSize, c.gapFillActive, &form.BackBitmap, {}};
    const imaging::PreviewRender expected = imaging::RenderPreview(picture, settings, kDesktop);
    EXPECT_EQ(Shown(), expected.image);
    EXPECT_EQ(Label(), "サイズ " + std::to_string(c.width) + " × " + std::to_string(c.height));
    EXPECT_GE(form.LbFileSource->width(), form.LbFileSource->sizeHint().width()) << "the label is cut off";
    EXPECT_EQ(messages.Count(), 0);
}

// A 1024 x 768 screen: 512 x 384 is smaller, 1600 x 500 wider, 300 x 1000 taller than it.
INSTANTIATE_TEST_SUITE_P(
    EveryModeAndOption, PreviewPixelsTest,
    ::testing::Values(
        PreviewCase{"CentreSmall", 512, 384, DisplayMode::Centre, false, false, false},
        PreviewCase{"CentreWide", 1600, 500, DisplayMode::Centre, false, false, false},
        PreviewCase{"CentreTallImageSize", 300, 1000, DisplayMode::Centre, true, false, false},
        PreviewCase{"CentreSmallImageSize", 512, 384, DisplayMode::Centre, true, false, false},
        PreviewCase{"CentreSmallGapFill", 512, 384, DisplayMode::Centre, false, true, true},
        PreviewCase{"CentreWideImageSizeGapFill", 1600, 500, DisplayMode::Centre, true, true, true},
        PreviewCase{"TileSmall", 300, 200, DisplayMode::Tile, false, false, false},
        PreviewCase{"TileImageSize", 300, 200, DisplayMode::Tile, true, false, false},
        PreviewCase{"TileGapFillCheckedButDisabled", 300, 200, DisplayMode::Tile, false, true, false},
        PreviewCase{"StretchSmall", 512, 384, DisplayMode::Stretch, false, false, false},
        PreviewCase{"StretchTallImageSizeKept", 300, 1000, DisplayMode::Stretch, true, true, false}),
    [](const ::testing::TestParamInfo<PreviewCase>& info) { return info.param.name; });

TEST_F(PreviewTest, AJpegIsPreviewedAndAReplacingPictureLeavesThePanelAroundIt) {
    screen = imaging::Size{1280, 720};  // wider than the preview: the scaled screen is 267 x 150
    WriteJpeg(PictureFolder() + "photo.jpg", 640, 200, Rgb{200, 30, 30});
    auto& form = StartIn(Background());
    EXPECT_EQ(Label(), "サイズ 640 × 200");

    // Centre with gap fill: the composed screen, scaled down, replaces the preview.
    form.ckBlank->setChecked(true);
    ASSERT_TRUE(form.GapFillActive());
    imaging::RenderSettings settings{screen, DisplayMode::Centre, false, true, &form.BackBitmap, {}};
    const Bitmap expected = imaging::RenderPreview(PictureFolder() + "photo.jpg", settings, kDesktop).image;
    ASSERT_EQ(expected.Height(), 150);
    EXPECT_EQ(Shown(), expected);

    // On the screen: the picture from the top-left corner, the panel's own colour below it.
    const QImage area = form.Image1->grab().toImage();
    ASSERT_EQ(area.size(), QSize(imaging::kPreviewWidth, imaging::kPreviewHeight));
    const Rgb topLeft = expected.Pixel(0, 0);
    EXPECT_EQ(area.pixelColor(0, 0), QColor(topLeft.red, topLeft.green, topLeft.blue));
    EXPECT_EQ(area.pixelColor(133, 175), form.Image1->palette().color(QPalette::Window));
}

TEST_F(PreviewTest, APictureThatCannotBeReadLeavesTheDesktopColourAndTheLabel) {
    Bmp("a.bmp", 80, 60);
    std::ofstream(PictureFolder() + "b.jpg") << "not a picture";
    auto& form = StartIn("");
    ASSERT_EQ(Label(), "サイズ 80 × 60");

    form.sbAfter->click();  // the user's step to b.jpg, through the window's error report

    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().kind, MessageKind::Error);
    EXPECT_NE(messages.Last().text.find("b.jpg"), std::string::npos) << messages.Last().text;
    EXPECT_EQ(Label(), "サイズ 80 × 60");
    Bitmap desktopColour(imaging::kPreviewWidth, imaging::kPreviewHeight);
    desktopColour.Fill(kDesktop);
    EXPECT_EQ(Shown(), desktopColour);

    // An empty path changes nothing at all.
    const Bitmap before = Shown();
    form.ShowPreview("");
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(Label(), "サイズ 80 × 60");
}

TEST_F(PreviewTest, EnablingFollowsTheDisplayModeAndTheBackgroundFile) {
    const std::string background = Background();
    Bmp("a.bmp", 80, 60);
    auto& form = StartIn(background);
    form.ckImageSize->setChecked(true);
    form.ckBlank->setChecked(true);

    struct Step {
        int mode;
        bool imageSizeEnabled, blankEnabled;
    };
    for (const Step& step :
         {Step{2, false, false}, Step{1, true, false}, Step{0, true, true}, Step{2, false, false}}) {
        SCOPED_TRACE(step.mode);
        form.rgDisp->SetItemIndex(step.mode);
        EXPECT_EQ(form.ckImageSize->isEnabled(), step.imageSizeEnabled);
        EXPECT_EQ(form.ckBlank->isEnabled(), step.blankEnabled);
        // Disabling keeps the checks, and image-size correction stays on.
        EXPECT_TRUE(form.ckImageSize->isChecked());
        EXPECT_TRUE(form.ckBlank->isChecked());
        EXPECT_TRUE(form.FbmpSize);
        EXPECT_EQ(form.GapFillActive(), step.blankEnabled);
    }

    // Back to centre after the background file went away: gap fill stays off.
    fs::remove(background);
    form.rgDisp->SetItemIndex(0);
    EXPECT_TRUE(form.ckImageSize->isEnabled());
    EXPECT_FALSE(form.ckBlank->isEnabled());
    EXPECT_FALSE(form.GapFillActive());
}

// A change by program runs the handler (and so a new preview); setting the value in place runs
// nothing. Repainting the picture file in between shows which of them previewed again.
TEST_F(PreviewTest, ProgramChangesRunTheHandlersButUnchangedValuesDoNot) {
    const std::string picture = Bmp("a.bmp", 80, 60);
    auto& form = StartIn(Background());
    const auto repaint = [&](Rgb colour) {
        Bitmap plain(80, 60);
        plain.Fill(colour);
        imaging::WriteBmpFile(plain, picture);
    };
    const auto previewedColour = [&] {
        return Shown().Pixel(133, 100);
    };  // the middle of the centred picture

    struct Step {
        const char* name;
        std::function<void()> change;
        bool previews;
    };
    const std::vector<Step> steps{
        {"rgDisp unchanged", [&] { form.rgDisp->SetItemIndex(0); }, false},
        {"ckImageSize unchanged", [&] { form.ckImageSize->setChecked(false); }, false},
        {"ckBlank unchanged", [&] { form.ckBlank->setChecked(false); }, false},
        {"ckImageSize ticked", [&] { form.ckImageSize->setChecked(true); }, true},
        {"ckImageSize cleared", [&] { form.ckImageSize->setChecked(false); }, true},
        {"rgDisp to tile and back",
         [&] {
             form.rgDisp->SetItemIndex(1);
             form.rgDisp->SetItemIndex(0);
         },
         true},
        {"ckBlank ticked",
         [&] {
             form.ckBlank->setChecked(true);
             form.ckBlank->setChecked(false);
         },
         true},
    };
    std::uint8_t shade = 10;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const Rgb before = previewedColour();
        const Rgb fresh{shade, shade, shade};
        shade = static_cast<std::uint8_t>(shade + 10);
        repaint(fresh);
        step.change();
        EXPECT_EQ(previewedColour(), step.previews ? fresh : before);
    }
    EXPECT_FALSE(form.FbmpSize);
}

class BackgroundFileTest : public PreviewTest {
protected:
    // A valid BMP of exactly `bytes` bytes: a 4-pixel-wide picture, padded at the end.
    std::string BmpOfSize(const std::string& name, std::size_t bytes, Rgb colour) {
        const std::string path = folder.path().toStdString() + "/" + name;
        Bitmap bitmap(4, static_cast<int>((bytes - 54) / 12));
        bitmap.Fill(colour);
        std::vector<std::uint8_t> file = imaging::EncodeBmp(bitmap);
        file.resize(bytes, 0);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        EXPECT_EQ(fs::file_size(path), bytes);
        return path;
    }
};

TEST_F(BackgroundFileTest, AcceptsUpTo200000BytesAndRefusesMore) {
    Bmp("a.bmp", 80, 60);
    const std::string accepted = BmpOfSize("accepted.bmp", 200000, Rgb{1, 2, 3});
    const std::string refused = BmpOfSize("refused.bmp", 200001, Rgb{4, 5, 6});
    auto& form = StartIn("");
    ASSERT_FALSE(form.ckBlank->isEnabled());  // no background file yet
    form.ckBlank->setChecked(true);

    form.OpenPictureDialog1 = [&] { return accepted; };
    form.sbBackBmpLoad->click();
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(form.BackBmpFile, accepted);
    EXPECT_EQ(form.BackDialogFolder, folder.path().toStdString() + "/");
    EXPECT_EQ(form.BackBitmap, imaging::ReadBmpFile(accepted));
    EXPECT_TRUE(form.ckBlank->isEnabled());
    // Gap fill became active: the preview shows the picture on the new background.
    imaging::RenderSettings settings{screen, DisplayMode::Centre, false, true, &form.BackBitmap, {}};
    EXPECT_EQ(Shown(), imaging::RenderPreview(PictureFolder() + "a.bmp", settings, kDesktop).image);

    form.OpenPictureDialog1 = [&] { return refused; };
    form.sbBackBmpLoad->click();
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().text, "200,000 バイトより大きいBMPファイルは読み込むことができません！");
    EXPECT_EQ(messages.Last().kind, MessageKind::Error);
    EXPECT_EQ(form.BackBmpFile, accepted);
    EXPECT_EQ(form.BackBitmap, imaging::ReadBmpFile(accepted));
}

TEST_F(BackgroundFileTest, CancellingOrAFileThatIsNoBmpKeepsTheBackground) {
    const std::string good = BmpOfSize("good.bmp", 1000, Rgb{1, 2, 3});
    const std::string bad = folder.path().toStdString() + "/bad.bmp";
    std::ofstream(bad) << "no bitmap";
    auto& form = StartIn(good);
    const std::string folderBefore = form.BackDialogFolder;

    form.OpenPictureDialog1 = [] { return std::string(); };
    form.sbBackBmpLoad->click();
    EXPECT_EQ(messages.Count(), 0);

    // A file that is no BMP is reported, and is not taken as the background (a saved path to it
    // would stop every later start-up at loading the settings).
    form.OpenPictureDialog1 = [&] { return bad; };
    form.sbBackBmpLoad->click();
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_NE(messages.Last().text.find("bad.bmp"), std::string::npos) << messages.Last().text;
    EXPECT_EQ(form.BackBmpFile, good);
    EXPECT_EQ(form.BackDialogFolder, folderBefore);
    EXPECT_EQ(form.BackBitmap, imaging::ReadBmpFile(good));
}

// The background dialog: non-native, BMP files, starting in the background's folder, and a pane
// that previews the highlighted file.
TEST_F(BackgroundFileTest, TheDialogPreviewsTheHighlightedBmp) {
    const std::string picture = Bmp("a.bmp", 300, 150);
    const std::string text = folder.path().toStdString() + "/text.bmp";
    std::ofstream(text) << "no bitmap";
    mainwindow::OpenPictureDialog dialog(nullptr, PictureFolder());
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.nameFilters(), QStringList{"*.bmp (*.bmp)"});
    EXPECT_EQ(dialog.directory().absolutePath() + "/", QString::fromStdString(PictureFolder()));

    dialog.ShowPreviewOf(QString::fromStdString(picture));
    EXPECT_EQ(dialog.SizeText()->text(), "(300 × 150)");
    const QPixmap shown = dialog.PreviewPane()->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.width(), 156);  // scaled into the pane, keeping the proportions
    EXPECT_EQ(shown.height(), 78);

    dialog.ShowPreviewOf(QString::fromStdString(text));
    EXPECT_TRUE(dialog.PreviewPane()->pixmap().isNull());
    EXPECT_EQ(dialog.SizeText()->text(), "(なし)");
}

// A background file that appeared after start-up enables gap fill with nothing loaded: tiling
// it says so in its message box.
TEST_F(PreviewTest, GapFillWithoutABackgroundPictureShowsTheTileBitmapMessage) {
    Bmp("a.bmp", 80, 60);
    const std::string later = folder.path().toStdString() + "/later.bmp";
    auto& form = StartIn(later);
    imaging::WriteBmpFile(PatternBitmap(5, 5), later);
    form.rgDisp->SetItemIndex(1);
    form.rgDisp->SetItemIndex(0);  // the enabling rule sees the file now
    form.ckBlank->setChecked(true);
    ASSERT_TRUE(form.GapFillActive());
    ASSERT_TRUE(form.BackBitmap.Empty());

    ASSERT_GE(messages.Count(), 1);
    EXPECT_EQ(messages.Last().caption, "TileBitmap");
    EXPECT_EQ(messages.Last().text, "入力側のビットマップが割り当てられていません");
    EXPECT_EQ(messages.Last().kind, MessageKind::Error);
}

TEST_F(PreviewTest, WallIndexFollowsThePreviewedEntryUnlessRandom) {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) Bmp(name, 40, 30);
    auto& form = StartIn("");
    struct Step {
        int select;
        int wallIndex;
    };
    for (const Step& step : {Step{1, 1}, Step{2, 0}, Step{0, 0}}) {
        SCOPED_TRACE(step.select);
        form.WallIndex = 7;
        form.FileListBoxEx1->SetItemIndex(step.select);
        form.FileListBoxEx1Click();
        EXPECT_EQ(form.WallIndex, step.wallIndex);
    }
    form.ckRandomShow->setChecked(true);
    form.WallIndex = 7;
    form.FileListBoxEx1->SetItemIndex(1);
    form.FileListBoxEx1Click();
    EXPECT_EQ(form.WallIndex, 7);
}

}  // namespace
