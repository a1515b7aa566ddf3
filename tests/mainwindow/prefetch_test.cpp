// Previews made ahead and pictures decoded once, on the real window with a fake environment:
// the worker's previews are the bytes of a preview made on the spot, a picture that cannot be
// read fails when the user reaches it as it does on the spot, a file that changed is read afresh,
// and an apply of the picture just previewed uses the picture already decoded.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QCheckBox>
#include <QLabel>
#include <QThread>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "components/file_list_box_ex.h"
#include "form_fixture.h"
#include "imaging/codecs/bmp_reader.h"
#include "imaging/codecs/bmp_writer.h"
#include "imaging/file_bytes.h"
#include "imaging/render/render.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/preview_image.h"
#include "mainwindow/preview_prefetch.h"
#include "mainwindow/radio_group.h"
#include "support/poll.h"

namespace {

using imaging::Bitmap;
using imaging::DisplayMode;
using imaging::Rgb;
using mainwindow::PreviewKey;

constexpr Rgb kDesktop{0x12, 0x34, 0x56};

Bitmap Shown(const mainwindow::TWallPaperForm& form) {
    const QImage image = form.Image1->Picture().convertToFormat(QImage::Format_RGB888);
    Bitmap bitmap(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            bitmap.SetPixel(x, y,
                            Rgb{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                                static_cast<std::uint8_t>(c.blue())});
        }
    }
    return bitmap;
}

class PrefetchTest : public testsupport::FormFixture {
protected:
    PrefetchTest() { desktop.SetDesktopColour(kDesktop); }

    // Pictures larger than the 1024 x 768 screen, so that centre mode crops them.
    mainwindow::TWallPaperForm& Start(int pictures) {
        for (int i = 0; i < pictures; ++i) {
            WriteJpeg(PictureFolder() + "p" + std::to_string(i) + ".jpg", 1300, 900,
                      Rgb{static_cast<std::uint8_t>(40 * i), 90, 200});
        }
        auto& form = CreateForm();
        form.ShellTreeView1->SetPath(PictureFolder());
        WaitForTheWorker(form);
        return form;
    }

    static void WaitForTheWorker(mainwindow::TWallPaperForm& form) {
        ASSERT_TRUE(testsupport::WaitUntil([&] { return form.Prefetcher().Idle(); }, std::chrono::seconds(60),
                                           std::chrono::milliseconds(2)));
    }

    imaging::RenderSettings Settings(mainwindow::TWallPaperForm& form) {
        return imaging::RenderSettings{screen,           static_cast<DisplayMode>(form.rgDisp->ItemIndex()),
                                       form.FbmpSize,    form.GapFillActive(),
                                       &form.BackBitmap, {}};
    }

    PreviewKey KeyOf(mainwindow::TWallPaperForm& form, const std::string& path) {
        const imaging::RenderSettings settings = Settings(form);
        return PreviewKey{
            path,    *mainwindow::StampOf(path), settings.screen, settings.mode, settings.bmpSize, false, 0,
            kDesktop};
    }
};

TEST_F(PrefetchTest, AStepToAPreparedPictureShowsTheBytesOfAPreviewMadeOnTheSpot) {
    auto& form = Start(3);
    for (const bool imageSize : {false, true}) {
        SCOPED_TRACE(imageSize);
        form.ckImageSize->setChecked(imageSize);
        WaitForTheWorker(form);
        const int next = (form.FileListBoxEx1->ItemIndex() + 1) % 3;
        const std::string path = form.FileListBoxEx1->EntryPath(next);
        ASSERT_TRUE(form.Prefetcher().Find(KeyOf(form, path)).has_value()) << "the next picture is prepared";
        ASSERT_TRUE(form.Prefetcher().Decoded(path, *mainwindow::StampOf(path)) != nullptr);

        form.sbAfter->click();
        EXPECT_EQ(Shown(form), imaging::RenderPreview(path, Settings(form), kDesktop).image);
        EXPECT_EQ(form.LbFileSource->text().toStdString(), "サイズ 1300 × 900");
    }
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(PrefetchTest, APictureThatCannotBeReadFailsWhenTheUserReachesIt) {
    auto& form = Start(1);
    std::ofstream(PictureFolder() + "p1.jpg") << "not a picture";
    form.pmnReFaileReadClick();
    WaitForTheWorker(form);
    const std::string broken = form.FileListBoxEx1->EntryPath(1);
    const auto prepared = form.Prefetcher().Find(KeyOf(form, broken));
    ASSERT_TRUE(prepared.has_value());
    EXPECT_TRUE(prepared->error != nullptr);
    EXPECT_EQ(messages.Count(), 0) << "nothing is said before the user gets there";

    const std::string label = form.LbFileSource->text().toStdString();
    form.sbAfter->click();
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_NE(messages.Last().text.find("p1.jpg"), std::string::npos) << messages.Last().text;
    EXPECT_EQ(form.LbFileSource->text().toStdString(), label);
    Bitmap desktopColour(imaging::kPreviewWidth, imaging::kPreviewHeight);
    desktopColour.Fill(kDesktop);
    EXPECT_EQ(Shown(form), desktopColour);
}

TEST_F(PrefetchTest, AFileChangedSinceItWasPreparedIsReadAfresh) {
    auto& form = Start(2);
    const std::string next = form.FileListBoxEx1->EntryPath(1);
    ASSERT_TRUE(form.Prefetcher().Find(KeyOf(form, next)).has_value());
    WriteJpeg(next, 1100, 800, Rgb{10, 220, 10});

    form.sbAfter->click();
    EXPECT_EQ(form.LbFileSource->text().toStdString(), "サイズ 1100 × 800");
    EXPECT_EQ(Shown(form), imaging::RenderPreview(next, Settings(form), kDesktop).image);
}

// A preview made on the spot is kept like one made ahead: asked for again (the start-up shows its
// picture twice, a large one taking seconds each time), the file is not read again. Another
// picture of the same size written with the same time counts as the same file, so the second
// preview still shows the first. The picture lies outside the list: the worker never reads it.
TEST_F(PrefetchTest, APreviewMadeOnTheSpotIsNotMadeAgain) {
    auto& form = Start(1);
    const std::string outside = folder.path().toStdString() + "/outside.jpg";
    WriteJpeg(outside, 1300, 900, Rgb{200, 30, 30});
    form.ShowPreview(outside);
    const Bitmap first = Shown(form);

    struct stat before {};
    ASSERT_EQ(::stat(outside.c_str(), &before), 0);
    std::vector<std::uint8_t> bytes = imaging::ReadFileBytes(outside);
    for (std::size_t i = bytes.size() / 2; i < bytes.size() - 2; ++i) bytes[i] ^= 0x55;
    std::ofstream(outside, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, outside.c_str(), times, 0), 0);

    form.ShowPreview(outside);
    EXPECT_EQ(Shown(form), first);
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(PrefetchTest, AnApplyOfThePreviewedPictureUsesThePictureAlreadyDecoded) {
    auto& form = Start(2);
    form.rgAutoChange->SetItemIndex(1);
    const std::string shown = form.SelectedPath();
    form.sbChangeWallPaper->click();
    const std::vector<std::uint8_t> converted = imaging::ReadFileBytes(ConvertedWallpaper());
    // The bytes of an apply from the file.
    const std::string fromFile = folder.path().toStdString() + "/from-file.bmp";
    imaging::RenderWallpaper(shown, fromFile, Settings(form));
    EXPECT_EQ(converted, imaging::ReadFileBytes(fromFile));

    // Another picture of the same size written with the same time: the file counts as
    // unchanged, and the apply does not read it again.
    struct stat before {};
    ASSERT_EQ(::stat(shown.c_str(), &before), 0);
    std::vector<std::uint8_t> bytes = imaging::ReadFileBytes(shown);
    for (std::size_t i = bytes.size() / 2; i < bytes.size() - 2; ++i) bytes[i] ^= 0x55;
    std::ofstream(shown, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, shown.c_str(), times, 0), 0);
    form.sbChangeWallPaper->click();
    EXPECT_EQ(imaging::ReadFileBytes(ConvertedWallpaper()), converted);
    EXPECT_EQ(messages.Count(), 0);
}

}  // namespace
